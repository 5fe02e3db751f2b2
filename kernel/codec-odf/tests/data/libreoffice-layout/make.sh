#!/bin/sh
# Makes the fixtures beside this script: odfpy's ODT files (sources.py) and
# LibreOffice's DOCX conversion of each (NAME.lo.docx), in one soffice start
# with a throwaway profile:
#   sh make.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-layout.XXXXXX)
work=$(mktemp -d /tmp/tavrinel-lo-layout-src.XXXXXX)
trap 'rm -rf "$profile" "$work"' EXIT
mkdir -p "$work/odt" "$work/docx"
/usr/bin/python3 "$here/sources.py" "$work/odt"
soffice --headless "-env:UserInstallation=file://$profile" --convert-to 'docx:MS Word 2007 XML' \
  --outdir "$work/docx" "$work"/odt/*.odt >/dev/null 2>&1
cp "$work"/odt/*.odt "$here"
for f in "$work"/docx/*.docx; do
  cp "$f" "$here/$(basename "$f" .docx).lo.docx"
done
