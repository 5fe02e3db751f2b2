# Column letters and range bounds as openpyxl's utilities give them.
# Input: "col" lines with an index, or "range" lines with a text.
# Output per line: the letters; or "ERR", or four numbers with "N" for none.
import sys
from openpyxl.utils.cell import column_index_from_string, get_column_letter, range_boundaries

out = []
with open(sys.argv[1], encoding="ascii") as f:
    for line in f.read().split("\n"):
        if not line:
            continue
        kind, _, arg = line.partition(" ")
        if kind == "col":
            letters = get_column_letter(int(arg) + 1)
            out.append("%s %d" % (letters, column_index_from_string(letters) - 1))
        else:
            try:
                b = range_boundaries(arg)
                out.append(" ".join("N" if v is None else str(v) for v in b))
            except Exception:
                out.append("ERR")
print("\n".join(out))
