"""Small fixture fonts built with fontTools, one per outline and table
format the reader handles."""
import io
import os
import struct

from fontTools.cffLib import CharStrings, GlobalSubrsIndex, SubrsIndex
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import _c_m_a_p, _k_e_r_n
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent, Glyph

GLYPHS = [".notdef", "space", "A", "O", "I", "B", "C1", "C2", "C3", "V"]


def simple(contours):
    """contours: lists of (x, y, on_curve)."""
    g = Glyph()
    coords, flags, ends = [], [], []
    for contour in contours:
        for x, y, on in contour:
            coords.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(coords) - 1)
    from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
    g.coordinates = GlyphCoordinates(coords)
    g.flags = bytearray(flags)
    g.endPtsOfContours = ends
    g.numberOfContours = len(ends)
    g.program = None
    from fontTools.ttLib.tables import ttProgram
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g


def composite(parts):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for name, dx, dy, transform, flags in parts:
        c = GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = name, dx, dy, flags
        if transform is not None:
            c.transform = transform
        g.components.append(c)
    return g


def truetype_glyphs():
    box = [(50, 0, 1), (450, 0, 1), (450, 700, 1), (50, 700, 1)]
    return {
        ".notdef": simple([box]),
        "space": Glyph(),
        # Mixed on- and off-curve points, two off-curve points in a row.
        "A": simple([[(100, 0, 1), (300, 0, 0), (500, 200, 0), (500, 400, 1), (300, 700, 0), (100, 400, 1)],
                     [(200, 100, 1), (250, 150, 1), (200, 200, 1)]]),
        # Off-curve points only.
        "O": simple([[(100, 300, 0), (300, 600, 0), (500, 300, 0), (300, 0, 0)]]),
        # Only the last point on the curve; a one-point contour.
        "I": simple([[(100, 0, 0), (200, 500, 0), (300, 100, 1)], [(400, 400, 1)]]),
        "B": simple([[(0, 0, 1), (600, 0, 1), (600, 600, 0), (0, 600, 1)]]),
        "C1": composite([("A", 100, 0, None, 0x0002 | 0x0004), ("B", -50, 20, None, 0x0002)]),
        # Scales chosen so every point lands on a whole unit.
        "C2": composite([("O", 10, 20, [[0.5, 0], [0, 0.5]], 0x0002),
                         ("B", 300, 0, [[1, 0], [0, 1.5]], 0x0002)]),
        "C3": composite([("C1", 0, 0, None, 0x0002), ("C2", 40, -40, [[0, 1], [1, 0]], 0x0002)]),
        "V": simple([[(0, 0, 1), (100, 700, 1), (200, 0, 1)]]),
    }


def base_font(glyphs, cff=None):
    fb = FontBuilder(1000, isTTF=cff is None)
    fb.setupGlyphOrder(GLYPHS)
    cmap = {0x20: "space", 0x41: "A", 0x4F: "O", 0x49: "I", 0x42: "B", 0xC0: "C1", 0xC1: "C2",
            0xC2: "C3", 0x56: "V", 0x1F600: "C3", 0x2F800: "O"}
    fb.setupCharacterMap(cmap, uvs=[(0x41, 0xFE00, "B"), (0x4F, 0xFE00, None)])
    if cff is None:
        fb.setupGlyf(glyphs)
        metrics = {n: (600 + 10 * i, fb.font["glyf"][n].xMin if hasattr(fb.font["glyf"][n], "xMin") else 0)
                   for i, n in enumerate(GLYPHS)}
    else:
        fb.setupCFF(*cff)
        metrics = {n: (600 + 10 * i, 0) for i, n in enumerate(GLYPHS)}
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture Sans", "styleName": "Regular",
                       "typographicFamily": "Fixture Typo"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=900, usWinDescent=250)
    fb.setupPost()
    return fb


