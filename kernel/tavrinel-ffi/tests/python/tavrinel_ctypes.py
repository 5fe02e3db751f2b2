"""The text-document interface for python's ctypes, written from the
interface's tables (argument order, types and the structures' fields), not
from the C header, so that a header that drifted from them shows."""
import ctypes
import os
import sys
from ctypes import (POINTER, Structure, byref, c_bool, c_char, c_char_p, c_float, c_int, c_int32, c_int64, c_size_t,
                    c_uint8, c_uint32, c_uint64, c_void_p, create_string_buffer)


class TavrinelRect(Structure):
    _fields_ = [("x", c_int64), ("y", c_int64), ("width", c_int64), ("height", c_int64)]


class TavrinelFormatMark(Structure):
    _fields_ = [("kind", c_uint32), ("x", c_int64), ("y", c_int64), ("width", c_int64), ("height", c_int64)]


class TavrinelCaretState(Structure):
    _fields_ = [("font", c_char * 64), ("size_half_points", c_uint32), ("bold", c_uint8), ("italic", c_uint8),
                ("underline", c_uint8), ("strike", c_uint8), ("color", c_int32), ("has_color", c_uint8),
                ("reserved", c_uint8 * 3), ("alignment", c_int32), ("style", c_char * 128)]


class TavrinelParaProps(Structure):
    _fields_ = [("mask", c_uint32), ("indent_left", c_int64), ("indent_right", c_int64), ("indent_first", c_int64),
                ("space_before", c_int64), ("space_after", c_int64), ("line_rule", c_uint32), ("line_value", c_int64)]


class TavrinelTabStop(Structure):
    _fields_ = [("position", c_int64), ("kind", c_uint32), ("leader", c_uint32)]


class TavrinelStyleInfo(Structure):
    _fields_ = [("id", c_char * 128), ("name", c_char * 128), ("kind", c_uint32), ("is_default", c_uint8)]


class TavrinelSectionProps(Structure):
    _fields_ = [("page_width", c_int64), ("page_height", c_int64), ("margin_top", c_int64), ("margin_right", c_int64),
                ("margin_bottom", c_int64), ("margin_left", c_int64), ("header_distance", c_int64),
                ("footer_distance", c_int64), ("landscape", c_uint8), ("columns", c_uint32),
                ("column_spacing", c_int64), ("title_page", c_uint8), ("even_odd", c_uint8)]


class TavrinelPicture(Structure):
    _fields_ = [("width", c_int64), ("height", c_int64), ("floating", c_uint8), ("wrap", c_uint32), ("behind", c_uint8),
                ("offset_x", c_int64), ("offset_y", c_int64), ("page", c_uint32), ("page_x", c_int64),
                ("page_y", c_int64), ("shown_width", c_int64), ("shown_height", c_int64)]


STRUCTURES = [TavrinelRect, TavrinelFormatMark, TavrinelCaretState, TavrinelParaProps, TavrinelTabStop,
              TavrinelStyleInfo, TavrinelSectionProps, TavrinelPicture]

D = c_void_p          # the handle
TEXT = (POINTER(c_char), c_size_t, POINTER(c_size_t))  # output text: destination, capacity, length

