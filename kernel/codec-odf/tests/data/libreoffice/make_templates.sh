#!/bin/sh
# Makes NAME.ott beside this script from the committed DOCX and HTML
# sources, the template form of the same conversions as make.sh; one
# soffice start per set with a throwaway profile:
#   sh make_templates.sh   (in this folder)
set -e
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d /tmp/tavrinel-lo-ott.XXXXXX)
trap 'rm -rf "$profile"' EXIT
office() {
  soffice --headless "-env:UserInstallation=file://$profile" "$@" >/dev/null 2>&1
}
office --convert-to ott:writer8_template --outdir "$here" "$here"/*-docx.docx
office --infilter='HTML (StarWriter)' --convert-to ott:writer8_template --outdir "$here" "$here"/*.html
