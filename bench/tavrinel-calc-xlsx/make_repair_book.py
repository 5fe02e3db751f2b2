"""A package of about 50 MB whose 2,000 formulas the engine refuses
(argv[1]): one sheet of 250,000 rows of numbers and texts, every 125th row
with a formula whose decimal comma was taken for a union, and 40 MB of
incompressible media beside it, as a book with pictures carries."""
import random
import sys
import zipfile

import xlsxwriter

path = sys.argv[1]
wb = xlsxwriter.Workbook(path, {"constant_memory": True})
ws = wb.add_worksheet("Data")
texts = [f"item {i}" for i in range(1000)]
for r in range(250_000):
    ws.write_number(r, 0, (r * 7919 % 1_000_003) / 997)
    ws.write_number(r, 1, (r * 104729 % 999_983) / 991)
    ws.write_string(r, 2, texts[r % 1000])
    if r % 125 == 0:
        ws.write_formula(r, 3, f"=SUM((1,5))+A{r + 1}")
    else:
        ws.write_number(r, 3, r)
wb.close()
rng = random.Random(7)
with zipfile.ZipFile(path, "a", zipfile.ZIP_STORED) as z:
    z.writestr("xl/media/image1.bin", rng.randbytes(40 << 20))
