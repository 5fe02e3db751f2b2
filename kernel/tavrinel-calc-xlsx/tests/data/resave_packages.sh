#!/usr/bin/env bash
# Re-saves packages of make_packages.py with LibreOffice Calc, once, for
# committing: tests/data/books/lo-<name>.xlsx (the openpyxl book, the one
# with external links and the one with a pivot table, which Calc rebuilds
# as its own). One soffice call with a throw-away profile.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'not a project' >"$work/vba.bin"
/usr/bin/python3 "$here/make_packages.py" "$work" "$work/vba.bin" 2>/dev/null
mkdir -p "$work/out" "$here/books"
soffice -env:UserInstallation="file://$work/profile" --headless --calc --convert-to xlsx --outdir "$work/out" \
  "$work/openpyxl.xlsx" "$work/external.xlsx" "$work/pivot.xlsx" >/dev/null
for name in openpyxl external pivot; do
  cp "$work/out/$name.xlsx" "$here/books/lo-pkg-$name.xlsx"
done
