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
typedef struct TavrinelPasswordTry TavrinelPasswordTry;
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
/* How far the work handed the token has come, readable from any thread while
 * it runs: units done and units known so far (a recalculation counts formulas,
 * and may find more as it goes). Either pointer may be NULL. */
void tavrinel_cancel_progress(const TavrinelCancelToken* token, uint64_t* done, uint64_t* total) TAVRINEL_NOEXCEPT;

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
/* The same picture in bands of TAVRINEL_BAND_ROWS rows, top to bottom, the last one shorter: for each band a
   fingerprint of what paints it at this zoom, width and height, equal for two revisions only where their band's
   pixels are. `count` is always written; the prints only when they fit. */
#define TAVRINEL_BAND_ROWS 256u
int tavrinel_doc_band_prints(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width, uint32_t height,
                             uint64_t* prints, size_t capacity, size_t* count) TAVRINEL_NOEXCEPT;
/* Band `band` of that picture alone, its rows into `pixels` (stride bytes a row), as tavrinel_doc_render_page
   paints them. */
int tavrinel_doc_render_band(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width, uint32_t height,
                             uint32_t band, uint8_t* pixels, uint32_t stride) TAVRINEL_NOEXCEPT;
/* The same picture in strips of TAVRINEL_STRIP_ROWS rows, top to bottom, a whole number of them a band: for each
   strip a fingerprint of what paints it, equal for two revisions at the same zoom, width and height only where the
   strip's pixels are. `count` is always written; the prints only when they fit. */
#define TAVRINEL_STRIP_ROWS 8u
int tavrinel_doc_strip_prints(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width, uint32_t height,
                              uint64_t* prints, size_t capacity, size_t* count) TAVRINEL_NOEXCEPT;
/* Rows [top, top + rows) of that picture alone, as tavrinel_doc_render_page paints them. */
int tavrinel_doc_render_rows(const TavrinelDoc* doc, uint32_t page, float zoom, uint32_t width, uint32_t height,
                             uint32_t top, uint32_t rows, uint8_t* pixels, uint32_t stride) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_line_count(const TavrinelDoc* doc, uint32_t page) TAVRINEL_NOEXCEPT;
