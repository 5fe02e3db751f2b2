#!/usr/bin/python3
"""Cuts the small CID-keyed CFF fonts the subsetting tests read from the CJK
face, once; the outputs are committed beside this script.

Each keeps a handful of glyphs renumbered 0..n-1 with CID equal to glyph id
(the identity charset the subsetter accepts):
  cid-one-fd.otf       glyphs of one Font DICT, local subroutines kept
  cid-several-fd.otf   glyphs of several Font DICTs, local subroutines kept
  cid-flat.otf         one Font DICT, no subroutines at all
It also seeds the two subsetting fuzz targets with them.
Run: /usr/bin/python3 make_cid_fonts.py [path to NotoSansCJK-Regular.ttc]
"""
import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fonts")
CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus")
KEEP_TABLES = ["head", "hhea", "maxp", "OS/2", "name", "cmap", "post", "CFF ", "hmtx"]


def font_dict_of(font):
    td = font["CFF "].cff.topDictIndex[0]
    order = font.getGlyphOrder()
    return {name: td.FDSelect[i] for i, name in enumerate(order)}


def cut(codepoints, desubroutinize):
    options = subset.Options()
    options.layout_features = []
    options.notdef_outline = True
    options.desubroutinize = desubroutinize
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "VORG", "vhea", "vmtx", "DSIG"]
    options.name_IDs = [1, 2, 3, 4, 6, 16]
    options.name_languages = [0x409]
    options.glyph_names = False
    font = TTFont(SOURCE, fontNumber=0, recalcTimestamp=False)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=codepoints)
    sub.subset(font)
    for tag in list(font.keys()):
        if tag not in KEEP_TABLES and tag != "GlyphOrder":
            del font[tag]
    buf = io.BytesIO()
    font.save(buf)
    return TTFont(io.BytesIO(buf.getvalue()), recalcTimestamp=False)


def make_identity(font):
    """Renames glyph i to cid i, so the charset maps each glyph to its own id."""
    order = font.getGlyphOrder()
    new = [".notdef"] + ["cid%05d" % i for i in range(1, len(order))]
    rename = dict(zip(order, new))
    td = font["CFF "].cff.topDictIndex[0]
    cs = td.CharStrings
    cs.charStrings = {rename[k]: v for k, v in cs.charStrings.items()}
    td.charset = new
    font["hmtx"].metrics = {rename[k]: v for k, v in font["hmtx"].metrics.items()}
    font["cmap"].tables = [t for t in font["cmap"].tables if t.format != 14]
    for table in font["cmap"].tables:
        table.cmap = {cp: rename[n] for cp, n in table.cmap.items()}
    font["post"].formatType = 3.0
    font.setGlyphOrder(new)
    font["CFF "].cff.fontNames = [font["CFF "].cff.fontNames[0]]
    return font


def save(font, name):
    buf = io.BytesIO()
    font.save(buf)
    data = buf.getvalue()
    check = TTFont(io.BytesIO(data))
    td = check["CFF "].cff.topDictIndex[0]
    assert hasattr(td, "ROS"), name
    assert check.getGlyphOrder()[1:] == ["cid%05d" % i for i in range(1, len(check.getGlyphOrder()))]
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    stem = name.replace(".otf", "")
    with open(os.path.join(CORPUS, "pdf-truetype-subset", stem), "wb") as f:
        f.write(data)
    # The CFF seed: numGlyphs in two bytes, then the bare table.
    with open(os.path.join(CORPUS, "pdf-cff-subset", stem), "wb") as f:
        f.write(check["maxp"].numGlyphs.to_bytes(2, "big") + check.reader["CFF "])
    print(name, len(data), "bytes,", check["maxp"].numGlyphs, "glyphs,", len(td.FDArray), "font dicts")


def main():
    whole = TTFont(SOURCE, fontNumber=0, lazy=True)
    cmap = whole.getBestCmap()
    fds = font_dict_of(whole)
    # Box drawing shares .notdef's Font DICT; Latin, kana and ideographs
    # each have their own.
    notdef_fd = fds[whole.getGlyphOrder()[0]]
    one = [cp for cp in range(0x2500, 0x2508) if fds[cmap[cp]] == notdef_fd]
    mixed = one[:2] + [ord(c) for c in "ABCあいう漢字"]
    several = {fds[cmap[cp]] for cp in mixed}
    assert len(several) > 1 and len(one) == 8, (several, one)
    save(make_identity(cut(one, False)), "cid-one-fd.otf")
    save(make_identity(cut(mixed, False)), "cid-several-fd.otf")
    save(make_identity(cut(one, True)), "cid-flat.otf")
    # A TrueType seed with composite glyphs for the other fuzz target.
    options = subset.Options()
    options.layout_features = []
    font = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", recalcTimestamp=False)
    sub = subset.Subsetter(options)
    sub.populate(text="AéǺ")
    sub.subset(font)
    font.save(os.path.join(CORPUS, "pdf-truetype-subset", "dejavu-composites"))


if __name__ == "__main__":
    main()
