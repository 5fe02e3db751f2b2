#!/bin/sh
# Makes the LibreOffice-written DOCX corpus of this folder from its flat ODT
# sources, in one soffice call with a profile of its own. The outputs are
# committed; run this again only when a source changes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-profile.XXXXXX)
trap 'rm -rf "$profile"' EXIT
soffice -env:UserInstallation=file://"$profile" --headless --norestore \
  --convert-to docx:"MS Word 2007 XML" --outdir "$here" "$here"/*.fodt