int tavrinel_doc_line(const TavrinelDoc* doc, uint32_t page, uint32_t line, int32_t* paragraph, int64_t* x, int64_t* y,
                      int64_t* width, int64_t* height, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* 1 body, 2 header, 3 footer, 4 footnotes, 5 endnotes; 0 for no such line. */
uint8_t tavrinel_doc_line_kind(const TavrinelDoc* doc, uint32_t page, uint32_t line) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_line_repeated(const TavrinelDoc* doc, uint32_t page, uint32_t line) TAVRINEL_NOEXCEPT;
/* Leading bytes of the line's text that are a list label (a bullet or number and what follows it), which is
   drawn but no text of the document; 0 for none or no such line. */
uint32_t tavrinel_doc_line_label(const TavrinelDoc* doc, uint32_t page, uint32_t line) TAVRINEL_NOEXCEPT;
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
/* tavrinel_doc_open whose decode stops with -8 once the token is set; the token may be freed meanwhile. */
int tavrinel_doc_open_cancellable(const char* path, const TavrinelCancelToken* token,
                                  TavrinelDoc** out) TAVRINEL_NOEXCEPT;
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
/* The pictures whose format cannot be drawn (a frame with the name stands in
   for each; saves keep them): their media names, one a line. */
int tavrinel_doc_undrawn_pictures(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* What an ODF export would lose, one warning a line. */
int tavrinel_doc_odt_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
/* What a DOCX save would lose of the document, one warning a line. */
int tavrinel_doc_docx_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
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

/* Character formatting of the selection (of the next typed text when it is
 * collapsed). size in half points, 0 leaves it; colours 0xRRGGBB; case 0
 * sentence, 1 lower, 2 upper, 3 each word, 4 swapped; toggles as
 * tavrinel_doc_is_on; property 1 colour, 2 size, 3 typeface. */
int tavrinel_doc_set_font(TavrinelDoc* doc, const char* family, uint32_t size) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_color(TavrinelDoc* doc, uint32_t color) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_highlight(TavrinelDoc* doc, uint32_t color, uint8_t none) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_case(TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;
int tavrinel_doc_toggle(TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;
int tavrinel_doc_clear_char_prop(TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;

/* Paragraph formatting. mask: bit 0 indent_left, 1 indent_right, 2
 * indent_first, 3 space_before, 4 space_after, 5 line_rule with line_value.
 * line_rule 0 multiple (line_value in 240ths of a line, 24 to 2400), 1 at
 * least, 2 exactly (line_value in EMU). */
typedef struct TavrinelParaProps {
    uint32_t mask;
    int64_t indent_left;
    int64_t indent_right;
    int64_t indent_first;
    int64_t space_before;
    int64_t space_after;
    uint32_t line_rule;
    int64_t line_value;
} TavrinelParaProps;

/* kind 0 left, 1 centre, 2 right, 3 decimal; leader 0 none, 1 dot, 2 hyphen, 3 underscore. */
typedef struct TavrinelTabStop {
    int64_t position;
    uint32_t kind;
    uint32_t leader;
} TavrinelTabStop;

/* kind 0 paragraph, 1 character, 2 table, 3 numbering. */
typedef struct TavrinelStyleInfo {
    char id[128];
    char name[128];
    uint32_t kind;
    uint8_t is_default;
} TavrinelStyleInfo;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelParaProps) == 64, "TavrinelParaProps is 64 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelParaProps, line_value) == 56, "TavrinelParaProps's line_value at 56");
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelTabStop) == 16, "TavrinelTabStop is 16 bytes");
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelStyleInfo) == 264, "TavrinelStyleInfo is 264 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelStyleInfo, is_default) == 260, "TavrinelStyleInfo's is_default at 260");

/* alignment 0 left, 1 centred, 2 right, 3 justified; list kind 0 none, 1 bullets, 2 numbers. */
int tavrinel_doc_set_alignment(TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;
int tavrinel_doc_para_props(const TavrinelDoc* doc, TavrinelParaProps* out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_para_props(TavrinelDoc* doc, const TavrinelParaProps* props) TAVRINEL_NOEXCEPT;
/* NULL or "" takes the paragraph style away. */
int tavrinel_doc_set_para_style(TavrinelDoc* doc, const char* style) TAVRINEL_NOEXCEPT;
/* Every style, in ascending byte order of the identifiers. */
uint32_t tavrinel_doc_style_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_style_info(const TavrinelDoc* doc, uint32_t index, TavrinelStyleInfo* out) TAVRINEL_NOEXCEPT;
/* The selected paragraphs show exactly these stops, inherited ones cancelled. */
int tavrinel_doc_set_tabs(TavrinelDoc* doc, const TavrinelTabStop* stops, size_t count) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_tab_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_tab_at(const TavrinelDoc* doc, uint32_t index, TavrinelTabStop* out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_list(TavrinelDoc* doc, uint32_t kind) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_list_kind(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
/* Levels deeper (positive) or shallower, at most eight. */
int tavrinel_doc_list_level(TavrinelDoc* doc, int32_t delta) TAVRINEL_NOEXCEPT;
/* A start of 0 counts as 1. */
int tavrinel_doc_restart_list(TavrinelDoc* doc, uint32_t start) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_hyphenation(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_hyphenation(TavrinelDoc* doc, uint8_t on) TAVRINEL_NOEXCEPT;
/* Find and replace in the body. flags: 1 match case, 2 whole words, 4 backwards
 * (find only). found: 1 when a match was selected, 0 when the body has none. */
int tavrinel_doc_find(TavrinelDoc* doc, const char* pattern, size_t pattern_length, int32_t flags,
                      uint8_t* found) TAVRINEL_NOEXCEPT;
int tavrinel_doc_replace(TavrinelDoc* doc, const char* pattern, size_t pattern_length, const char* replacement,
                         size_t replacement_length, int32_t flags, uint8_t* found) TAVRINEL_NOEXCEPT;
int tavrinel_doc_replace_all(TavrinelDoc* doc, const char* pattern, size_t pattern_length, const char* replacement,
                             size_t replacement_length, int32_t flags, int32_t* count) TAVRINEL_NOEXCEPT;

/* Bookmarks, hyperlinks, page fields and footnotes. A link target reads "#"
 * and a bookmark name for an internal target, anything else an external
 * address, returned as the document holds it. Field kind: 0 page number,
 * 1 page count. */
int tavrinel_doc_bookmarks(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_bookmark(TavrinelDoc* doc, const char* name) TAVRINEL_NOEXCEPT;
int tavrinel_doc_remove_bookmark(TavrinelDoc* doc, const char* name) TAVRINEL_NOEXCEPT;
int tavrinel_doc_goto_bookmark(TavrinelDoc* doc, const char* name) TAVRINEL_NOEXCEPT;
uint8_t tavrinel_doc_valid_bookmark_name(const char* name) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_link(TavrinelDoc* doc, const char* target, const char* display) TAVRINEL_NOEXCEPT;
int tavrinel_doc_edit_link(TavrinelDoc* doc, const char* target, const char* display) TAVRINEL_NOEXCEPT;
int tavrinel_doc_remove_link(TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_link_at(const TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, char* dst, size_t capacity,
                         size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_page_field(TavrinelDoc* doc, uint32_t kind) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_footnote(TavrinelDoc* doc) TAVRINEL_NOEXCEPT;

/* Comments, indexed by their place in the comment order (made afresh at each
 * call), and tracked changes. Revision kinds: 0 insertion, 1 deletion, 2 moved
 * away, 3 moved here. Comment text fields: 0 content, 1 author, 2 initials, 3 date. */
int tavrinel_doc_add_comment(TavrinelDoc* doc, const char* text, const char* author, const char* initials,
                             int32_t* index) TAVRINEL_NOEXCEPT;
int tavrinel_doc_reply_comment(TavrinelDoc* doc, uint32_t parent, const char* text, const char* author,
                               const char* initials, int32_t* index) TAVRINEL_NOEXCEPT;
int tavrinel_doc_delete_comment(TavrinelDoc* doc, uint32_t index) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_comment_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_comment_state(const TavrinelDoc* doc, uint32_t index, int32_t* parent, uint8_t* done, int32_t* page,
                               int64_t* x, int64_t* y) TAVRINEL_NOEXCEPT;
int tavrinel_doc_comment_text(const TavrinelDoc* doc, uint32_t index, int32_t field, char* dst, size_t capacity,
                              size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_comment_text(TavrinelDoc* doc, uint32_t index, const char* text, size_t length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_comment_done(TavrinelDoc* doc, uint32_t index, uint8_t done) TAVRINEL_NOEXCEPT;
bool tavrinel_doc_tracking(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
// The file was saved tracking: the window turns tracking on in the user's name.
bool tavrinel_doc_saved_tracking(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_tracking(TavrinelDoc* doc, const char* author, size_t length) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_doc_revision_count(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_revision_info(const TavrinelDoc* doc, uint32_t index, int32_t* kind, char* dst, size_t capacity,
                               size_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_doc_select_revision(TavrinelDoc* doc, uint8_t forward, uint8_t* found) TAVRINEL_NOEXCEPT;
int tavrinel_doc_resolve_revisions(TavrinelDoc* doc, uint8_t accept, uint8_t all) TAVRINEL_NOEXCEPT;

/* Plain-text buffers. kind: 1, 2, 3, 4 or 8. Codes: 0 success, 1 NULL handle
 * or pointer, 2 invalid text, offset or range, 3 internal failure, 4 buffer
 * too small (the length is written). The last error is never touched. */
typedef struct TavrinelDocument TavrinelDocument;
TavrinelDocument* tavrinel_document_new(uint32_t kind) TAVRINEL_NOEXCEPT;
void tavrinel_document_free(TavrinelDocument* document) TAVRINEL_NOEXCEPT;
int tavrinel_document_id(const TavrinelDocument* document, uint8_t* id) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_document_kind(const TavrinelDocument* document) TAVRINEL_NOEXCEPT;
uint64_t tavrinel_document_text_len(const TavrinelDocument* document) TAVRINEL_NOEXCEPT;
int tavrinel_document_copy_text(const TavrinelDocument* document, uint8_t* dst, uint64_t capacity,
                                uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_document_insert_text(TavrinelDocument* document, uint64_t offset, const uint8_t* data,
                                  uint64_t length) TAVRINEL_NOEXCEPT;
int tavrinel_document_delete_text(TavrinelDocument* document, uint64_t start, uint64_t end) TAVRINEL_NOEXCEPT;

/* Sections, page setup, headers, footers, page numbers and tables. story:
 * 0 the body (notes included), 1 a header or footer. */
uint8_t tavrinel_doc_story(const TavrinelDoc* doc) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_story(TavrinelDoc* doc, uint32_t story) TAVRINEL_NOEXCEPT;

/* Page setup of the caret's section; lengths in EMU. even_odd is the
 * document's: even pages have headers and footers of their own. */
typedef struct TavrinelSectionProps {
    int64_t page_width;
    int64_t page_height;
    int64_t margin_top;
    int64_t margin_right;
    int64_t margin_bottom;
    int64_t margin_left;
    int64_t header_distance;
    int64_t footer_distance;
    uint8_t landscape;
    uint32_t columns;
    int64_t column_spacing;
    uint8_t title_page;
    uint8_t even_odd;
} TavrinelSectionProps;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelSectionProps) == 88, "TavrinelSectionProps is 88 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelSectionProps, columns) == 68, "TavrinelSectionProps's columns at 68");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelSectionProps, even_odd) == 81, "TavrinelSectionProps's even_odd at 81");

int tavrinel_doc_section_props(const TavrinelDoc* doc, TavrinelSectionProps* out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_section_props(TavrinelDoc* doc, const TavrinelSectionProps* props) TAVRINEL_NOEXCEPT;
/* 0 the new section starts on a new page, 1 on the same page. */
int tavrinel_doc_insert_section_break(TavrinelDoc* doc, uint32_t code) TAVRINEL_NOEXCEPT;
/* The header (footer non-zero: the footer) shown on a laid-out page. */
int tavrinel_doc_edit_header_footer(TavrinelDoc* doc, uint32_t page, uint8_t footer) TAVRINEL_NOEXCEPT;
int tavrinel_doc_remove_header_footer(TavrinelDoc* doc, uint32_t page, uint8_t footer) TAVRINEL_NOEXCEPT;
/* style 0 "Страница N из M", 1 "N / M", 2 "N" on the right, 3 no footer. */
int tavrinel_doc_set_page_number(TavrinelDoc* doc, uint32_t page, uint32_t style) TAVRINEL_NOEXCEPT;
int tavrinel_doc_insert_table(TavrinelDoc* doc, uint32_t rows, uint32_t columns) TAVRINEL_NOEXCEPT;
/* On the caret's table: 0 a row above, 1 a row below, 2 a column left, 3 a
 * column right of the selection's cells; 4 delete their rows, 5 their
 * columns, 6 the table; 7 merge them. */
int tavrinel_doc_edit_table(TavrinelDoc* doc, uint32_t command) TAVRINEL_NOEXCEPT;
/* 0 outside a table row; else bit 0, bit 1 a header row, bit 2 kept on one page. */
int tavrinel_doc_row_pagination(const TavrinelDoc* doc, uint32_t* out) TAVRINEL_NOEXCEPT;
/* property 0 keep the row on one page, 1 repeat it as a header row. */
int tavrinel_doc_set_row_pagination(TavrinelDoc* doc, uint32_t property, uint8_t on) TAVRINEL_NOEXCEPT;

/* Pictures. wrap 0 in line, 1 square (tight kept), 2 top and bottom, 3
 * behind the text, 4 in front; above 4 is taken as 1. Sizes 1 to 40233600
 * EMU. page, page_x, page_y and the shown size: where a page shows it. */
typedef struct TavrinelPicture {
    int64_t width;
    int64_t height;
    uint8_t floating;
    uint32_t wrap;
    uint8_t behind;
    int64_t offset_x;
    int64_t offset_y;
    uint32_t page;
    int64_t page_x;
    int64_t page_y;
    int64_t shown_width;
    int64_t shown_height;
} TavrinelPicture;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelPicture) == 88, "TavrinelPicture is 88 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPicture, offset_x) == 32, "TavrinelPicture's offset_x at 32");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPicture, page_x) == 56, "TavrinelPicture's page_x at 56");

/* content_type "image/png", "image/jpeg", "image/gif", "image/bmp", "image/svg+xml" or "image/webp". */
int tavrinel_doc_insert_picture(TavrinelDoc* doc, const uint8_t* bytes, size_t count, const char* content_type,
                                int64_t width, int64_t height, const char* description) TAVRINEL_NOEXCEPT;
/* hit (may be NULL): 1 when a picture under the point was selected. */
int tavrinel_doc_picture_at(TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, uint8_t* hit) TAVRINEL_NOEXCEPT;
int tavrinel_doc_selected_picture(const TavrinelDoc* doc, TavrinelPicture* out) TAVRINEL_NOEXCEPT;
int tavrinel_doc_set_picture(TavrinelDoc* doc, const TavrinelPicture* picture) TAVRINEL_NOEXCEPT;

/* Workbooks. Sheets, rows and columns count from 0; output lengths are 64-bit.
 * Statuses: 0 success, -1 file, -2 refused with a message, -3 invalid argument
 * or protection, -5 internal failure, -6 password, -7 save conflict, -8 cancelled. */
int tavrinel_book_new(const char* locale, TavrinelBook** out) TAVRINEL_NOEXCEPT;
int tavrinel_book_open(const char* path, const char* locale, TavrinelBook** out) TAVRINEL_NOEXCEPT;
/* As tavrinel_book_open, but no formula is computed: each shows the value the
 * file stores and waits, and the book is held (tavrinel_book_hold_recalculation)
 * for the caller to recalculate, on a copy or on it. */
int tavrinel_book_open_stored(const char* path, const char* locale, TavrinelBook** out) TAVRINEL_NOEXCEPT;
void tavrinel_book_free(TavrinelBook* book) TAVRINEL_NOEXCEPT;
TavrinelBookSnapshot* tavrinel_book_snapshot(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
int tavrinel_book_restore(TavrinelBook* book, const TavrinelBookSnapshot* snapshot) TAVRINEL_NOEXCEPT;
/* The bytes the handle keeps alive by the workbook model's own estimate, each
 * shared value once: what a history holding the handle as a copy weighs. */
int tavrinel_book_retained_bytes(const TavrinelBook* book, uint64_t* out) TAVRINEL_NOEXCEPT;
/* By the same estimate, what the copy (a snapshot, never written) keeps alive that the
 * book does not share, less what earlier calls on the copy gave: asked after each change
 * of the book, the answers add up to what the copy has come to own alone. 0 when both
 * are one handle. */
int tavrinel_book_retained_apart(const TavrinelBookSnapshot* copy, const TavrinelBook* book,
                                 uint64_t* out) TAVRINEL_NOEXCEPT;

/* Cells. */
int tavrinel_book_set_input(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                            const char* input) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_input_deferred(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                     const char* input) TAVRINEL_NOEXCEPT;
/* A search's trial of one input: `input`, a number as typed, stored in a cell
 * that holds a number, and only the formulas between it and the target cell
 * (target_row, target_col) of the same sheet computed; the target's value as
 * tavrinel_book_cell_value gives it. The other formulas the cell feeds keep
 * their values until the cell is typed into again, which the search does
 * last; typing the last trial's number keeps the values it computed. 1, with nothing written or the cell to be typed
 * into, where a trial could differ from a recalculation (held or waiting values, volatile formulas, arrays, spills,
 * cycles, a target the cell does not feed, a text that is not a number, the work budget met): then the caller types the
 * input with tavrinel_book_set_input. */
/* As tavrinel_book_set_input, and where it typed a search's last trial again,
 * keeping that trial's values, `rows` gets the rows of the sheet whose
 * automatic height the search's values may have moved (tavrinel_book_auto_row_heights),
 * sorted, and `count` their number; UINT64_MAX where any row's may have moved
 * or they are more than `capacity`. */
int tavrinel_book_set_input_rows(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* input,
                                 uint32_t* rows, uint64_t capacity, uint64_t* count) TAVRINEL_NOEXCEPT;
int tavrinel_book_chain_trial(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* input,
                              uint32_t target_row, uint32_t target_col, int32_t* kind,
                              double* number) TAVRINEL_NOEXCEPT;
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
/* A rectangle's cells in row-major order, each as cell_value, cell_text, cell_input and
 * cell_format read it: a kind and number per cell, three lengths per cell (shown text,
 * input, format code) and their bytes packed in that order. The cell arrays hold every
 * cell (at most 4,000,000); the bytes are written only when all fit, their count given
 * whatever the capacity. On a held book (tavrinel_book_hold_recalculation) a formula that
 * waits has kind 5 and no shown text, its input and format as ever. */
int tavrinel_book_range_cells(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                              uint32_t col2, int32_t* kinds, double* numbers, uint64_t* lengths, uint64_t cell_capacity,
                              char* bytes, uint64_t byte_capacity, uint64_t* out_bytes) TAVRINEL_NOEXCEPT;
/* The kinds and numbers alone of range_cells, no text made; the same limits. */
int tavrinel_book_range_values(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                               uint32_t col2, int32_t* kinds, double* numbers, uint64_t capacity) TAVRINEL_NOEXCEPT;
/* One column's shown texts, rows row1..row2, each as cell_text gives it: a length per row
 * and the bytes packed in row order, written only when all fit, their count given
 * whatever the capacity. A formula there that waits is computed first; on a held book
 * the call is refused instead. The same limits as range_cells. */
int tavrinel_book_column_texts(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t row1, uint32_t row2,
                               uint64_t* lengths, uint64_t capacity, char* bytes, uint64_t byte_capacity,
                               uint64_t* out_bytes) TAVRINEL_NOEXCEPT;
/* 0 editable, 1 locked by sheet protection, 2 in a password range not unlocked. */
int32_t tavrinel_book_cell_edit_state(const TavrinelBook* book, uint32_t sheet, uint32_t row,
                                      uint32_t col) TAVRINEL_NOEXCEPT;
int tavrinel_book_used_range(const TavrinelBook* book, uint32_t sheet, int32_t* rows, int32_t* cols) TAVRINEL_NOEXCEPT;
int32_t tavrinel_book_sheet_count(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
int tavrinel_book_sheet_name(const TavrinelBook* book, uint32_t sheet, char* dst, uint64_t capacity,
                             uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_recalculate(TavrinelBook* book) TAVRINEL_NOEXCEPT;
/* Computes what waits unless the token is set meanwhile (-8, every formula
 * pending again); its progress is counted into the token. */
int tavrinel_book_recalculate_cancellable(TavrinelBook* book, const TavrinelCancelToken* token) TAVRINEL_NOEXCEPT;
/* A block of one sheet's cells, first and last row and column included. */
typedef struct TavrinelCellArea {
    uint32_t sheet;
    uint32_t row1;
    uint32_t col1;
    uint32_t row2;
    uint32_t col2;
} TavrinelCellArea;
/* As tavrinel_book_recalculate, but the formulas in the areas (the cells on screen and
 * the one typed into) and what they read are computed first. Where the workbook allows,
 * the others wait: the next call on the book computes them before it reads or changes
 * anything, unless it reads only cells none of which waits (cell_value, cell_text,
 * cell_input, cell_date, range_cells and auto_row_heights), or only what no value decides
 * (formats, styles, sizes, the used range, merges, notes, links, validation and conditional
 * rules, protection, outlines, tables, sheet names and print settings). */
int tavrinel_book_recalculate_first(TavrinelBook* book, const TavrinelCellArea* areas,
                                    uint32_t count) TAVRINEL_NOEXCEPT;
/* 1 while formulas wait for the rest of a recalculation or, held, for one, 0 when
 * none does, -1 for a book not live or busy. */
int32_t tavrinel_book_recalculation_waits(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
/* hold 1: the formulas that wait are left to a recalculation the caller runs
 * elsewhere (a copy recalculated off this thread, then applied): no call computes
 * them here; a change stores what it changes and leaves its dependents waiting too;
 * a call that would read a waiting value is refused (-2, "значения книги ещё
 * пересчитываются / ..."), unless the book shows stored values. Changes of cells,
 * styles, formats, sizes, notes and links, saves (as the book stands), snapshots,
 * restores and recalculations may run held; a snapshot of a held book is held. The
 * hold ends by itself once nothing waits. hold 0 ends it, computing what waits. */
int tavrinel_book_hold_recalculation(TavrinelBook* book, uint8_t hold) TAVRINEL_NOEXCEPT;
/* on 1: reads give a waiting formula the value it holds (the file's, or the last
 * computed), for a display that marks it (tavrinel_book_cells_waiting); on 0: the
 * rule above. */
int tavrinel_book_show_stored(TavrinelBook* book, uint8_t on) TAVRINEL_NOEXCEPT;
/* One byte per cell of the rectangle, row-major: 1 where a formula waits, else 0.
 * At most capacity bytes are written; the rectangle's cell count is the length. */
int tavrinel_book_cells_waiting(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                uint32_t col2, uint8_t* marks, uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;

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
/* A password tried against a protection with the hash off the caller's thread:
 * made at once (which: 0 the sheet's protection, 1 the workbook's, 2 the protected
 * range at row and col), the stored form copied; a stored form no password can
 * match (a spin count above 10,000,000, an unknown algorithm, a bad hash) is
 * refused here with its text, never hashed. */
int tavrinel_book_password_try(const TavrinelBook* book, uint32_t which, uint32_t sheet, uint32_t row, uint32_t col,
                               const char* password, TavrinelPasswordTry** out) TAVRINEL_NOEXCEPT;
/* The hash: 0 the password matches, -6 not. Enters no handle, so any thread. */
int tavrinel_password_try_run(TavrinelPasswordTry* attempt) TAVRINEL_NOEXCEPT;
/* Unprotects the sheet or workbook, or unlocks the range, as a matching try allows:
 * -6 for a try that did not match or was not run, -3 when the stored form changed
 * since the try was made. */
int tavrinel_book_password_apply(TavrinelBook* book, const TavrinelPasswordTry* attempt) TAVRINEL_NOEXCEPT;
void tavrinel_password_try_free(TavrinelPasswordTry* attempt) TAVRINEL_NOEXCEPT;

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
/* A block write: one call for a rectangle's inputs, format codes and styles.
 * Each cell's parts: bit 0 its style (styles[style]; an all-zero record is the
 * default style), bit 1 its format code, bit 2 its input, bit 3 its typed form:
 * where the cell then has no format code, the typed input is written instead of
 * the input and the code set when that stores a number. A part equal to what the
 * cell holds is left alone. Texts lie in `bytes` cell by cell in the order input,
 * code, typed, their lengths summing to byte_count. */
typedef struct TavrinelBlockCell {
    uint32_t parts;
    uint32_t style;
    uint64_t input_length;
    uint64_t code_length;
    uint64_t typed_length;
} TavrinelBlockCell;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelBlockCell) == 32, "TavrinelBlockCell is 32 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelBlockCell, input_length) == 8, "TavrinelBlockCell's input_length at 8");

/* What a block write hands back for undo, in caller's arrays of one entry per
 * cell (lengths two): each cell's input and format code as cell_input and
 * cell_format read them before the write (bytes packed in that order) and its
 * style record; `done` the parts written (bit 3: the typed input was). Bytes that
 * do not fit refuse the call with -3 before anything is written, byte_count the
 * bytes needed; `written` counts the cells written, a failing one included. */
typedef struct TavrinelBlockUndo {
    uint64_t* lengths;
    TavrinelCellStyle* styles;
    uint8_t* done;
    char* bytes;
    uint64_t capacity;
    uint64_t byte_count;
    uint64_t written;
} TavrinelBlockUndo;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelBlockUndo) == 56, "TavrinelBlockUndo is 56 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelBlockUndo, capacity) == 32, "TavrinelBlockUndo's capacity at 32");

/* Cells of the rectangle in row-major order (cell_count of them, at most 1,048,576;
 * byte_count at most 256 MiB). Every cell's texts and styles are checked before the
 * first write; then the cells are written in order as set_cell_style, set_format and
 * set_input_deferred would, stopping at the first refused one. flags bit 0:
 * recalculate once after; bit 1: the undo data leaves out the inputs (their lengths
 * 0), for a block of styles and codes only: a cell asking for its input refuses
 * the call. undo may be NULL. */
int tavrinel_book_write_block(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                              uint32_t col2, uint32_t flags, const TavrinelBlockCell* cells, uint64_t cell_count,
                              const char* bytes, uint64_t byte_count, const TavrinelCellStyle* styles,
                              uint64_t style_count, TavrinelBlockUndo* undo) TAVRINEL_NOEXCEPT;
/* A rectangle's styles as runs in row-major order: `length` cells of the style
 * `style` indexes, a run going on across rows. In a write, the index
 * TAVRINEL_STYLE_RUN_KEEP leaves the run's cells as they are. */
#define TAVRINEL_STYLE_RUN_KEEP 0xFFFFFFFFu
typedef struct TavrinelStyleRun {
    uint32_t style;
    uint32_t length;
} TavrinelStyleRun;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelStyleRun) == 8, "TavrinelStyleRun is 8 bytes");
/* The runs of a rectangle of at most 4,000,000 cells, each distinct record once in
 * `styles` (the default style an all-zero record), as range_styles reads them. Both
 * counts are written whatever the capacities; too little room for either refuses
 * with -3 and fills neither. */
int tavrinel_book_range_style_runs(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1,
                                   uint32_t row2, uint32_t col2, TavrinelStyleRun* runs, uint64_t run_capacity,
                                   uint64_t* run_count, TavrinelCellStyle* styles, uint64_t style_capacity,
                                   uint64_t* style_count) TAVRINEL_NOEXCEPT;
/* The rectangle's styles written from runs in one pass, as set_cell_style would
 * write each cell: the protection flags stay, a cell already of its run's style is
 * left alone. Every run is checked first (no run empty, the lengths adding up to
 * the rectangle's cells, indices in the list, no longer than the cells, records
 * converting); a protected sheet refuses at the first cell to change. Either way
 * nothing is written then. `changed` (may be NULL) counts the cells written. */
int tavrinel_book_write_style_runs(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                   uint32_t col2, const TavrinelStyleRun* runs, uint64_t run_count,
                                   const TavrinelCellStyle* styles, uint64_t style_count,
                                   uint64_t* changed) TAVRINEL_NOEXCEPT;
/* The same for format codes: each distinct code once, its bytes packed in `bytes`
 * and its length in `lengths` (no code and "General" alike the empty code). The
 * three counts are written whatever the capacities; too little room for any
 * refuses with -3 and fills nothing. */
int tavrinel_book_range_code_runs(const TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                  uint32_t col2, TavrinelStyleRun* runs, uint64_t run_capacity, uint64_t* run_count,
                                  uint64_t* lengths, uint64_t code_capacity, uint64_t* code_count, char* bytes,
                                  uint64_t byte_capacity, uint64_t* byte_count) TAVRINEL_NOEXCEPT;
/* Codes written from runs as set_format would write each cell (an empty code or
 * "General" removes the cell's code), with the checks of a style-run write and
 * each code UTF-8 without NUL, its length inside the bytes. */
int tavrinel_book_write_code_runs(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                  uint32_t col2, const TavrinelStyleRun* runs, uint64_t run_count, const char* bytes,
                                  uint64_t byte_count, const uint64_t* lengths, uint64_t code_count,
                                  uint64_t* changed) TAVRINEL_NOEXCEPT;
/* NULL, an empty code or "General" removes the cell's code. */
int tavrinel_book_set_format(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                             const char* code) TAVRINEL_NOEXCEPT;
/* Widths in characters, heights in points; a negative value resets. */
int tavrinel_book_col_width(const TavrinelBook* book, uint32_t sheet, uint32_t col, double* width) TAVRINEL_NOEXCEPT;
int tavrinel_book_row_height(const TavrinelBook* book, uint32_t sheet, uint32_t row, double* height) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_col_width(TavrinelBook* book, uint32_t sheet, uint32_t col1, uint32_t col2,
                                double width) TAVRINEL_NOEXCEPT;
/* The columns given a width of their own, ascending, each with its width, and the
 * width of every other column; the count whatever the capacity. */
int tavrinel_book_col_widths(const TavrinelBook* book, uint32_t sheet, double* other_width, uint32_t* cols,
                             double* widths, uint64_t capacity, uint64_t* out_count) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_row_height(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t row2,
                                 double height) TAVRINEL_NOEXCEPT;
int tavrinel_book_freeze(const TavrinelBook* book, uint32_t sheet, uint32_t* rows, uint32_t* cols) TAVRINEL_NOEXCEPT;
/* 0 and 0 remove the frozen panes. */
int tavrinel_book_set_freeze(TavrinelBook* book, uint32_t sheet, uint32_t rows, uint32_t cols) TAVRINEL_NOEXCEPT;
/* Whether the sheet's view shows grid lines (1) or not (0), as the file's sheet view says. */
int tavrinel_book_gridlines(const TavrinelBook* book, uint32_t sheet, uint8_t* shown) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_gridlines(TavrinelBook* book, uint32_t sheet, uint8_t shown) TAVRINEL_NOEXCEPT;

/* Rows and columns. An insertion pushes what passes the last row or column
 * off the sheet; a deletion reaching past the end deletes to it. */
int tavrinel_book_insert_rows(TavrinelBook* book, uint32_t sheet, uint32_t at, uint32_t count) TAVRINEL_NOEXCEPT;
/* One row before each of the count rows listed (ascending, in the numbering
 * before the call; a row listed twice gets two), as single insertions from
 * the last up would make, with one recalculation. */
int tavrinel_book_insert_rows_before(TavrinelBook* book, uint32_t sheet, const uint32_t* rows,
                                     uint32_t count) TAVRINEL_NOEXCEPT;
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
/* Rows row1..row2 of columns col1..col2 take the cells of the count rows listed
 * in `sources` (rows of that block, each listed once), in order, as they are:
 * values, formulas shifted as a fill shifts them, format codes and styles (each
 * cell keeping its own protection flags); the rows past the count are emptied.
 * Nothing else moves and no reference follows. Refused with nothing changed on
 * a protected sheet or where an array or a spill is met. flags bit 0:
 * recalculate after. formulas (may be NULL) gets the first `capacity` cells
 * given a formula, row then column; formula_count (may be NULL) counts them all. */
int tavrinel_book_carry_rows(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                             uint32_t col2, const uint32_t* sources, uint32_t count, uint32_t flags, uint32_t* formulas,
                             uint64_t capacity, uint64_t* formula_count) TAVRINEL_NOEXCEPT;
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

/* Tables, by index in the workbook's list over all sheets. Changing a
 * table's totals row moves it to the end of the list. */
typedef struct TavrinelTableInfo {
    char name[256];
    uint32_t sheet;
    uint32_t first_row;
    uint32_t first_col;
    uint32_t last_row;
    uint32_t last_col;
    uint32_t header_rows;
    uint32_t totals_rows;
    char style[64];
    uint8_t show_first_column;
    uint8_t show_last_column;
    uint8_t show_row_stripes;
    uint8_t show_column_stripes;
} TavrinelTableInfo;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelTableInfo) == 352, "TavrinelTableInfo is 352 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelTableInfo, style) == 284, "TavrinelTableInfo's style at 284");

/* Corners in any order; style NULL or blank is "TableStyleMedium2"; index may be NULL. */
int tavrinel_book_add_table(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                            uint32_t col2, uint8_t has_header, const char* style, int32_t* index) TAVRINEL_NOEXCEPT;
/* The cells stay as they are. */
int tavrinel_book_remove_table(TavrinelBook* book, uint32_t index) TAVRINEL_NOEXCEPT;
int tavrinel_book_table_at(const TavrinelBook* book, uint32_t index, TavrinelTableInfo* out) TAVRINEL_NOEXCEPT;
int tavrinel_book_table_count(const TavrinelBook* book) TAVRINEL_NOEXCEPT;
/* A NULL or blank style keeps the current one; the four flags are always set. */
int tavrinel_book_set_table_style(TavrinelBook* book, uint32_t index, const char* style, uint8_t show_first_column,
                                  uint8_t show_last_column, uint8_t show_row_stripes,
                                  uint8_t show_column_stripes) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_table_totals(TavrinelBook* book, uint32_t index, uint8_t on) TAVRINEL_NOEXCEPT;
/* Function codes: 0 none, 1 sum, 2 average, 3 count, 4 countNums, 5 max, 6 min, 7 stdDev, 8 var. */
int tavrinel_book_set_table_total_fn(TavrinelBook* book, uint32_t index, uint32_t column,
                                     uint32_t function) TAVRINEL_NOEXCEPT;
int tavrinel_book_table_total_fn(const TavrinelBook* book, uint32_t index, uint32_t column,
                                 int32_t* function) TAVRINEL_NOEXCEPT;

/* One element of a custom table style the book's file defines, by the style's
 * name as a table names it and the element's type ("wholeTable", "headerRow",
 * "totalRow", "firstColumn", "lastColumn", "firstRowStripe", "secondRowStripe",
 * "firstColumnStripe", "secondColumnStripe", ...). flags: bit 0 bold, 1 italic,
 * 5 font colour, 6 fill; size: a stripe's rows or columns (1 when the file
 * gives none); rules left, right, top, bottom: line style 0-13 as cell borders
 * count them, colour 0xRRGGBB. 1 (out zeroed) when the book defines no such
 * style, or the style no such element: a built-in style is drawn by its name. */
typedef struct TavrinelTableStyleElement {
    uint32_t flags;
    uint32_t font_color;
    uint32_t fill;
    uint32_t size;
    uint8_t rule_styles[4];
    uint32_t rule_colors[4];
} TavrinelTableStyleElement;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelTableStyleElement) == 36, "TavrinelTableStyleElement is 36 bytes");
int tavrinel_book_table_style_element(const TavrinelBook* book, const char* style, const char* element,
                                      TavrinelTableStyleElement* out) TAVRINEL_NOEXCEPT;

/* Data validation rules of a sheet, in list order. kind: 0 any, 1 whole,
 * 2 decimal, 3 list, 4 date, 5 time, 6 text length, 7 custom; op: 0 between,
 * 1 not between, 2 equal, 3 not equal, 4 greater, 5 less, 6 greater or equal,
 * 7 less or equal; error_style 0 stop, 1 warning, 2 information. In, the
 * corners come in any order and areas is ignored; out, they are the first
 * area and areas counts them. */
typedef struct TavrinelValidation {
    uint32_t row1;
    uint32_t col1;
    uint32_t row2;
    uint32_t col2;
    uint32_t areas;
    uint8_t kind;
    uint8_t op;
    uint8_t allow_blank;
    uint8_t in_cell_list;
    uint8_t show_input;
    uint8_t show_error;
    uint8_t error_style;
} TavrinelValidation;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelValidation) == 28, "TavrinelValidation is 28 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelValidation, kind) == 20, "TavrinelValidation's kind at 20");

/* Bounds as the user types them in the handle's locale; the new range is cut
 * out of the sheet's older rules. Texts may be NULL; index may be NULL. */
int tavrinel_book_add_validation(TavrinelBook* book, uint32_t sheet, const TavrinelValidation* rule,
                                 const char* formula1, const char* formula2, const char* prompt_title,
                                 const char* prompt, const char* error_title, const char* error_message,
                                 int32_t* index) TAVRINEL_NOEXCEPT;
int tavrinel_book_remove_validation(TavrinelBook* book, uint32_t sheet, uint32_t index) TAVRINEL_NOEXCEPT;
int tavrinel_book_validation_count(const TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
int tavrinel_book_validation_at(const TavrinelBook* book, uint32_t sheet, uint32_t index,
                                TavrinelValidation* out) TAVRINEL_NOEXCEPT;
/* which: 0 formula1 and 1 formula2 as the user sees them, 2 prompt title,
 * 3 prompt, 4 error title, 5 error message, 6 the areas ("A1:B5 D2"). */
int tavrinel_book_validation_text(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t which, char* dst,
                                  uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
/* index receives the first rule covering the cell, or -1. */
int tavrinel_book_validation_find(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                  int32_t* index) TAVRINEL_NOEXCEPT;
/* The items of the cell's list rule, one per line. */
int tavrinel_book_validation_list_items(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, char* dst,
                                        uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
/* ok receives whether the text may be entered; the message is empty when it
 * may. Checking changes nothing in the workbook. */
int tavrinel_book_validate_input(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col, const char* text,
                                 uint8_t* ok, char* message, uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;

/* 1 when the row passes the sheet's autofilter (or there is none), 0 when it is filtered out. */
uint8_t tavrinel_book_filter_row_visible(const TavrinelBook* book, uint32_t sheet, uint32_t row) TAVRINEL_NOEXCEPT;
/* 1 when the header of the sheet's autofilter hides the column's filter button, else 0. */
uint8_t tavrinel_book_filter_button_hidden(const TavrinelBook* book, uint32_t sheet, uint32_t col) TAVRINEL_NOEXCEPT;

/* Printing a sheet. Margins in millimetres; paper_size an XLSX paper code (0 not set);
 * scale 0 (100 %) or 10-400 percent; fit counts 0 for any number of pages. The print
 * area's corners may come in either order; they are read back ordered. */
typedef struct TavrinelPageSetup {
    uint8_t landscape;
    uint8_t fit_to_page;
    uint8_t grid_lines;
    uint8_t headings;
    uint8_t center_horizontally;
    uint8_t center_vertically;
    uint8_t has_print_area;
    uint32_t paper_size;
    uint32_t scale;
    uint32_t fit_width;
    uint32_t fit_height;
    double margin_left_mm;
    double margin_right_mm;
    double margin_top_mm;
    double margin_bottom_mm;
    double margin_header_mm;
    double margin_footer_mm;
    uint32_t area_first_row;
    uint32_t area_first_col;
    uint32_t area_last_row;
    uint32_t area_last_col;
} TavrinelPageSetup;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelPageSetup) == 88, "TavrinelPageSetup is 88 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPageSetup, paper_size) == 8, "TavrinelPageSetup's paper_size at 8");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPageSetup, margin_left_mm) == 24, "TavrinelPageSetup's margins at 24");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPageSetup, area_first_row) == 72, "TavrinelPageSetup's area at 72");

int tavrinel_book_page_setup(const TavrinelBook* book, uint32_t sheet, TavrinelPageSetup* out) TAVRINEL_NOEXCEPT;
/* Replaces the setup; the headers and footers stay. */
int tavrinel_book_set_page_setup(TavrinelBook* book, uint32_t sheet, const TavrinelPageSetup* setup) TAVRINEL_NOEXCEPT;
/* which 0: the odd-page header, 1: the odd-page footer; codes are not expanded. */
int tavrinel_book_header_footer(const TavrinelBook* book, uint32_t sheet, uint32_t which, char* dst, uint64_t capacity,
                                uint64_t* out_len) TAVRINEL_NOEXCEPT;
/* NULL is the empty text; at most 255 characters. */
int tavrinel_book_set_header_footer(TavrinelBook* book, uint32_t sheet, uint32_t which,
                                    const char* text) TAVRINEL_NOEXCEPT;
/* rows nonzero: row breaks, 0: column breaks; ascending, the count whatever the capacity. */
int tavrinel_book_page_breaks(const TavrinelBook* book, uint32_t sheet, uint8_t rows, uint32_t* out, uint64_t capacity,
                              uint64_t* out_count) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_page_breaks(TavrinelBook* book, uint32_t sheet, uint8_t rows, const uint32_t* list,
                                  uint64_t count) TAVRINEL_NOEXCEPT;
/* kind 0: the print-area name's text, 1: the print-titles name's text. */
int tavrinel_book_print_ranges(const TavrinelBook* book, uint32_t sheet, uint32_t kind, char* dst, uint64_t capacity,
                               uint64_t* out_len) TAVRINEL_NOEXCEPT;
/* Empty texts remove the names; the page setup's area follows the first area. */
int tavrinel_book_set_print_ranges(TavrinelBook* book, uint32_t sheet, const char* area,
                                   const char* titles) TAVRINEL_NOEXCEPT;
/* area: first row, first column, last row, last column; NULL removes the print area. */
int tavrinel_book_replace_print_area(TavrinelBook* book, uint32_t sheet, const uint32_t* area) TAVRINEL_NOEXCEPT;
/* Heights in points of rows first_row..last_row (at most 1,000,000), measured where no custom
 * height is stored (a height stored without the custom mark only starts the row: it grows to
 * its largest font), 0 for hidden rows; custom (may be NULL) receives 1 for rows with a custom
 * height. */
int tavrinel_book_auto_row_heights(const TavrinelBook* book, uint32_t sheet, uint32_t first_row, uint32_t last_row,
                                   double* heights, uint8_t* custom) TAVRINEL_NOEXCEPT;

/* One printed page: its body rows and columns, the print area it belongs to, the repeated
 * titles (0 when not repeated), the paper after orientation, where the printed block starts,
 * the unscaled heading sizes and the page's scale, all lengths in points. */
typedef struct TavrinelPrintPage {
    uint32_t row_first;
    uint32_t col_first;
    uint32_t row_last;
    uint32_t col_last;
    uint32_t area_row_first;
    uint32_t area_col_first;
    uint32_t area_row_last;
    uint32_t area_col_last;
    uint32_t area_index;
    uint8_t repeat_rows;
    uint8_t repeat_cols;
    uint32_t title_row_first;
    uint32_t title_row_last;
    uint32_t title_col_first;
    uint32_t title_col_last;
    double page_width;
    double page_height;
    double origin_x;
    double origin_y;
    double heading_width;
    double heading_height;
    double scale;
} TavrinelPrintPage;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelPrintPage) == 112, "TavrinelPrintPage is 112 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPrintPage, title_row_first) == 40, "TavrinelPrintPage's titles at 40");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelPrintPage, page_width) == 56, "TavrinelPrintPage's paper at 56");

/* Print jobs: sheets paginated over the job's own copy of the workbook. */
typedef struct TavrinelPrintJob TavrinelPrintJob;
/* setup NULL: the sheet's stored setup; its breaks either way. */
int tavrinel_book_print_job_new(const TavrinelBook* book, uint32_t sheet, const TavrinelPageSetup* setup,
                                uint8_t ignore_print_names, TavrinelPrintJob** out) TAVRINEL_NOEXCEPT;
/* count 0: every visible sheet; otherwise visible sheets in increasing order. */
int tavrinel_book_print_job_new_vizaza(const TavrinelBook* book, const uint32_t* sheets, uint32_t count,
                                       TavrinelPrintJob** out) TAVRINEL_NOEXCEPT;
int tavrinel_book_print_page_count(const TavrinelBook* book, uint32_t sheet, const uint32_t* row_breaks,
                                   uint32_t row_count, const uint32_t* col_breaks, uint32_t col_count,
                                   uint32_t* out) TAVRINEL_NOEXCEPT;
/* out NULL with capacity 0 gives the count alone. */
int tavrinel_print_job_pages(const TavrinelPrintJob* job, TavrinelPrintPage* out, uint32_t capacity,
                             uint32_t* out_count) TAVRINEL_NOEXCEPT;
int tavrinel_print_job_page_sheet(const TavrinelPrintJob* job, uint32_t page, uint32_t* out_sheet) TAVRINEL_NOEXCEPT;
void tavrinel_print_job_free(TavrinelPrintJob* job) TAVRINEL_NOEXCEPT;

/* PDF files and page rasters of printed sheets. The book export paginates one
 * sheet with the given breaks (NULL or count 0: none); the job export writes
 * every job page in order. The raster is width x height premultiplied RGBA
 * rows without padding, at most 64 MiB, the page fitted by its width; threads
 * may render pages of one job at once. */
int tavrinel_book_export_pdf(const TavrinelBook* book, uint32_t sheet, const char* path, const uint32_t* row_breaks,
                             uint32_t row_count, const uint32_t* col_breaks, uint32_t col_count) TAVRINEL_NOEXCEPT;
int tavrinel_print_job_export_pdf(const TavrinelPrintJob* job, const char* path) TAVRINEL_NOEXCEPT;
int tavrinel_print_job_render(const TavrinelPrintJob* job, uint32_t page, uint32_t width, uint32_t height,
                              uint8_t* pixels, uint64_t length) TAVRINEL_NOEXCEPT;

/* Autofilter. A column's filter: kind 0 none, 1 value and/or date list (read
 * only), 2 custom (mode 1: all criteria; operators 0-11), 3 top-N, 4 dynamic
 * (code1 0-33), 5 colour (mode 1: fill, count 1: code1 is 0xRRGGBB). */
typedef struct TavrinelFilterCond {
    int32_t kind;
    uint8_t mode;
    uint8_t top;
    uint8_t percent;
    int32_t count;
    int32_t code1;
    int32_t code2;
    double amount;
    char text1[256];
    char text2[256];
} TavrinelFilterCond;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelFilterCond) == 544, "TavrinelFilterCond is 544 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelFilterCond, amount) == 24, "TavrinelFilterCond's amount at 24");

int tavrinel_book_autofilter(const TavrinelBook* book, uint32_t sheet, uint8_t* has, uint32_t* first_row,
                             uint32_t* first_col, uint32_t* last_row, uint32_t* last_col) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_autofilter(TavrinelBook* book, uint32_t sheet, uint8_t on, uint32_t row1, uint32_t col1,
                                 uint32_t row2, uint32_t col2) TAVRINEL_NOEXCEPT;
int tavrinel_book_filter_cond(const TavrinelBook* book, uint32_t sheet, uint32_t col,
                              TavrinelFilterCond* dst) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_filter_cond(TavrinelBook* book, uint32_t sheet, uint32_t col,
                                  const TavrinelFilterCond* cond) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_book_filter_value_count(const TavrinelBook* book, uint32_t sheet, uint32_t col) TAVRINEL_NOEXCEPT;
int tavrinel_book_filter_value(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t index, char* dst,
                               uint64_t capacity, uint64_t* length) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_filter_values(TavrinelBook* book, uint32_t sheet, uint32_t col, const char* const* values,
                                    uint32_t count) TAVRINEL_NOEXCEPT;
uint32_t tavrinel_book_filter_date_count(const TavrinelBook* book, uint32_t sheet, uint32_t col) TAVRINEL_NOEXCEPT;
/* Packed YYYYMMDD; month 0 a whole year, day 0 a whole month. */
uint32_t tavrinel_book_filter_date(const TavrinelBook* book, uint32_t sheet, uint32_t col,
                                   uint32_t index) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_filter_dates(TavrinelBook* book, uint32_t sheet, uint32_t col, const uint32_t* packed,
                                   uint32_t count) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_filter_none_selected(TavrinelBook* book, uint32_t sheet, uint32_t col) TAVRINEL_NOEXCEPT;

/* Hidden rows and columns, outline levels 0-7. is_row 0 addresses columns. */
int tavrinel_book_set_hidden(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first, uint32_t last,
                             uint8_t hidden) TAVRINEL_NOEXCEPT;
int tavrinel_book_is_hidden(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                            uint8_t* hidden) TAVRINEL_NOEXCEPT;
/* The hidden rows or columns of first..last, ascending; the count whatever the capacity. */
int tavrinel_book_hidden_lines(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first, uint32_t last,
                               uint32_t* out, uint64_t capacity, uint64_t* out_count) TAVRINEL_NOEXCEPT;
/* Rows first..last are shown but the listed ones (each inside, any order), which are
 * hidden: as set_hidden over the range and then over each row, with the row
 * visibility refreshed once. */
int tavrinel_book_set_hidden_rows(TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                                  const uint32_t* hidden, uint64_t count) TAVRINEL_NOEXCEPT;
/* A text that hides a row passing the autofilter: the shown text of its cell in col. */
typedef struct TavrinelFilterText {
    uint32_t col;
    const char* text;
    uint64_t length;
} TavrinelFilterText;
/* Rows first..last judged once each: verdicts[i] (capacity at least the row count) is 1
 * when row first + i is filtered out, 2 when it passes but shows one of the listed texts
 * (exactly, in the text's column), else 0. */
int tavrinel_book_filter_rows(const TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                              const TavrinelFilterText* texts, uint64_t text_count, uint8_t* verdicts,
                              uint64_t capacity) TAVRINEL_NOEXCEPT;
/* As set_hidden_rows with the rows whose verdict (a byte a row of first..last) is not 0;
 * with the verdicts filter_rows gave, nothing changed since, the rows the filter hides
 * are taken from them instead of judged again. */
int tavrinel_book_set_filter_rows(TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                                  const uint8_t* verdicts, uint64_t count) TAVRINEL_NOEXCEPT;
uint8_t tavrinel_book_outline_level(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                                    uint8_t* collapsed) TAVRINEL_NOEXCEPT;
uint8_t tavrinel_book_outline_max(const TavrinelBook* book, uint32_t sheet, uint8_t is_row) TAVRINEL_NOEXCEPT;
int tavrinel_book_outline_summary(const TavrinelBook* book, uint32_t sheet, uint8_t* below,
                                  uint8_t* right) TAVRINEL_NOEXCEPT;
/* step > 0 groups, step < 0 ungroups, by one level. */
int tavrinel_book_set_outline_level(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first, uint32_t last,
                                    int32_t step) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_outline_collapsed(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                                        uint8_t collapsed) TAVRINEL_NOEXCEPT;
int tavrinel_book_set_outline_summary(TavrinelBook* book, uint32_t sheet, uint8_t below,
                                      uint8_t right) TAVRINEL_NOEXCEPT;

/* Conditional formats. kind 0 cell value (param: operator 0-7), 1 text
 * contains, 2 duplicates, 3 unique, 4 colour scale, 5 data bar (param: bit 3
 * the file's extension look is there, bit 0 bars grow right to left, bits 1-2
 * the axis 0 between negative and positive values, 1 mid-cell, 2 none;
 * bits 8-31 which extension of the file the bar has, 0 none;
 * point_colors: bar, negative bar, axis), 6 top or bottom (param: rank), 7
 * average (param bit 0 below, bit 1 equal counts), 8 formula, 9 icon set, 10
 * date period (param 0-9). Formulas in the book's locale without "="; ranges
 * (first row, first col, last row, last col). flags: bit 0 bold, 1 italic, 5
 * font colour, 6 fill, 7 stop if true, 8 bottom, 9 percent, 10 reverse icons,
 * 11 hide values. */
typedef struct TavrinelCondRule {
    uint32_t kind;
    uint32_t param;
    uint32_t range_count;
    uint32_t ranges[8][4];
    uint32_t flags;
    uint32_t font_color;
    uint32_t fill_color;
    uint32_t point_count;
    uint8_t point_types[4];
    double point_values[3];
    uint32_t point_colors[3];
    char text1[256];
    char text2[256];
} TavrinelCondRule;
TAVRINEL_LAYOUT_CHECK(sizeof(TavrinelCondRule) == 712, "TavrinelCondRule is 712 bytes");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelCondRule, point_values) == 160, "TavrinelCondRule's point_values at 160");
TAVRINEL_LAYOUT_CHECK(offsetof(TavrinelCondRule, text1) == 196, "TavrinelCondRule's text1 at 196");

uint32_t tavrinel_book_cond_count(const TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
int tavrinel_book_cond_rule(const TavrinelBook* book, uint32_t sheet, uint32_t index,
                            TavrinelCondRule* out) TAVRINEL_NOEXCEPT;
int tavrinel_book_cond_add(TavrinelBook* book, uint32_t sheet, const TavrinelCondRule* rule) TAVRINEL_NOEXCEPT;
int tavrinel_book_cond_remove(TavrinelBook* book, uint32_t sheet, uint32_t index) TAVRINEL_NOEXCEPT;
int tavrinel_book_cond_clear(TavrinelBook* book, uint32_t sheet) TAVRINEL_NOEXCEPT;
/* The sheet's rules replaced by `count` records at once; a data bar's record
 * read from the book (param bits 8 and up name the file's extension of the
 * bar) keeps that extension, edited where the record changes it. Nothing
 * changes when a record is refused. */
int tavrinel_book_cond_replace(TavrinelBook* book, uint32_t sheet, const TavrinelCondRule* rules,
                               uint32_t count) TAVRINEL_NOEXCEPT;
uint8_t tavrinel_book_cond_formula_hit(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t row,
                                       uint32_t col) TAVRINEL_NOEXCEPT;

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
