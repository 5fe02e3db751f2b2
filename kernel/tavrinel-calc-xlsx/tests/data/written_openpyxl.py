# What python's zipfile, xmllint and openpyxl find in packages we wrote.
#
# /usr/bin/python3 written_openpyxl.py FILE...: per file, "file NAME" and then
# one fact a line, tab-separated; "bad ..." lines report a broken rule.
import re
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

FIRST = "[Content_Types].xml"
LAST = "xl/styles.xml"


def esc(s):
    return str(s).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def package_checks(path, out):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if names[0] != FIRST or names[-1] != LAST:
            out.append("bad order %s ... %s" % (names[0], names[-1]))
        if len({n.lower() for n in names}) != len(names):
            out.append("bad duplicate names")
        bad = z.testzip()
        if bad is not None:
            out.append("bad crc " + bad)
        for info in z.infolist():
            if re.search(r"\.(png|jpe?g|gif)$", info.filename, re.I) and info.compress_type != zipfile.ZIP_STORED:
                out.append("bad compressed image " + info.filename)
        with tempfile.TemporaryDirectory() as tmp:
            files = []
            for i, n in enumerate(names):
                if n.endswith((".xml", ".rels", ".vml")):
                    f = "%s/%d.xml" % (tmp, i)
                    with open(f, "wb") as h:
                        h.write(z.read(n))
                    files.append((f, n))
            r = subprocess.run(["xmllint", "--noout"] + [f for f, _ in files], capture_output=True, text=True)
            if r.returncode != 0:
                for f, n in files:
                    if f in r.stderr:
                        out.append("bad xml " + n)


def facts(path, out):
    wb = openpyxl.load_workbook(path, keep_vba=path.endswith((".xlsm", ".xltm")))
    for ws in wb.worksheets:
        out.append("sheet\t%s\t%s" % (esc(ws.title), ws.sheet_state))
        for c in sorted(ws._cells.values(), key=lambda c: (c.row, c.column)):
            if c.comment is not None:
                out.append("comment\t%s\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, esc(c.comment.author),
                                                        esc(c.comment.text)))
            if c.hyperlink is not None:
                h = c.hyperlink
                out.append("link\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, esc(h.target or h.location)))
            v = c.value
            if c.data_type == "f":
                text = v.text if hasattr(v, "text") else v
                out.append("formula\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, esc(text)))
            elif v is not None:
                if isinstance(v, bool):
                    v = "TRUE" if v else "FALSE"
                elif isinstance(v, float) and v.is_integer():
                    v = int(v)
                out.append("value\t%s\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, c.data_type, esc(v)))
            if c.number_format != "General":
                out.append("format\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, esc(c.number_format)))
            if c.font.b:
                out.append("bold\t%s\t%s" % (esc(ws.title), c.coordinate))
            if c.border.bottom is not None and c.border.bottom.style:
                out.append("border\t%s\t%s\tbottom %s %s" % (esc(ws.title), c.coordinate, c.border.bottom.style,
                                                             c.border.bottom.color.rgb))
            if c.alignment.horizontal or c.alignment.wrap_text:
                out.append("align\t%s\t%s\t%s %s" % (esc(ws.title), c.coordinate, c.alignment.horizontal,
                                                      bool(c.alignment.wrap_text)))
            if not c.protection.locked:
                out.append("unlocked\t%s\t%s" % (esc(ws.title), c.coordinate))
            if c.fill.fill_type == "solid":
                out.append("fill\t%s\t%s\t%s" % (esc(ws.title), c.coordinate, c.fill.fgColor.rgb))
        for m in sorted(str(r) for r in ws.merged_cells.ranges):
            out.append("merge\t%s\t%s" % (esc(ws.title), m))
        if ws.freeze_panes:
            out.append("pane\t%s\t%s" % (esc(ws.title), ws.freeze_panes))
        for t in sorted(ws.tables.values(), key=lambda t: t.name):
            name = t.name
            cols = ",".join(c.name for c in t.tableColumns)
            out.append("table\t%s\t%s\t%s\t%s" % (esc(ws.title), esc(name), t.ref, esc(cols)))
        for cf in ws.conditional_formatting:
            for rule in cf.rules:
                out.append("cond\t%s\t%s\t%s" % (esc(ws.title), cf.sqref, rule.type))
        if ws.auto_filter.ref:
            out.append("autofilter\t%s\t%s" % (esc(ws.title), ws.auto_filter.ref))
        if ws.protection.sheet:
            out.append("protected\t%s\tformatCells=%s" % (esc(ws.title), ws.protection.formatCells))
        if ws.page_setup.orientation:
            out.append("page\t%s\t%s %s" % (esc(ws.title), ws.page_setup.orientation, ws.page_setup.paperSize))
        for key, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth or dim.hidden:
                out.append("column\t%s\t%s\t%s %s" % (esc(ws.title), key, dim.width, bool(dim.hidden)))
        for key, dim in sorted(ws.row_dimensions.items()):
            if dim.customHeight or dim.hidden:
                out.append("row\t%s\t%s\t%s %s" % (esc(ws.title), key, dim.height, bool(dim.hidden)))
        for brk in ws.row_breaks.brk:
            out.append("break\t%s\trow %s" % (esc(ws.title), brk.id))
        for dv in ws.data_validations.dataValidation:
            out.append("validation\t%s\t%s\t%s\t%s" % (esc(ws.title), dv.sqref, dv.type, esc(dv.formula1)))
    dn = wb.defined_names
    items = dn.definedName if hasattr(dn, "definedName") else list(dn.values())
    for d in items:
        out.append("name\t%s\t%s" % (esc(d.name), esc(d.attr_text)))
    for ws in wb.worksheets:
        for name, d in getattr(ws, "defined_names", {}).items():
            out.append("name\t%s\t%s" % (esc(name), esc(d.attr_text)))
        area = ws.print_area
        if area:
            out.append("print_area\t%s\t%s" % (esc(ws.title), esc(",".join(area) if isinstance(area, list) else area)))


def main():
    for path in sys.argv[1:]:
        out = ["file " + path]
        package_checks(path, out)
        try:
            facts(path, out)
        except Exception as e:  # a reader that refuses the package is the finding
            out.append("bad load %s: %s" % (type(e).__name__, esc(e)))
        print("\n".join(out))


main()
