#!/bin/sh
# Makes the fixtures beside this script: sources.py's DOCX written again by
# our writer (NAME.docx) and LibreOffice's ODT conversion of that
# (NAME.lo.odt), in one soffice start with a throwaway profile:
#   sh make.sh BUILD/kernel/codec-odf/tests/pandoc/codec-odf-docx-rewrite
set -e
here=$(cd "$(dirname "$0")" && pwd)
rewrite=$1
profile=$(mktemp -d /tmp/tavrinel-lo-changes.XXXXXX)
work=$(mktemp -d /tmp/tavrinel-lo-changes-src.XXXXXX)
trap 'rm -rf "$profile" "$work"' EXIT
mkdir -p "$work/src" "$work/docx" "$work/odt"
/usr/bin/python3 "$here/sources.py" "$work/src"
for f in "$work"/src/*.src.docx; do
  "$rewrite" "$f" "$work/docx/$(basename "$f" .src.docx).docx"
done
soffice --headless "-env:UserInstallation=file://$profile" --convert-to odt \
  --outdir "$work/odt" "$work"/docx/*.docx >/dev/null 2>&1
cp "$work"/docx/*.docx "$here"
for f in "$work"/odt/*.odt; do
  cp "$f" "$here/$(basename "$f" .odt).lo.odt"
done
