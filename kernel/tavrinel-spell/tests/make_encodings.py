#!/usr/bin/env python3
"""Writes tests/data/encodings/: extracts of Debian dictionaries re-encoded
with iconv, each beside the same extract in UTF-8 (run once; committed).

  NAME.aff / NAME.dic            the extract in the target encoding, its SET
                                 line changed
  NAME-utf8.aff / NAME-utf8.dic  the same lines in UTF-8

Lines the target encoding cannot hold are dropped from both. The word list
keeps every 400th entry of the Debian one.
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "encodings")
SOURCE = "/usr/share/hunspell"
TARGETS = [
    ("ru_RU", "KOI8-R", "ru_RU-koi8r"),
    ("ru_RU", "CP1251", "ru_RU-cp1251"),
    ("ru_RU", "ISO-8859-5", "ru_RU-iso88595"),
    ("de_DE", "ISO-8859-1", "de_DE-iso88591"),
    ("fr_FR", "ISO-8859-15", "fr_FR-iso885915"),
]
STEP = 400


def encodable(line, target):
    r = subprocess.run(["iconv", "-f", "UTF-8", "-t", target], input=line.encode(), capture_output=True)
    return r.returncode == 0


def convert(lines, target):
    text = "".join(lines).encode()
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", target], input=text, check=True,
                          capture_output=True).stdout


def main():
    os.makedirs(OUT, exist_ok=True)
    for source, target, name in TARGETS:
        with open(os.path.join(SOURCE, source + ".aff"), encoding="utf-8") as f:
            aff = f.readlines()
        with open(os.path.join(SOURCE, source + ".dic"), encoding="utf-8") as f:
            dic = f.readlines()[1:]
        # One iconv call per file decides which lines survive: the whole
        # file is tried first, line by line only when it fails.
        def keep(lines):
            whole = subprocess.run(["iconv", "-f", "UTF-8", "-t", target], input="".join(lines).encode(),
                                   capture_output=True)
            if whole.returncode == 0:
                return lines
            return [l for l in lines if encodable(l, target)]
        aff_utf8 = ["SET UTF-8\n" if l.startswith("SET ") else l for l in keep(aff)]
        aff_target = ["SET " + target + "\n" if l.startswith("SET ") else l for l in aff_utf8]
        words = keep(dic[::STEP])
        dic_lines = [str(len(words)) + "\n"] + words
        with open(os.path.join(OUT, name + "-utf8.aff"), "w", encoding="utf-8") as f:
            f.writelines(aff_utf8)
        with open(os.path.join(OUT, name + "-utf8.dic"), "w", encoding="utf-8") as f:
            f.writelines(dic_lines)
        with open(os.path.join(OUT, name + ".aff"), "wb") as f:
            f.write(convert(aff_target, target))
        with open(os.path.join(OUT, name + ".dic"), "wb") as f:
            f.write(convert(dic_lines, target))


if __name__ == "__main__":
    main()
