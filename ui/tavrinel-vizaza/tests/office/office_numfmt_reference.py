#!/usr/bin/python3
"""LibreOffice Calc's ru-RU rendering of values under number-format codes,
in one soffice. Reads lines "code<TAB>value": a number as "%.17g", or a text
as "T" followed by it. The code is in the file syntax ("." decimals, ","
groups) and is converted to a ru-RU key with addNewConverted. Prints one
line per input: the cell's getString, or "ERR" when the code is refused."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402,F401
from office_uno import connect_context, prop  # noqa: E402
from com.sun.star.lang import Locale  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, ctx = connect_context(tempfile.mkdtemp(), "vizaza_numfmt_ref")
    out = []
    try:
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        formats = doc.NumberFormats
        en, ru = Locale("en", "US", ""), Locale("ru", "RU", "")
        cell = doc.Sheets.getByIndex(0).getCellByPosition(0, 0)
        keys = {}
        for line in lines:
            code, value = line.split("\t", 1)
            if code not in keys:
                try:
                    keys[code] = formats.addNewConverted(code, en, ru)
                except Exception:
                    keys[code] = None
            if keys[code] is None:
                out.append("ERR")
                continue
            if value.startswith("T"):
                cell.setString(value[1:])
            else:
                cell.setValue(float(value))
            cell.NumberFormat = keys[code]
            out.append(cell.getString())
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
