#!/usr/bin/python3
"""Copies a package with some of its parts replaced.

replace_parts.py SOURCE OUT PART=FILE... writes OUT as SOURCE with each named
part's bytes taken from FILE, every other entry copied as it is.
"""
import sys
import zipfile

source, out = sys.argv[1:3]
new = dict(arg.split("=", 1) for arg in sys.argv[3:])
with zipfile.ZipFile(source) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
    for info in src.infolist():
        if info.filename in new:
            with open(new.pop(info.filename), "rb") as f:
                dst.writestr(info, f.read())
        else:
            dst.writestr(info, src.read(info))
if new:
    sys.exit(f"parts not in the package: {sorted(new)}")
