"""A workbook of 1,000,000 cells, 200,000 of them formulas (argv[2]), and an
empty one (argv[1]) for the start-up time of the programs compared.
200,000 rows of five cells: three numbers, a text and a formula over the
numbers of its row, a fifth of them lookups into a small table."""
import sys

import xlsxwriter

empty, big = sys.argv[1], sys.argv[2]
xlsxwriter.Workbook(empty).close()
wb = xlsxwriter.Workbook(big, {"constant_memory": True})
ws = wb.add_worksheet("Data")
texts = ["north", "south", "east", "west", "centre"]
for r in range(200_000):
    ws.write_number(r, 0, r % 997)
    ws.write_number(r, 1, (r * 7) % 1009 / 4)
    ws.write_number(r, 2, r)
    ws.write_string(r, 3, texts[r % 5])
    n = r + 1
    if r % 5 == 0:
        ws.write_formula(r, 4, f"=VLOOKUP(MOD(A{n},50),$G$1:$H$50,2,FALSE)")
    else:
        ws.write_formula(r, 4, f"=A{n}*B{n}+C{n}/2")
    if r < 50:
        ws.write_number(r, 6, r)
        ws.write_number(r, 7, r * r)
wb.close()
