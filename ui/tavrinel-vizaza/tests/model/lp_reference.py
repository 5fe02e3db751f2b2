"""Random linear and mixed-integer programs with scipy's answers (HiGHS).

The input file holds "seed count integer large n m" on one line (the first
`large` programs have n variables and m rows); the output is
the count, then per program: "n m" and the integer and free flags as 0/1
words, the objective to maximise, one line per row "rel rhs a_1 … a_n"
(rel 0 ≤, 1 =, 2 ≥), and "status value" (0 optimal, 1 infeasible,
2 unbounded; -1 when HiGHS gave neither).
"""
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, linprog, milp


def program(rng, integer, largest):
    if largest:
        n, m = largest
    else:
        n = rng.randint(1, 12 if integer else 40)
        m = rng.randint(0, 16 if integer else 80)
    density = rng.choice([0.3, 0.6, 1.0])
    c = [rng.randint(-9, 9) if rng.random() < density else 0 for _ in range(n)]
    rows = []
    for _ in range(m):
        a = [rng.randint(-9, 9) if rng.random() < density else 0 for _ in range(n)]
        rel = rng.choices([0, 1, 2], [6, 1, 2])[0]
        rhs = rng.randint(-20, 60) if rel != 1 else rng.randint(-10, 30)
        if rng.random() < 0.2:
            rhs = rng.randint(-5, 5) / 2
        if largest:  # the origin feasible, so the programs at the caps have an optimum
            rel, rhs = rng.choice([(0, rng.randint(0, 60)), (2, rng.randint(-60, 0))])
        rows.append((rel, rhs, a))
    # Most programs are bounded; integer ones always (HiGHS can search an
    # unbounded integer program for minutes).
    if integer or rng.random() < 0.7:
        rows.append((0, rng.randint(5, 200), [1] * n))
    free = [1 if not integer and rng.random() < 0.15 else 0 for _ in range(n)]
    ints = [1 if integer and rng.random() < 0.7 else 0 for _ in range(n)]
    if integer and not any(ints):
        ints[0] = 1
    return n, c, rows, free, ints


def solve(n, c, rows, free, ints):
    A = np.array([r[2] for r in rows], dtype=float).reshape(len(rows), n)
    lo = np.array([r[1] if r[0] in (1, 2) else -np.inf for r in rows], dtype=float)
    hi = np.array([r[1] if r[0] in (0, 1) else np.inf for r in rows], dtype=float)
    bounds_lo = np.array([-np.inf if f else 0.0 for f in free])
    bounds_hi = np.full(n, np.inf)
    cost = -np.array(c, dtype=float)
    if any(ints):
        cons = [LinearConstraint(A, lo, hi)] if rows else []
        res = milp(cost, integrality=np.array(ints), bounds=Bounds(bounds_lo, bounds_hi), constraints=cons,
                   options={"time_limit": 10})
        if res.status == 0:
            return 0, -res.fun
        return {2: 1, 3: 2}.get(res.status, -1), 0
    ub = [(r[2], r[1]) for r in rows if r[0] == 0] + [([-v for v in r[2]], -r[1]) for r in rows if r[0] == 2]
    eq = [(r[2], r[1]) for r in rows if r[0] == 1]
    res = linprog(cost,
                  A_ub=np.array([u[0] for u in ub], dtype=float).reshape(len(ub), n) if ub else None,
                  b_ub=np.array([u[1] for u in ub], dtype=float) if ub else None,
                  A_eq=np.array([e[0] for e in eq], dtype=float).reshape(len(eq), n) if eq else None,
                  b_eq=np.array([e[1] for e in eq], dtype=float) if eq else None,
                  bounds=list(zip([None if f else 0 for f in free], [None] * n)), method="highs")
    if res.status == 0:
        return 0, -res.fun
    return {2: 1, 3: 2}.get(res.status, -1), 0


def glpsol(n, c, rows, ints):
    """GLPK's verdict on a mixed-integer program: (status, value)."""
    def terms(a):
        return " ".join(f"{'+' if v >= 0 else '-'} {abs(v)} x{j}" for j, v in enumerate(a) if v) or "0 x0"
    sense = {0: "<=", 1: "=", 2: ">="}
    text = ["Maximize", " obj: " + terms(c), "Subject To"]
    text += [f" r{i}: {terms(a)} {sense[rel]} {rhs!r}" for i, (rel, rhs, a) in enumerate(rows) if any(a)]
    text += ["Bounds"] + [f" x{j} >= 0" for j in range(n)]
    text += ["General"] + [f" x{j}" for j in range(n) if ints[j]] + ["End"]
    with tempfile.TemporaryDirectory() as d:
        lp, out = os.path.join(d, "p.lp"), os.path.join(d, "p.out")
        with open(lp, "w") as f:
            f.write("\n".join(text) + "\n")
        subprocess.run(["glpsol", "--lp", lp, "-o", out, "--tmlim", "20"], stdout=subprocess.DEVNULL, check=False)
        report = open(out).read() if os.path.exists(out) else ""
    status = next((l.split(":", 1)[1].strip() for l in report.splitlines() if l.startswith("Status:")), "")
    if "OPTIMAL" in status:
        value = next(l for l in report.splitlines() if l.startswith("Objective:"))
        return 0, float(value.split("=")[1].split()[0])
    if "EMPTY" in status or "NO PRIMAL" in status or "NO INTEGER" in status:
        return 1, 0
    return -1, 0


def main():
    seed, count, integer, large, n_big, m_big = (int(v) for v in open(sys.argv[1]).read().split())
    rng = random.Random(seed)
    out = [str(count)]
    for k in range(count):
        n, c, rows, free, ints = program(rng, integer == 1, (n_big, m_big) if k < large else None)
        status, value = solve(n, c, rows, free, ints)
        # HiGHS (scipy 1.10) calls some feasible integer programs infeasible;
        # where it and GLPK differ, GLPK's verdict is the reference.
        if any(ints) and not any(all(v == 0 for v in r[2]) for r in rows):
            other = glpsol(n, c, rows, ints)
            if other[0] >= 0 and (other[0] != status or abs(other[1] - value) > 1e-6 * max(1, abs(value))):
                print(f"program {len(out) and k}: HiGHS {status} {value!r}, GLPK {other[0]} {other[1]!r}",
                      file=sys.stderr)
                status, value = other
        out.append(f"{n} {len(rows)}")
        out.append(" ".join(map(str, ints)))
        out.append(" ".join(map(str, free)))
        out.append(" ".join(map(str, c)))
        for rel, rhs, a in rows:
            out.append(f"{rel} {rhs!r} " + " ".join(map(str, a)))
        out.append(f"{status} {value!r}")
    print("\n".join(out))


main()
