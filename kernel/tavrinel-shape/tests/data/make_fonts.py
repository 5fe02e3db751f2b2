#!/usr/bin/python3
# Builds the small fixture fonts of the shaper tests from the .fea files
# beside this script:  /usr/bin/python3 make_fonts.py
# Every font has the same glyph set (boxes of distinct widths, marks above
# or below); each .fea file exercises one family of lookups. A rule line
# ending in "# format N" forces that format on its contextual subtable; one
# ending in "# extension" puts its lookup behind extension subtables (this
# feaLib ignores useExtension).
import os
import re
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib import builder as otl
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

HERE = os.path.dirname(os.path.abspath(__file__))

letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]
digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
# name: (code point, advance, box (xmin, ymin, xmax, ymax))
marks = {
    "gravecomb": (0x0300, 0, (-250, 550, -50, 700)),
    "acutecomb": (0x0301, 0, (-250, 550, -50, 700)),
    "tildecomb": (0x0303, 300, (50, 560, 250, 650)),
    "dotbelowcomb": (0x0323, 0, (-200, -150, -100, -50)),
    "cedillacomb": (0x0327, 0, (-220, -200, -120, 0)),
}
extra = [
    "f_i", "f_f_i", "f_f", "a.alt1", "a.alt2", "a.alt3", "b.sc", "c.sc", "d.sc", "e.init", "e.fina",
    "x.ctx", "y.ctx", "z.ctx", "o.rev", "i.dotless", "one.numr", "two.dnom", "n.nest", "m.nest",
    "g.ext", "h.ext", "k.part1", "k.part2", "k.part3", "w.alt", "t.alt", "v.alt", "r.ctx", "s.ctx",
    "hyphen",
]


def glyph_order():
    order = [".notdef", "space", "zwnj", "zwj", "slash", "period", "fraction", "parenleft", "parenright"]
    return order + letters + digits + list(marks) + extra


def cmap():
    m = {0x20: "space", 0x200C: "zwnj", 0x200D: "zwj", 0x2F: "slash", 0x2E: "period", 0x2044: "fraction",
         0x28: "parenleft", 0x29: "parenright", 0x2010: "hyphen"}
    for c in letters:
        m[ord(c)] = c
    for i, d in enumerate(digits):
        m[0x30 + i] = d
    for name, (cp, _, _) in marks.items():
        m[cp] = name
    return m


def box(xmin, ymin, xmax, ymax):
    pen = TTGlyphPen(None)
    pen.moveTo((xmin, ymin))
    pen.lineTo((xmin, ymax))
    pen.lineTo((xmax, ymax))
    pen.lineTo((xmax, ymin))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def shapes(order):
    glyphs, metrics = {}, {}
    for i, name in enumerate(order):
        if name in marks:
            _, advance, b = marks[name]
            glyphs[name] = box(*b)
            metrics[name] = (advance, b[0])
        elif name in ("space", "zwnj", "zwj"):
            glyphs[name] = empty()
            metrics[name] = (0 if name != "space" else 250, 0)
        else:
            width = 400 + 10 * i
            glyphs[name] = box(50, 0, width - 50, 500 + (i % 7) * 20)
            metrics[name] = (width, 50)
    return glyphs, metrics


# Forces the format of a contextual subtable built from a marked rule line.
forced_formats = {}
original_build = otl.ChainContextualBuilder.build


def build_with_forced_format(self):
    wanted = forced_formats.get(getattr(self.location, "line", None))
    if wanted:
        self.getCompiledSize_ = lambda subtables: 0 if subtables and subtables[0].Format == wanted else 1 << 30
    return original_build(self)


otl.ChainContextualBuilder.build = build_with_forced_format

extension_lines = set()
original_build_lookup = otl.LookupBuilder.buildLookup_


def build_lookup_maybe_extension(self, subtables):
    lookup = original_build_lookup(self, subtables)
    if lookup is not None and getattr(self.location, "line", None) in extension_lines:
        gsub = self.table == "GSUB"
        wrapped = []
        for st in lookup.SubTable:
            ext = otTables.ExtensionSubst() if gsub else otTables.ExtensionPos()
            ext.Format = 1
            ext.ExtensionLookupType = lookup.LookupType
            ext.ExtSubTable = st
            wrapped.append(ext)
        lookup.SubTable = wrapped
        lookup.LookupType = 7 if gsub else 9
    return lookup


otl.LookupBuilder.buildLookup_ = build_lookup_maybe_extension


def legacy_kern(font, pairs):
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = pairs
    kern.kernTables = [sub]
    font["kern"] = kern


def build(name):
    fea_path = os.path.join(HERE, name + ".fea")
    with open(fea_path) as f:
        fea = f.read()
    forced_formats.clear()
    extension_lines.clear()
    for number, line in enumerate(fea.splitlines(), 1):
        m = re.search(r"# format ([123])\s*$", line)
        if m:
            forced_formats[number] = int(m.group(1))
        if re.search(r"# extension\s*$", line) or re.search(r"# format [123] extension\s*$", line):
            extension_lines.add(number)
        m = re.search(r"# format ([123]) extension\s*$", line)
        if m:
            forced_formats[number] = int(m.group(1))
    order = glyph_order()
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    chars = cmap()
    if name == "no-space":
        del chars[0x20]
    # One variation sequence with its own glyph, for the selector tests.
    fb.setupCharacterMap(chars, uvs=[(ord("a"), 0xFE01, "a.alt1")])
    glyphs, metrics = shapes(order)
    for glyph, advance in re.findall(r"^# advance (\S+) (\d+)\s*$", fea, re.M):
        metrics[glyph] = (int(advance), metrics[glyph][1])
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Shape Fixture " + name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if fea.strip():
        addOpenTypeFeaturesFromString(fb.font, fea, filename=fea_path)
    if name == "legacy-kern":
        legacy_kern(fb.font, {("a", "v"): -81, ("v", "a"): 5, ("t", "o"): -40})
    fb.save(os.path.join(HERE, name + ".ttf"))


if __name__ == "__main__":
    names = sys.argv[1:] or sorted(f[:-4] for f in os.listdir(HERE) if f.endswith(".fea") and f != "common.fea")
    for n in names:
        build(n)
