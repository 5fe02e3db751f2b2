"""Reads a written package with python's own zipfile, hashlib and uuid and
reports its entries and every way it departs from its manifest.

Prints one "entry NAME SIZE" line per entry in archive order, then one
"problem ..." line per fault."""
import hashlib
import sys
import uuid
import xml.etree.ElementTree as ET
import zipfile

M = "{urn:quobrix:core:1}"
STORED_EXTENSIONS = {"woff2", "jpeg", "webp", "png", "jpg", "gif", "zst", "kvx", "kzx"}


def method_for(name):
    ext = name.rsplit(".", 1)[1] if "." in name else None
    return "stored" if ext in STORED_EXTENSIONS else "deflate"


def main(path):
    problems = []
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad is not None:
            problems.append("bad CRC in " + bad)
        infos = z.infolist()
        for info in infos:
            if info.compress_type not in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
                problems.append("method of " + info.filename)
            print("entry", info.filename, info.file_size)
        if infos[0].filename != "mimetype" or infos[0].compress_type != zipfile.ZIP_STORED:
            problems.append("mimetype is not the first, stored entry")
        if z.read("mimetype") != b"application/vnd.quobrix.write":
            problems.append("mimetype bytes")
        if infos[1].filename != "manifest.xml":
            problems.append("manifest is not second")
        root = ET.fromstring(z.read("manifest.xml"))
        listed = [p.get("path") for p in root.iter(M + "part")]
        others = [i.filename for i in infos[2:]]
        if listed != others:
            problems.append("manifest order %r differs from the archive's %r" % (listed, others))
        for part in root.iter(M + "part"):
            name = part.get("path")
            data = z.read(name)
            info = z.getinfo(name)
            if hashlib.sha256(data).hexdigest() != part.get("sha256"):
                problems.append("digest of " + name)
            if str(len(data)) != part.get("size"):
                problems.append("size of " + name)
            if part.get("compression") != method_for(name):
                problems.append("compression attribute of " + name)
            # Deflated entries are stored when deflating would not shrink them.
            if method_for(name) == "stored" and info.compress_type != zipfile.ZIP_STORED:
                problems.append(name + " should be stored")
            if info.compress_type == zipfile.ZIP_DEFLATED and info.compress_size >= info.file_size:
                problems.append(name + " deflated without gain")
            if name.startswith("media/"):
                stem = name[len("media/"):].rsplit(".", 1)[0]
                kind, _, text = stem.partition("-")
                u = uuid.UUID(text)
                if u.version != 8 or u.variant != uuid.RFC_4122:
                    problems.append("media name is not a version 8 UUID: " + name)
                digest = bytearray(hashlib.sha256(data).digest()[:16])
                digest[6] = (digest[6] & 0x0F) | 0x80
                digest[8] = (digest[8] & 0x3F) | 0x80
                if u.bytes != bytes(digest):
                    problems.append("media name is not the content's: " + name)
                if kind not in ("image", "font", "file"):
                    problems.append("media kind of " + name)
    for p in problems:
        print("problem", p)


if __name__ == "__main__":
    main(sys.argv[1])
