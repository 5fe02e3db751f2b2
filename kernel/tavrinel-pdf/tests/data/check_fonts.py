#!/usr/bin/python3
"""Checks the font programs of PDF files against their source fonts with
pikepdf and fontTools, for the font embedding tests.

The manifest (JSON) lists per PDF file its fonts in registration order:
  {"pdf": path, "fonts": [{"source": path, "index": n, "kind": k, "used": [ids]}]}
with kind "truetype-subset", "cff-subset" or "whole", or a program file of
its own: {"program": path, "source": path, "index": n, "kind": "whole"}.
Each program is taken
out of the file, written beside it as <pdf>.<n>.otf or .ttf for ots-sanitize,
and checked:
  - it loads in fontTools with every table checksum checked, and the whole
    file sums to 0xB1B0AFBA;
  - a TrueType subset keeps the source's glyf bytes for the used glyphs and
    their composite closure and empty outlines elsewhere, with numGlyphs + 1
    loca entries;
  - a CFF subset decompiles with every unused charstring a lone endchar, its
    used glyphs drawing as in the source, and its charset, FDSelect, Private
    DICTs and subroutines as in the source;
  - a whole font has the source face's tables byte for byte;
  - every /W width is within 0.0001 of the source's advance x 1000 / unitsPerEm.
Prints one line per font and "N passed, N failed" at the end; exits 1 on a
failure.
"""
import io
import json
import struct
import sys

import pikepdf
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def program_of(font_dict):
    descendant = font_dict.DescendantFonts[0]
    descriptor = descendant.FontDescriptor
    stream = descriptor.FontFile2 if "/FontFile2" in descriptor else descriptor.FontFile3
    return str(descendant.Subtype), stream.read_bytes()


def file_sum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def closure(font, used):
    glyf = font["glyf"]
    order = font.getGlyphOrder()
    keep, work = set(used) | {0}, list(set(used) | {0})
    while work:
        g = work.pop()
        if g >= len(order):
            continue
        glyph = glyf[order[g]]
        if glyph.isComposite():
            for c in glyph.components:
                gid = font.getGlyphID(c.glyphName)
                if gid not in keep:
                    keep.add(gid)
                    work.append(gid)
    return keep


def raw_glyphs(font):
    loca_data, glyf_data = font.reader["loca"], font.reader["glyf"]
    long_format = font["head"].indexToLocFormat == 1
    fmt, width = (">I", 4) if long_format else (">H", 2)
    offsets = [struct.unpack_from(fmt, loca_data, i)[0] * (1 if long_format else 2)
               for i in range(0, len(loca_data), width)]
    return offsets, [glyf_data[offsets[i]:offsets[i + 1]] for i in range(len(offsets) - 1)]


def check_truetype_subset(program, source, used):
    out = TTFont(io.BytesIO(program), checkChecksums=2)
    offsets, got = raw_glyphs(out)
    n = source["maxp"].numGlyphs
    assert len(offsets) == n + 1, "loca has %d entries for %d glyphs" % (len(offsets), n)
    _, want = raw_glyphs(source)
    keep = closure(source, [g for g in used if g < n])
    for g in range(n):
        if g in keep:
            pad = len(got[g]) - len(want[g])
            assert got[g][:len(want[g])] == want[g] and pad in range(4) and not any(got[g][len(want[g]):]), \
                "glyph %d differs from the source" % g
        else:
            assert got[g] == b"", "unused glyph %d has an outline" % g
    out["glyf"]  # decompiles


def top_dict(font):
    cff = font["CFF "].cff
    return cff, cff.topDictIndex[0]


def private_bytes(raw, fd):
    size, offset = fd.rawDict["Private"]
    return raw[offset:offset + size]


def charset_bytes(raw, at, glyphs):
    fmt, pos, c = raw[at], at + 1, 1
    while c < glyphs:
        if fmt == 0:
            pos, c = pos + 2, c + 1
        else:
            width = 1 if fmt == 1 else 2
            left = int.from_bytes(raw[pos + 2:pos + 2 + width], "big")
            pos, c = pos + 2 + width, c + left + 1
    return raw[at:pos]


def fd_select_bytes(raw, at, glyphs):
    if raw[at] == 0:
        return raw[at:at + 1 + glyphs]
    ranges = int.from_bytes(raw[at + 1:at + 3], "big")
    return raw[at:at + 3 + 3 * ranges + 2]


