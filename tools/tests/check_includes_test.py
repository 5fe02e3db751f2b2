#!/usr/bin/python3
"""tools/check-includes against copies of the real libraries with one include planted."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(ROOT, "tools", "check-includes")

# (library, planted source, what it includes, a text of the one finding expected, or None for none)
PLANTED = [
    ("tavrinel-calc", "formula/planted.cpp", "tavrinel-calc/book/workbook.h", "a higher folder of tavrinel-calc"),
    ("tavrinel-calc", "format/planted.cpp", "tavrinel-calc/formula/ast.h", "a side folder of tavrinel-calc"),
    ("tavrinel-calc", "planted.cpp", "tavrinel-calc/graph/graph.h", "a higher folder of tavrinel-calc"),
    ("tavrinel-calc", "functions/planted.cpp", "tavrinel-calc/eval/eval.h", None),
    ("tavrinel-calc", "eval/planted.cpp", "tavrinel-calc/formula/ast.h", None),
    ("tavrinel-calc-xlsx", "sheet/planted.cpp", "tavrinel-calc-xlsx/package/read_xlsx.h", "a higher folder"),
    ("tavrinel-calc-xlsx", "sheet/planted.cpp", "tavrinel-calc-xlsx/write/write.h", "a higher folder"),
    ("tavrinel-calc-xlsx", "sheet/planted.cpp", "tavrinel-calc-xlsx/styles/cell_style.h", "a side folder"),
    ("tavrinel-calc-xlsx", "planted.cpp", "tavrinel-calc-xlsx/cells/cell_data.h", "a higher folder"),
    ("tavrinel-calc-xlsx", "cells/planted.cpp", "tavrinel-calc-xlsx/sheet/sheet_layout.h", None),
    ("tavrinel-calc-xlsx", "repair/planted.cpp", "tavrinel-calc-xlsx/convert/workbook.h", None),
    ("tavrinel-calc-xlsx", "printing/planted.cpp", "tavrinel-calc-xlsx/numbering.h", "folder printing/ of tavrinel-calc-xlsx has no level"),
    ("tavrinel-calc-xlsx", "cells/planted.cpp", "tavrinel-xml/detail/scan.h", "the XML parser's internal piece"),
    ("tavrinel-layout", "boxes/planted.cpp", "tavrinel-layout/tables/table_layout.h", "a higher folder"),
    ("tavrinel-layout", "tables/planted.cpp", "tavrinel-layout/pages/flow.h", "a higher folder"),
    ("tavrinel-layout", "context/planted.cpp", "tavrinel-layout/boxes/para_boxes.h", "a higher folder"),
    ("tavrinel-layout", "planted.cpp", "tavrinel-layout/context/layout_context.h", "a higher folder"),
    ("tavrinel-layout", "boxes/planted.cpp", "tavrinel-layout/context/flat_blocks.h", None),
    ("tavrinel-layout", "pages/planted.cpp", "tavrinel-layout/tables/table_layout.h", None),
    ("codec-ooxml", "html/planted.cpp", "codec-ooxml/docx/docx.h", "a higher folder"),
    ("codec-ooxml", "alignment_intent/planted.cpp", "codec-ooxml/docx_write/package.h", "a higher folder"),
    ("codec-ooxml", "docx/planted.cpp", "codec-ooxml/docx_write/package.h", "a higher folder"),
    ("codec-ooxml", "html/planted.cpp", "codec-ooxml/outline/outline.h", "a side folder"),
    ("codec-ooxml", "xml/planted.cpp", "codec-ooxml/package/opc.h", "a higher folder"),
    ("codec-ooxml", "docx_write/planted.cpp", "codec-ooxml/docx/docx.h", None),
    ("codec-odf", "read/planted.cpp", "codec-odf/package/reading.h", "a higher folder"),
    ("codec-odf", "read/planted.cpp", "codec-odf/write/text.h", "a side folder"),
    ("codec-odf", "pictures/planted.cpp", "codec-odf/read/values.h", "a higher folder"),
    ("codec-odf", "package/planted.cpp", "codec-odf/report/export_warnings.h", "a side folder"),
    ("codec-odf", "package/planted.cpp", "codec-odf/read/styles.h", None),
    ("tavrinel-ffi", "files/planted.cpp", "tavrinel-ffi/doc/handle.h", "a higher folder"),
    ("tavrinel-ffi", "runtime/planted.cpp", "tavrinel-ffi/sandbox/client.h", "a side folder"),
    ("tavrinel-ffi", "doc/planted.cpp", "tavrinel-ffi/files/saved_file.h", None),
    ("tavrinel-write", "model/planted.cpp", "tavrinel-write/bridge/doc.h", "a higher folder of tavrinel-write"),
    ("tavrinel-write", "bridge/planted.cpp", "tavrinel-write/app/app.h", "a higher folder"),
    ("tavrinel-write", "app/planted.cpp", "tavrinel-write/main/shell.h", "a higher folder"),
    ("tavrinel-write", "app/spelling/planted.cpp", "tavrinel-write/main/headless.h", "a higher folder"),
    ("tavrinel-write", "app/canvas/planted.cpp", "tavrinel-write/app/panels/navigation.h", "a side folder"),
    ("tavrinel-write", "app/outline/planted.cpp", "tavrinel-write/app/canvas/paint.h", "a side folder"),
    ("tavrinel-write", "planted.cpp", "tavrinel-write/model/args.h", "folder / of tavrinel-write has no level"),
    ("tavrinel-write", "src/planted.cpp", "tavrinel-write/model/args.h", "folder src/ of tavrinel-write has no level"),
    ("tavrinel-write", "app/canvas/planted.cpp", "tavrinel-write/app/app.h", None),
    ("tavrinel-write", "app/planted.cpp", "tavrinel-write/app/spelling/speller.h", None),
    ("tavrinel-write", "app/review/planted.cpp", "tavrinel-write/app/form/form.h", None),
    ("tavrinel-write", "app/history/planted.cpp", "tavrinel-write/app/files/export.h", None),
    ("tavrinel-write", "main/scenes/planted.cpp", "tavrinel-write/app/ribbon/row.h", None),
    ("tavrinel-write", "bridge/planted.cpp", "tavrinel-write/model/settings.h", None),
    ("tavrinel-vizaza", "model/planted.cpp", "tavrinel-vizaza/app/app.h", "a higher folder of tavrinel-vizaza"),
    ("tavrinel-vizaza", "bridge/planted.cpp", "tavrinel-vizaza/app/grid/sheet_view.h", "a higher folder"),
    ("tavrinel-vizaza", "app/planted.cpp", "tavrinel-vizaza/main/headless.h", "a higher folder"),
    ("tavrinel-vizaza", "app/grid/planted.cpp", "tavrinel-vizaza/main/shell.h", "a higher folder"),
    ("tavrinel-vizaza", "app/cells/planted.cpp", "tavrinel-vizaza/app/find/find.h", "a side folder"),
    ("tavrinel-vizaza", "app/panels/planted.cpp", "tavrinel-vizaza/app/bulk/bulk.h", "a side folder"),
    ("tavrinel-vizaza", "app/filters/planted.cpp", "tavrinel-vizaza/app/bars/status_bar.h", "a side folder"),
    ("tavrinel-vizaza", "app/data_tools/planted.cpp", "tavrinel-vizaza/app/templates/templates.h", "a side folder"),
    ("tavrinel-vizaza", "app/bulk/planted.cpp", "tavrinel-vizaza/app/app.h", None),
    ("tavrinel-vizaza", "app/panels/planted.cpp", "tavrinel-vizaza/app/data_tools/sort.h", None),
    ("tavrinel-vizaza", "app/grid/planted.cpp", "tavrinel-vizaza/app/filters/filter_menu.h", None),
    ("tavrinel-vizaza", "bridge/planted.cpp", "tavrinel-vizaza/model/grid.h", None),
    ("tavrinel-vizaza", "main/planted.cpp", "tavrinel-vizaza/app/cells/fill.h", None),
    ("tavrinel-hub", "model/planted.cpp", "tavrinel-hub/bridge/workers/process/worker_process.h", "a higher folder"),
    ("tavrinel-hub", "bridge/workers/documents/planted.cpp", "tavrinel-hub/main/command_line.h", "a higher folder"),
    ("tavrinel-hub", "bridge/workers/process/planted.cpp", "tavrinel-hub/bridge/workers/documents/pending.h", "a higher folder of tavrinel-hub/bridge/workers"),
    ("tavrinel-hub", "bridge/workers/recovery/planted.cpp", "tavrinel-hub/bridge/workers/settings/settings_view.h", "a side folder of tavrinel-hub/bridge/workers"),
    ("tavrinel-hub", "bridge/workers/planted.cpp", "tavrinel-hub/model/recent.h", "folder bridge/workers/ of tavrinel-hub has no level"),
    ("tavrinel-hub", "bridge/workers/dictionary/planted.cpp", "tavrinel-hub/bridge/workers/process/supervisor.h", None),
    ("tavrinel-hub", "bridge/startup/planted.cpp", "tavrinel-hub/app/planted.h", "a higher folder"),
    ("tavrinel-hub", "app/bars/planted.cpp", "tavrinel-hub/main/command_line.h", "a higher folder"),
    ("tavrinel-hub", "app/bars/planted.cpp", "tavrinel-hub/app/pages/rows/rows.h", "a side folder"),
    ("tavrinel-hub", "app/dialogs/planted.cpp", "tavrinel-hub/app/pages/settings/theme_choices.h", None),
    ("tavrinel-hub", "app/pages/templates/planted.cpp", "tavrinel-hub/app/pages/rows/rows.h", None),
    ("tavrinel-hub", "main/planted.cpp", "tavrinel-hub/bridge/startup/connector.h", None),
    ("tavrinel-hub", "bridge/workers/settings/planted.cpp", "tavrinel-hub/model/recent.h", None),
]


def copy_library(name, into):
    """The library's CMake file and its own sources, without tests and fuzz targets."""
    for top in ("kernel", "ui"):
        src = os.path.join(ROOT, top, name)
        if os.path.isdir(src):
            break
    dst = os.path.join(into, top, name)
    skip = shutil.ignore_patterns("tests", "fuzz", "*.md", "*.txt.in")
    shutil.copytree(src, dst, ignore=skip)
    return dst


