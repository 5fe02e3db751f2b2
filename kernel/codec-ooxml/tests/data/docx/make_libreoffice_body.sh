#!/bin/sh
# Makes the LibreOffice-written body fixtures (lists with level overrides,
# complex fields, tracked changes, content controls, compatibility settings,
# hyperlinks) from their ODT and HTML sources beside this script, in one
# soffice start with a profile of its own:
#   sh make_libreoffice_body.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-body.XXXXXX)
trap 'rm -rf "$profile"' EXIT
soffice --headless "-env:UserInstallation=file://$profile" --convert-to 'docx:MS Word 2007 XML' \
  --outdir "$here" "$here"/body-*.fodt "$here"/body-*.html
