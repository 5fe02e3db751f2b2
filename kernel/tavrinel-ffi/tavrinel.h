/* The C interface of the kernel: the calling thread's last error, versions,
 * cancel tokens, function help and formula hints, recovery snapshots, and
 * text documents and workbooks. Every function has C linkage and lets no exception out; a
 * negative status leaves its message for tavrinel_last_error. Lengths on a
 * page are EMU (914400 to the inch); output text goes to a buffer given as
 * destination, capacity and length, the length always written. */
#ifndef TAVRINEL_FFI_TAVRINEL_H
#define TAVRINEL_FFI_TAVRINEL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TAVRINEL_NOEXCEPT noexcept
extern "C" {
#else
#define TAVRINEL_NOEXCEPT
#endif

/* The library is built with hidden symbols; these are the ones it exports. */
#pragma GCC visibility push(default)

typedef struct TavrinelCancelToken TavrinelCancelToken;
typedef struct TavrinelRecoverySnapshot TavrinelRecoverySnapshot;
typedef struct TavrinelDoc TavrinelDoc;
typedef struct TavrinelBook TavrinelBook;
/* A snapshot is a whole handle of its own, freed with tavrinel_book_free. */
typedef struct TavrinelBook TavrinelBookSnapshot;

typedef struct TavrinelFunctionInfo {
    char name[64];
    char signature[512];
    char category[64];
    char description[256];
} TavrinelFunctionInfo;

typedef struct TavrinelFormulaHint {
    char function[64];
    int32_t function_index;
    int32_t argument_index;
    char prefix[64];
} TavrinelFormulaHint;

/* Valid until the next failure on this thread; "" before the first. */
const char* tavrinel_last_error(void) TAVRINEL_NOEXCEPT;
const char* tavrinel_version(void) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_version_number(void) TAVRINEL_NOEXCEPT;
int32_t tavrinel_abi_version(void) TAVRINEL_NOEXCEPT;

TavrinelCancelToken* tavrinel_cancel_new(void) TAVRINEL_NOEXCEPT;
void tavrinel_cancel_request(TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;
void tavrinel_cancel_free(TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;

int tavrinel_function_count(const char* locale) TAVRINEL_NOEXCEPT;
int tavrinel_function_info(const char* locale, int index, TavrinelFunctionInfo* out) TAVRINEL_NOEXCEPT;
int tavrinel_formula_hint(const char* locale, const char* text, size_t length, size_t caret,
                          TavrinelFormulaHint* out) TAVRINEL_NOEXCEPT;

int tavrinel_recovery_snapshot_write(const TavrinelRecoverySnapshot* snapshot, const char* path,
                                     const char* password) TAVRINEL_NOEXCEPT;
void tavrinel_recovery_snapshot_free(TavrinelRecoverySnapshot* snapshot) TAVRINEL_NOEXCEPT;

typedef struct TavrinelRect {
    int64_t x;
    int64_t y;
    int64_t width;
    int64_t height;
} TavrinelRect;

/* kind: 0 space or no-break space, 1 tab, 2 paragraph end, 3 line break,
 * 4 paragraph end followed by a break. */
typedef struct TavrinelFormatMark {
    uint32_t kind;
    int64_t x;
    int64_t y;
    int64_t width;
    int64_t height;
} TavrinelFormatMark;

typedef struct TavrinelCaretState {
    char font[64];
    uint32_t size_half_points;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t strike;
    int32_t color;
    uint8_t has_color;
    uint8_t reserved[3];
    int32_t alignment; /* 0 start, 1 centred, 2 end, 3 justified */
    char style[128];
} TavrinelCaretState;

/* Callers in other languages lay these out from their field tables. */
#if defined(__cplusplus)
#define TAVRINEL_LAYOUT_CHECK(ok, what) static_assert(ok, what)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TAVRINEL_LAYOUT_CHECK(ok, what) _Static_assert(ok, what)
#else
#define TAVRINEL_LAYOUT_CHECK(ok, what)
#endif
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelRect) == 32, "TavrinelRect is 32 bytes");
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelFormatMark) == 40, "TavrinelFormatMark is 40 bytes");
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelCaretState) == 212, "TavrinelCaretState is 212 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelCaretState, style) == 84, "TavrinelCaretState's style at 84");

