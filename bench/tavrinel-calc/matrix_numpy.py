# numpy's matmul, inverse and determinant over the matrices the calc
# benchmark builds (with SEQUENCE, MOD and MUNIT in its formulas): the same
# numbers to the bit.
# Arguments: case names (mmult-N, minverse-N, mdeterm-N) and the run count.
import sys
import time

import numpy as np

try:
    from threadpoolctl import threadpool_info
except ImportError:
    threadpool_info = None


def operand(n, offset):
    seq = np.arange(1, n * n + 1, dtype=np.float64).reshape(n, n)
    return np.mod(seq * 7919 + offset, 997) / 997 - 0.5 + np.eye(n)


def main():
    *cases, runs = sys.argv[1:]
    runs = int(runs)
    if threadpool_info and cases[0] == "mmult-1000":
        for pool in threadpool_info():
            print("numpy     %s %s threads=%s kernel=%s" % (pool.get("internal_api"), pool.get("version"),
                                                         pool.get("num_threads"), pool.get("architecture")))
    for case in cases:
        kind, n = case.split("-")
        n = int(n)
        a = operand(n, 0)
        b = operand(n, 13)
        work = {"mmult": lambda: np.matmul(a, b), "minverse": lambda: np.linalg.inv(a),
                "mdeterm": lambda: np.linalg.det(a)}[kind]
        times = []
        for _ in range(runs):
            t = time.perf_counter()
            r = work()
            times.append((time.perf_counter() - t) * 1000)
        times.sort()
        check = float(np.sum(r)) if kind != "mdeterm" else float(r)
        print("numpy     %-14s %9.1f ms (median of %d)  check %.12g" % (case, times[len(times) // 2], runs, check))
        sys.stdout.flush()


main()
