#!/usr/bin/python3
"""What openpyxl and python's zipfile find in a workbook package, one fact a line.

peer_package.py FILE prints, when openpyxl reads the file (keep_vba):
  sheet NAME visible|hidden, date1904 0|1, template 0|1,
  name NAME SCOPE|- HIDDEN FORMULA (print areas left out, as openpyxl takes them),
  printarea SHEET RANGE, cellformat SHEET ROW COL CODE (0-based),
  table SHEET NAME REF, external I PATH, extsheet I J NAME,
  extcell I J ROW COL VALUE;
and always, from zipfile alone, the kept groups: "group KEY: PART PART ...",
the parts reached breadth first through internal relationships from the
group's start parts, each part followed by its relationships part.
"""
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

path = sys.argv[1]
out = []
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def esc(s):
    return str(s).encode("unicode_escape").decode("ascii")


try:
    import openpyxl
    from openpyxl.utils.cell import coordinate_from_string, column_index_from_string

    wb = openpyxl.load_workbook(path, keep_vba=True)
    if not wb.worksheets:
        # openpyxl drops the sheets of a strict package with only a warning.
        raise ValueError("no sheets")
    for ws in wb.worksheets:
        out.append("sheet %s %s" % (esc(ws.title), "visible" if ws.sheet_state == "visible" else "hidden"))
    out.append("date1904 %d" % (1 if wb.epoch.year == 1904 else 0))
    out.append("template %d" % (1 if wb.template else 0))
    for d in wb.defined_names.definedName:
        scope = "-" if d.localSheetId is None else str(d.localSheetId)
        out.append("name %s %s %d %s" % (esc(d.name), scope, 1 if d.hidden else 0, esc(d.attr_text)))
    for i, ws in enumerate(wb.worksheets):
        area = ws.print_area
        if area:
            areas = area if isinstance(area, list) else [area]
            out.append("printarea %d %s" % (i, ",".join(a.split("!")[-1] for a in areas)))
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    out.append("cellformat %d %d %d %s" % (i, c.row - 1, c.column - 1, esc(c.number_format)))
        for name, ref in ws.tables.items():
            out.append("table %d %s %s" % (i, esc(name), ref))
    for i, link in enumerate(wb._external_links):
        out.append("external %d %s" % (i, esc(link.file_link.Target)))
        book = link.externalBook
        for j, s in enumerate(book.sheetNames.sheetName):
            out.append("extsheet %d %d %s" % (i, j, esc(s)))
        for data in book.sheetDataSet.sheetData if book.sheetDataSet else []:
            for row in data.row:
                for cell in row.cell:
                    col, r = coordinate_from_string(cell.r)
                    out.append("extcell %d %d %d %d %s" % (i, data.sheetId, r - 1, column_index_from_string(col) - 1,
                                                          esc(cell.v)))
except Exception as e:  # noqa: BLE001 - a file openpyxl cannot read still has its groups
    out.append("openpyxl-failed %s" % esc(type(e).__name__))

z = zipfile.ZipFile(path)
names = {n.lower(): n for n in z.namelist()}


def read(name):
    real = names.get(name.lstrip("/").lower())
    return z.read(real) if real is not None else None


def rels_of(part):
    folder, file = posixpath.split(part)
    data = read(posixpath.join(folder, "_rels", file + ".rels"))
    if data is None:
        return []
    result = []
    for r in ET.fromstring(data):
        if r.tag != PKG + "Relationship":
            continue
        target = r.get("Target")
        external = r.get("TargetMode") == "External"
        if not external:
            target = target.split("#")[0].split("?")[0]
            target = posixpath.normpath(target if target.startswith("/") else posixpath.join(folder, target)).lstrip("/")
        result.append((r.get("Type"), target, external))
    return result


def collect(starts):
    seen, queue, parts = set(), list(starts), []
    while queue:
        name = queue.pop(0)
        if name.lower() in seen:
            continue
        seen.add(name.lower())
        if read(name) is None:
            continue
        parts.append(name)
        folder, file = posixpath.split(name)
        rels = posixpath.join(folder, "_rels", file + ".rels") if folder else "_rels/" + file + ".rels"
        if read(rels) is None:
            continue
        seen.add(rels.lower())
        parts.append(rels)
        queue += [t for _, t, ext in rels_of(name) if not ext]
    return parts


def related(part, suffix):
    return [t for ty, t, ext in rels_of(part) if not ext and ty.endswith(suffix)]


root = [t for ty, t, _ in rels_of("") if ty.endswith("/officeDocument")]
workbook = root[0] if root else "xl/workbook.xml"
for suffix in ("/xmlMaps", "/vbaProject"):
    starts = related(workbook, suffix)
    if starts:
        out.append("group book%s: %s" % (suffix, " ".join(collect(starts))))
ns = {"x": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
book = ET.fromstring(read(workbook))
by_id = {}
folder = posixpath.dirname(workbook)
data = read(posixpath.join(folder, "_rels", posixpath.basename(workbook) + ".rels"))
for r in ET.fromstring(data) if data else []:
    by_id[r.get("Id")] = (r.get("Target"), r.get("TargetMode") == "External")
links = []
for ref in book.iterfind("x:externalReferences/x:externalReference", ns):
    t = by_id.get(ref.get("{%s}id" % ns["r"]))
    if t and not t[1]:
        links.append(posixpath.normpath(posixpath.join(folder, t[0])).lstrip("/"))
if links:
    out.append("group book/externalLinks: %s" % " ".join(collect(links)))
for i, s in enumerate(book.iterfind("x:sheets/x:sheet", ns)):
    t = by_id.get(s.get("{%s}id" % ns["r"]))
    if not t:
        continue
    sheet = posixpath.normpath(posixpath.join(folder, t[0])).lstrip("/")
    for suffix in ("/printerSettings", "/pivotTable", "/tableSingleCells"):
        starts = related(sheet, suffix)
        if starts:
            out.append("group %d%s: %s" % (i, suffix, " ".join(collect(starts))))
    drawings = [t for ty, t, ext in rels_of(sheet) if not ext and ty.endswith("/drawing")]
    if drawings:
        out.append("group %d/drawing: %s" % (i, " ".join(collect(drawings[:1]))))

print("\n".join(out))
