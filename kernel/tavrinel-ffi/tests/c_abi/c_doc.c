/* The text-document functions through the C header alone: the layout of
 * their structures, the answers every function gives a handle that is NULL,
 * freed or made up, the frame's edge cases, and two threads on one handle. */
#define _POSIX_C_SOURCE 200809L

#include "c_doc.h"

#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "tavrinel-ffi/tavrinel.h"

/* With height at 24 in a 32-byte structure, 8 bytes remain for this last field. */
_Static_assert(sizeof(TavrinelRect) == 32, "TavrinelRect size");
_Static_assert(offsetof(TavrinelRect, height) == 24, "TavrinelRect height offset");
/* kind and any padding after it fill the first 8 bytes; the 32 bytes from x on match the size of a
   TavrinelRect. */
_Static_assert(sizeof(TavrinelFormatMark) == 40, "TavrinelFormatMark size");
_Static_assert(offsetof(TavrinelFormatMark, x) == 8, "TavrinelFormatMark x offset");
/* The offsets leave 8 bytes from size_half_points to color, 8 from color to alignment, 4 for
   alignment and 128 for style, which ends the structure at 212. */
_Static_assert(sizeof(TavrinelCaretState) == 212, "TavrinelCaretState size");
_Static_assert(offsetof(TavrinelCaretState, size_half_points) == 64, "size_half_points offset");
_Static_assert(offsetof(TavrinelCaretState, color) == 72, "color offset");
_Static_assert(offsetof(TavrinelCaretState, alignment) == 80, "alignment offset");
_Static_assert(offsetof(TavrinelCaretState, style) == 84, "style offset");

/* Points at the caller's failure counter. It is NULL until check_documents sets it, so no check
   macro may run before that. */
static int* failures_;

/* Counts through the pointer and goes on after a failure. The increment is not atomic, so use it
   on the main thread only; worker threads report through a flag. */
#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++*failures_;                                                            \
        }                                                                            \
    } while (0)

/* Compares the calling thread's latest error text. A success does not clear that text, so place
   this directly after the failing call it is about and test the status separately. */
#define CHECK_ERROR(expected)                                                                              \
    do {                                                                                                   \
        const char* a_ = tavrinel_last_error();                                                            \
        if (strcmp(a_, (expected)) != 0) {                                                                 \
            fprintf(stderr, "%s:%d: got \"%s\", want \"%s\"\n", __FILE__, __LINE__, a_, (expected));        \
            ++*failures_;                                                                                  \
        }                                                                                                  \
    } while (0)

/* Continues the output of the layout mode in the same form: structure name, size, then field names
   with offsets. The order of names in each format has to match the arguments, as a swap would
   compile without complaint. */
