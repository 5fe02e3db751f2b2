#!/usr/bin/python3
"""The structures of the C interface as pahole reads them from the shared
library's debug information, against the C program's sizeof and offsetof
and python's ctypes structures written from the interface's tables.
Usage: layout.py <libtavrinel.so> <C program>"""
import ctypes
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import tavrinel_ctypes  # noqa: E402

EXPECTED = {
    "TavrinelFunctionInfo": (896, {"name": 0, "signature": 64, "category": 576, "description": 640}),
    "TavrinelFormulaHint": (136, {"function": 0, "function_index": 64, "argument_index": 68, "prefix": 72}),
    "TavrinelRect": (32, {"x": 0, "y": 8, "width": 16, "height": 24}),
    "TavrinelFormatMark": (40, {"kind": 0, "x": 8, "y": 16, "width": 24, "height": 32}),
    "TavrinelCaretState": (212, {"font": 0, "size_half_points": 64, "bold": 68, "italic": 69, "underline": 70,
                                 "strike": 71, "color": 72, "has_color": 76, "reserved": 77, "alignment": 80,
                                 "style": 84}),
    "TavrinelParaProps": (64, {"mask": 0, "indent_left": 8, "indent_right": 16, "indent_first": 24,
                               "space_before": 32, "space_after": 40, "line_rule": 48, "line_value": 56}),
    "TavrinelTabStop": (16, {"position": 0, "kind": 8, "leader": 12}),
    "TavrinelStyleInfo": (264, {"id": 0, "name": 128, "kind": 256, "is_default": 260}),
    "TavrinelSectionProps": (88, {"page_width": 0, "page_height": 8, "margin_top": 16, "margin_right": 24,
                                  "margin_bottom": 32, "margin_left": 40, "header_distance": 48,
                                  "footer_distance": 56, "landscape": 64, "columns": 68, "column_spacing": 72,
                                  "title_page": 80, "even_odd": 81}),
    "TavrinelPicture": (88, {"width": 0, "height": 8, "floating": 16, "wrap": 20, "behind": 24, "offset_x": 32,
                             "offset_y": 40, "page": 48, "page_x": 56, "page_y": 64, "shown_width": 72,
                             "shown_height": 80}),
    "TavrinelCellStyle": (104, {"flags": 0, "color": 4, "fill": 8, "size": 12, "h_align": 16, "v_align": 17,
                                "indent": 18, "reserved": 19, "border_style": 20, "border_color": 24, "font": 40}),
    "TavrinelBlockCell": (32, {"parts": 0, "style": 4, "input_length": 8, "code_length": 16, "typed_length": 24}),
    "TavrinelBlockUndo": (56, {"lengths": 0, "styles": 8, "done": 16, "bytes": 24, "capacity": 32, "byte_count": 40,
                               "written": 48}),
    "TavrinelTableInfo": (352, {"name": 0, "sheet": 256, "first_row": 260, "first_col": 264, "last_row": 268,
                                "last_col": 272, "header_rows": 276, "totals_rows": 280, "style": 284,
                                "show_first_column": 348, "show_last_column": 349, "show_row_stripes": 350,
                                "show_column_stripes": 351}),
    "TavrinelValidation": (28, {"row1": 0, "col1": 4, "row2": 8, "col2": 12, "areas": 16, "kind": 20, "op": 21,
                                "allow_blank": 22, "in_cell_list": 23, "show_input": 24, "show_error": 25,
                                "error_style": 26}),
    "TavrinelPageSetup": (88, {"landscape": 0, "fit_to_page": 1, "grid_lines": 2, "headings": 3,
                               "center_horizontally": 4, "center_vertically": 5, "has_print_area": 6,
                               "paper_size": 8, "scale": 12, "fit_width": 16, "fit_height": 20,
                               "margin_left_mm": 24, "margin_right_mm": 32, "margin_top_mm": 40,
                               "margin_bottom_mm": 48, "margin_header_mm": 56, "margin_footer_mm": 64,
                               "area_first_row": 72, "area_first_col": 76, "area_last_row": 80, "area_last_col": 84}),
    "TavrinelPrintPage": (112, {"row_first": 0, "col_first": 4, "row_last": 8, "col_last": 12, "area_row_first": 16,
                                "area_col_first": 20, "area_row_last": 24, "area_col_last": 28, "area_index": 32,
                                "repeat_rows": 36, "repeat_cols": 37, "title_row_first": 40, "title_row_last": 44,
                                "title_col_first": 48, "title_col_last": 52, "page_width": 56, "page_height": 64,
                                "origin_x": 72, "origin_y": 80, "heading_width": 88, "heading_height": 96,
                                "scale": 104}),
    "TavrinelFilterCond": (544, {"kind": 0, "mode": 4, "top": 5, "percent": 6, "count": 8, "code1": 12, "code2": 16,
                                 "amount": 24, "text1": 32, "text2": 288}),
    "TavrinelCondRule": (712, {"kind": 0, "param": 4, "range_count": 8, "ranges": 12, "flags": 140,
                               "font_color": 144, "fill_color": 148, "point_count": 152, "point_types": 156,
                               "point_values": 160, "point_colors": 184, "text1": 196, "text2": 452}),
}


def pahole_layout(library, name):
    out = subprocess.run(["pahole", "-C", name, library], capture_output=True, text=True).stdout
    if not out.strip():
        sys.exit(f"pahole found no {name} in {library}")
    fields = {}
    for line in out.splitlines():
        # A pointer field's type ends with its stars: "uint64_t *  lengths;".
        m = re.match(r"\s+.*?[\s*](\w+)(\[\d+\])*;\s+/\*\s+(\d+)\s+(\d+)\s+\*/", line)
        if m:
            fields[m.group(1)] = int(m.group(3))
    size = int(re.search(r"/\* size: (\d+)", out).group(1))
    return size, fields


def ctypes_layout(name):
    for structure in tavrinel_ctypes.STRUCTURES:
        if structure.__name__ == name:
            return ctypes.sizeof(structure), {f: getattr(structure, f).offset for f, _ in structure._fields_}
    return None


def c_layout(program):
    out = subprocess.run([program, "--layout"], capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        words = line.split()
        result[words[0]] = (int(words[1]), {words[i]: int(words[i + 1]) for i in range(2, len(words), 2)})
    return result


def main():
    library, program = sys.argv[1], sys.argv[2]
    from_c = c_layout(program)
    bad = 0
    for name, expected in EXPECTED.items():
        sources = [("pahole", pahole_layout(library, name)), ("C", from_c[name])]
        if ctypes_layout(name):
            sources.append(("ctypes", ctypes_layout(name)))
        for source, got in sources:
            if got != expected:
                print(f"{name} from {source}: {got}, expected {expected}")
                bad += 1
    sys.exit(1 if bad else 0)


main()
