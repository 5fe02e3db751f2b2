#!/usr/bin/python3
"""The screenshot mode from process start to exit, beside LibreOffice's
nearest off-screen picture in the same run.

  screenshot_bench.py PROGRAM FONTS [ROUNDS]

The writer: "--screenshot" of the plain window at 1440 x 900, scale 2
(2880 x 1800 pixels), one process a round; then every scene once, one
process each, in sequence, the total and the slowest named. LibreOffice:
"soffice --headless --convert-to png" of a one-page DOCX, its profile
warmed by one conversion first. Medians of ROUNDS (10); prints
"name seconds"."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = ("link find stats palette symbols scripts ask-save password backstage collapsed open-dialog save-dialog "
          "spelling spelling-menu tooltip font-popup keytips focus lists para colors hf marks layout review picture "
          "compat compat-save compat-panel").split()
CONTROLS = os.path.join(HERE, "..", "..", "ui", "tavrinel-write", "tests", "data", "files", "controls.docx")


def timed(cmd, env, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, env=env, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    program, fonts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp(prefix="screenshot-bench-")
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime, QUOBRIX_FONTS_DIR=fonts,
                   TAVRINEL_NO_SYSTEM_FONTS="1")
        env.pop("DISPLAY", None)
        plain = [timed([program, "--screenshot", "plain.png"], env, work) for _ in range(rounds)]
        print("write-screenshot-plain-2880x1800 %.3f" % statistics.median(plain))

        each = {}
        for scene in SCENES:
            cmd = [program, "--screenshot", scene + ".png", "--scene", scene]
            if scene.startswith("compat"):
                shutil.copy(CONTROLS, os.path.join(work, "c.docx"))
                cmd.append("c.docx")
            each[scene] = timed(cmd, env, work)
        slowest = max(each, key=each.get)
        print("write-screenshot-all-scenes %.3f" % sum(each.values()))
        print("write-screenshot-slowest-%s %.3f" % (slowest, each[slowest]))

        from docx import Document
        d = Document()
        d.add_heading("Отчёт", level=1)
        d.add_paragraph("Одна страница текста для картинки. " * 20)
        d.save(os.path.join(work, "one.docx"))
        profile = "file://" + os.path.join(work, "lo-profile")
        office = ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "png", "one.docx"]
        timed(office, env, work)  # warms the profile
        lo = [timed(office, env, work) for _ in range(rounds)]
        print("office-convert-to-png-one-page %.3f" % statistics.median(lo))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
