#!/bin/sh
# Makes the LibreOffice-written DOCX with chapter numbering on the heading
# styles, and the text of LibreOffice's own PDF of that DOCX (the labels it
# prints), with one profile of its own:
#   sh make_libreoffice_outline.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-outline.XXXXXX)
out=$(mktemp -d /tmp/tavrinel-lo-outline-pdf.XXXXXX)
trap 'rm -rf "$profile" "$out"' EXIT
soffice --headless "-env:UserInstallation=file://$profile" --convert-to 'docx:MS Word 2007 XML' \
  --outdir "$here" "$here"/outline-*.fodt
soffice --headless "-env:UserInstallation=file://$profile" --convert-to pdf --outdir "$out" "$here"/outline-*.docx
for pdf in "$out"/*.pdf; do
  pdftotext -layout "$pdf" - | sed '/^[[:space:]]*$/d' > "$here/$(basename "$pdf" .pdf).txt"
done