/* The document handle. */
int tavrinel_doc_new(TavrinelDoc** out) TAVRINEL_NOEXCEPT;
void tavrinel_doc_free(TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
uint64_t tavrinel_doc_revision(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_can_undo(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_can_redo(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_undo(TavrinelDoc* doc, uint8_t* changed) TAVRINEL_NOEXCEPT;
int tavrinel_doc_redo(TavrinelDoc* doc, uint8_t* changed) TAVRINEL_NOEXCEPT;
int tavrinel_doc_undo_label(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_redo_label(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;

/* Pages, their text lines and their pixels. */
uint32_t tavrinel_doc_page_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_page_size(const TavrinelDoc* doc, uint32_t page, int64_t* width, int64_t* height) TAVRINEL_NOEXCEPT;
/* RGBA, 4 bytes a pixel, rows top to bottom; zoom 1 is 72 pixels to the inch. */
int tavrinel_doc_render_page(const TavrinelDoc* doc, uint32_t page, float zoom, uint8_t* pixels, uint32_t stride,
                             uint32_t width, uint32_t height) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_line_count(const TavrinelDoc* doc, uint32_t page) TAVRINEL_NOEXCEPT;
int tavrinel_doc_line(const TavrinelDoc* doc, uint32_t page, uint32_t line, int32_t* paragraph, int64_t* x, int64_t* y,
                      int64_t* width, int64_t* height, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* 1 body, 2 header, 3 footer, 4 footnotes, 5 endnotes; 0 for no such line. */
uint8_t tavrinel_doc_line_kind(const TavrinelDoc* doc, uint32_t page, uint32_t line) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_line_repeated(const TavrinelDoc* doc, uint32_t page, uint32_t line) TAVRINEL_NOEXCEPT;
int tavrinel_doc_line_lang(const TavrinelDoc* doc, uint32_t page, uint32_t line, char* dst, size_t capacity,
                           size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_line_span(const TavrinelDoc* doc, uint32_t page, uint32_t line, uint32_t start, uint32_t end,
                           int64_t* x, int64_t* width) TAVRINEL_NOEXCEPT;
int tavrinel_doc_format_marks(const TavrinelDoc* doc, uint32_t page, TavrinelFormatMark* marks, size_t capacity,
                              size_t* count) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_outline_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_outline_item(const TavrinelDoc* doc, uint32_t index, int32_t* level, int32_t* page, char* dst,
                              size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* 1 body, 2 header, 3 footer, 4 note; 0 for none. */
int32_t tavrinel_doc_kind_at(const TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y) TAVRINEL_NOEXCEPT;

/* The caret and the selection. */
int32_t tavrinel_doc_caret_kind(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_caret_rect(const TavrinelDoc* doc, int32_t* page, int64_t* x, int64_t* y,
                            int64_t* height) TAVRINEL_NOEXCEPT;
int tavrinel_doc_caret_state(const TavrinelDoc* doc, TavrinelCaretState* out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_click(TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, uint32_t clicks,
                       uint8_t extend) TAVRINEL_NOEXCEPT;
/* 1/2 character left/right, 3/4 word, 5/6 line up/down, 7/8 line start/end,
 * 9/10 paragraph up/down, 11/12 story start/end. */
int tavrinel_doc_move(TavrinelDoc* doc, uint32_t code, uint8_t extend) TAVRINEL_NOEXCEPT;
int tavrinel_doc_select_all(TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_selected_text(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_selection_rects(const TavrinelDoc* doc, uint32_t page, TavrinelRect* rects, size_t capacity,
                                 size_t* count) TAVRINEL_NOEXCEPT;
/* which 0: the target ("#" and a bookmark name inside the document), 1: the text. */
int tavrinel_doc_link_at_caret(const TavrinelDoc* doc, uint32_t which, char* dst, size_t capacity,
                               size_t* length) TAVRINEL_NOEXCEPT;
/* 1 bold, 2 italic, 3 underline, 4 strike, 5 capitals, 6 superscript, 7 subscript. */
bool tavrinel_doc_is_on(const TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;

/* Creating, opening, saving and exporting. A failed open leaves NULL in *out. */
int tavrinel_doc_new_locale(const char* locale, TavrinelDoc** out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_open(const char* path, TavrinelDoc** out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_open_from_template(const char* path, TavrinelDoc** out) TAVRINEL_NOEXCEPT;
/* sha256: the 32 bytes of the file's SHA-256. */
int tavrinel_doc_open_from_template_verified(const char* path, const uint8_t* sha256,
                                             TavrinelDoc** out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_open_with_password(const char* path, const char* password, TavrinelDoc** out) TAVRINEL_NOEXCEPT;
/* password NULL or "" for a plain package. */
int tavrinel_doc_save_kzx(const TavrinelDoc* doc, const char* path, const char* password) TAVRINEL_NOEXCEPT;
int tavrinel_doc_save_recovery_kzx(const TavrinelDoc* doc, const char* path, const char* password) TAVRINEL_NOEXCEPT;
int tavrinel_doc_save_docx(const TavrinelDoc* doc, const char* path) TAVRINEL_NOEXCEPT;
int tavrinel_doc_save_docx_with_password(const TavrinelDoc* doc, const char* path,
                                         const char* password) TAVRINEL_NOEXCEPT;
int tavrinel_doc_save_odt(const TavrinelDoc* doc, const char* path) TAVRINEL_NOEXCEPT;
int tavrinel_doc_save_ott(const TavrinelDoc* doc, const char* path) TAVRINEL_NOEXCEPT;
int tavrinel_doc_export_pdf(TavrinelDoc* doc, const char* path) TAVRINEL_NOEXCEPT;
/* Written and freed with tavrinel_recovery_snapshot_write / _free, on any thread. */
int tavrinel_doc_recovery_snapshot(const TavrinelDoc* doc, TavrinelRecoverySnapshot** out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_import_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* What an ODF export would lose, one warning a line. */
int tavrinel_doc_odt_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_is_text_template(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;

/* Document properties. format: 0 none, 1 ODF metadata, 2 the native metadata
 * part, 3 DOCX core properties, 4 the DOCX property parts as one bundle. */
uint8_t tavrinel_doc_properties_format(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_properties_xml(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* Format 0 with length 0 clears them; one undoable step when anything changed. */
int tavrinel_doc_set_properties_xml(TavrinelDoc* doc, uint32_t format, const uint8_t* xml,
                                    size_t length) TAVRINEL_NOEXCEPT;

/* Body paragraphs and typing. */
uint32_t tavrinel_doc_para_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_para_text(const TavrinelDoc* doc, uint32_t index, char* dst, size_t capacity,
                           size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_para_lang(const TavrinelDoc* doc, uint32_t index, char* dst, size_t capacity,
                           size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_select_para(TavrinelDoc* doc, uint32_t index, uint32_t start, uint32_t end) TAVRINEL_NOEXCEPT;
/* 1 Backspace, 2 Delete, 3 Enter, 4 Tab; flags 1 Shift, 2 Ctrl. */
int tavrinel_doc_key(TavrinelDoc* doc, uint32_t code, int32_t flags) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_text(TavrinelDoc* doc, const char* text, size_t length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_paste_text(TavrinelDoc* doc, const char* text, size_t length) TAVRINEL_NOEXCEPT;

/* Workbooks. Sheets, rows and columns count from 0; output lengths are 64-bit.
 * Statuses: 0 success, -1 file, -2 refused with a message, -3 invalid argument
 * or protection, -5 internal failure, -6 password, -7 save conflict, -8 cancelled. */
int tavrinel_book_new(const char* locale, TavrinelBook** out) TAVRINEL_NOEXCEPT;
int tavrinel_book_open(const char* path, const char* locale, TavrinelBook** out) TAVRINEL_NOEXCEPT;
void tavrinel_book_free(TavrinelBook* book) TAVRINEL_NOEXCEPT;
TavrinelBookSnapshot* tavrinel_book_snapshot(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
int tavrinel_book_restore(TavrinelBook* book, const TavrinelBookSnapshot* snapshot) TAVRINEL_NOEXCEPT;

/* Cells. */
int tavrinel_book_set_input(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                            const char* input) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_input_deferred(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                     const char* input) TAVRINEL_NOEXCEPT;
int tavrinel_book_cell_input(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                             uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_cell_text(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                            uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
/* kind: 0 empty, 1 number, 2 text, 3 logical (number 0 or 1), 4 error (number its code 1 to 14). */
int tavrinel_book_cell_value(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, int32_t* kind,
                             double* number) TAVRINEL_NOEXCEPT;
/* 0 a date was written, 1 the cell holds no date. */
int tavrinel_book_cell_date(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, int32_t* year,
                            int32_t* month, int32_t* day) TAVRINEL_NOEXCEPT;
int tavrinel_book_cell_format(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                              uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
/* 0 editable, 1 locked by sheet protection, 2 in a password range not unlocked. */
int32_t tavrinel_book_cell_edit_state(const TavrinelBook* book, uint32_t sheet, uint32_t row,
                                      uint32_t col) TAVRINEL_NOEXCEPT;
int tavrinel_book_used_range(const TavrinelBook* book, uint32_t sheet, int32_t* rows, int32_t* cols) TAVRINEL_NOEXCEPT;
int32_t tavrinel_book_sheet_count(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
int tavrinel_book_sheet_name(const TavrinelBook* book, uint32_t sheet, char* dst, uint64_t capacity,
                             uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_recalculate(TavrinelBook* book) TAVRINEL_NOEXCEPT;
int tavrinel_book_recalculate_cancellable(TavrinelBook* book, const TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;

/* Saving: flags bits 0-7 the flavour (0 workbook, 1 macro-enabled, 2 template,
 * 3 macro-enabled template), bit 8 leaves the macro project out. */
int tavrinel_book_save_as(TavrinelBook* book, const char* path, uint32_t flags) TAVRINEL_NOEXCEPT;
int tavrinel_book_save_xlsx(TavrinelBook* book, const char* path) TAVRINEL_NOEXCEPT;
int tavrinel_book_save_recovery_xlsx(const TavrinelBook* book, const char* path) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_book_flavor(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
uint64_t tavrinel_book_macro_count(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_book_notice_count(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
/* The key, a tab, the message. */
int tavrinel_book_notice(const TavrinelBook* book, uint32_t index, int32_t* kind, char* dst, uint64_t capacity,
                         uint64_t* length) TAVRINEL_NOEXCEPT;

/* Protection. Allowed actions are 15 bits, a set bit an action still allowed. */
int tavrinel_book_protect_sheet(TavrinelBook* book, uint32_t sheet, uint8_t protect, const char* password,
                                uint32_t allowed) TAVRINEL_NOEXCEPT;
int tavrinel_book_protect_workbook(TavrinelBook* book, uint8_t protect, const char* password) TAVRINEL_NOEXCEPT;
int tavrinel_book_sheet_protection(const TavrinelBook* book, uint32_t sheet, uint8_t* on, int32_t* allowed,
                                   uint8_t* has_password) TAVRINEL_NOEXCEPT;
int tavrinel_book_workbook_protection(const TavrinelBook* book, uint8_t* on, uint8_t* has_password) TAVRINEL_NOEXCEPT;
int tavrinel_book_cell_protection(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, uint8_t* locked,
                                  uint8_t* hidden) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_cell_protection(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                      uint32_t col2, uint8_t locked, uint8_t hidden) TAVRINEL_NOEXCEPT;
int tavrinel_book_add_protected_range(TavrinelBook* book, uint32_t sheet, const char* name, const char* address,
                                      const char* password) TAVRINEL_NOEXCEPT;
/* which 0: the name, otherwise the address. */
int tavrinel_book_protected_range(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t which, char* dst,
                                  uint64_t capacity, uint64_t* length, uint8_t* has_password,
                                  uint8_t* unlocked) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_book_protected_range_count(const TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
int tavrinel_book_remove_protected_range(TavrinelBook* book, uint32_t sheet, uint32_t index) TAVRINEL_NOEXCEPT;
int tavrinel_book_unlock_protected_range(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                         const char* password) TAVRINEL_NOEXCEPT;

/* Sheets. A NULL or blank name on adding takes the next free generated name;
 * the new sheet is last. Renaming strips surrounding white space. */
int tavrinel_book_add_sheet(TavrinelBook* book, const char* name, int32_t* index) TAVRINEL_NOEXCEPT;
int tavrinel_book_delete_sheet(TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
/* target: the sheet's index after the move. */
int tavrinel_book_move_sheet(TavrinelBook* book, uint32_t sheet, uint32_t target) TAVRINEL_NOEXCEPT;
int tavrinel_book_rename_sheet(TavrinelBook* book, uint32_t sheet, const char* name) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_sheet_hidden(TavrinelBook* book, uint32_t sheet, uint8_t hidden) TAVRINEL_NOEXCEPT;
int tavrinel_book_sheet_hidden(const TavrinelBook* book, uint32_t sheet, uint8_t* hidden) TAVRINEL_NOEXCEPT;

/* Cell styles. flags: bit 0 bold, 1 italic, 2 underline, 3 strike, 4 wrap,
 * 5 color present, 6 fill present. Colours 0xRRGGBB; size in hundredths of a
 * point (0 the workbook's default); h_align 0-7, v_align 0-4, indent 0-250;
 * borders left, right, top, bottom with styles 0-13; font NUL-terminated UTF-8. */
typedef struct TavrinelCellStyle {
    uint32_t flags;
    uint32_t color;
    uint32_t fill;
    uint32_t size;
    uint8_t h_align;
    uint8_t v_align;
    uint8_t indent;
    uint8_t reserved;
    uint8_t border_style[4];
    uint32_t border_color[4];
    char font[64];
} TavrinelCellStyle;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelCellStyle) == 104, "TavrinelCellStyle is 104 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelCellStyle, border_color) == 24, "TavrinelCellStyle's border_color at 24");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelCellStyle, font) == 40, "TavrinelCellStyle's font at 40");

int tavrinel_book_cell_style(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                             TavrinelCellStyle* out) TAVRINEL_NOEXCEPT;
int tavrinel_book_range_styles(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                               uint32_t col2, TavrinelCellStyle* out, uint64_t capacity) TAVRINEL_NOEXCEPT;
/* NULL resets the range to the default style; the protection flags stay. */
int tavrinel_book_set_cell_style(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                 uint32_t col2, const TavrinelCellStyle* style) TAVRINEL_NOEXCEPT;
/* NULL, an empty code or "General" removes the cell's code. */
int tavrinel_book_set_format(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                             const char* code) TAVRINEL_NOEXCEPT;
/* Widths in characters, heights in points; a negative value resets. */
int tavrinel_book_col_width(const TavrinelBook* book, uint32_t sheet, uint32_t col, double* width) TAVRINEL_NOEXCEPT;
int tavrinel_book_row_height(const TavrinelBook* book, uint32_t sheet, uint32_t row, double* height) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_col_width(TavrinelBook* book, uint32_t sheet, uint32_t col1, uint32_t col2,
                                double width) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_row_height(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t row2,
                                 double height) TAVRINEL_NOEXCEPT;
int tavrinel_book_freeze(const TavrinelBook* book, uint32_t sheet, uint32_t* rows, uint32_t* cols) TAVRINEL_NOEXCEPT;
/* 0 and 0 remove the frozen panes. */
int tavrinel_book_set_freeze(TavrinelBook* book, uint32_t sheet, uint32_t rows, uint32_t cols) TAVRINEL_NOEXCEPT;

/* Rows and columns. An insertion pushes what passes the last row or column
 * off the sheet; a deletion reaching past the end deletes to it. */
int tavrinel_book_insert_rows(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) TAVRINEL_NOEXCEPT;
int tavrinel_book_insert_cols(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) TAVRINEL_NOEXCEPT;
int tavrinel_book_delete_rows(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) TAVRINEL_NOEXCEPT;
int tavrinel_book_delete_cols(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) TAVRINEL_NOEXCEPT;
/* insert nonzero inserts the block (cells move away), zero deletes it;
 * vertical nonzero moves cells down or up, zero right or left. */
int tavrinel_book_shift_cells(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                              uint32_t col2, int32_t insert, int32_t vertical) TAVRINEL_NOEXCEPT;
/* Moves the block with its formats, styles, merges, comments, links and
 * rules; the destination is its new top-left cell. */
int tavrinel_book_move_range(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                             uint32_t col2, uint32_t to_sheet, uint32_t to_row, uint32_t to_col) TAVRINEL_NOEXCEPT;
/* Copies content, format and style; a formula is shifted as a fill shifts it. */
int tavrinel_book_copy_cell(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, uint32_t to_row,
                            uint32_t to_col) TAVRINEL_NOEXCEPT;
/* options: 1 match case, 2 entire cell, 4 look in formulas. The search
 * starts after (row, col) and wraps around to it; row and col are written
 * only when found is set. */
int tavrinel_book_find(const TavrinelBook* book, uint32_t sheet, const char* text, int32_t options, uint32_t row,
                       uint32_t col, uint8_t* found, int32_t* found_row, int32_t* found_col) TAVRINEL_NOEXCEPT;

/* Merged ranges. Merging removes every merge the range touches and empties
 * every cell but the top-left one. */
int tavrinel_book_merge(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                        uint32_t col2) TAVRINEL_NOEXCEPT;
int tavrinel_book_merge_count(const TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
int tavrinel_book_merge_at(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t* row1, uint32_t* col1,
                           uint32_t* row2, uint32_t* col2) TAVRINEL_NOEXCEPT;
/* Removes every merge holding the cell. */
int tavrinel_book_unmerge(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col) TAVRINEL_NOEXCEPT;
/* Comments in cell order. which: 0 the text, 1 the author. An empty text
 * removes the cell's comment. */
int tavrinel_book_comment_count(const TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
int tavrinel_book_comment_at(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t* row,
                             uint32_t* col) TAVRINEL_NOEXCEPT;
int tavrinel_book_comment(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, int32_t which,
                          char* dst, uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_comment(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* text,
                              const char* author) TAVRINEL_NOEXCEPT;
/* The first link covering the cell. which: 0 target, 1 location, 2 tooltip,
 * 3 display. Targets are as the file holds them: check the scheme before
 * opening one. Setting with neither target nor location removes the cell's
 * own link. */
int tavrinel_book_hyperlink(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, uint32_t which,
                            char* dst, uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_hyperlink(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* target,
                                const char* location, const char* tooltip) TAVRINEL_NOEXCEPT;

/* 1 when the row passes the sheet's autofilter (or there is none), 0 when it is filtered out. */
uint8_t tavrinel_book_filter_row_visible(const TavrinelBook* book, uint32_t sheet, uint32_t row) TAVRINEL_NOEXCEPT;

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
