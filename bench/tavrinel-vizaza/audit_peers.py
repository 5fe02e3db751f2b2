#!/usr/bin/python3
"""The peers' side of bench-vizaza-audit: networkx's strongly connected
components over the same graph (read from the edge list), and LibreOffice
Calc loading the same workbook with iteration off; medians of several
rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402


def components(path, rounds):
    import networkx
    graph = networkx.DiGraph()
    with open(path, encoding="utf-8") as f:
        for line in f:
            a, b = line.split()
            graph.add_edge(a, b)
    found = []

    def run():
        found[:] = [c for c in networkx.strongly_connected_components(graph) if len(c) > 1]

    s = median_of(rounds, run)
    print("networkx strongly_connected_components over the same %d nodes: %.0f ms, %d cells listed" %
          (graph.number_of_nodes(), s * 1e3, sum(len(c) for c in found)))


def calc_load(book, rounds):
    import uno
    from office_uno import connect, prop
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_audit_bench")
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(book))
        error = []

        def run():
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            doc.IsIterationEnabled = False
            doc.calculateAll()
            error[:] = [doc.Sheets.getByIndex(0).getCellByPosition(0, 0).getError()]
            doc.close(True)

        s = median_of(rounds, run)
        print("Calc load and recalculation of the same file, iteration off: %.0f ms (A1 error %s)" %
              (s * 1e3, error[0] if error else "?"))
    finally:
        office.terminate()


if __name__ == "__main__":
    components(sys.argv[1], int(sys.argv[3]))
    calc_load(sys.argv[2], int(sys.argv[3]))
