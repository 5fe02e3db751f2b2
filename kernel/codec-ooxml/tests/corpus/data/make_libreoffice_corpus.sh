#!/bin/sh
# Makes the "lo-*" files of the round-trip corpus: LibreOffice's DOCX export
# of the ODT fixtures of the ODF codec's tests, in one soffice start with a
# profile of its own:
#   sh make_libreoffice_corpus.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
odf=$here/../../../../codec-odf/tests/data
profile=$(mktemp -d /tmp/tavrinel-lo-corpus.XXXXXX)
work=$(mktemp -d /tmp/tavrinel-lo-corpus-out.XXXXXX)
trap 'rm -rf "$profile" "$work"' EXIT
soffice --headless "-env:UserInstallation=file://$profile" --convert-to 'docx:MS Word 2007 XML' \
  --outdir "$work" "$odf"/pandoc/*.odt "$odf"/libreoffice/*.odt "$odf"/libreoffice-layout/*.odt \
  "$odf"/docx-changes/changes.lo.odt >/dev/null
for f in "$work"/*.docx; do
  cp "$f" "$here/lo-$(basename "$f" | sed 's/\.lo\././')"
done
