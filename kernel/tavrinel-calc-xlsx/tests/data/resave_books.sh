#!/usr/bin/env bash
# Re-saves the fixture workbooks with LibreOffice Calc, once, for committing:
# tests/data/books/lo-<name>.xlsx. One soffice call with a throw-away
# profile, so the test run needs no LibreOffice (libreoffice-calc-nogui makes
# them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_books.py" "$work"
mkdir -p "$work/out" "$here/books"
soffice -env:UserInstallation="file://$work/profile" --headless --calc --convert-to xlsx --outdir "$work/out" \
  "$work/openpyxl.xlsx" "$work/hand.xlsx" >/dev/null
for name in openpyxl hand; do
  cp "$work/out/$name.xlsx" "$here/books/lo-$name.xlsx"
done
