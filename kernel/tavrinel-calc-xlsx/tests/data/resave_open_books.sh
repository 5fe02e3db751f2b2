#!/usr/bin/env bash
# Re-saves the workbooks of make_open_books.py with LibreOffice Calc, once,
# for committing: tests/data/books/lo-<name>.xlsx hold the values Calc
# computed for every formula. One soffice call with a throw-away profile
# (libreoffice-calc-nogui makes them). Gnumeric's ssconvert --recalc makes
# tests/data/books/gnumeric-open-<name>.xlsx the same way where it is
# installed (it is not in set-up: it pulls in a desktop stack).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_open_books.py" "$work"
names=(open-openpyxl open-1904 open-writer filters-openpyxl)
mkdir -p "$work/out" "$here/books"
# Calc keeps the cached values of a file unless told to recalculate on load;
# XlsxWriter stores 0 for every formula.
mkdir -p "$work/profile/user"
cat > "$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
files=()
for n in "${names[@]}"; do files+=("$work/$n.xlsx"); done
soffice -env:UserInstallation="file://$work/profile" --headless --calc --convert-to xlsx --outdir "$work/out" \
  "${files[@]}" >/dev/null
for n in "${names[@]}"; do cp "$work/out/$n.xlsx" "$here/books/lo-$n.xlsx"; done
if command -v ssconvert >/dev/null; then
  for n in open-openpyxl open-1904 open-writer; do
    ssconvert --recalc "$work/$n.xlsx" "$here/books/gnumeric-$n.xlsx" >/dev/null 2>&1
  done
fi
