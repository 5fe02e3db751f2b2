#!/usr/bin/python3
# An update package of a folder, as a release is published: each name in the
# folder is an item, and every file goes into "quobrix-update.json" with its
# size, SHA-256 and mode.
#   make_release.py FOLDER VERSION OUT.zip [--remove NAME]... [--stored] [--no-modes]
# --remove lists an item the release takes out of the installation; --stored
# packs without compression (the suite's programs, quickly); --no-modes leaves
# the modes out of the list, as packages made before modes were listed.
import hashlib
import json
import os
import sys
import zipfile

args = sys.argv[1:]
folder, version, out = args[0], args[1], args[2]
rest = args[3:]
removals = [rest[i + 1] for i, a in enumerate(rest) if a == '--remove']
method = zipfile.ZIP_STORED if '--stored' in rest else zipfile.ZIP_DEFLATED
modes = '--no-modes' not in rest

files = {}
for top, dirs, names in os.walk(folder):
    dirs.sort()
    for name in sorted(names):
        path = os.path.join(top, name)
        key = os.path.relpath(path, folder).replace(os.sep, '/')
        with open(path, 'rb') as f:
            data = f.read()
        entry = {'bytes': len(data), 'sha256': hashlib.sha256(data).hexdigest()}
        if modes:
            entry['mode'] = os.stat(path).st_mode & 0o777
        files[key] = (entry, path)

doc = {'format': 1, 'version': version, 'items': sorted(os.listdir(folder)),
       'files': {k: e for k, (e, _) in files.items()}}
if removals:
    doc['remove'] = removals
with zipfile.ZipFile(out, 'w', method) as z:
    z.writestr('quobrix-update.json', json.dumps(doc))
    for key, (entry, path) in sorted(files.items()):
        info = zipfile.ZipInfo(key, date_time=(2026, 12, 30, 0, 0, 0))
        info.compress_type = method
        info.external_attr = (0o100000 | os.stat(path).st_mode & 0o777) << 16
        with open(path, 'rb') as f:
            z.writestr(info, f.read())
