# Russian cardinal numbers as the num2words package writes them.
# Input: one integer per line. Output per line: the masculine words, a tab,
# the feminine words.
import sys
from num2words import CONVERTER_CLASSES

ru = CONVERTER_CLASSES["ru"]
out = []
with open(sys.argv[1], encoding="ascii") as f:
    for line in f.read().split("\n"):
        if not line:
            continue
        n = int(line)
        # The feminine form is the converter's own argument, not a public one.
        out.append("%s\t%s" % (ru._int2word(n), ru._int2word(n, True)))
sys.stdout.write("\n".join(out) + "\n")
