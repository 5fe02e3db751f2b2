#!/usr/bin/python3
"""The accessible names the writer's tests click by, each looked for in the
scenes' accessibility snapshots (tests/reference/scene-*.txt, the name is
the second tab-separated field): a name the window renamed fails here with
the scene pictures, not only in the test that clicks it.

  clicked_names.py TESTS_DIR
"""
import glob
import os
import re
import sys

# A rectangle taken by name to press it: w.node("…"), and the window rows'
# "--ax-press" values. has_node() only checks a text and is left out.
CLICKED_CPP = re.compile(r'(?<![A-Za-z_])node\("((?:[^"\\]|\\.)*)"\)')
PRESSED_PY = re.compile(r'"--ax-press",\s*"((?:[^"\\]|\\.)*)"')
# Names no staged scene can show, each with why: what a test makes itself
# (tabs, notices, document text) and the buttons only a real window draws.
NOT_STAGED = {
    "Документ 3": "a tab the test opens",
    "Документ 12": "a tab the test opens",
    "Первое сообщение": "a notice the test posts",
    "Второе сообщение": "a notice the test posts",
    "Закрыть сообщение": "shown with a notice only",
    "Сайт примера": "a link in the test's own document",
    "Свернуть": "a button of the real window's title row",
    "Развернуть": "a button of the real window's title row",
    "Восстановить": "a button of the real window's title row",
    "Готово": "a button of a form the test builds",
    "Размер таблицы": "the table's size picker, which the test opens",
    "Второе действие": "a button of a form the test builds",
    "м0": "a choice of a form the test builds",
    "м4": "a choice of a form the test builds",
    "глава_1": "a bookmark the test inserts",
    "Удалить": "the bookmark form's button; no scene opens that form",
}


def clicked(tests):
    names = {}
    for path in glob.glob(os.path.join(tests, "**", "*"), recursive=True):
        if path.endswith((".cpp", ".h")):
            pattern = CLICKED_CPP
        elif path.endswith(".py"):
            pattern = PRESSED_PY
        else:
            continue
        with open(path, encoding="utf-8") as f:
            for m in pattern.finditer(f.read()):
                names.setdefault(m.group(1), os.path.relpath(path, tests))
    return names


def shown(tests):
    names = set()
    for path in glob.glob(os.path.join(tests, "reference", "scene-*.txt")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) > 1:
                    names.add(fields[1])
    return names


def main():
    tests = sys.argv[1]
    seen = shown(tests)
    if not seen:
        print("no scene snapshots in", os.path.join(tests, "reference"))
        return 1
    missing = sorted(
        (where, name) for name, where in clicked(tests).items() if name not in seen and name not in NOT_STAGED
    )
    for where, name in missing:
        print(f"{where}: «{name}» is in no scene snapshot")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
