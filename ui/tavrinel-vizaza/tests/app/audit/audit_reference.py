#!/usr/bin/python3
"""Independent readings of saved workbooks for the auditing tools.

refs FILE: every formula cell's references as openpyxl's formula Tokenizer
  finds its range operands, one line "sheet<TAB>row<TAB>col<TAB>ranges" with
  ranges "r0,c0,r1,c1" joined by ";" (zero-based), operands that are no
  A1 reference (defined names) written "NAME".
cycles FILE...: per file one line "file<TAB>cells", the formula cells on a
  cycle as networkx's strongly_connected_components finds them (components of
  two or more, and single cells referring to themselves), "s:r:c" joined by
  " " in order.
neighbours FILE ROOT... [FILE ROOT...]: per root "s:r:c" one line of four
  tab-separated levels, the dependency graph's first and second precedents
  and first and second dependents as networkx's neighbourhoods of the
  reference graph find them, nodes "s:r0:c0:r1:c1" joined by " " in order.
  A precedent node is a reference as written; only single cells lead on.
  The root is not listed again among its second dependents.
"""
import re
import sys

import networkx
import openpyxl
from openpyxl.formula import Tokenizer
from openpyxl.utils.cell import column_index_from_string

ROWS, COLS = 1048576, 16384
CELL = re.compile(r"^\$?([A-Za-z]{1,3})\$?([0-9]+)$")
COL = re.compile(r"^\$?([A-Za-z]{1,3})$")
ROW = re.compile(r"^\$?([0-9]+)$")


def split_sheet(operand):
    if "!" not in operand:
        return None, operand
    head, tail = operand.rsplit("!", 1)
    if head.startswith("'") and head.endswith("'"):
        head = head[1:-1].replace("''", "'")
    return head, tail


def parse_range(text):
    ends = text.split(":")
    if len(ends) == 1:
        m = CELL.match(ends[0])
        if not m:
            return None
        r, c = int(m.group(2)) - 1, column_index_from_string(m.group(1).upper()) - 1
        return (r, c, r, c)
    if len(ends) != 2:
        return None
    a, b = ends
    ma, mb = CELL.match(a), CELL.match(b)
    if ma and mb:
        r0, c0 = int(ma.group(2)) - 1, column_index_from_string(ma.group(1).upper()) - 1
        r1, c1 = int(mb.group(2)) - 1, column_index_from_string(mb.group(1).upper()) - 1
        return (min(r0, r1), min(c0, c1), max(r0, r1), max(c0, c1))
    ca, cb = COL.match(a), COL.match(b)
    if ca and cb:
        c0, c1 = (column_index_from_string(x.group(1).upper()) - 1 for x in (ca, cb))
        return (0, min(c0, c1), ROWS - 1, max(c0, c1))
    ra, rb = ROW.match(a), ROW.match(b)
    if ra and rb:
        r0, r1 = int(ra.group(1)) - 1, int(rb.group(1)) - 1
        return (min(r0, r1), 0, max(r0, r1), COLS - 1)
    return None


def operands(formula):
    for token in Tokenizer(formula).items:
        if token.type == "OPERAND" and token.subtype == "RANGE":
            yield split_sheet(token.value)


def formula_cells(ws):
    for row in ws.iter_rows():
        for cell in row:
            if isinstance(cell.value, str) and cell.value.startswith("="):
                yield cell.row - 1, cell.column - 1, cell.value


def refs(path):
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        for r, c, f in formula_cells(ws):
            parts = []
            for _, text in operands(f):
                rng = parse_range(text)
                parts.append("NAME" if rng is None else "%d,%d,%d,%d" % rng)
            out.append("%s\t%d\t%d\t%s" % (ws.title, r, c, ";".join(parts)))
    return out


def cycles(path):
    wb = openpyxl.load_workbook(path)
    sheets = wb.worksheets
    lower = [ws.title.lower() for ws in sheets]
    formulas = {}
    for s, ws in enumerate(sheets):
        for r, c, f in formula_cells(ws):
            formulas[(s, r, c)] = f
    graph = networkx.DiGraph()
    graph.add_nodes_from(formulas)
    for (s, r, c), f in formulas.items():
        for sheet, text in operands(f):
            rng = parse_range(text)
            if rng is None:
                continue
            target = s if sheet is None else (lower.index(sheet.lower()) if sheet.lower() in lower else None)
            if target is None:
                continue
            r0, c0, r1, c1 = rng
            for key in formulas:
                if key[0] == target and r0 <= key[1] <= r1 and c0 <= key[2] <= c1:
                    graph.add_edge((s, r, c), key)
    listed = set()
    for comp in networkx.strongly_connected_components(graph):
        if len(comp) > 1:
            listed |= comp
        else:
            (node,) = comp
            if graph.has_edge(node, node):
                listed.add(node)
    return " ".join("%d:%d:%d" % k for k in sorted(listed))


def reference_graphs(path):
    """The graph of references (formula cell -> range as written) and of
    uses (cell -> formula cell using it), cells within each sheet's extent."""
    wb = openpyxl.load_workbook(path)
    sheets = wb.worksheets
    lower = [ws.title.lower() for ws in sheets]
    refers, uses = networkx.DiGraph(), networkx.DiGraph()
    for s, ws in enumerate(sheets):
        for r, c, f in formula_cells(ws):
            source = (s, r, c, r, c)
            refers.add_node(source)
            for sheet, text in operands(f):
                rng = parse_range(text)
                if rng is None:
                    continue
                target = s if sheet is None else (lower.index(sheet.lower()) if sheet.lower() in lower else None)
                if target is None:
                    continue
                refers.add_edge(source, (target,) + rng)
                r0, c0, r1, c1 = rng
                far = sheets[target]
                for rr in range(r0, min(r1, far.max_row - 1) + 1):
                    for cc in range(c0, min(c1, far.max_column - 1) + 1):
                        uses.add_edge((target, rr, cc, rr, cc), source)
    return refers, uses


def levels(graph, root):
    first = set(graph.successors(root)) if root in graph else set()
    second = set()
    for node in first:
        second |= set(graph.successors(node))
    ego = set(networkx.ego_graph(graph, root, radius=2).nodes) if root in graph else {root}
    assert ego == {root} | first | second, (root, ego, first, second)
    return first, second


def neighbours(args):
    out = []
    graphs = None
    for arg in args:
        if "/" in arg:
            graphs = reference_graphs(arg)
            continue
        s, r, c = map(int, arg.split(":"))
        root = (s, r, c, r, c)
        p1, p2 = levels(graphs[0], root)
        d1, d2 = levels(graphs[1], root)
        d2.discard(root)
        out.append("\t".join(" ".join("%d:%d:%d:%d:%d" % k for k in sorted(level)) for level in (p1, p2, d1, d2)))
    return out


def main():
    if sys.argv[1] == "refs":
        print("\n".join(refs(sys.argv[2])))
    elif sys.argv[1] == "neighbours":
        print("\n".join(neighbours(sys.argv[2:])))
    else:
        for path in sys.argv[2:]:
            print("%s\t%s" % (path, cycles(path)))


main()
