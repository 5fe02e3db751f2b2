#!/bin/sh
# Makes the pandoc-written DOCX fixtures from their Markdown sources:
#   sh make_pandoc.sh   (in this folder)
set -e
for md in lists-tables-links.md languages.md; do
  pandoc -f markdown -t docx -o "${md%.md}.docx" "$md"
done
