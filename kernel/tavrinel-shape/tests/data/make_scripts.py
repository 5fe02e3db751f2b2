#!/usr/bin/python3
# Subsets the Debian Noto fonts to the characters of scripts/cases.tsv, so
# the script tests carry small fonts:  /usr/bin/python3 make_scripts.py
# scripts/fonts.tsv names each subset's source, the tables to drop (a
# presentation-forms-only Arabic face, a Hebrew face without GPOS) and the
# characters to keep beyond the cases.
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

# Subsets whose character map gets extra entries: the legacy private-use
# Thai forms, each drawn with the glyph of another character so that a
# substitution shows in the glyph ids.
ALIASES = {
    "thai-pua": {0xF705: 0x0E4C, 0xF70F: 0x0E0E, 0xF88B: 0x0E4B},
}

# Subsets whose new script tags are renamed to the old ones, so the
# first-generation paths of the Indic shaper run over real lookups.
RETAGS = {
    "devanagari-old": {"dev2": "deva"},
    "malayalam-old": {"mlm2": "mlym"},
}

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")


def rows(name):
    with open(os.path.join(SCRIPTS, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield line.split("\t")


def add_aliases(path, aliases):
    font = TTFont(path)
    for table in font["cmap"].tables:
        if table.isUnicode():
            for u, like in aliases.items():
                table.cmap[u] = table.cmap[like]
    font.save(path)


def retag(path, tags):
    font = TTFont(path)
    for name in ("GSUB", "GPOS"):
        if name in font:
            for record in font[name].table.ScriptList.ScriptRecord:
                record.ScriptTag = tags.get(record.ScriptTag, record.ScriptTag)
            font[name].table.ScriptList.ScriptRecord.sort(key=lambda r: r.ScriptTag)
    font.save(path)


def main():
    texts = {}
    for row in rows("cases.tsv"):
        texts.setdefault(row[0], set()).update(row[3])
    for subset, source, index, dropped, extra in rows("fonts.tsv"):
        unicodes = sorted(ord(c) for c in texts.get(subset, ())) + [0x20]
        ranges = [] if extra == "-" else extra.split(",")
        kept = ",".join(["%04X" % u for u in unicodes] + ranges)
        command = ["hb-subset", "--font-file=" + os.path.join("/usr/share/fonts", source), "--face-index=" + index,
                   "--unicodes=" + kept, "--output-file=" + os.path.join(SCRIPTS, subset + ".ttf")]
        if dropped != "-":
            command.append("--drop-tables+=" + dropped)
        subprocess.run(command, check=True)
        if subset in RETAGS:
            retag(os.path.join(SCRIPTS, subset + ".ttf"), RETAGS[subset])
        if subset in ALIASES:
            add_aliases(os.path.join(SCRIPTS, subset + ".ttf"), ALIASES[subset])
    return 0


if __name__ == "__main__":
    sys.exit(main())
