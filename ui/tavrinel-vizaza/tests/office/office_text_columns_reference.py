#!/usr/bin/python3
"""LibreOffice Calc's text import of the same texts text to columns splits:
the file named first holds one text a line, the second one setting a line
(separator character codes joined by "/", then "merge" or "keep"). Every
column is imported as text, so no number or date guessing takes part. For
each setting prints "setting N", then each row's pieces as UTF-8 hexadecimal
joined by ",", trailing empty pieces left out."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def main():
    texts, settings = sys.argv[1], sys.argv[2]
    path = tempfile.mktemp(suffix=".csv")
    with open(texts, "rb") as f, open(path, "wb") as out:
        out.write(f.read())
    lines = open(texts, encoding="utf-8").read().split("\n")[:-1]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_textcols")
    columns = "/".join(f"{c}/2" for c in range(1, 41))
    for n, setting in enumerate(open(settings, encoding="utf-8").read().split("\n")):
        if not setting:
            continue
        codes, merge = setting.split(" ")
        separators = codes + ("/MRG" if merge == "merge" else "")
        options = f"{separators},34,76,1,{columns},1033,true,false"
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                           (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
                                            prop("FilterOptions", options)))
        sheet = doc.Sheets.getByIndex(0)
        data = sheet.getCellRangeByPosition(0, 0, 39, len(lines) - 1).getDataArray()
        print("setting %d" % n)
        for row in data:
            cells = [str(v) if not isinstance(v, float) else repr(v) for v in row]
            while cells and cells[-1] == "":
                cells.pop()
            print(",".join(c.encode("utf-8").hex() for c in cells))
        doc.close(True)
    office.terminate()
    os.remove(path)


if __name__ == "__main__":
    main()
