#!/bin/sh
# Makes real-files/libreoffice: LibreOffice's ODT of the DOCX files the
# project keeps for its own tests, in one soffice start with a profile of its
# own. Run once; the files are committed:
#   sh libreoffice_real_files.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-real.XXXXXX)
trap 'rm -rf "$profile"' EXIT
mkdir -p "$here/real-files/libreoffice"
soffice --headless "-env:UserInstallation=file://$profile" --convert-to odt \
  --outdir "$here/real-files/libreoffice" \
  "$root"/kernel/codec-ooxml/tests/corpus/data/*.docx "$root"/kernel/codec-ooxml/tests/data/docx/*.docx
