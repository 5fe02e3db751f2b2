# Shifts formulas with openpyxl's Translator. Input lines: row offset, column
# offset and the formula, tab-separated, with "," for argument separators.
import sys
from openpyxl.formula.translate import Translator
from openpyxl.utils.cell import get_column_letter

# Far enough from every edge that origin and destination are both on the sheet.
ORIGIN_ROW, ORIGIN_COL = 100000, 5000
out = []
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f.read().split("\n"):
        if not line:
            continue
        dr, dc, formula = line.split("\t", 2)
        origin = get_column_letter(ORIGIN_COL) + str(ORIGIN_ROW)
        dest = get_column_letter(ORIGIN_COL + int(dc)) + str(ORIGIN_ROW + int(dr))
        try:
            out.append(Translator(formula, origin=origin).translate_formula(dest))
        except Exception as e:
            out.append("ERR " + type(e).__name__)
print("\n".join(out))
