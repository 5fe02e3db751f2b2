#!/usr/bin/python3
"""Opening and saving a 100-page DOCX (two fonts, ten pictures) in the
writer's window beside LibreOffice Writer in the same run.

  files_bench.py PROGRAM FONTS [ROUNDS]

The writer: "--window file.docx" on an Xvfb of its own, from the process
start to the first capture whose first page shows its text (captures are
polled, so the figure is rounded up by one capture's time, printed too);
Ctrl+S as DOCX from the key to the saved file replaced on disk. LibreOffice
(python3-uno, one warm process): loadComponentFromURL plus a page count,
and storeToURL as DOCX. Medians of ROUNDS (10); prints "name seconds"."""
import io
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "testing"))
from x_server import XServer  # noqa: E402

WORDS = ("отчёт", "данные", "страница", "пример", "abstract", "river", "число", "meeting", "задача", "ответ")


def make_document(path, folder, pages=100):
    from docx import Document
    from docx.enum.text import WD_BREAK
    from docx.shared import Cm
    from PIL import Image
    d = Document()
    for page in range(pages):
        for index in range(3):
            words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(70)]
            p = d.add_paragraph()
            p.add_run("Страница %d, абзац %d: " % (page + 1, index + 1)).font.name = "Liberation Sans"
            p.add_run(" ".join(words) + ".").font.name = "Liberation Serif"
            if index == 2 and page % 10 == 5:
                picture = os.path.join(folder, "p%d.png" % page)
                Image.new("RGB", (400, 200), (page * 2, 120, 200)).save(picture)
                d.add_paragraph().add_run().add_picture(picture, width=Cm(6))
            if index == 2 and page < pages - 1:
                p.add_run().add_break(WD_BREAK.PAGE)
    d.save(path)


class Server(XServer):
    pass


def env(server, home, fonts):
    e = {k: v for k, v in os.environ.items() if not k.startswith(("QUOBRIX_", "XDG_"))}
    e.update(DISPLAY=server.display, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_RUNTIME_DIR=home + "/runtime",
             QUOBRIX_PROFILE=home + "/profile", QUOBRIX_FONTS_DIR=fonts, QUOBRIX_NO_RECOVER="1", QUOBRIX_NO_BROKER="1",
             TAVRINEL_NO_SYSTEM_FONTS="1", LC_ALL="C.UTF-8")
    return e


def window_of(pid, e):
    r = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--class", "TavrinelWindow"], capture_output=True,
                       text=True, env=e)
    return int(r.stdout.split()[0]) if r.stdout.split() else None


def page_text_shown(window, e):
    """Whether the first page's first lines hold dark (text) pixels."""
    from PIL import Image
    r = subprocess.run(["import", "-window", str(window), "-crop", "500x60+380+290", "png:-"], capture_output=True,
                       env=e)
    if r.returncode != 0 or not r.stdout:
        return False
    image = Image.open(io.BytesIO(r.stdout)).convert("L")
    return image.getextrema()[0] < 100


def writer_rounds(program, fonts, document, rounds):
    server = Server()
    wm = server.window_manager({"DISPLAY": server.display, "PATH": os.environ["PATH"]})
    opens, saves, capture_cost = [], [], []
    try:
        for _ in range(rounds):
            home = tempfile.mkdtemp(prefix="tavrinel-write-bench-")
            os.makedirs(home + "/config")
            os.makedirs(home + "/runtime", mode=0o700)
            path = os.path.join(home, "doc.docx")
            shutil.copy(document, path)
            e = env(server, home, fonts)
            start = time.perf_counter()
            p = subprocess.Popen([program, "--window", path], cwd=home, env=e, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = None
            while window is None and time.perf_counter() - start < 60:
                window = window_of(p.pid, e)
            while time.perf_counter() - start < 60:
                before = time.perf_counter()
                shown = page_text_shown(window, e)
                capture_cost.append(time.perf_counter() - before)
                if shown:
                    break
            opens.append(time.perf_counter() - start)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=e)
            old = os.stat(path).st_ino, os.stat(path).st_mtime_ns
            subprocess.run(["xdotool", "type", "x"], env=e)  # modified, so the save writes
            start = time.perf_counter()
            subprocess.run(["xdotool", "key", "ctrl+s"], env=e)
            while time.perf_counter() - start < 60:
                try:
                    st = os.stat(path)
                    if (st.st_ino, st.st_mtime_ns) != old:
                        break
                except FileNotFoundError:
                    pass
                time.sleep(0.002)
            saves.append(time.perf_counter() - start)
            p.kill()
            p.wait()
            shutil.rmtree(home, ignore_errors=True)
    finally:
        wm.kill()
        wm.wait()
        server.end()
    return statistics.median(opens), statistics.median(saves), statistics.median(capture_cost)


def office_rounds(document, rounds):
    import uno
    from office_uno import connect, prop
    folder = tempfile.mkdtemp(prefix="tavrinel-write-bench-office-")
    office, desktop = connect(os.path.join(folder, "profile"), "tavrinel_write_files")
    opens, saves = [], []
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(document))
        # A first load warms the process, as the writer's own start is warm from the page cache.
        desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),)).close(True)
        for i in range(rounds):
            start = time.perf_counter()
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            doc.getCurrentController().PageCount
            opens.append(time.perf_counter() - start)
            target = uno.systemPathToFileUrl(os.path.join(folder, "out%d.docx" % i))
            start = time.perf_counter()
            doc.storeToURL(target, (prop("FilterName", "MS Word 2007 XML"),))
            saves.append(time.perf_counter() - start)
            doc.close(True)
    finally:
        office.kill()
        office.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return statistics.median(opens), statistics.median(saves)


def main():
    program, fonts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    folder = tempfile.mkdtemp(prefix="tavrinel-write-bench-doc-")
    document = os.path.join(folder, "hundred.docx")
    make_document(document, folder)
    print("load %s" % open("/proc/loadavg").read().split()[:3])
    open_s, save_s, capture_s = writer_rounds(program, fonts, document, rounds)
    print("writer-open-to-first-page %.3f" % open_s)
    print("writer-capture-poll %.3f" % capture_s)
    print("writer-ctrl-s-docx %.3f" % save_s)
    office_open, office_save = office_rounds(document, rounds)
    print("office-load-and-page-count %.3f" % office_open)
    print("office-store-docx %.3f" % office_save)
    print("load %s" % open("/proc/loadavg").read().split()[:3])
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