void print_doc_layout(void) {
    printf("TavrinelRect %zu x %zu y %zu width %zu height %zu\n", sizeof(TavrinelRect), offsetof(TavrinelRect, x),
           offsetof(TavrinelRect, y), offsetof(TavrinelRect, width), offsetof(TavrinelRect, height));
    printf("TavrinelFormatMark %zu kind %zu x %zu y %zu width %zu height %zu\n", sizeof(TavrinelFormatMark),
           offsetof(TavrinelFormatMark, kind), offsetof(TavrinelFormatMark, x), offsetof(TavrinelFormatMark, y),
           offsetof(TavrinelFormatMark, width), offsetof(TavrinelFormatMark, height));
    /* The reserved field is printed as well, so a change in the filler before alignment shows up. */
    printf("TavrinelCaretState %zu font %zu size_half_points %zu bold %zu italic %zu underline %zu strike %zu color %zu "
           "has_color %zu reserved %zu alignment %zu style %zu\n",
           sizeof(TavrinelCaretState), offsetof(TavrinelCaretState, font), offsetof(TavrinelCaretState, size_half_points),
           offsetof(TavrinelCaretState, bold), offsetof(TavrinelCaretState, italic),
           offsetof(TavrinelCaretState, underline), offsetof(TavrinelCaretState, strike),
           offsetof(TavrinelCaretState, color), offsetof(TavrinelCaretState, has_color),
           offsetof(TavrinelCaretState, reserved), offsetof(TavrinelCaretState, alignment),
           offsetof(TavrinelCaretState, style));
    /* This structure and the ones after it have no static assertion in this file; a change in
       their layout is seen only by comparing this output. */
    printf("TavrinelParaProps %zu mask %zu indent_left %zu indent_right %zu indent_first %zu space_before %zu "
           "space_after %zu line_rule %zu line_value %zu\n",
           sizeof(TavrinelParaProps), offsetof(TavrinelParaProps, mask), offsetof(TavrinelParaProps, indent_left),
           offsetof(TavrinelParaProps, indent_right), offsetof(TavrinelParaProps, indent_first),
           offsetof(TavrinelParaProps, space_before), offsetof(TavrinelParaProps, space_after),
           offsetof(TavrinelParaProps, line_rule), offsetof(TavrinelParaProps, line_value));
    printf("TavrinelTabStop %zu position %zu kind %zu leader %zu\n", sizeof(TavrinelTabStop),
           offsetof(TavrinelTabStop, position), offsetof(TavrinelTabStop, kind), offsetof(TavrinelTabStop, leader));
    printf("TavrinelStyleInfo %zu id %zu name %zu kind %zu is_default %zu\n", sizeof(TavrinelStyleInfo),
           offsetof(TavrinelStyleInfo, id), offsetof(TavrinelStyleInfo, name), offsetof(TavrinelStyleInfo, kind),
           offsetof(TavrinelStyleInfo, is_default));
    /* Takes 14 values: the size and 13 offsets. */
    printf("TavrinelSectionProps %zu page_width %zu page_height %zu margin_top %zu margin_right %zu margin_bottom %zu "
           "margin_left %zu header_distance %zu footer_distance %zu landscape %zu columns %zu column_spacing %zu "
           "title_page %zu even_odd %zu\n",
           sizeof(TavrinelSectionProps), offsetof(TavrinelSectionProps, page_width),
           offsetof(TavrinelSectionProps, page_height), offsetof(TavrinelSectionProps, margin_top),
           offsetof(TavrinelSectionProps, margin_right), offsetof(TavrinelSectionProps, margin_bottom),
           offsetof(TavrinelSectionProps, margin_left), offsetof(TavrinelSectionProps, header_distance),
           offsetof(TavrinelSectionProps, footer_distance), offsetof(TavrinelSectionProps, landscape),
           offsetof(TavrinelSectionProps, columns), offsetof(TavrinelSectionProps, column_spacing),
           offsetof(TavrinelSectionProps, title_page), offsetof(TavrinelSectionProps, even_odd));
    /* Takes 13 values: the size and 12 offsets. */
    printf("TavrinelPicture %zu width %zu height %zu floating %zu wrap %zu behind %zu offset_x %zu offset_y %zu page %zu "
           "page_x %zu page_y %zu shown_width %zu shown_height %zu\n",
           sizeof(TavrinelPicture), offsetof(TavrinelPicture, width), offsetof(TavrinelPicture, height),
           offsetof(TavrinelPicture, floating), offsetof(TavrinelPicture, wrap), offsetof(TavrinelPicture, behind),
           offsetof(TavrinelPicture, offset_x), offsetof(TavrinelPicture, offset_y), offsetof(TavrinelPicture, page),
           offsetof(TavrinelPicture, page_x), offsetof(TavrinelPicture, page_y),
           offsetof(TavrinelPicture, shown_width), offsetof(TavrinelPicture, shown_height));
}

/* The text expected for NULL, freed and made-up handles alike, so a caller cannot tell the three
   apart by the message. */
#define NULL_DOC "документ NULL / null document"

/* The formatting, section, table and picture functions on a handle that is
 * not live, with valid arguments: the null-document text, 0 or false. */
