#!/usr/bin/env python3
"""Flash fill's learning written out plainly: candidates, the literal move,
the stable sort by the first example's advance, the step costs and the
branch and bound under a budget of search calls.

Input: one example set a line, examples joined by "|", each "cell;cell=>typed".
Output: the learned program a line in the notation of the C++ tests, or "-".
"""
import sys

BUDGET = 200_000


def words_of(text):
    out, cur = [], ""
    for ch in text:
        if ch.isalnum():
            cur += ch
        elif cur:
            out.append(cur)
            cur = ""
    if cur:
        out.append(cur)
    return out


def cased(text, mode):
    if mode == 1:
        return text.lower()
    if mode == 2:
        return text.upper()
    if mode == 3:
        return text[:1].upper() + text[1:].lower()
    return text


def piece_text(row, piece):
    texts, words = row
    kind = piece[0]
    if kind == "L":
        return piece[1]
    if kind == "C":
        _, cell, mode = piece
        return cased(texts[cell], mode) if cell < len(texts) else None
    _, cell, index, mode, initial = piece
    if cell >= len(words):
        return None
    ws = words[cell]
    if index >= len(ws) or -index > len(ws):
        return None
    w = ws[index]
    if initial:
        if not w:
            return None
        w = w[0]
    return cased(w, mode)


def describe(program):
    parts = []
    for p in program:
        if p[0] == "L":
            parts.append("L'" + p[1] + "'")
        elif p[0] == "C":
            parts.append("C%dc%d" % (p[1], p[2]))
        else:
            parts.append("W%d.%dc%d%s" % (p[1], p[2], p[3], "i" if p[4] else ""))
    return " ".join(parts)


def learn(examples):
    if not examples or any(not r for _, r in examples):
        return None
    rows = [row for row, _ in examples]
    results = [r for _, r in examples]
    first = rows[0]
    cands = []
    for cell in range(len(first[0])):
        for m in range(4):
            cands.append(("C", cell, m))
        w = len(first[1][cell])
        for i in list(range(w)) + list(range(-w, 0)):
            for m in range(4):
                for initial in (False, True):
                    cands.append(("W", cell, i, m, initial))
    texts = [[piece_text(r, c) for r in rows] for c in cands]
    state = {"calls": 0, "best": None, "cost": 0}
    program = []

    def step_cost(p):
        if p[0] == "L":
            return 30 * len(p[1])
        if p[0] == "C":
            return 10 if p[2] == 0 else 11
        cost = 10 + (p[3] != 0) + (1 if p[4] else 0) + (2 if p[2] < 0 else 0)
        for q in reversed(program):
            if q[0] == "W":
                if q[1] == p[1] and q[2] >= 0 and p[2] >= 0 and p[2] <= q[2]:
                    cost += 5
                break
        return cost

    def dfs(pos, cost):
        state["calls"] += 1
        if state["calls"] > BUDGET:
            return
        if state["best"] is not None and state["cost"] <= cost:
            return
        if all(p >= len(r) for p, r in zip(pos, results)):
            state["best"] = list(program)
            state["cost"] = cost
            return
        moves = []
        for k, c in enumerate(cands):
            nxt = []
            for e, r in enumerate(results):
                t = texts[k][e]
                if not t or not r.startswith(t, pos[e]):
                    break
                nxt.append(pos[e] + len(t))
            else:
                moves.append((c, nxt))
        if pos[0] < len(results[0]):
            ch = results[0][pos[0]]
            if all(p < len(r) and r[p] == ch for p, r in zip(pos, results)):
                moves.append((("L", ch), [p + 1 for p in pos]))
        moves.sort(key=lambda m: -m[1][0])
        for piece, nxt in moves:
            s = step_cost(piece)
            program.append(piece)
            dfs(nxt, cost + s)
            program.pop()

    dfs([0] * len(results), 0)
    best = state["best"]
    if best is None:
        return None
    joined = []
    for p in best:
        if p[0] == "L" and joined and joined[-1][0] == "L":
            joined[-1] = ("L", joined[-1][1] + p[1])
        else:
            joined.append(p)
    if all(p[0] == "L" for p in joined) and len(examples) == 1:
        return None
    return joined


def main():
    sys.setrecursionlimit(100000)
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            examples = []
            for ex in line.split("|"):
                cells, typed = ex.split("=>")
                texts = cells.split(";")
                examples.append(((texts, [words_of(t) for t in texts]), typed))
            program = learn(examples)
            print("-" if program is None else describe(program))


main()
