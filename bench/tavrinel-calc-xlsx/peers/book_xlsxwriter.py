# The benchmark book written with XlsxWriter: prints "seconds peak_kib".
# /usr/bin/python3 book_xlsxwriter.py OUT
import resource
import sys
import time

import xlsxwriter

ROWS, COLS, STYLES, NOTES, RULES = 100_000, 10, 20, 10_000, 1_000
start = time.perf_counter()
wb = xlsxwriter.Workbook(sys.argv[1])
styles = [wb.add_format({"bold": i % 2 == 1, "num_format": "0.%s" % ("0" * (i % 5)), "font_color": "#%06X" % (i * 4099)})
          for i in range(STYLES)]
ws = wb.add_worksheet("Data")
for r in range(ROWS):
    for c in range(COLS):
        st = styles[(r + c) % STYLES]
        if c < 4:
            ws.write_number(r, c, r * 0.5 + c, st)
        elif c < 6:
            ws.write_string(r, c, "repeated %d" % (r % 100), st)
        elif c < 8:
            ws.write_string(r, c, "distinct %d" % (r * COLS + c), st)
        elif c == 8:
            ws.write_formula(r, c, "=A%d+B%d" % (r + 1, r + 1), st, r * 1.0 + 1.5)
        else:
            ws.write_formula(r, c, "=SUM(A%d:D%d)" % (r + 1, r + 1), st, 0)
notes = wb.add_worksheet("Notes")
red = wb.add_format({"font_color": "#FF0000"})
for k in range(NOTES):
    notes.write_comment(k, 0, "note %d" % k, {"author": "a%d" % (k % 7)})
for k in range(RULES):
    notes.conditional_format(k, 1, k, 1, {"type": "cell", "criteria": ">", "value": k, "format": red})
wb.close()
print("%.3f %d" % (time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
