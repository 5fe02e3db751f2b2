#!/usr/bin/python3
"""The start centre's screenshot run as a script runs it, and its demo
profile read back by other programs.

usage: screenshot_rows.py PROGRAM FONTS

Prints one line a row and ends with 1 when any row fails.
"""
import csv
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile

PROGRAM, FONTS = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []
FILES = [("Бюджет 2027.xlsx", 48200), ("Отчёт за квартал.docx", 312400), ("План продаж.xlsx", 21900),
         ("Договор поставки.docx", 88100), ("Презентация совета.pptx", 3565158), ("Склад остатки.csv", 4200),
         ("Счёт 118.pdf", 152000)]
EMPTY = "пустой размер окна / empty window size"
TOO_LARGE = "слишком большой размер окна / window size too large"


def check(row, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + row + ("" if ok else ": " + str(detail)[:2000]), flush=True)
    if not ok:
        failures.append(row)


def home():
    d = tempfile.mkdtemp(prefix="tavrinel-hub-shot-")
    os.makedirs(d + "/runtime", mode=0o700)
    return d


def run(folder, args, **extra):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_", "DISPLAY"))}
    e.update(HOME=folder, XDG_RUNTIME_DIR=folder + "/runtime", QUOBRIX_FONTS_DIR=FONTS, TZ="UTC",
             QUOBRIX_PROFILE=folder + "/profile")
    e.update(extra)
    r = subprocess.run([PROGRAM] + args, cwd=folder, env=e, capture_output=True, timeout=300)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def demo_of(folder):
    return folder + "/runtime/quobrix/quobrix-hub-demo"


def picture_rows():
    folder = home()
    status, out, err = run(folder, ["--screenshot", "out.png"])
    check("--screenshot prints the saved line", status == 0 and out == "screenshot saved: out.png (2880x1800)\n",
          (status, out, err))
    first = digest(folder + "/out.png")
    status, out, err = run(folder, ["--screenshot", "again.png"])
    check("two runs give identical bytes", status == 0 and digest(folder + "/again.png") == first)
    for args, line in ((["--scale", "1"], "(1440x900)"), (["--size", "800x500"], "(1600x1000)"),
                       (["--theme", "dark"], "(2880x1800)"), (["--theme", "hc"], "(2880x1800)")):
        status, out, err = run(folder, ["--screenshot", "v.png"] + args)
        check("%s changes the picture" % " ".join(args),
              status == 0 and out.strip().endswith(line) and digest(folder + "/v.png") != first, (status, out, err))
    status, out, err = run(folder, ["--screenshot", "u.png", "--scene", "no-such-scene"])
    check("an unknown scene shows home", status == 0 and digest(folder + "/u.png") == first, (status, err))
    for size, text in (("0x900", EMPTY), ("1440x0", EMPTY), ("20000x900", TOO_LARGE)):
        status, out, err = run(folder, ["--screenshot", "z.png", "--size", size, "--scale", "1"])
        check("--size %s: its text, status 1" % size, status == 1 and err == text + "\n" and out == "",
              (status, out, err))
    status, out, err = run(folder, ["--screenshot", "nodir/out.png"])
    check("a missing output folder: path, error, status 1",
          status == 1 and err == "nodir/out.png: No such file or directory\n", (status, err))
    os.mkdir(folder + "/a-folder")
    os.mkfifo(folder + "/a-fifo")
    with open(folder + "/target", "w") as f:
        f.write("keep")
    os.symlink(folder + "/target", folder + "/a-link")
    for name in ("a-folder", "a-fifo", "a-link"):
        status, out, err = run(folder, ["--screenshot", name])
        check("a screenshot onto %s is refused" % name, status == 1 and err.startswith(name + ": "), (status, err))
    check("the link's target is untouched", open(folder + "/target").read() == "keep")
    # ".cache" is the user's cache, where the installed fonts' index is kept.
    stray = [n for n in os.listdir(folder) if n.startswith((".", "a-folder.", "a-link.", "a-fifo.")) and n != ".cache"]
    check("nothing is left beside the refused names", stray == [], stray)
    small = folder + "/small"
    os.mkdir(small)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small], capture_output=True).returncode == 0:
        # Filled but for a few pages, less than any picture.
        with open(small + "/filler", "wb") as f:
            try:
                f.write(b"\0" * ((1 << 20) - 8192))
            except OSError:
                pass
        status, out, err = run(folder, ["--screenshot", small + "/out.png"])
        left = os.listdir(small)
        subprocess.run(["umount", small])
        check("a screenshot on a full 1 MiB tmpfs leaves nothing", status == 1 and left == ["filler"] and
              err.startswith(small), (status, left, err))
    else:
        print("skip a screenshot on a full tmpfs: mount refused", flush=True)
    shutil.rmtree(folder)


