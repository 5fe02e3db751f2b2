#!/usr/bin/env bash
# Makes the committed files of the row and column edit comparison, once:
# tests/data/edits/start.xlsx (make_edit_book.py) and LibreOffice Calc's
# edits of it (edit_in_calc.py, one soffice start with a throw-away profile).
# The test run needs no LibreOffice.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/edits"
/usr/bin/python3 "$here/make_edit_book.py" "$here/edits/start.xlsx"
# Edited from a copy, so that no path of this tree ends up in the files.
cp "$here/edits/start.xlsx" "$work/start.xlsx"
/usr/bin/python3 "$here/edit_in_calc.py" "$work/start.xlsx" "$work/out" "$work/profile"
for f in "$work"/out/*.xlsx; do
  cp "$f" "$here/edits/lo-$(basename "$f")"
done