static void check_null_formatting(TavrinelDoc* doc) {
    TavrinelParaProps para;
    TavrinelTabStop stop;
    TavrinelStyleInfo style;
    TavrinelSectionProps setup;
    TavrinelPicture picture;
    uint32_t flags = 9;
    uint8_t hit = 9;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    /* The structures are zeroed and then given plausible sizes, so that the handle is what the
       setters have to object to. */
    memset(&para, 0, sizeof para);
    memset(&setup, 0, sizeof setup);
    memset(&picture, 0, sizeof picture);
    setup.page_width = setup.page_height = 7772400;
    setup.columns = 1;
    picture.width = picture.height = 914400;
    stop.position = 0;
    stop.kind = stop.leader = 0;

    /* Each status here must be -3, and the text is looked at once per group, where it shows the
       message of the group's latest failure. */
    CHECK(tavrinel_doc_set_font(doc, "Serif", 24) == -3);
    CHECK(tavrinel_doc_set_color(doc, 0) == -3);
    CHECK(tavrinel_doc_set_highlight(doc, 0, 0) == -3);
    CHECK(tavrinel_doc_set_case(doc, 1) == -3);
    CHECK(tavrinel_doc_toggle(doc, 1) == -3);
    CHECK(tavrinel_doc_clear_char_prop(doc, 1) == -3);
    CHECK_ERROR(NULL_DOC);
    CHECK(tavrinel_doc_set_alignment(doc, 1) == -3);
    CHECK(tavrinel_doc_para_props(doc, &para) == -3);
    CHECK(tavrinel_doc_set_para_props(doc, &para) == -3);
    CHECK(tavrinel_doc_set_para_style(doc, "Normal") == -3);
    /* Counts and other plain values have no room for a status, so a dead handle reads as 0. To
       tell it from an empty document, a caller needs a function that returns a status. */
    CHECK(tavrinel_doc_style_count(doc) == 0);
    CHECK(tavrinel_doc_style_info(doc, 0, &style) == -3);
    CHECK(tavrinel_doc_set_tabs(doc, &stop, 1) == -3);
    CHECK(tavrinel_doc_tab_count(doc) == 0);
    CHECK(tavrinel_doc_tab_at(doc, 0, &stop) == -3);
    CHECK(tavrinel_doc_set_list(doc, 1) == -3);
    CHECK(tavrinel_doc_list_kind(doc) == 0);
    CHECK(tavrinel_doc_list_level(doc, 1) == -3);
    CHECK(tavrinel_doc_restart_list(doc, 1) == -3);
    /* A yes/no question answers false, while the setter for the same property on the next line
       reports -3. */
    CHECK(!tavrinel_doc_hyphenation(doc));
    CHECK(tavrinel_doc_set_hyphenation(doc, 1) == -3);
    CHECK_ERROR(NULL_DOC);
    CHECK(tavrinel_doc_section_props(doc, &setup) == -3);
    CHECK(tavrinel_doc_set_section_props(doc, &setup) == -3);
    CHECK(tavrinel_doc_insert_section_break(doc, 0) == -3);
    CHECK(tavrinel_doc_edit_header_footer(doc, 0, 1) == -3);
    CHECK(tavrinel_doc_remove_header_footer(doc, 0, 1) == -3);
    CHECK(tavrinel_doc_set_page_number(doc, 0, 0) == -3);
    /* 0 is also the number passed to tavrinel_doc_set_story below, so this answer alone does not
       reveal a dead handle. */
    CHECK(tavrinel_doc_story(doc) == 0);
    CHECK(tavrinel_doc_set_story(doc, 0) == -3);
    CHECK(tavrinel_doc_insert_table(doc, 2, 2) == -3);
    CHECK(tavrinel_doc_row_pagination(doc, &flags) == -3);
    CHECK(tavrinel_doc_set_row_pagination(doc, 0, 1) == -3);
    CHECK(tavrinel_doc_edit_table(doc, 0) == -3);
    CHECK_ERROR(NULL_DOC);
    /* The four bytes are no real picture, which must not matter: the call has to stop at the
       handle. */
    CHECK(tavrinel_doc_insert_picture(doc, bytes, sizeof bytes, "image/png", 914400, 914400, NULL) == -3);
    CHECK(tavrinel_doc_picture_at(doc, 0, 0, 0, &hit) == -3);
    CHECK(tavrinel_doc_selected_picture(doc, &picture) == -3);
    CHECK(tavrinel_doc_set_picture(doc, &picture) == -3);
    CHECK_ERROR(NULL_DOC);
}