def check_cff_subset(program, source, used):
    out = TTFont(io.BytesIO(program), checkChecksums=2)
    src_cff, src_top = top_dict(source)
    out_cff, out_top = top_dict(out)
    assert len(out.reader["CFF "]) < len(source.reader["CFF "]), "the CFF table did not shrink: no subset happened"
    assert out_top.charset == src_top.charset, "charset differs"
    assert out_top.FDSelect.format == src_top.FDSelect.format and list(out_top.FDSelect) == list(src_top.FDSelect), \
        "FDSelect differs"
    src_raw, out_raw = source.reader["CFF "], out.reader["CFF "]
    n = source["maxp"].numGlyphs
    assert charset_bytes(src_raw, src_top.rawDict["charset"], n) == charset_bytes(out_raw, out_top.rawDict["charset"], n), \
        "charset bytes differ"
    assert fd_select_bytes(src_raw, src_top.rawDict["FDSelect"], n) == \
        fd_select_bytes(out_raw, out_top.rawDict["FDSelect"], n), "FDSelect bytes differ"
    assert len(out_top.FDArray) == len(src_top.FDArray)
    for a, b in zip(src_top.FDArray, out_top.FDArray):
        assert private_bytes(src_raw, a) == private_bytes(out_raw, b), "a Private DICT differs"
        sa, sb = getattr(a.Private, "Subrs", None), getattr(b.Private, "Subrs", None)
        assert (sa is None) == (sb is None), "local subroutines appeared or vanished"
        if sa is not None:
            assert [sa[i].bytecode for i in range(len(sa))] == [sb[i].bytecode for i in range(len(sb))], \
                "local subroutines differ"
    g1, g2 = src_cff.GlobalSubrs, out_cff.GlobalSubrs
    assert [g1[i].bytecode for i in range(len(g1))] == [g2[i].bytecode for i in range(len(g2))], "global subroutines differ"
    order = out.getGlyphOrder()
    src_glyphs, out_glyphs = source.getGlyphSet(), out.getGlyphSet()
    for gid in sorted(used | {0}):
        a, b = RecordingPen(), RecordingPen()
        src_glyphs[order[gid]].draw(a)
        out_glyphs[order[gid]].draw(b)
        assert a.value == b.value, "glyph %d draws differently" % gid
    src_cs, out_cs = src_top.CharStrings, out_top.CharStrings
    assert len(order) == source["maxp"].numGlyphs
    for gid, name in enumerate(order):
        if gid == 0 or gid in used:
            assert out_cs[name].bytecode == src_cs[name].bytecode, "used glyph %d differs" % gid
        else:
            cs = out_cs[name]
            cs.decompile()
            assert cs.program == ["endchar"], "unused glyph %d is not a lone endchar" % gid


def check_whole(program, source):
    out = TTFont(io.BytesIO(program), checkChecksums=2)
    for tag in source.reader.keys():
        if tag == "head":
            continue
        assert out.reader[tag] == source.reader[tag], "table %s differs" % tag


def check_widths(font_dict, source):
    w = list(font_dict.DescendantFonts[0].W)
    order, hmtx = source.getGlyphOrder(), source["hmtx"]
    upem = source["head"].unitsPerEm
    at = 0
    while at < len(w):
        first, widths = int(w[at]), list(w[at + 1])
        for k, width in enumerate(widths):
            want = hmtx[order[first + k]][0] * 1000 / upem
            assert abs(float(width) - want) <= 0.0001, "width of glyph %d is %s, not %s" % (first + k, width, want)
        at += 2


def main():
    with open(sys.argv[1]) as f:
        manifest = json.load(f)
    passed = failed = 0
    for entry in manifest:
        if "program" in entry:
            label = "%s (%s face %d, whole)" % (entry["program"], entry["source"], entry["index"])
            try:
                with open(entry["program"], "rb") as f:
                    program = f.read()
                assert file_sum(program) == 0xB1B0AFBA, "the file does not sum to 0xB1B0AFBA"
                check_whole(program, TTFont(entry["source"], fontNumber=entry["index"], lazy=True))
                print("ok", label)
                passed += 1
            except Exception as e:  # noqa: BLE001
                print("FAILED", label, "-", repr(e))
                failed += 1
            continue
        pdf = pikepdf.open(entry["pdf"])
        fonts = []
        for page in pdf.pages:
            for _, font in sorted(page.Resources.Font.items()):
                fonts.append(font)
        for n, (font, want) in enumerate(zip(fonts, entry["fonts"])):
            label = "%s font %d (%s, %s)" % (entry["pdf"], n, want["source"], want["kind"])
            try:
                subtype, program = program_of(font)
                path = "%s.%d.%s" % (entry["pdf"], n, "otf" if program[:4] == b"OTTO" else "ttf")
                with open(path, "wb") as f:
                    f.write(program)
                assert file_sum(program) == 0xB1B0AFBA, "the file does not sum to 0xB1B0AFBA"
                source = TTFont(want["source"], fontNumber=want["index"], lazy=True)
                used = set(want["used"])
                check_widths(font, source)
                if want["kind"] == "truetype-subset":
                    assert subtype == "/CIDFontType2"
                    check_truetype_subset(program, source, used)
                elif want["kind"] == "cff-subset":
                    assert subtype == "/CIDFontType0"
                    check_cff_subset(program, source, used)
                else:
                    check_whole(program, source)
                print("ok", label)
                passed += 1
            except Exception as e:  # noqa: BLE001 - every failure is reported with its font
                print("FAILED", label, "-", repr(e))
                failed += 1
        if len(fonts) != len(entry["fonts"]):
            print("FAILED", entry["pdf"], "has", len(fonts), "fonts, expected", len(entry["fonts"]))
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
