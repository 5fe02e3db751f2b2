#!/usr/bin/python3
"""Independent answers from fontTools for the font reader's tests.

  font_reference.py metrics FONT      cmap, advances, glyf extents, names, kerning
  font_reference.py outlines FONT N   every N-th glyph's outline as pen calls
  font_reference.py build DIR         writes the small fixture fonts into DIR

Outlines are printed in the reader's own terms: TrueType contours as single
quadratic segments with implied on-curve points split out, each contour
drawn back to its first on-curve point before closing.
"""
import random
import struct
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen, RecordingPen
from fontTools.ttLib import TTFont


def num(v):
    return ("%.4f" % v).rstrip("0").rstrip(".")


class Normaliser:
    """Turns fontTools pen calls into single segments."""

    def __init__(self, contour_sizes=()):
        self.sizes = list(contour_sizes)
        self.consumed = 0
        self.out = []
        self.start = None
        self.current = None
        self.last_op = None

    def emit(self, op, *pts):
        self.out.append(op + " " + " ".join(num(c) for p in pts for c in p))
        if pts:
            self.current = pts[-1]
        self.last_op = op

    def moveTo(self, p):
        self.start = p
        self.consumed = 0
        self.emit("M", p)

    def lineTo(self, p):
        self.consumed += 1
        self.emit("L", p)

    def curveTo(self, *pts):
        self.emit("C", *pts)

    def qCurveTo(self, *pts):
        if pts[-1] is None:
            # A contour of off-curve points only: start between the first two.
            offs = list(pts[:-1])
            mid = lambda a, b: ((a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5)
            start = offs[0] if len(offs) == 1 else mid(offs[0], offs[1])
            self.moveTo(start)
            for i in range(1, len(offs)):
                nxt = offs[(i + 1) % len(offs)]
                self.emit("Q", offs[i], mid(offs[i], nxt) if i + 1 < len(offs) else mid(offs[i], offs[0]))
            self.emit("Q", offs[0], start)
            self.last_op = "Qclosed"
            return
        self.consumed += len(pts)
        offs, end = pts[:-1], pts[-1]
        for i, c in enumerate(offs):
            to = end if i + 1 == len(offs) else ((c[0] + offs[i + 1][0]) * 0.5, (c[1] + offs[i + 1][1]) * 0.5)
            self.emit("Q", c, to)

    def closePath(self, truetype):
        # fontTools leaves out the closing line back to the first point; it
        # shows as one point of the contour not consumed.
        if truetype and self.last_op != "Qclosed" and self.consumed + 1 == self.sizes[0]:
            self.emit("L", self.start)
        if truetype:
            self.sizes.pop(0)
        self.out.append("Z")

    def endPath(self):
        self.out.append("Z")


def outline(font, glyph_set, name):
    truetype = "glyf" in font
    pen = DecomposingRecordingPen(glyph_set) if truetype else RecordingPen()
    glyph_set[name].draw(pen)
    sizes = ()
    if truetype:
        glyf = font["glyf"]
        _, ends, _ = glyf[name].getCoordinates(glyf)
        sizes = [e - s for e, s in zip(ends, [-1] + list(ends[:-1]))]
    n = Normaliser(sizes)
    for op, args in pen.value:
        if op == "closePath" or op == "endPath":
            n.closePath(truetype)
        elif op == "addComponent":
            raise SystemExit("unexpected component")
        else:
            getattr(n, op)(*args)
    return ";".join(n.out)


def gpos_kern_lookups(font):
    if "GPOS" not in font:
        return []
    table = font["GPOS"].table
    if not table.ScriptList or not table.FeatureList or not table.LookupList:
        return []
    wanted = {"latn", "cyrl", "grek", "DFLT", "dflt"}
    indices = set()
    for rec in table.ScriptList.ScriptRecord:
        if rec.ScriptTag not in wanted or rec.Script.DefaultLangSys is None:
            continue
        lang = rec.Script.DefaultLangSys
        features = list(lang.FeatureIndex)
        if lang.ReqFeatureIndex != 0xFFFF:
            features.append(lang.ReqFeatureIndex)
        for fi in features:
            f = table.FeatureList.FeatureRecord[fi]
            if f.FeatureTag == "kern":
                indices.update(f.Feature.LookupListIndex)
    return [table.LookupList.Lookup[i] for i in sorted(indices)]


def pair_subtables(lookup):
    for st in lookup.SubTable:
        if lookup.LookupType == 9:
            if st.ExtensionLookupType != 2:
                continue
            st = st.ExtSubTable
        elif lookup.LookupType != 2:
            continue
        yield st


def x_advance(record):
    return getattr(record, "XAdvance", 0) if record is not None else 0


def gpos_pair(lookups, left, right):
    total = 0
    for lookup in lookups:
        for st in pair_subtables(lookup):
            if left not in st.Coverage.glyphs:
                continue
            if st.Format == 1:
                ci = st.Coverage.glyphs.index(left)
                hit = [r for r in st.PairSet[ci].PairValueRecord if r.SecondGlyph == right]
                if hit:
                    total += x_advance(hit[0].Value1)
                    break
            elif st.Format == 2:
                c1 = st.ClassDef1.classDefs.get(left, 0)
                c2 = st.ClassDef2.classDefs.get(right, 0)
                if c1 < st.Class1Count and c2 < st.Class2Count:
                    total += x_advance(st.Class1Record[c1].Class2Record[c2].Value1)
                    break
    return max(-32768, min(32767, total))


def format2_pairs(st, order):
    """Every non-zero pair of a raw format 2 subtable (header included)."""
    data = st.data
    header = 6
    u16 = lambda at: struct.unpack_from(">H", data, at)[0]
    left_at, right_at, array_at = u16(header + 2), u16(header + 4), u16(header + 6)

    def classes(at):
        first, count = u16(at), u16(at + 2)
        return {order[first + i]: u16(at + 4 + 2 * i) for i in range(count)}

    pairs = {}
    for l, lv in classes(left_at).items():
        for r, rv in classes(right_at).items():
            v = struct.unpack_from(">h", data, lv + rv)[0]
            if v:
                pairs[(l, r)] = v
    return pairs


def metrics(path):
    font = TTFont(path)
    order = font.getGlyphOrder()
    gid = {n: i for i, n in enumerate(order)}
    out = []
    for code, name in sorted(font.getBestCmap().items()):
        out.append(f"cmap {code} {gid[name]}")
    for table in font["cmap"].tables:
        if table.format == 14:
            for selector, pairs in sorted(table.uvsDict.items()):
                for code, name in sorted(pairs):
                    out.append(f"uvs {code} {selector} {'default' if name is None else gid[name]}")
            break
    hmtx = font["hmtx"].metrics
    for i, name in enumerate(order):
        out.append(f"adv {i} {hmtx[name][0]}")
    if "glyf" in font:
        glyf = font["glyf"]
        for i, name in enumerate(order):
            g = glyf[name]
            if g.numberOfContours == 0:
                out.append(f"ext {i} 0 0 0 0")
            else:
                out.append(f"ext {i} {g.xMin} {g.yMax} {g.xMax - g.xMin} {g.yMin - g.yMax}")
    names = font["name"]
    family = names.getBestFamilyName()
    if family:
        out.append(f"family {family}")
    ps = names.getDebugName(6)
    if ps:
        out.append(f"psname {ps}")
    lookups = gpos_kern_lookups(font)
    rng = random.Random(len(order))
    pairs = set()
    if lookups:
        for lookup in lookups:
            for st in pair_subtables(lookup):
                if st.Format == 1:
                    for first, ps_ in zip(st.Coverage.glyphs, st.PairSet):
                        for r in ps_.PairValueRecord[:20]:
                            pairs.add((first, r.SecondGlyph))
                else:
                    firsts = st.Coverage.glyphs
                    for _ in range(200):
                        pairs.add((rng.choice(firsts), rng.choice(order)))
        pairs = sorted(pairs, key=lambda p: (gid[p[0]], gid[p[1]]))
        if len(pairs) > 6000:
            pairs = sorted(rng.sample(pairs, 6000), key=lambda p: (gid[p[0]], gid[p[1]]))
        for l, r in pairs:
            out.append(f"kern {gid[l]} {gid[r]} {gpos_pair(lookups, l, r)}")
    elif "kern" in font:
        values = {}
        for st in font["kern"].kernTables:
            if getattr(st, "format", None) == 0 and st.coverage & 0x07 == 1:
                for (l, r), v in st.kernTable.items():
                    values[(l, r)] = values.get((l, r), 0) + v
        for st in font["kern"].kernTables:
            if getattr(st, "format", None) == 2 and st.data[5] & 0x07 == 1:
                out.append("kern-format2")
                for (l, r), v in format2_pairs(st, order).items():
                    values[(l, r)] = values.get((l, r), 0) + v
        for (l, r), v in sorted(values.items(), key=lambda p: (gid[p[0][0]], gid[p[0][1]])):
            out.append(f"kern {gid[l]} {gid[r]} {max(-32768, min(32767, v))}")
    print("\n".join(out))


def outlines(path, step):
    font = TTFont(path)
    glyph_set = font.getGlyphSet()
    out = []
    for i, name in enumerate(font.getGlyphOrder()):
        if i % step:
            continue
        out.append(f"glyph {i} {outline(font, glyph_set, name)}")
    print("\n".join(out))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "metrics":
        metrics(sys.argv[2])
    elif command == "outlines":
        outlines(sys.argv[2], int(sys.argv[3]))
    elif command == "build":
        import font_fixtures
        font_fixtures.build(sys.argv[2])
