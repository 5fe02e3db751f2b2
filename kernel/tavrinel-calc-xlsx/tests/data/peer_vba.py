#!/usr/bin/python3
"""The module streams olefile lists in a macro project storage, one a line:
every stream but PROJECT, PROJECTwm, PROJECTlk, dir, _VBA_PROJECT*, __SRP_*
and names starting with the bytes 1, 3 or 5; sorted by bytes, each once.

peer_vba.py FILE... (each file's list after a line "== FILE")
"""
import sys

import olefile

for file in sys.argv[1:]:
    if len(sys.argv) > 2:
        print("== " + file)
    names = set()
    for path in olefile.OleFileIO(file).listdir(streams=True, storages=False):
        name = path[-1]
        upper = name.upper()
        if upper in ("PROJECT", "PROJECTWM", "PROJECTLK", "DIR") or upper.startswith("_VBA_PROJECT") \
                or upper.startswith("__SRP_") or name[:1] in ("\x01", "\x03", "\x05"):
            continue
        names.add(name)
    for name in sorted(names, key=lambda s: s.encode()):
        print(name.encode("unicode_escape").decode("ascii"))
