#!/bin/sh
# Makes the LibreOffice-written fixtures beside this script: the DOCX and
# HTML sources (sources.py), their ODT conversions, the PDF conversions of
# those ODT files and their pdftotext text, and their DOCX conversions
# (NAME.lo.docx). Each set is one soffice start with a throwaway profile:
#   sh make.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-odf.XXXXXX)
work=$(mktemp -d /tmp/tavrinel-lo-odf-src.XXXXXX)
trap 'rm -rf "$profile" "$work"' EXIT
office() {
  soffice --headless "-env:UserInstallation=file://$profile" "$@" >/dev/null 2>&1
}
mkdir -p "$work/src" "$work/odt" "$work/pdf" "$work/docx"
/usr/bin/python3 "$here/sources.py" "$work/src"
office --convert-to odt:writer8 --outdir "$work/odt" "$work"/src/*.docx
office --infilter='HTML (StarWriter)' --convert-to odt:writer8 --outdir "$work/odt" "$work"/src/*.html
office --convert-to pdf:writer_pdf_Export --outdir "$work/pdf" "$work"/odt/*.odt
office --convert-to 'docx:MS Word 2007 XML' --outdir "$work/docx" "$work"/odt/*.odt
cp "$work"/src/* "$work"/odt/* "$work"/pdf/* "$here"
for f in "$work"/pdf/*.pdf; do
  pdftotext -layout "$f" "$here/$(basename "$f" .pdf).txt"
done
for f in "$work"/docx/*.docx; do
  cp "$f" "$here/$(basename "$f" .docx).lo.docx"
done