GPOS_FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
@LEFT = [A O];
@RIGHT = [V B];
lookup PAIRS useExtension {
    pos A V -80;
    pos O V <0 0 -35 0>;
    pos V A -70;
} PAIRS;
lookup CLASSES {
    pos @LEFT @RIGHT -20;
} CLASSES;
feature kern {
    lookup PAIRS;
    lookup CLASSES;
} kern;
"""


def kern_table():
    k = newTable("kern")
    k.version = 0
    f0 = _k_e_r_n.KernTable_format_0()
    f0.version, f0.format, f0.coverage, f0.tupleIndex = 0, 0, 1, 0
    f0.kernTable = {("A", "V"): -60, ("V", "A"): -55, ("O", "O"): 15}
    # A format 2 subtable (classes as byte offsets), which fontTools keeps raw.
    left = struct.pack(">HH", 2, 2) + struct.pack(">HH", 16 + 0, 16 + 0)      # A, O -> row 0
    right = struct.pack(">HH", 9, 1) + struct.pack(">H", 2)                  # V -> column 1
    body_offset = 6 + 8
    left_at = body_offset
    right_at = left_at + len(left)
    array_at = right_at + len(right)
    array = struct.pack(">hh", 0, -25)
    # left class values point at the array start, right values at columns.
    left = struct.pack(">HH", 2, 2) + struct.pack(">HH", array_at, array_at)
    right = struct.pack(">HH", 9, 1) + struct.pack(">H", 2)
    body = struct.pack(">HHHH", 4, left_at, right_at, array_at) + left + right + array
    raw = struct.pack(">HHH", 0, 6 + len(body), 0x0201) + body
    f2 = _k_e_r_n.KernTable_format_unkown(2)
    f2.data = raw[6:]
    f2.format, f2.coverage, f2.version = 2, 1, 0
    k.kernTables = [f0]
    return k, raw


def save(font, path):
    font.save(path)


def with_cmap_format(path_in, path_out, fmt):
    font = TTFont(path_in)
    best = font["cmap"].getBestCmap()
    sub = _c_m_a_p.CmapSubtable.newSubtable(fmt)
    sub.platformID, sub.platEncID, sub.language = 3, 10 if fmt == 13 else 1, 0
    if fmt == 6:
        sub.cmap = {c: g for c, g in best.items() if 0x41 <= c <= 0x56}
    else:
        sub.cmap = {c: "B" for c in range(0x10000, 0x10010)}
        sub.cmap.update({0x41: "A"})
    font["cmap"].tables = [sub]
    font.save(path_out)


def cff_font(path):
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    gsubrs = [T2CharString(program=[100, 0, "rlineto", 0, 100, "rlineto", "return"])]
    lsubrs = [T2CharString(program=[-100, 0, "rlineto", "return"]),
              T2CharString(program=[50, 50, 50, -50, 50, 0, "rrcurveto", "return"])]
    bias = 107
    progs = {
        ".notdef": [500, 0, 0, "rmoveto", 400, 0, 0, 700, -400, "hlineto", "endchar"],
        "space": ["endchar"],
        "A": [100, 100, "rmoveto", 0 - bias, "callgsubr", 0 - bias, "callsubr", 1 - bias, "callsubr", "endchar"],
        "O": [10, 20, 30, 40, "hstemhm", "hintmask", bytes([0xC0]), 100, 300, "rmoveto",
              0, 100, 100, 100, 100, 0, "rrcurveto", 100, 100, -100, -100, "vhcurveto",
              -100, -100, -100, 100, 5, "hvcurveto", "endchar"],
        "I": [200, 0, "hmoveto", 50, 10, 20, 30, 40, "vvcurveto", 5, 10, 20, 30, 40, "hhcurveto",
              10, 20, 30, 40, 50, 60, 70, 80, "rcurveline", 10, 10, 20, 20, 30, 30, 40, 40, "rlinecurve", "endchar"],
        "B": [0, 0, "rmoveto", 10, 0, 20, 5, 30, 0, 40, -5, 50, 0, 60, 0, 50, "flex",
              10, 10, 20, 0, 30, 10, 40, 0, 50, "hflex1", "endchar"],
        "C1": [0, 0, "vmoveto", 10, 0, 20, 10, 30, 0, 40, "hflex", 5, 5, 10, 0, 15, 5, 20, 0, 25, 5, 30, "flex1",
               "endchar"],
        "C2": [300, 300, 300, "rmoveto", 100, 50, -100, "vlineto", 0, 0, "rmoveto", 50, "hlineto", "endchar"],
        "C3": [1.5, 2.25, "rmoveto", 100.125, 0, "rlineto", 0, 99.5, "rlineto", "endchar"],
        "V": [0, 0, "rmoveto", 100, 700, 100, -700, "rlineto", "endchar"],
    }
    charstrings = {}
    for name, prog in progs.items():
        cs = T2CharString(program=prog)
        charstrings[name] = cs
    fb = base_font(None, cff=("FixtureCFF", {"FullName": "Fixture CFF"}, charstrings, {}))
    font = fb.font
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    cff.GlobalSubrs = GlobalSubrsIndex()
    for s in gsubrs:
        cff.GlobalSubrs.append(s)
    top.Private.Subrs = SubrsIndex()
    for s in lsubrs:
        top.Private.Subrs.append(s)
    for cs in top.CharStrings.values():
        cs.private, cs.globalSubrs = top.Private, cff.GlobalSubrs
    for s in lsubrs:
        s.private, s.globalSubrs = top.Private, cff.GlobalSubrs
    font.save(path)


def cid_fonts(directory):
    source = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
    if not os.path.exists(source):
        return
    font = TTFont(source, fontNumber=2)
    options = Options()
    options.desubroutinize = False
    options.layout_features = []
    options.name_IDs = ["*"]
    sub = Subsetter(options)
    sub.populate(text="永字八法中文國語漢字測試あいう한글ABCxyz123，。")
    sub.subset(font)
    font.save(os.path.join(directory, "cid3.otf"))
    font = TTFont(os.path.join(directory, "cid3.otf"))
    top = font["CFF "].cff.topDictIndex[0]
    top.FDSelect.format = 0
    font.save(os.path.join(directory, "cid0.otf"))


def build(directory):
    os.makedirs(directory, exist_ok=True)
    fb = base_font(truetype_glyphs())
    addOpenTypeFeaturesFromString(fb.font, GPOS_FEATURES)
    save(fb.font, os.path.join(directory, "tt.ttf"))

    fb = base_font(truetype_glyphs())
    fb.font["kern"], raw2 = kern_table()
    save(fb.font, os.path.join(directory, "kern0.ttf"))
    # The same font with the hand-made format 2 subtable appended.
    font = TTFont(os.path.join(directory, "kern0.ttf"))
    data = font.getTableData("kern")
    n = struct.unpack_from(">H", data, 2)[0]
    font["kern"] = newTable("kern")
    font["kern"].decompile(struct.pack(">HH", 0, n + 1) + data[4:] + raw2, font)
    save(font, os.path.join(directory, "kern2.ttf"))

    with_cmap_format(os.path.join(directory, "tt.ttf"), os.path.join(directory, "cmap6.ttf"), 6)
    with_cmap_format(os.path.join(directory, "tt.ttf"), os.path.join(directory, "cmap13.ttf"), 13)
    cff_font(os.path.join(directory, "cff.otf"))
    cid_fonts(directory)
