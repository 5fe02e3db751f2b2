#!/usr/bin/python3
"""Saving, autocorrect and crash recovery in the real window: keys by
xdotool, Ctrl+S, the files read by openpyxl and LibreOffice, a kill -9 and
the next window's adoption.

usage: saving_rows.py PROGRAM FONTS PEER [--only ROW]
"""
import csv
import glob
import os
import shutil
import signal
import subprocess
import sys

import drawn as dr  # noqa: E402
import window_rows as w  # noqa: E402  (reads PROGRAM, FONTS and PEER from the same arguments)

KEYS_TYPED = ["parenleft", "c", "parenright", "space", "2", "0", "2", "4", "period", "period", "period", "Return",
              "f", "t", "p", "colon", "slash", "slash", "a", "b", "c", "Return",
              "equal", "A", "1", "space", "ampersand", "space", "quotedbl", "x", "quotedbl", "Return"]


def cells(path):
    """The first sheet's filled cells and links, as openpyxl reads them."""
    import openpyxl
    sheet = openpyxl.load_workbook(path).worksheets[0]
    out = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                out[cell.coordinate] = cell.value
            if cell.hyperlink is not None and cell.hyperlink.target:
                out["link " + cell.coordinate] = cell.hyperlink.target
    return out


def calc_values(folder, book):
    """LibreOffice Calc's values of the first sheet after recalculation, as its CSV export writes them."""
    if not shutil.which("soffice"):
        return None
    subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/calc-profile", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", folder + "/calc", book],
                   capture_output=True, timeout=180)
    out = folder + "/calc/" + os.path.basename(book).rsplit(".", 1)[0] + ".csv"
    if not os.path.exists(out):
        return []
    with open(out, encoding="utf-8") as f:
        return [row for row in csv.reader(f)]


def calc_computes(folder, files):
    calc = calc_values(folder, files[0])
    return (calc is None or (calc and calc[0] == ["© 2024…"] and calc[1] == ["ftp://abc"]
                             and calc[2] == ["© 2024…x"]), calc)


def autocorrect_save_row(server):
    """Typed by xdotool into cells, corrected and linked, saved by Ctrl+S, read back by openpyxl and Calc."""
    folder = w.home()
    w.make_book(folder + "/typed.xlsx", "будет заменено")
    log = w.logged(server, ["typed.xlsx"], folder)
    window = w.shown_window(server, log)
    saved_title = None
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("typed"), timeout=30)
        w.send_keys(server, window, log, *KEYS_TYPED)
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=30)
        w.keys(server, window, "ctrl+s")
        saved_title = w.wait_for(lambda: (w.title(server, window) or "").startswith("typed.xlsx —")
                                 and w.title(server, window), timeout=30)
    got = cells(folder + "/typed.xlsx")
    w.check("typed (c) 2024... and ftp://abc: Ctrl+S writes © 2024… and the link (openpyxl hyperlink.target)",
            saved_title and got.get("A1") == "© 2024…" and got.get("A2") == "ftp://abc"
            and got.get("link A2") == "ftp://abc" and got.get("A3") == '=A1&"x"', (saved_title, got))
    w.office_row("LibreOffice reads the saved values and computes the formula as the window does", calc_computes,
                 [folder + "/typed.xlsx"])
    log.end()
    shutil.rmtree(folder)


def recovery_copies(folder):
    return sorted(glob.glob(folder + "/profile/recovery/v2-*-vizaza.xlsx"))


def crash_recovery_rows(server):
    """A cell typed in an empty window, kill -9 once its copy is written: the next empty window adopts it, a window
    opened with a file does not."""
    folder = w.home()
    w.make_book(folder + "/other.xlsx", "другая")
    log = w.logged(server, [], folder)
    p = log.proc
    window = w.shown_window(server, log)
    copies = []
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").endswith("Quobrix Vizaza"), timeout=30)
        w.send_keys(server, window, log, "4", "2", "Return")
        copies = w.wait_for(lambda: recovery_copies(folder), timeout=30)
        sidecars = [c[:-len("xlsx")] + "txt" for c in copies]
        w.wait_for(lambda: all(os.path.exists(s) for s in sidecars), timeout=10)
    p.send_signal(signal.SIGKILL)
    log.end()
    w.check("about 5 s after a typed cell its copy and sidecar are in the profile's recovery folder",
            len(copies) == 1 and os.path.exists(copies[0][:-len("xlsx")] + "txt"), copies)

    # A window given a file to open leaves the crashed copy alone.
    log = w.logged(server, ["other.xlsx"], folder)
    window = w.shown_window(server, log)
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("other"), timeout=30)
        # The opening done, with its frames drawn: an adoption would be made by then.
        dr.settle(log)
    kept = recovery_copies(folder) == copies
    log.end()
    w.check("a window opened with a file adopts nothing", kept, recovery_copies(folder))

    p = w.start(server, [], folder)
    window = w.find_window(server, p)
    adopted_title = own = None
    if window:
        adopted_title = w.wait_for(lambda: "•" in (w.title(server, window) or "") and w.title(server, window),
                                   timeout=30)
        # The window's own copy replaces the adopted one once written.
        own = w.wait_for(lambda: [c for c in recovery_copies(folder) if c.endswith("-0-vizaza.xlsx")
                                  and c not in copies], timeout=30)
    got = cells(own[0]) if own else {}
    w.check("the next empty window adopts it: modified, no file name, and its own copy holds the typed value",
            adopted_title == "Книга1 • — Quobrix Vizaza" and got.get("A1") == 42 and copies[0] not in
            recovery_copies(folder), (adopted_title, got, recovery_copies(folder)))
    # Closing without saving leaves the work in the store for the next start.
    w.stop(p)
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    w.start_office_later()
    server = w.Server()
    rows = [autocorrect_save_row, crash_recovery_rows]
    try:
        if "--only" in sys.argv:
            rows = [globals()[sys.argv[sys.argv.index("--only") + 1]]]
        for row in rows:
            row(server)
    finally:
        server.end()
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