/* Every function given `doc` answers as for NULL: -3 with the null-document
 * text where it returns a status, 0 or false where it returns a value. */
static void check_null_answers(TavrinelDoc* doc) {
    char text[64];
    size_t length = 0;
    int32_t i32 = 0;
    int64_t a = 0, b = 0, c = 0, d = 0;
    /* 9 is neither of the two values a flag takes, so finding 0 later proves that the call wrote
       it. */
    uint8_t changed = 9;
    /* Room for 16 by 16 pixels of 4 bytes each, 1024 bytes in all; the 64 passed below is one row,
       16 * 4. */
    uint8_t pixels[16 * 16 * 4];
    TavrinelFormatMark mark;
    TavrinelRect rect;
    TavrinelCaretState state;

    /* Freeing comes first, so everything below also runs after it. For the handle already freed by
       the caller this is a second free, which must do nothing. */
    tavrinel_doc_free(doc);
    CHECK(tavrinel_doc_revision(doc) == 0);
    CHECK(!tavrinel_doc_can_undo(doc));
    CHECK(!tavrinel_doc_can_redo(doc));
    /* The output flag is cleared even though the call fails, so a caller that ignores the status
       does not read an old value. */
    CHECK(tavrinel_doc_undo(doc, &changed) == -3 && changed == 0);
    CHECK_ERROR(NULL_DOC);
    /* The undo call has just set the flag to 0; without this reset the redo check could pass on
       that leftover. */
    changed = 9;
    CHECK(tavrinel_doc_redo(doc, &changed) == -3 && changed == 0);
    /* The flag pointer may be NULL here; the status is still -3. */
    CHECK(tavrinel_doc_undo(doc, NULL) == -3);
    CHECK(tavrinel_doc_undo_label(doc, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_redo_label(doc, text, sizeof text, &length) == -3);
    CHECK_ERROR(NULL_DOC);

    CHECK(tavrinel_doc_page_count(doc) == 0);
    CHECK(tavrinel_doc_page_size(doc, 0, &a, &b) == -3);
    CHECK_ERROR(NULL_DOC);
    /* The arguments describe a buffer that fits the page area asked for, which leaves the handle
       as the cause of the failure. */
    CHECK(tavrinel_doc_render_page(doc, 0, 1.0f, pixels, 64, 16, 16) == -3);
    CHECK_ERROR(NULL_DOC);
    /* No output array is offered, just a capacity of 0 and a place for the length, and the dead
       handle is still reported. */
    CHECK(tavrinel_doc_band_prints(doc, 0, 1.0f, 16, 16, NULL, 0, &length) == -3);
    CHECK_ERROR(NULL_DOC);
    CHECK(tavrinel_doc_render_band(doc, 0, 1.0f, 16, 16, 0, pixels, 64) == -3);
    CHECK_ERROR(NULL_DOC);
    /* A count of 0 makes a loop over the lines of a dead handle end at once; asking for a
       particular line gives -3. */
    CHECK(tavrinel_doc_line_count(doc, 0) == 0);
    CHECK(tavrinel_doc_line(doc, 0, 0, &i32, &a, &b, &c, &d, text, sizeof text, &length) == -3);
    CHECK_ERROR(NULL_DOC);
    CHECK(tavrinel_doc_line_kind(doc, 0, 0) == 0);
    CHECK(!tavrinel_doc_line_repeated(doc, 0, 0));
    CHECK(tavrinel_doc_line_lang(doc, 0, 0, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_line_span(doc, 0, 0, 0, 1, &a, &b) == -3);
    CHECK(tavrinel_doc_format_marks(doc, 0, &mark, 1, &length) == -3);
    CHECK(tavrinel_doc_outline_count(doc) == 0);
    /* Both integer outputs go to the same variable, which is fine as neither value is read. */
    CHECK(tavrinel_doc_outline_item(doc, 0, &i32, &i32, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_kind_at(doc, 0, 0, 0) == 0);
    CHECK_ERROR(NULL_DOC);

    CHECK(tavrinel_doc_caret_kind(doc) == 0);
    CHECK(tavrinel_doc_caret_rect(doc, &i32, &a, &b, &c) == -3);
    CHECK(tavrinel_doc_caret_state(doc, &state) == -3);
    CHECK(tavrinel_doc_click(doc, 0, 0, 0, 1, 0) == -3);
    CHECK(tavrinel_doc_move(doc, 1, 0) == -3);
    CHECK(tavrinel_doc_select_all(doc) == -3);
    CHECK(tavrinel_doc_selected_text(doc, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_selection_rects(doc, 0, &rect, 1, &length) == -3);
    CHECK(tavrinel_doc_link_at_caret(doc, 0, text, sizeof text, &length) == -3);
    CHECK(!tavrinel_doc_is_on(doc, 1));
    CHECK_ERROR(NULL_DOC);

    /* Paragraphs follow the same split: the count answers 0, access by index answers -3. */
    CHECK(tavrinel_doc_para_count(doc) == 0);
    CHECK(tavrinel_doc_para_text(doc, 0, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_para_lang(doc, 0, text, sizeof text, &length) == -3);
    CHECK(tavrinel_doc_select_para(doc, 0, 0, 0) == -3);
    CHECK(tavrinel_doc_key(doc, 1, 0) == -3);
    CHECK(tavrinel_doc_insert_text(doc, "x", 1) == -3);
    CHECK(tavrinel_doc_paste_text(doc, "x", 1) == -3);
    CHECK_ERROR(NULL_DOC);
    /* Passes the same handle on, so the formatting functions are covered for each kind of dead
       handle as well. */
    check_null_formatting(doc);
}

/* Checks undo on a live document: with nothing to undo, with a buffer that is too small, and with
   a label that moves from undo to redo. */
static void check_frame_edges(void) {
    TavrinelDoc* doc = NULL;
    char label[32];
    size_t length = 99;
    uint8_t changed = 9;
    CHECK(tavrinel_doc_new(&doc) == 0 && doc != NULL);
    /* Having nothing to undo is no error: the status is 0 and the flag tells that nothing changed. */
    CHECK(tavrinel_doc_undo(doc, &changed) == 0 && changed == 0);
    /* A NULL buffer of size 0 is accepted as the label is empty. length starts at 99, so the 0
       must have been written by the call. */
    CHECK(tavrinel_doc_undo_label(doc, NULL, 0, &length) == 0 && length == 0);
    /* "удаление" is 16 bytes. */
    CHECK(tavrinel_doc_insert_text(doc, "ab", 2) == 0);
    /* This key press becomes the latest undo step, and the label checked below is the one it
       leaves. */
    CHECK(tavrinel_doc_key(doc, 1, 0) == 0);
    /* Fills the buffer with a marker, so that any byte the calls write can be told from one they
       leave alone. */
    memset(label, '#', sizeof label);
    /* Eight bytes cannot hold the 16-byte label. The call fails without writing part of it but
       still reports the needed length, so a caller can get a larger buffer and ask again. */
    CHECK(tavrinel_doc_undo_label(doc, label, 8, &length) == -3);
    CHECK(length == 16 && label[0] == '#');
    CHECK_ERROR("буфер 8 байт, нужно 16 / buffer too small");
    /* The length pointer is required even if the buffer is large enough. */
    CHECK(tavrinel_doc_undo_label(doc, label, sizeof label, NULL) == -3);
    CHECK_ERROR("указатель NULL / null pointer");
    CHECK(tavrinel_doc_undo_label(doc, label, sizeof label, &length) == 0);
    /* The marker at index 16 is still there: the label comes without a terminating zero, so
       callers must go by the length and not treat the buffer as a C string. */
    CHECK(length == 16 && memcmp(label, "удаление", 16) == 0 && label[16] == '#');
    /* Now there is a step to take back, so the flag is 1, in contrast to the undo on the new
       document. */
    CHECK(tavrinel_doc_undo(doc, &changed) == 0 && changed == 1);
    /* The undone step can be redone under a label of the same 16 bytes. */
    CHECK(tavrinel_doc_redo_label(doc, label, sizeof label, &length) == 0 && length == 16);
    tavrinel_doc_free(doc);
}

/* Passed to both threads: one document handle and one result flag, which is read after both have
   ended. */
struct Shared {
    TavrinelDoc* doc;
    int bad;
};

/* Edits and draws the shared document 100 times. The pixel buffer is on the thread's own stack, so
   the handle is what the two threads contend for. */
static void* use_shared(void* arg) {
    struct Shared* s = arg;
    uint8_t pixels[32 * 32 * 4];
    int i;
    for (i = 0; i < 100; ++i) {
        int statuses[3];
        int k;
        statuses[0] = tavrinel_doc_insert_text(s->doc, "word ", 5);
        /* Half scale into 32 by 32 pixels, with 32 * 4 = 128 bytes per row. */
        statuses[1] = tavrinel_doc_render_page(s->doc, 0, 0.5f, pixels, 32 * 4, 32, 32);
        statuses[2] = tavrinel_doc_key(s->doc, 1, 2);
        /* Either 0 or -5 is accepted, because the outcome of a single call depends on what the
           other thread is doing; any other status marks the run as bad. The flag stands in for
           CHECK, whose counter has no lock. */
        for (k = 0; k < 3; ++k)
            if (statuses[k] != 0 && statuses[k] != -5) s->bad = 1;
    }
    return NULL;
}

/* Lets two threads use one handle without any lock of their own, then checks that the document
   still answers. */
static void check_two_threads_on_one_handle(void) {
    struct Shared shared = {NULL, 0};
    pthread_t threads[2];
    int i;
    CHECK(tavrinel_doc_new(&shared.doc) == 0);
    for (i = 0; i < 2; ++i) CHECK(pthread_create(&threads[i], NULL, use_shared, &shared) == 0);
    /* Both joins must come before the flag is read and the document freed, since a running thread
       still uses both. */
    for (i = 0; i < 2; ++i) pthread_join(threads[i], NULL);
    CHECK(!shared.bad);
    /* The handle must still work after the contention; a dead one would give 0 pages. */
    CHECK(tavrinel_doc_page_count(shared.doc) >= 1);
    tavrinel_doc_free(shared.doc);
}

/* Entry point of the document checks; adds its failures to the caller's counter. */
void check_documents(int* failures) {
    TavrinelDoc* freed = NULL;
    /* Looks like a handle to nobody: a pointer into the program's own data. */
    static unsigned char forged[512];
    /* Has to stay ahead of the first check, as the macros count through this pointer. */
    failures_ = failures;
    check_null_answers(NULL);
    /* Makes a handle that was once live. The variable keeps its value after the free, which is
       what the next check needs. */
    CHECK(tavrinel_doc_new(&freed) == 0);
    tavrinel_doc_free(freed);
    /* No document is created between the free and these calls, so the old value cannot have come
       to name a new one. */
    check_null_answers(freed);
    /* The array is static and therefore zero-filled, and its address never came from
       tavrinel_doc_new. It must get the same answers as NULL. */
    check_null_answers((TavrinelDoc*)forged);
    check_frame_edges();
    check_two_threads_on_one_handle();
}