# name: (result, arguments)
SIGNATURES = {
    "tavrinel_last_error": (c_char_p, ()),
    "tavrinel_doc_new": (c_int, (POINTER(c_void_p),)),
    "tavrinel_doc_free": (None, (D,)),
    "tavrinel_doc_revision": (c_uint64, (D,)),
    "tavrinel_doc_can_undo": (c_bool, (D,)),
    "tavrinel_doc_can_redo": (c_bool, (D,)),
    "tavrinel_doc_undo": (c_int, (D, POINTER(c_uint8))),
    "tavrinel_doc_redo": (c_int, (D, POINTER(c_uint8))),
    "tavrinel_doc_undo_label": (c_int, (D,) + TEXT),
    "tavrinel_doc_redo_label": (c_int, (D,) + TEXT),
    "tavrinel_doc_page_count": (c_uint32, (D,)),
    "tavrinel_doc_page_size": (c_int, (D, c_uint32, POINTER(c_int64), POINTER(c_int64))),
    "tavrinel_doc_render_page": (c_int, (D, c_uint32, c_float, POINTER(c_uint8), c_uint32, c_uint32, c_uint32)),
    "tavrinel_doc_line_count": (c_uint32, (D, c_uint32)),
    "tavrinel_doc_line": (c_int, (D, c_uint32, c_uint32, POINTER(c_int32), POINTER(c_int64), POINTER(c_int64),
                                  POINTER(c_int64), POINTER(c_int64)) + TEXT),
    "tavrinel_doc_line_kind": (c_uint8, (D, c_uint32, c_uint32)),
    "tavrinel_doc_line_repeated": (c_bool, (D, c_uint32, c_uint32)),
    "tavrinel_doc_line_label": (c_uint32, (D, c_uint32, c_uint32)),
    "tavrinel_doc_line_lang": (c_int, (D, c_uint32, c_uint32) + TEXT),
    "tavrinel_doc_line_span": (c_int, (D, c_uint32, c_uint32, c_uint32, c_uint32, POINTER(c_int64), POINTER(c_int64))),
    "tavrinel_doc_format_marks": (c_int, (D, c_uint32, POINTER(TavrinelFormatMark), c_size_t, POINTER(c_size_t))),
    "tavrinel_doc_outline_count": (c_uint32, (D,)),
    "tavrinel_doc_outline_item": (c_int, (D, c_uint32, POINTER(c_int32), POINTER(c_int32)) + TEXT),
    "tavrinel_doc_kind_at": (c_int32, (D, c_uint32, c_int64, c_int64)),
    "tavrinel_doc_caret_kind": (c_int32, (D,)),
    "tavrinel_doc_caret_rect": (c_int, (D, POINTER(c_int32), POINTER(c_int64), POINTER(c_int64), POINTER(c_int64))),
    "tavrinel_doc_caret_state": (c_int, (D, POINTER(TavrinelCaretState))),
    "tavrinel_doc_click": (c_int, (D, c_uint32, c_int64, c_int64, c_uint32, c_uint8)),
    "tavrinel_doc_move": (c_int, (D, c_uint32, c_uint8)),
    "tavrinel_doc_select_all": (c_int, (D,)),
    "tavrinel_doc_selected_text": (c_int, (D,) + TEXT),
    "tavrinel_doc_selection_rects": (c_int, (D, c_uint32, POINTER(TavrinelRect), c_size_t, POINTER(c_size_t))),
    "tavrinel_doc_link_at_caret": (c_int, (D, c_uint32) + TEXT),
    "tavrinel_doc_is_on": (c_bool, (D, c_uint32)),
    "tavrinel_doc_para_count": (c_uint32, (D,)),
    "tavrinel_doc_para_text": (c_int, (D, c_uint32) + TEXT),
    "tavrinel_doc_para_lang": (c_int, (D, c_uint32) + TEXT),
    "tavrinel_doc_select_para": (c_int, (D, c_uint32, c_uint32, c_uint32)),
    "tavrinel_doc_key": (c_int, (D, c_uint32, c_int32)),
    "tavrinel_doc_insert_text": (c_int, (D, c_char_p, c_size_t)),
    "tavrinel_doc_paste_text": (c_int, (D, c_char_p, c_size_t)),
    "tavrinel_doc_new_locale": (c_int, (c_char_p, POINTER(c_void_p))),
    "tavrinel_doc_open": (c_int, (c_char_p, POINTER(c_void_p))),
    "tavrinel_doc_open_from_template": (c_int, (c_char_p, POINTER(c_void_p))),
    "tavrinel_doc_open_from_template_verified": (c_int, (c_char_p, POINTER(c_uint8), POINTER(c_void_p))),
    "tavrinel_doc_open_with_password": (c_int, (c_char_p, c_char_p, POINTER(c_void_p))),
    "tavrinel_doc_save_kzx": (c_int, (D, c_char_p, c_char_p)),
    "tavrinel_doc_save_recovery_kzx": (c_int, (D, c_char_p, c_char_p)),
    "tavrinel_doc_save_docx": (c_int, (D, c_char_p)),
    "tavrinel_doc_save_docx_with_password": (c_int, (D, c_char_p, c_char_p)),
    "tavrinel_doc_save_odt": (c_int, (D, c_char_p)),
    "tavrinel_doc_save_ott": (c_int, (D, c_char_p)),
    "tavrinel_doc_export_pdf": (c_int, (D, c_char_p)),
    "tavrinel_doc_recovery_snapshot": (c_int, (D, POINTER(c_void_p))),
    "tavrinel_recovery_snapshot_write": (c_int, (c_void_p, c_char_p, c_char_p)),
    "tavrinel_recovery_snapshot_free": (None, (c_void_p,)),
    "tavrinel_doc_import_warnings": (c_int, (D,) + TEXT),
    "tavrinel_doc_odt_warnings": (c_int, (D,) + TEXT),
    "tavrinel_doc_docx_warnings": (c_int, (D,) + TEXT),
    "tavrinel_doc_is_text_template": (c_bool, (D,)),
    "tavrinel_doc_properties_format": (c_uint8, (D,)),
    "tavrinel_doc_properties_xml": (c_int, (D,) + TEXT),
    "tavrinel_doc_set_properties_xml": (c_int, (D, c_uint32, c_char_p, c_size_t)),
    "tavrinel_doc_set_font": (c_int, (D, c_char_p, c_uint32)),
    "tavrinel_doc_set_color": (c_int, (D, c_uint32)),
    "tavrinel_doc_set_highlight": (c_int, (D, c_uint32, c_uint8)),
    "tavrinel_doc_set_case": (c_int, (D, c_uint32)),
    "tavrinel_doc_toggle": (c_int, (D, c_uint32)),
    "tavrinel_doc_clear_char_prop": (c_int, (D, c_uint32)),
    "tavrinel_doc_set_alignment": (c_int, (D, c_uint32)),
    "tavrinel_doc_para_props": (c_int, (D, POINTER(TavrinelParaProps))),
    "tavrinel_doc_set_para_props": (c_int, (D, POINTER(TavrinelParaProps))),
    "tavrinel_doc_set_para_style": (c_int, (D, c_char_p)),
    "tavrinel_doc_style_count": (c_uint32, (D,)),
    "tavrinel_doc_style_info": (c_int, (D, c_uint32, POINTER(TavrinelStyleInfo))),
    "tavrinel_doc_set_tabs": (c_int, (D, POINTER(TavrinelTabStop), c_size_t)),
    "tavrinel_doc_tab_count": (c_uint32, (D,)),
    "tavrinel_doc_tab_at": (c_int, (D, c_uint32, POINTER(TavrinelTabStop))),
    "tavrinel_doc_set_list": (c_int, (D, c_uint32)),
    "tavrinel_doc_list_kind": (c_uint32, (D,)),
    "tavrinel_doc_list_level": (c_int, (D, c_int32)),
    "tavrinel_doc_restart_list": (c_int, (D, c_uint32)),
    "tavrinel_doc_hyphenation": (c_bool, (D,)),
    "tavrinel_doc_set_hyphenation": (c_int, (D, c_uint8)),
    "tavrinel_doc_story": (c_uint8, (D,)),
    "tavrinel_doc_set_story": (c_int, (D, c_uint32)),
    "tavrinel_doc_section_props": (c_int, (D, POINTER(TavrinelSectionProps))),
    "tavrinel_doc_set_section_props": (c_int, (D, POINTER(TavrinelSectionProps))),
    "tavrinel_doc_insert_section_break": (c_int, (D, c_uint32)),
    "tavrinel_doc_edit_header_footer": (c_int, (D, c_uint32, c_uint8)),
    "tavrinel_doc_remove_header_footer": (c_int, (D, c_uint32, c_uint8)),
    "tavrinel_doc_set_page_number": (c_int, (D, c_uint32, c_uint32)),
    "tavrinel_doc_insert_table": (c_int, (D, c_uint32, c_uint32)),
    "tavrinel_doc_row_pagination": (c_int, (D, POINTER(c_uint32))),
    "tavrinel_doc_set_row_pagination": (c_int, (D, c_uint32, c_uint8)),
    "tavrinel_doc_edit_table": (c_int, (D, c_uint32)),
    "tavrinel_doc_insert_picture": (c_int, (D, c_char_p, c_size_t, c_char_p, c_int64, c_int64, c_char_p)),
    "tavrinel_doc_picture_at": (c_int, (D, c_uint32, c_int64, c_int64, POINTER(c_uint8))),
    "tavrinel_doc_selected_picture": (c_int, (D, POINTER(TavrinelPicture))),
    "tavrinel_doc_set_picture": (c_int, (D, POINTER(TavrinelPicture))),
    "tavrinel_doc_find": (c_int, (D, c_char_p, c_size_t, c_int32, POINTER(c_uint8))),
    "tavrinel_doc_replace": (c_int, (D, c_char_p, c_size_t, c_char_p, c_size_t, c_int32, POINTER(c_uint8))),
    "tavrinel_doc_replace_all": (c_int, (D, c_char_p, c_size_t, c_char_p, c_size_t, c_int32, POINTER(c_int32))),
    "tavrinel_document_new": (c_void_p, (c_uint32,)),
    "tavrinel_document_free": (None, (c_void_p,)),
    "tavrinel_document_id": (c_int, (c_void_p, POINTER(c_uint8))),
    "tavrinel_document_kind": (c_uint32, (c_void_p,)),
    "tavrinel_document_text_len": (c_uint64, (c_void_p,)),
    "tavrinel_document_copy_text": (c_int, (c_void_p, POINTER(c_uint8), c_uint64, POINTER(c_uint64))),
    "tavrinel_document_insert_text": (c_int, (c_void_p, c_uint64, POINTER(c_uint8), c_uint64)),
    "tavrinel_document_delete_text": (c_int, (c_void_p, c_uint64, c_uint64)),
}


