#!/usr/bin/python3
"""Gives built programs another release version, as a release build with that
version would: each program holds its version once, after the mark
"QUOBRIX-RELEASE-VERSION:" in a stamp of 48 bytes (tavrinel-base/release.h).

usage: restamp.py VERSION PROGRAM...   (each file is changed in place; a file
without exactly one stamp is an error)"""
import sys

MARK = b"QUOBRIX-RELEASE-VERSION:"
STAMP_BYTES = 48


def main():
    version = sys.argv[1].encode()
    if len(MARK) + len(version) >= STAMP_BYTES:
        sys.exit("version too long: " + sys.argv[1])
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        at = data.find(MARK)
        if at < 0 or data.find(MARK, at + 1) >= 0:
            sys.exit("%s: not exactly one stamp" % path)
        data[at:at + STAMP_BYTES] = (MARK + version).ljust(STAMP_BYTES, b"\0")
        with open(path, "r+b") as f:
            f.write(data)


main()
