"""Copies a workbook with the first sheet's page elements replaced.

usage: make_odd_print.py SRC DST ELEMENTS
ELEMENTS is the XML put where the page elements stood (printOptions,
pageMargins, pageSetup, headerFooter and the break lists), e.g. margins
openpyxl would never write.
"""
import re
import sys
import zipfile

PAGE = re.compile(
    r"<(printOptions|pageMargins|pageSetup|headerFooter|rowBreaks|colBreaks)\b[^>]*?/>"
    r"|<(headerFooter|rowBreaks|colBreaks)\b.*?</\2>",
    re.S,
)


def main(src, dst, elements):
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                text = PAGE.sub("", data.decode("utf-8"))
                # A blank sheet's page elements are its last children.
                text = text.replace("</worksheet>", elements + "</worksheet>")
                data = text.encode("utf-8")
            zout.writestr(item, data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
