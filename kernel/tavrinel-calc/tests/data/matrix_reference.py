# MMULT, MDETERM and MINVERSE computed with numpy.
# stdin: one case per line, "MMULT a b", "MDETERM a" or "MINVERSE a", each
# matrix written as rows joined by ";" of numbers joined by ",".
# stdout: one line per case: the result's numbers in row order joined by
# ",", or "singular" where numpy finds the matrix too ill-conditioned to
# compare.
import sys

import numpy


def matrix(text):
    return numpy.array([[float(x) for x in row.split(",")] for row in text.split(";")])


for line in sys.stdin.read().splitlines():
    parts = line.split()
    a = matrix(parts[1])
    if parts[0] == "MMULT":
        r = a @ matrix(parts[2])
    elif numpy.linalg.cond(a) > 1e10:
        print("singular")
        continue
    elif parts[0] == "MDETERM":
        r = numpy.array([numpy.linalg.det(a)])
    else:
        r = numpy.linalg.inv(a)
    print(",".join(repr(float(x)) for x in r.flatten()))
