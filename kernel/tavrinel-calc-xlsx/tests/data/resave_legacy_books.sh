#!/usr/bin/env bash
# Re-saves the workbook of make_legacy_books.py with LibreOffice Calc, once,
# for committing: tests/data/books/lo-legacy-openpyxl.xlsx holds the values
# Calc computed for every formula. One soffice call with a throw-away
# profile that recalculates on load.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_legacy_books.py" "$work"
mkdir -p "$work/out" "$here/books" "$work/profile/user"
cat > "$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
soffice -env:UserInstallation="file://$work/profile" --headless --calc --convert-to xlsx --outdir "$work/out" \
  "$work/legacy-openpyxl.xlsx" >/dev/null
cp "$work/out/legacy-openpyxl.xlsx" "$here/books/lo-legacy-openpyxl.xlsx"
