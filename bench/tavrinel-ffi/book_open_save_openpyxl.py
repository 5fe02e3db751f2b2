#!/usr/bin/python3
"""openpyxl loading a workbook and saving it again: medians of the rounds.
Arguments: the workbook, a scratch path to save to, the number of rounds."""
import statistics
import sys
import time

import openpyxl


def main() -> None:
    path, out, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    loads, saves = [], []
    for _ in range(rounds):
        start = time.perf_counter()
        book = openpyxl.load_workbook(path)
        loads.append(time.perf_counter() - start)
        start = time.perf_counter()
        book.save(out)
        saves.append(time.perf_counter() - start)
    print(f"openpyxl: load {statistics.median(loads) * 1e3:.0f} ms, save {statistics.median(saves) * 1e3:.0f} ms, "
          f"both {(statistics.median(loads) + statistics.median(saves)) * 1e3:.0f} ms")


if __name__ == "__main__":
    main()