def load(path):
    lib = ctypes.CDLL(path)
    for name, (result, arguments) in SIGNATURES.items():
        f = getattr(lib, name)
        f.restype = result
        f.argtypes = list(arguments)
    return lib


def library():
    return load(sys.argv[1])


def last_error(lib):
    return lib.tavrinel_last_error().decode("utf-8")


def read_text(call):
    """Calls an output-text function twice: once for the length, once for the bytes."""
    length = c_size_t(0)
    status = call(None, 0, byref(length))
    if status != 0 and length.value == 0:
        return None
    buffer = create_string_buffer(max(length.value, 1))
    if call(buffer, length.value, byref(length)) != 0:
        return None
    return buffer.raw[:length.value].decode("utf-8")


class Doc:
    def __init__(self, lib):
        self.lib = lib
        self.handle = c_void_p()
        status = lib.tavrinel_doc_new(byref(self.handle))
        if status != 0:
            raise RuntimeError(last_error(lib))

    def close(self):
        self.lib.tavrinel_doc_free(self.handle)

    def type(self, text):
        data = text.encode("utf-8")
        return self.lib.tavrinel_doc_insert_text(self.handle, data, len(data))

    def paste(self, text):
        data = text.encode("utf-8")
        return self.lib.tavrinel_doc_paste_text(self.handle, data, len(data))

    def para_text(self, index):
        return read_text(lambda d, c, n: self.lib.tavrinel_doc_para_text(self.handle, index, d, c, n))

    def texts(self):
        return [self.para_text(i) for i in range(self.lib.tavrinel_doc_para_count(self.handle))]

    def undo_label(self):
        return read_text(lambda d, c, n: self.lib.tavrinel_doc_undo_label(self.handle, d, c, n))

    def redo_label(self):
        return read_text(lambda d, c, n: self.lib.tavrinel_doc_redo_label(self.handle, d, c, n))


def fonts_ready():
    return os.environ.get("QUOBRIX_FONTS_DIR") and os.path.isdir(os.environ["QUOBRIX_FONTS_DIR"])
