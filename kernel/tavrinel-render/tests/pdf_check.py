#!/usr/bin/python3
"""Checks every PDF in a folder with programs that are not ours, and prints
one line per fault (exit status 1 when there is any).

- qpdf --check, plain and with every stream decoded (zlib framing, Adler-32):
  no errors, no warnings.
- pdftoppm and Ghostscript (-dPDFSTOPONERROR, all files in one call) render
  with nothing on stderr (a file without pages has nothing to render).
- The PDF/A-2B clauses this writer touches, through pikepdf: the binary
  header comment; /ID of two equal strings that an FNV script of its own
  recomputes from the object bodies; no /Info, encryption, JavaScript or LZW;
  an OutputIntent /GTS_PDFA1 with an N 3 ICC stream; XMP read with lxml
  (pdfaid part 2, conformance B, dc:title and dc:language); a transparency
  group exactly on the pages that draw an image with a soft mask; page sizes
  within 3 to 14,400; every glyph id in content below its embedded program's
  numGlyphs and listed in /W; every /W width within 0.0001 of fontTools'
  advance x 1000 / unitsPerEm.
- pdftotext -raw gives the run texts given to the pages (NAME.txt, white
  space aside, right-to-left stretches as sets of letters); for NAME.words, pdftotext -bbox places each line's first word
  within 0.5 pt of the x given and around its baseline.
- For NAME-K.ours.png (our renderer at 72 dpi), pdftoppm -r 72 of page K
  matches within 10 per channel wherever both images are flat (a pixel whose
  3 x 3 neighbourhood spans at most 8 per channel in both): edges of shapes,
  which the two rasterisers anti-alias differently, are not compared.
"""
import glob
import logging
import io
import os
import re
import subprocess
import sys
import tempfile

import pikepdf
from fontTools.ttLib import TTFont
from lxml import etree
from PIL import Image, ImageChops, ImageFilter

folder = sys.argv[1]
# fontTools talks about the date fields of the programs it reads.
logging.disable(logging.WARNING)
faults = []


def fault(name, text):
    faults.append("%s: %s" % (name, text))


def run(args):
    return subprocess.run(args, capture_output=True)


def check_qpdf(name, path):
    for extra in ([], ["--decode-level=all"]):
        r = run(["qpdf", *extra, "--check", path])
        out = (r.stdout + r.stderr).decode("utf-8", "replace")
        if r.returncode != 0 or "WARNING" in out.upper() or "No syntax or stream encoding errors found" not in out:
            fault(name, "qpdf %s: %s" % (" ".join(extra), out.strip()))


def pages_of(path):
    return len(pikepdf.open(path).pages)


def check_poppler_render(name, path, scratch):
    if pages_of(path) == 0:
        return  # nothing to render; the structure checks still hold it
    r = run(["pdftoppm", "-r", "36", "-png", path, os.path.join(scratch, name)])
    if r.returncode != 0 or r.stderr:
        fault(name, "pdftoppm: %s" % r.stderr.decode("utf-8", "replace").strip())


def fnv_id(raw):
    """The two hashes over every object body in number order."""
    m = re.search(rb"startxref\n(\d+)\n%%EOF\n$", raw)
    xref = int(m.group(1))
    lines = raw[xref:].split(b"\n", 2)
    count = int(lines[1].split()[1])
    table = raw[xref + len(lines[0]) + len(lines[1]) + 2:]
    a, b = 0xCBF29CE484222325, 0x84222325CBF29CE4
    mask = (1 << 64) - 1
    for n in range(1, count):
        entry = table[20 * n:20 * n + 20]
        if len(entry) != 20 or not entry.endswith(b" 00000 n\r\n"):
            return None
        at = int(entry[:10])
        head = b"%d 0 obj\n" % n
        if raw[at:at + len(head)] != head:
            return None
        start = at + len(head)
        end = raw.index(b"\nendobj\n", start)
        body = raw[start:end]
        if body == b"null":
            continue
        for byte in body:
            a = ((a ^ byte) * 0x100000001B3) & mask
            b = ((b ^ byte) * 0x100000001B3) & mask
            b = ((b << 5) | (b >> 59)) & mask
    return a.to_bytes(8, "big") + b.to_bytes(8, "big")


NS = {
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
    "dc": "http://purl.org/dc/elements/1.1/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
}


def expected_title(name):
    return {"edges": "Края & <случаи>", "empty": None}.get(name, name)


def glyph_codes(operands):
    for op in operands:
        if isinstance(op, pikepdf.Array):
            yield from glyph_codes(list(op))
        elif isinstance(op, pikepdf.String):
            data = bytes(op)
            for i in range(0, len(data) - 1, 2):
                yield data[i] << 8 | data[i + 1]


