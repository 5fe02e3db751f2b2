#!/usr/bin/python3
"""kept_view.py DOCX FOLDER: an independent view of what a reader must keep.

FOLDER holds the reader's kept inlines as foreign-N.xml with foreign-N.rels
("NEWID TARGET 0|1" lines, 1 for external). Prints:
  xmllint ok|failed                     (one xmllint call for every file)
  foreign N same|differs                (equal, namespace-aware, to an element
                                         of the source once each "rIdF" is
                                         mapped back through the main part's
                                         relationships; Strict namespaces
                                         count as their Transitional ones)
  picture TARGET CX CY L T R B          (python-docx's inline shapes; crop as
                                         written in the source's a:srcRect;
                                         none for a Strict main part)
  part NAME CONTENT-TYPE SIZE CRC32     (the kept-part walk redone with zipfile
                                         and lxml, the kept inlines' targets
                                         as the extra seeds)
"""
import subprocess
import sys
import zipfile
import zlib
from pathlib import Path
from posixpath import dirname, join, normpath, basename

import docx
from lxml import etree

path, folder = sys.argv[1], Path(sys.argv[2])
z = zipfile.ZipFile(path)
by_key = {n.lstrip("/").lower(): n for n in z.namelist()}
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def read(name):
    real = by_key.get(name.lstrip("/").lower())
    return None if real is None else z.read(real)


def resolve(source, target):
    if target.startswith("/"):
        return normpath(target.lstrip("/"))
    return normpath(join(dirname(source), target.split("#")[0]))


def rels_name(source):
    return join(dirname(source), "_rels", basename(source) + ".rels") if source else "_rels/.rels"


def rels(source):
    data = read(rels_name(source))
    if data is None:
        return []
    out = []
    for r in etree.fromstring(data).iter(PKG + "Relationship"):
        ext = r.get("TargetMode") == "External"
        out.append((r.get("Id"), r.get("Type"), r.get("Target") if ext else resolve(source, r.get("Target")), ext))
    return out


main_rels = rels("word/document.xml")
files = sorted(folder.glob("foreign-*.xml"), key=lambda p: int(p.stem.split("-")[1]))
ok = subprocess.run(["xmllint", "--noout"] + [str(f) for f in files]).returncode == 0
print("xmllint " + ("ok" if ok else "failed"))


STRICT = {
    "http://purl.oclc.org/ooxml/wordprocessingml/main": "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/officeDocument/relationships":
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/math": "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "http://purl.oclc.org/ooxml/drawingml/main": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://purl.oclc.org/ooxml/drawingml/picture": "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "http://purl.oclc.org/ooxml/drawingml/chart": "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "http://purl.oclc.org/ooxml/drawingml/diagram": "http://schemas.openxmlformats.org/drawingml/2006/diagram",
    "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing":
        "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
}


def transitional(name):
    if name.startswith("{"):
        uri, local = name[1:].split("}", 1)
        return "{" + STRICT.get(uri, uri) + "}" + local
    return name


def shape(e):
    attrs = tuple(sorted((transitional(k), v) for k, v in e.attrib.items()))
    text = (e.text or "").strip()
    return (transitional(e.tag), attrs, text, tuple(shape(c) for c in e if isinstance(c.tag, str)))


source = etree.fromstring(read("word/document.xml"))
extra = []
for f in files:
    new_to_old = {}
    for line in f.with_suffix(".rels").read_text().splitlines():
        new, target, ext = line.rsplit(" ", 2)
        extra += [target] if ext == "0" else []
        for rid, _, t, e in main_rels:
            if t == target and e == (ext == "1"):
                new_to_old[new] = rid
                break
    kept = etree.fromstring(f.read_bytes())
    for e in kept.iter():
        for k, v in e.attrib.items():
            if v in new_to_old:
                e.set(k, new_to_old[v])
    want = shape(kept)
    same = any(shape(e) == want for e in source.iter() if isinstance(e.tag, str) and transitional(e.tag) == kept.tag)
    print(f"{f.stem.replace('-', ' ')} {'same' if same else 'differs'}")

# python-docx knows only the Transitional namespaces.
strict_main = b"purl.oclc.org/ooxml/wordprocessingml" in read("word/document.xml")
d = None if strict_main else docx.Document(path)
for s in d.inline_shapes if d else []:
    blip = s._inline.find(".//" + A + "blip")
    rid = None if blip is None else blip.get(R + "embed")
    if rid is None:
        continue  # not a picture of a part
    target = d.part.related_parts[rid].partname.lstrip("/")
    rect = s._inline.find(".//" + A + "srcRect")
    crop = [rect.get(k, "0") if rect is not None else "0" for k in "ltrb"]
    crop = [str(round(float(c[:-1]) * 1000)) if c.endswith("%") else c for c in crop]
    print(f"picture {target} {s.width} {s.height} " + " ".join(crop))

types = etree.fromstring(read("[Content_Types].xml"))
overrides, defaults = {}, {}
for e in types:
    tag = etree.QName(e).localname
    if tag == "Override" and e.get("PartName"):
        overrides[e.get("PartName").lstrip("/").lower()] = e.get("ContentType", "")
    if tag == "Default" and e.get("Extension"):
        defaults[e.get("Extension").lower()] = e.get("ContentType", "")
FALLBACK = {"png": "image/png", "jpg": "image/jpeg", "jpeg": "image/jpeg", "gif": "image/gif", "bmp": "image/bmp",
            "tif": "image/tiff", "tiff": "image/tiff", "emf": "image/x-emf", "wmf": "image/x-wmf",
            "svg": "image/svg+xml"}


def content_type(name):
    ext = name.rsplit(".", 1)[-1].lower()
    return overrides.get(name.lower()) or defaults.get(ext) or FALLBACK.get(ext, "application/octet-stream")


seeds = [t for _, ty, t, e in rels("") if not e and ty.rsplit("/", 2)[-2:] in (
    ["metadata", "core-properties"], ["metadata", "thumbnail"]) or (not e and ty.endswith(
        ("/extended-properties", "/custom-properties")))]
seeds += [t for _, ty, t, e in main_rels
          if not e and ty.endswith(("/customXml", "/fontTable", "/webSettings", "/glossaryDocument"))]
seeds += sorted(set(extra))
kept, stack = {}, list(reversed(seeds))
while stack:
    name = stack.pop()
    if name in kept or name == "word/document.xml":
        continue
    data = read(name)
    if data is None:
        continue
    kept[name] = (content_type(name), data)
    children = rels(name)
    if children:
        kept.setdefault(rels_name(name), ("application/vnd.openxmlformats-package.relationships+xml",
                                          read(rels_name(name))))
        stack += [t for _, _, t, e in reversed(children) if not e]
for name in sorted(kept):
    ct, data = kept[name]
    print(f"part {name} {ct} {len(data)} {zlib.crc32(data)}")