def recalculated(path, folder):
    """The first sheet's values after LibreOffice's own recalculation."""
    out = folder + "/lo"
    os.makedirs(out, exist_ok=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/lo-profile", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                    "--outdir", out, path], capture_output=True, timeout=240)
    name = [n for n in os.listdir(out) if n.endswith(".csv")]
    if not name:
        return None
    with open(out + "/" + name[0], newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def demo_rows():
    folder = home()
    recent = demo_of(folder) + "/profile/recent.tsv"
    status, out, err = run(folder, ["--screenshot", "out.png"])
    docs = demo_of(folder) + "/Документы"
    check("the demo is built", status == 0 and os.path.isdir(docs), (status, err))
    import openpyxl
    book = openpyxl.load_workbook(docs + "/Бюджет 2027.xlsx")
    sheet = book.worksheets[0]
    header = [sheet.cell(1, c).value for c in range(1, 5)]
    totals = [sheet.cell(6, c).value for c in range(2, 5)]
    check("openpyxl reads the budget's header and its formulas",
          header == ["Статья", "Январь", "Февраль", "Март"] and
          all(isinstance(t, str) and t.upper().startswith("=SUM(") for t in totals), (header, totals))
    cached = openpyxl.load_workbook(docs + "/Бюджет 2027.xlsx", data_only=True).worksheets[0]
    check("the saved totals", [cached.cell(6, c).value for c in range(2, 5)] == [117900, 115700, 121400],
          [cached.cell(6, c).value for c in range(2, 5)])
    if shutil.which("soffice"):
        rows = recalculated(docs + "/Бюджет 2027.xlsx", folder)
        check("LibreOffice's recalculation gives the same totals",
              rows is not None and len(rows) >= 6 and rows[5][1:4] == ["117900", "115700", "121400"], rows)
    import docx
    paragraphs = [p.text for p in docx.Document(docs + "/Отчёт за квартал.docx").paragraphs]
    check("python3-docx reads the report's title", paragraphs and paragraphs[0] == "Отчёт за третий квартал 2027 года",
          paragraphs[:3])
    sizes = {n: os.path.getsize(docs + "/" + n) for n, _ in FILES}
    check("the placeholders have their sizes",
          all(sizes[n] == b for n, b in FILES[2:]) and
          all(open(docs + "/" + n, "rb").read() == b" " * b for n, b in FILES[2:]), sizes)
    modes = [stat.S_IMODE(os.lstat(docs + "/" + n).st_mode) for n, _ in FILES[2:]]
    folders = [stat.S_IMODE(os.lstat(p).st_mode) for p in (demo_of(folder), docs, demo_of(folder) + "/profile")]
    check("the demo's files are the user's alone", modes == [0o600] * 5 and folders == [0o700] * 3, (modes, folders))

    before = {n: (os.stat(docs + "/" + n).st_ino, os.stat(docs + "/" + n).st_mtime_ns, digest(docs + "/" + n))
              for n, _ in FILES}
    with open(recent, "w") as f:
        f.write("stale\n")
    status, out, err = run(folder, ["--screenshot", "second.png"])
    after = {n: (os.stat(docs + "/" + n).st_ino, os.stat(docs + "/" + n).st_mtime_ns, digest(docs + "/" + n))
             for n, _ in FILES}
    check("a second run keeps every file", status == 0 and before == after, err)
    check("a second run starts the list file anew", not os.path.exists(recent))

    # An entry swapped for a link is refused with its path; its target stays.
    victim = folder + "/victim"
    with open(victim, "w") as f:
        f.write("keep")
    os.remove(docs + "/Счёт 118.pdf")
    os.symlink(victim, docs + "/Счёт 118.pdf")
    status, out, err = run(folder, ["--screenshot", "third.png"])
    check("a demo entry that is a link is refused with its path",
          status == 1 and docs + "/Счёт 118.pdf: " in err and open(victim).read() == "keep", (status, err))
    os.remove(docs + "/Счёт 118.pdf")
    os.mkdir(docs + "/Счёт 118.pdf")
    status, out, err = run(folder, ["--screenshot", "third.png"])
    check("a demo entry of the wrong kind is refused with its path", status == 1 and "Счёт 118.pdf: " in err,
          (status, err))
    shutil.rmtree(folder)

    # The demo folder itself a link, or another user's.
    folder = home()
    os.makedirs(folder + "/runtime/quobrix", mode=0o700)
    os.makedirs(folder + "/elsewhere", mode=0o700)
    os.symlink(folder + "/elsewhere", demo_of(folder))
    status, out, err = run(folder, ["--screenshot", "out.png"])
    check("a demo folder that is a link is refused", status == 1 and "quobrix-hub-demo: " in err and
          os.listdir(folder + "/elsewhere") == [], (status, err))
    os.remove(demo_of(folder))
    os.mkdir(demo_of(folder), 0o700)
    os.chown(demo_of(folder), 65534, 65534)
    status, out, err = run(folder, ["--screenshot", "out.png"])
    check("another user's demo folder is refused", status == 1 and "quobrix-hub-demo: " in err, (status, err))
    shutil.rmtree(folder)


def main():
    picture_rows()
    demo_rows()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