def font_program(font):
    cid = font.DescendantFonts[0]
    desc = cid.FontDescriptor
    stream = desc.get("/FontFile2")
    if stream is None:
        stream = desc.get("/FontFile3")
    if stream is None:
        return None
    return TTFont(io.BytesIO(stream.read_bytes()), fontNumber=0)


def widths(cid):
    out = {}
    w = list(cid.get("/W", []))
    i = 0
    while i < len(w):
        first = int(w[i])
        if isinstance(w[i + 1], pikepdf.Array):
            for k, v in enumerate(w[i + 1]):
                out[first + k] = float(v)
            i += 2
        else:
            for g in range(first, int(w[i + 1]) + 1):
                out[g] = float(w[i + 2])
            i += 3
    return out


def check_pdfa(name, path):
    raw = open(path, "rb").read()
    if not (raw.startswith(b"%PDF-1.7\n%") and all(c > 127 for c in raw[10:14]) and raw[14:15] == b"\n"):
        fault(name, "header comment")
    for word in (rb"/JavaScript", rb"/JS ", rb"/LZWDecode", rb"/Encrypt"):
        if word in raw:
            fault(name, "contains %s" % word.decode())
    pdf = pikepdf.open(path)
    if pdf.is_encrypted:
        fault(name, "encrypted")
    if "/Info" in pdf.trailer:
        fault(name, "has /Info")
    ids = pdf.trailer.get("/ID")
    if ids is None or len(ids) != 2 or bytes(ids[0]) != bytes(ids[1]) or len(bytes(ids[0])) != 16:
        fault(name, "/ID is not two equal 16-byte strings")
    elif fnv_id(raw) != bytes(ids[0]):
        fault(name, "/ID differs from the hash of the bodies")

    intents = pdf.Root.get("/OutputIntents", [])
    if len(intents) != 1 or intents[0].get("/S") != "/GTS_PDFA1":
        fault(name, "output intent")
    else:
        profile = intents[0].DestOutputProfile
        icc = profile.read_bytes()
        if int(profile.get("/N", 0)) != 3 or icc[36:40] != b"acsp" or int.from_bytes(icc[:4], "big") != len(icc):
            fault(name, "output intent profile")

    meta = pdf.Root.Metadata
    if "/Filter" in meta:
        fault(name, "metadata is filtered")
    xmp = etree.fromstring(meta.read_bytes())
    desc = xmp.find(".//rdf:Description", NS)
    if desc.findtext("pdfaid:part", namespaces=NS) != "2" or desc.findtext("pdfaid:conformance", namespaces=NS) != "B":
        fault(name, "pdfaid")
    title = desc.findtext("dc:title/rdf:Alt/rdf:li", namespaces=NS)
    if title != expected_title(name):
        fault(name, "dc:title %r" % title)
    if desc.findtext("dc:language/rdf:Bag/rdf:li", namespaces=NS) != "ru-RU" or str(pdf.Root.get("/Lang")) != "ru-RU":
        fault(name, "language")
    if not desc.findtext("xmp:CreateDate", namespaces=NS) == "2026-12-20":
        fault(name, "CreateDate")

    programs = {}
    for number, page in enumerate(pdf.pages, 1):
        box = [float(v) for v in page.MediaBox]
        if not all(3 <= v <= 14400 for v in box[2:]) or box[:2] != [0, 0]:
            fault(name, "page %d size %s" % (number, box))
        res = page.get("/Resources", {})
        xobjects = res.get("/XObject", pikepdf.Dictionary())
        alpha = any("/SMask" in xobjects[k] for k in xobjects.keys())
        if alpha != ("/Group" in page):
            fault(name, "page %d: transparency group %s but alpha images %s" % (number, "/Group" in page, alpha))
        fonts = res.get("/Font", pikepdf.Dictionary())
        current = None
        for operands, op in pikepdf.parse_content_stream(page):
            op = str(op)
            if op == "Tf":
                current = str(operands[0])
            elif op in ("TJ", "Tj"):
                font = fonts[current]
                key = font.objgen
                if key not in programs:
                    program = font_program(font)
                    programs[key] = (program, widths(font.DescendantFonts[0]))
                    if program is not None:
                        check_widths(name, str(font.BaseFont), program, programs[key][1])
                program, w = programs[key]
                count = program["maxp"].numGlyphs if program else 0
                for code in glyph_codes(operands):
                    if code >= count:
                        fault(name, "page %d: glyph %d of %s not below numGlyphs %d" % (number, code, current, count))
                    if code not in w:
                        fault(name, "page %d: glyph %d of %s has no width" % (number, code, current))


