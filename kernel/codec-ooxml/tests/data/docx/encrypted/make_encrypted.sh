#!/bin/sh
# Encrypts ../lists-tables-links.docx with the npm officecrypto-tool, agile and
# standard, password "пароль-1" (made once; the tests check each fixture by
# decrypting it back with msoffcrypto-tool):
#   sh make_encrypted.sh   (in this folder, after tools/setup)
set -e
here=$(pwd)
root=$(cd ../../../../../.. && pwd)
script="$root/kernel/codec-ooxml/tests/data/reference.js"
NODE_PATH="$root/.deps/node_modules" node "$script" officecrypto-encrypt "$here/../lists-tables-links.docx" \
  "$here/agile.docx" "пароль-1"
NODE_PATH="$root/.deps/node_modules" node "$script" officecrypto-encrypt "$here/../lists-tables-links.docx" \
  "$here/standard.docx" "пароль-1" standard