def findings(root):
    run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True, check=False)
    lines = [line for line in run.stdout.splitlines() if line]
    return run.returncode, lines


class PlantedIncludes(unittest.TestCase):
    def test_each_planted_include(self):
        libraries = sorted({case[0] for case in PLANTED})
        with tempfile.TemporaryDirectory() as tmp:
            dirs = {name: copy_library(name, tmp) for name in libraries}
            code, found = findings(tmp)
            self.assertEqual((code, found), (0, []), "the copies as they are pass")
            for name, planted, include, expected in PLANTED:
                with self.subTest(library=name, planted=planted, include=include):
                    path = os.path.join(dirs[name], planted)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(f'#include "{include}"\n')
                    try:
                        code, found = findings(tmp)
                    finally:
                        os.remove(path)
                    if expected is None:
                        self.assertEqual((code, found), (0, []))
                    else:
                        self.assertEqual(code, 1)
                        self.assertEqual(len(found), 1, found)
                        self.assertIn(os.path.join(name, planted), found[0])
                        self.assertIn(expected, found[0])


class LevelTableNeeded(unittest.TestCase):
    def library(self, tmp, count):
        base = os.path.join(tmp, "kernel", "tavrinel-sample")
        os.makedirs(os.path.join(base, "parts"))
        with open(os.path.join(base, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write("tavrinel_library(DEPS tavrinel-base)\n")
        for i in range(count):
            for ext in (".h", ".cpp"):
                open(os.path.join(base, "parts", f"m{i}{ext}"), "w", encoding="utf-8").close()

    def test_modules_in_folders_past_the_line(self):
        for count, expected in [(20, []), (21, ["kernel/tavrinel-sample: 21 modules in folders and no level table"])]:
            with self.subTest(count=count), tempfile.TemporaryDirectory() as tmp:
                self.library(tmp, count)
                code, found = findings(tmp)
                self.assertEqual((code, found), (1 if expected else 0, expected))


if __name__ == "__main__":
    unittest.main()