def check_widths(name, base, program, w):
    upem = program["head"].unitsPerEm
    order = program.getGlyphOrder()
    hmtx = program["hmtx"]
    for glyph, width in w.items():
        want = hmtx[order[glyph]][0] * 1000 / upem if glyph < len(order) else None
        if want is None or abs(want - width) > 0.0001:
            fault(name, "%s: /W of glyph %d is %s, hmtx gives %s" % (base, glyph, width, want))


def squeeze(text):
    """White space and the bidi embedding marks pdftotext puts around right-to-left text."""
    return re.sub(r"[\s\u202a-\u202e\u2066-\u2069]+", "", text)


RTL = re.compile(r"[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]+")


def bidi_blind(text):
    """pdftotext orders right-to-left words by its own guess at the
    paragraph's direction: each stretch of Hebrew and Arabic letters is
    compared as its letters sorted."""
    return RTL.sub(lambda m: "".join(sorted(m.group(0))), text)


def check_text(name, path):
    want_file = os.path.join(folder, name + ".txt")
    if os.path.exists(want_file) and pages_of(path) > 0:
        got = run(["pdftotext", "-raw", "-enc", "UTF-8", path, "-"])
        want = open(want_file, encoding="utf-8").read()
        if got.returncode != 0 or got.stderr or bidi_blind(squeeze(got.stdout.decode("utf-8"))) != bidi_blind(want):
            fault(name, "pdftotext gave %r, the runs %r" % (squeeze(got.stdout.decode("utf-8", "replace"))[:200], want[:200]))
    words_file = os.path.join(folder, name + ".words")
    if not os.path.exists(words_file):
        return
    html = run(["pdftotext", "-bbox", "-enc", "UTF-8", path, "-"]).stdout.decode("utf-8")
    boxes = [(w, float(a), float(b), float(c), float(d)) for a, b, c, d, w in
             re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)]
    for line in open(words_file, encoding="utf-8").read().splitlines():
        text, x, baseline = line.rsplit(" ", 2)
        x, baseline = float(x), float(baseline)
        near = [b for b in boxes if b[2] <= baseline <= b[4] + 0.5 and b[0] and text.startswith(b[0][:1])]
        if not any(abs(b[1] - x) <= 0.5 for b in near):
            fault(name, "pdftotext -bbox: %r at %s, %s not found (%s)" % (text, x, baseline, near))


def flat(img):
    return ImageChops.subtract(img.filter(ImageFilter.MaxFilter(3)), img.filter(ImageFilter.MinFilter(3)))


def check_render(name, path, scratch):
    for ours_path in sorted(glob.glob(os.path.join(folder, name + "-*.ours.png"))):
        page = int(ours_path.rsplit("-", 1)[1].split(".")[0])
        prefix = os.path.join(scratch, "%s-72-%d" % (name, page))
        r = run(["pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "-png", "-singlefile", path, prefix])
        if r.returncode != 0:
            fault(name, "pdftoppm -r 72: %s" % r.stderr)
            continue
        theirs = Image.open(prefix + ".png").convert("RGB")
        ours = Image.open(ours_path).convert("RGB")
        if theirs.size != ours.size:
            fault(name, "page %d: pdftoppm %s, ours %s" % (page, theirs.size, ours.size))
            continue
        s1, s2 = flat(ours), flat(theirs)
        diff = ImageChops.difference(ours, theirs)
        worst, compared = 0, 0
        for d, a, b in zip(diff.getdata(), s1.getdata(), s2.getdata()):
            if max(a) <= 8 and max(b) <= 8:
                compared += 1
                worst = max(worst, *d)
        if worst > 10 or compared < 0.5 * ours.size[0] * ours.size[1]:
            fault(name, "page %d: flat pixels differ by %d from pdftoppm (%d compared)" % (page, worst, compared))


def main():
    files = sorted(glob.glob(os.path.join(folder, "*.pdf")))
    if not files:
        fault(folder, "no files")
    with tempfile.TemporaryDirectory() as scratch:
        for path in files:
            name = os.path.basename(path)[:-4]
            check_qpdf(name, path)
            check_poppler_render(name, path, scratch)
            try:
                check_pdfa(name, path)
            except Exception as e:  # a file pikepdf or lxml cannot read is a fault, not a crash
                fault(name, "checklist: %r" % e)
            check_text(name, path)
            check_render(name, path, scratch)
        r = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dPDFSTOPONERROR", "-r36", "-sDEVICE=png16m",
                 "-o", os.path.join(scratch, "gs-%03d.png"), *[f for f in files if pages_of(f) > 0]])
        if r.returncode != 0 or r.stderr or r.stdout.strip():
            fault("gs", (r.stdout + r.stderr).decode("utf-8", "replace").strip()[:2000])
    for f in faults:
        print(f)
    print("%d files checked, %d faults" % (len(files), len(faults)))
    sys.exit(1 if faults else 0)


main()
