#!/usr/bin/python3
"""Spelling in the real window as a person uses it: F7 on a book of
misspelt Russian and English texts with Debian's dictionaries copied into
the profile, Enter to take the first suggestion of each misspelling,
Escape, Ctrl+S, and the saved file read by openpyxl. With --system, the
dictionaries the system installed, as they lie in its folder (aliases of
one dictionary as links), and one misspelling replaced.

usage: spelling_rows.py PROGRAM FONTS PEER [--system]

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawn as dr  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

DEBIAN = "/usr/share/hunspell"


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "Превет мир"
    wb.active["A2"] = "hello wrld"
    wb.active["A3"] = "=1+1"
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return ws["A1"].value, ws["A2"].value, ws["A3"].value


def step(log):
    """The spelling dialog's step the last frame shows: "waiting", the word
    of a miss in «», "shown" for a message, or None with the dialog closed."""
    line = w.last_frame_line(log)
    if ", spelling " not in line:
        return None
    return line.split(", spelling ", 1)[1].split(", ")[0]


def answered(server, window, log, key, wanted):
    """`key` sent, then the step its worker's answer shows (a step that is
    not "waiting" and for which `wanted` holds)."""
    w.send_keys(server, window, log, key)
    got = log.wait(lambda: step(log) != "waiting" and wanted(step(log)), 60)
    if not got:
        w.check("after %s the spelling dialog shows its next step" % key, False, w.last_frame_line(log))
    return got


def walk(server, window, log, keys):
    """F7, then each (key, the step it leads to) with its worker's answer shown, and Escape."""
    answered(server, window, log, "F7", lambda got: got == "«Превет»")
    for key, wanted in keys:
        answered(server, window, log, key, wanted)
    answered(server, window, log, "Escape", lambda got: got is None)


def rows(server):
    pairs = [DEBIAN + "/" + n + e for n in ("ru_RU", "en_US") for e in (".aff", ".dic")]
    if not all(os.path.exists(p) for p in pairs):
        w.check("Debian's ru_RU and en_US dictionaries (hunspell-ru, hunspell-en-us)", False, pairs)
        return
    folder = w.home()
    dictionaries = folder + "/profile/dictionaries"
    os.makedirs(dictionaries)
    for p in pairs:
        shutil.copy(p, dictionaries)
    book(folder + "/s.xlsx")
    # The installed pairs are the same two, so the system's others stay out.
    log = w.logged(server, ["s.xlsx"], folder, {"TAVRINEL_DICTIONARIES": dictionaries})
    window = w.shown_window(server, log)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("s.xlsx"), timeout=30)
        walk(server, window, log, [("Return", lambda got: got == "«wrld»"),
                                   ("Return", lambda got: got not in ("«Превет»", "«wrld»"))])
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, "s.xlsx"))
    log.end()
    got = read(folder + "/s.xlsx") if done else None
    w.check("F7, Enter, Enter: both misspellings take their first suggestion, the formula stays (openpyxl)",
            got == ("Привет мир", "hello world", "=1+1"), (done, got))
    shutil.rmtree(folder)


def system_rows(server):
    """F7 and Enter with no dictionary of the profile's: the system's folder."""
    pairs = [DEBIAN + "/" + n + e for n in ("ru_RU", "en_US") for e in (".aff", ".dic")]
    if not all(os.path.exists(p) for p in pairs):
        w.check("Debian's ru_RU and en_US dictionaries (hunspell-ru, hunspell-en-us)", False, pairs)
        return
    folder = w.home()
    book(folder + "/s.xlsx")
    log = w.logged(server, ["s.xlsx"], folder)
    window = w.shown_window(server, log)
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith("s.xlsx"), timeout=30)
        walk(server, window, log, [("Return", lambda got: got != "«Превет»")])
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, "s.xlsx"))
    log.end()
    got = read(folder + "/s.xlsx") if done else None
    w.check("F7 and Enter with the system's dictionaries: «Превет» takes «Привет», the formula stays (openpyxl)",
            got is not None and got[0] == "Привет мир" and got[2] == "=1+1", (done, got))
    shutil.rmtree(folder)


def main():
    return w.run_rows([system_rows if "--system" in sys.argv else rows])


if __name__ == "__main__":
    sys.exit(main())
