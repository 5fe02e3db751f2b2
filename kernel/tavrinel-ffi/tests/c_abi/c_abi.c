/* Calls the kernel interface through its C header, as a C program. With
 * "--layout" it prints the size and field offsets of the structures for the
 * layout check; with a folder it writes recovery copies there. */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "c_doc.h"
#include "fixtures.h"
#include "tavrinel-ffi/tavrinel.h"

/* A drift in the C header stops the build here, before a check can run against the wrong offsets.
   The numbers leave 512 bytes for signature (64 to 576), 64 for category (576 to 640) and 256 for
   description (640 to 896). */
_Static_assert(sizeof(TavrinelFunctionInfo) == 896, "TavrinelFunctionInfo size");
_Static_assert(offsetof(TavrinelFunctionInfo, signature) == 64, "signature offset");
_Static_assert(offsetof(TavrinelFunctionInfo, category) == 576, "category offset");
_Static_assert(offsetof(TavrinelFunctionInfo, description) == 640, "description offset");
/* The two indices sit side by side at 64 and 68, and prefix takes the 64 bytes from 72 to 136. */
_Static_assert(sizeof(TavrinelFormulaHint) == 136, "TavrinelFormulaHint size");
_Static_assert(offsetof(TavrinelFormulaHint, function_index) == 64, "function_index offset");
_Static_assert(offsetof(TavrinelFormulaHint, argument_index) == 68, "argument_index offset");
_Static_assert(offsetof(TavrinelFormulaHint, prefix) == 72, "prefix offset");

/* Shared with the document checks, which get its address from main. It is a plain int with no
   lock, so the worker threads report through their own result fields and the main thread turns
   those into failures after joining them. */
static int failures = 0;

/* Counts a failure and carries on, so one run can report several. The condition is evaluated once,
   which matters because many callers put the tested call itself inside it. The do/while wrapper
   makes the macro a single statement that takes a semicolon. */
#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                              \
        }                                                                            \
    } while (0)

/* Compares by content and treats a NULL text as a failure, printing "(null)" since %s must not be
   given a null pointer. The actual text is fetched once into a_ but not copied; expected is
   evaluated again for the message, so pass a plain literal or variable there. */
#define CHECK_TEXT(actual, expected)                                                                                 \
    do {                                                                                                             \
        const char* a_ = (actual);                                                                                   \
        if (a_ == NULL || strcmp(a_, (expected)) != 0) {                                                             \
            fprintf(stderr, "%s:%d: got \"%s\", want \"%s\"\n", __FILE__, __LINE__, a_ ? a_ : "(null)", (expected)); \
            ++failures;                                                                                              \
        }                                                                                                            \
    } while (0)

/* Writes one line per structure to stdout: its name, its size, then pairs of field name and
   offset. The first line, for example, starts with "TavrinelFunctionInfo 896" and ends with
   "category 576 description 640". Since sizes and offsets are all size_t, the compiler cannot
   notice two swapped arguments: the names in the format and the offsetof list must be kept in the
   same order by hand. */
static void print_layout(void) {
    printf("TavrinelFunctionInfo %zu name %zu signature %zu category %zu description %zu\n",
           sizeof(TavrinelFunctionInfo), offsetof(TavrinelFunctionInfo, name),
           offsetof(TavrinelFunctionInfo, signature), offsetof(TavrinelFunctionInfo, category),
           offsetof(TavrinelFunctionInfo, description));
    printf("TavrinelFormulaHint %zu function %zu function_index %zu argument_index %zu prefix %zu\n",
           sizeof(TavrinelFormulaHint), offsetof(TavrinelFormulaHint, function),
           offsetof(TavrinelFormulaHint, function_index), offsetof(TavrinelFormulaHint, argument_index),
           offsetof(TavrinelFormulaHint, prefix));
    /* From here on the structures have no static assertion in this file, so their layout shows
       only in this output. The reserved field is listed too, which makes a shift in the filler
       visible. */
    printf("TavrinelCellStyle %zu flags %zu color %zu fill %zu size %zu h_align %zu v_align %zu indent %zu reserved %zu "
           "border_style %zu border_color %zu font %zu\n",
           sizeof(TavrinelCellStyle), offsetof(TavrinelCellStyle, flags), offsetof(TavrinelCellStyle, color),
           offsetof(TavrinelCellStyle, fill), offsetof(TavrinelCellStyle, size), offsetof(TavrinelCellStyle, h_align),
           offsetof(TavrinelCellStyle, v_align), offsetof(TavrinelCellStyle, indent),
           offsetof(TavrinelCellStyle, reserved), offsetof(TavrinelCellStyle, border_style),
           offsetof(TavrinelCellStyle, border_color), offsetof(TavrinelCellStyle, font));
    printf("TavrinelBlockCell %zu parts %zu style %zu input_length %zu code_length %zu typed_length %zu\n",
           sizeof(TavrinelBlockCell), offsetof(TavrinelBlockCell, parts), offsetof(TavrinelBlockCell, style),
           offsetof(TavrinelBlockCell, input_length), offsetof(TavrinelBlockCell, code_length),
           offsetof(TavrinelBlockCell, typed_length));
    printf("TavrinelBlockUndo %zu lengths %zu styles %zu done %zu bytes %zu capacity %zu byte_count %zu written %zu\n",
           sizeof(TavrinelBlockUndo), offsetof(TavrinelBlockUndo, lengths), offsetof(TavrinelBlockUndo, styles),
           offsetof(TavrinelBlockUndo, done), offsetof(TavrinelBlockUndo, bytes), offsetof(TavrinelBlockUndo, capacity),
           offsetof(TavrinelBlockUndo, byte_count), offsetof(TavrinelBlockUndo, written));
    /* The format is built from adjacent literals that the compiler joins; the space that ends a
       piece keeps the next field name apart from the %zu before it. */
    printf("TavrinelTableInfo %zu name %zu sheet %zu first_row %zu first_col %zu last_row %zu last_col %zu "
           "header_rows %zu totals_rows %zu style %zu show_first_column %zu show_last_column %zu "
           "show_row_stripes %zu show_column_stripes %zu\n",
           sizeof(TavrinelTableInfo), offsetof(TavrinelTableInfo, name), offsetof(TavrinelTableInfo, sheet),
           offsetof(TavrinelTableInfo, first_row), offsetof(TavrinelTableInfo, first_col),
           offsetof(TavrinelTableInfo, last_row), offsetof(TavrinelTableInfo, last_col),
           offsetof(TavrinelTableInfo, header_rows), offsetof(TavrinelTableInfo, totals_rows),
           offsetof(TavrinelTableInfo, style), offsetof(TavrinelTableInfo, show_first_column),
           offsetof(TavrinelTableInfo, show_last_column), offsetof(TavrinelTableInfo, show_row_stripes),
           offsetof(TavrinelTableInfo, show_column_stripes));
    printf("TavrinelValidation %zu row1 %zu col1 %zu row2 %zu col2 %zu areas %zu kind %zu op %zu allow_blank %zu "
           "in_cell_list %zu show_input %zu show_error %zu error_style %zu\n",
           sizeof(TavrinelValidation), offsetof(TavrinelValidation, row1), offsetof(TavrinelValidation, col1),
           offsetof(TavrinelValidation, row2), offsetof(TavrinelValidation, col2),
           offsetof(TavrinelValidation, areas), offsetof(TavrinelValidation, kind), offsetof(TavrinelValidation, op),
           offsetof(TavrinelValidation, allow_blank), offsetof(TavrinelValidation, in_cell_list),
           offsetof(TavrinelValidation, show_input), offsetof(TavrinelValidation, show_error),
           offsetof(TavrinelValidation, error_style));
    /* Takes 22 values: the size and 21 offsets. A field added to the structure needs its name in
       the format and its offsetof at the same position below. */
    printf("TavrinelPageSetup %zu landscape %zu fit_to_page %zu grid_lines %zu headings %zu center_horizontally %zu "
           "center_vertically %zu has_print_area %zu paper_size %zu scale %zu fit_width %zu fit_height %zu "
           "margin_left_mm %zu margin_right_mm %zu margin_top_mm %zu margin_bottom_mm %zu margin_header_mm %zu "
           "margin_footer_mm %zu area_first_row %zu area_first_col %zu area_last_row %zu area_last_col %zu\n",
           sizeof(TavrinelPageSetup), offsetof(TavrinelPageSetup, landscape), offsetof(TavrinelPageSetup, fit_to_page),
           offsetof(TavrinelPageSetup, grid_lines), offsetof(TavrinelPageSetup, headings),
           offsetof(TavrinelPageSetup, center_horizontally), offsetof(TavrinelPageSetup, center_vertically),
           offsetof(TavrinelPageSetup, has_print_area), offsetof(TavrinelPageSetup, paper_size),
           offsetof(TavrinelPageSetup, scale), offsetof(TavrinelPageSetup, fit_width),
           offsetof(TavrinelPageSetup, fit_height), offsetof(TavrinelPageSetup, margin_left_mm),
           offsetof(TavrinelPageSetup, margin_right_mm), offsetof(TavrinelPageSetup, margin_top_mm),
           offsetof(TavrinelPageSetup, margin_bottom_mm), offsetof(TavrinelPageSetup, margin_header_mm),
           offsetof(TavrinelPageSetup, margin_footer_mm), offsetof(TavrinelPageSetup, area_first_row),
           offsetof(TavrinelPageSetup, area_first_col), offsetof(TavrinelPageSetup, area_last_row),
           offsetof(TavrinelPageSetup, area_last_col));
    /* Takes 23 values: the size and 22 offsets, in the order of the names in the format. */
    printf("TavrinelPrintPage %zu row_first %zu col_first %zu row_last %zu col_last %zu area_row_first %zu "
           "area_col_first %zu area_row_last %zu area_col_last %zu area_index %zu repeat_rows %zu repeat_cols %zu "
           "title_row_first %zu title_row_last %zu title_col_first %zu title_col_last %zu page_width %zu "
           "page_height %zu origin_x %zu origin_y %zu heading_width %zu heading_height %zu scale %zu\n",
           sizeof(TavrinelPrintPage), offsetof(TavrinelPrintPage, row_first), offsetof(TavrinelPrintPage, col_first),
           offsetof(TavrinelPrintPage, row_last), offsetof(TavrinelPrintPage, col_last),
           offsetof(TavrinelPrintPage, area_row_first), offsetof(TavrinelPrintPage, area_col_first),
           offsetof(TavrinelPrintPage, area_row_last), offsetof(TavrinelPrintPage, area_col_last),
           offsetof(TavrinelPrintPage, area_index), offsetof(TavrinelPrintPage, repeat_rows),
           offsetof(TavrinelPrintPage, repeat_cols), offsetof(TavrinelPrintPage, title_row_first),
           offsetof(TavrinelPrintPage, title_row_last), offsetof(TavrinelPrintPage, title_col_first),
           offsetof(TavrinelPrintPage, title_col_last), offsetof(TavrinelPrintPage, page_width),
           offsetof(TavrinelPrintPage, page_height), offsetof(TavrinelPrintPage, origin_x),
           offsetof(TavrinelPrintPage, origin_y), offsetof(TavrinelPrintPage, heading_width),
           offsetof(TavrinelPrintPage, heading_height), offsetof(TavrinelPrintPage, scale));
    printf("TavrinelFilterCond %zu kind %zu mode %zu top %zu percent %zu count %zu code1 %zu code2 %zu amount %zu "
           "text1 %zu text2 %zu\n",
           sizeof(TavrinelFilterCond), offsetof(TavrinelFilterCond, kind), offsetof(TavrinelFilterCond, mode),
           offsetof(TavrinelFilterCond, top), offsetof(TavrinelFilterCond, percent),
           offsetof(TavrinelFilterCond, count), offsetof(TavrinelFilterCond, code1),
           offsetof(TavrinelFilterCond, code2), offsetof(TavrinelFilterCond, amount),
           offsetof(TavrinelFilterCond, text1), offsetof(TavrinelFilterCond, text2));
    printf("TavrinelCondRule %zu kind %zu param %zu range_count %zu ranges %zu flags %zu font_color %zu fill_color %zu "
           "point_count %zu point_types %zu point_values %zu point_colors %zu text1 %zu text2 %zu\n",
           sizeof(TavrinelCondRule), offsetof(TavrinelCondRule, kind), offsetof(TavrinelCondRule, param),
           offsetof(TavrinelCondRule, range_count), offsetof(TavrinelCondRule, ranges),
           offsetof(TavrinelCondRule, flags), offsetof(TavrinelCondRule, font_color),
           offsetof(TavrinelCondRule, fill_color), offsetof(TavrinelCondRule, point_count),
           offsetof(TavrinelCondRule, point_types), offsetof(TavrinelCondRule, point_values),
           offsetof(TavrinelCondRule, point_colors), offsetof(TavrinelCondRule, text1),
           offsetof(TavrinelCondRule, text2));
}

/* Thread body that stores 1 in the int behind out if this thread's error text is present but
   empty, and 0 otherwise. */
static void* fresh_thread(void* out) {
    /* This has to be the thread's first library call, since an earlier failing one would fill the
       text. */
    const char* text = tavrinel_last_error();
    *(int*)out = text != NULL && text[0] == '\0';
    return NULL;
}

/* Shows that error text belongs to a thread: the main thread fails first, so a slot shared by the
   whole process would hand its message to the new thread. */
static void check_new_thread_has_empty_slot(void) {
    pthread_t thread;
    /* Starts at 0 so that a thread that never ran counts as a failure. */
    int empty = 0;
    /* The length is given apart from the text; "this thread failed" is 18 bytes without its
       terminator. */
    fixture_fail("this thread failed", 18);
    CHECK(pthread_create(&thread, NULL, fresh_thread, &empty) == 0);
    /* The join makes the thread's write to empty visible here, so the value must not be read
       earlier. */
    pthread_join(thread, NULL);
    CHECK(empty);
}

/* A successful call leaves the previous error text in place. Callers therefore have to look at the
   status first, as a non-empty text does not mean that the latest call failed. */
static void check_message_survives_success(void) {
    TavrinelFunctionInfo info;
    /* Index 0 is valid, as the next call shows, so the null output pointer is the one thing wrong
       here. */
    CHECK(tavrinel_function_info("en", 0, NULL) == -3);
    CHECK(tavrinel_function_info("en", 0, &info) == 0);
    /* A second success, through another function and with NULL for the language, before the old
       text is read back. */
    CHECK(tavrinel_function_count(NULL) > 0);
    CHECK_TEXT(tavrinel_last_error(), "out NULL / null out");
}

/* State of one racing thread. The barrier is common to both threads; the other fields belong to
   one thread while it runs. */
struct Racer {
    pthread_barrier_t* barrier;
    int index;
    /* The longest text used takes 49 bytes plus the terminator, because each Cyrillic letter is
       two bytes in UTF-8. */
    char expected[96];
    /* Written by the thread and read by the main thread after the join. */
    int ok;
};

/* Makes the two threads fail at about the same moment, then has each read its text once both have
   failed. If they shared one slot, it could not hold both numbers, and at least one thread would
   find the wrong text. */
static void* racer(void* arg) {
    struct Racer* r = arg;
    int round;
    r->ok = 1;
    /* A mismatch sets ok to 0 but does not leave the loop. Both threads must reach the barrier
       equally often, or the remaining one would wait forever. */
    for (round = 0; round < 200; ++round) {
        pthread_barrier_wait(r->barrier);
        /* The zeroed compound literal is a valid output that nobody reads, which leaves the index
           as the reason for -3. */
        if (tavrinel_function_info("ru", r->index, &(TavrinelFunctionInfo){{0}}) != -3) r->ok = 0;
        /* Holds both threads until each has recorded its failure; reading before this point could
           miss an overwrite by the other thread. */
        pthread_barrier_wait(r->barrier);
        if (strcmp(tavrinel_last_error(), r->expected) != 0) r->ok = 0;
    }
    return NULL;
}

/* Runs two racers with different bad indices, 100000 and 100001, so that their expected texts
   differ. Barrier and racers live on this stack frame, which is why both threads are joined before
   it returns. */
static void check_threads_read_their_own_text(void) {
    pthread_barrier_t barrier;
    pthread_t threads[2];
    struct Racer racers[2];
    int i;
    /* The count must equal the number of racers: with fewer arrivals the barrier would not open. */
    pthread_barrier_init(&barrier, NULL, 2);
    for (i = 0; i < 2; ++i) {
        racers[i].barrier = &barrier;
        racers[i].index = 100000 + i;
        snprintf(racers[i].expected, sizeof racers[i].expected, "нет функции %d / no function %d", 100000 + i,
                 100000 + i);
        CHECK(pthread_create(&threads[i], NULL, racer, &racers[i]) == 0);
    }
    for (i = 0; i < 2; ++i) {
        pthread_join(threads[i], NULL);
        CHECK(racers[i].ok);
    }
    /* Destroyed after both joins, as no thread may still be waiting on it. */
    pthread_barrier_destroy(&barrier);
}

/* Error text is handed out as a C string, so a zero byte inside a message would cut it short. Each
   one becomes a space instead, and the two neighbouring zeros give two spaces. */
static void check_nul_reads_as_space(void) {
    fixture_fail("a\0b\0\0c", 6);
    /* Seven bytes cover the six characters and the terminator, so trailing extra text would fail
       as well. */
    CHECK(memcmp(tavrinel_last_error(), "a b  c", 7) == 0);
}

/* Pins the text, the number and the ABI version together. 2308 is 9 * 256 + 4, in agreement with
   the text 0.9.4, so a new release has to change both expectations. */
static void check_versions(void) {
    CHECK_TEXT(tavrinel_version(), "0.9.4");
    CHECK(tavrinel_version_number() == 2308u);
    CHECK(tavrinel_abi_version() == 1);
}

struct Requester {
    TavrinelCancelToken* token;
};

/* Requests cancellation from a thread other than the one that started the operation. */
static void* requester(void* arg) {
    tavrinel_cancel_request(((struct Requester*)arg)->token);
    return NULL;
}

/* Follows one token that is cancelled and one that is not, and checks that the operation and the
   caller can let go of a token in either order. */
static void check_cancel_tokens(void) {
    TavrinelCancelToken* token;
    FixtureOperation* operation;
    struct Requester r;
    pthread_t thread;

    /* Both calls must accept NULL and do nothing. */
    tavrinel_cancel_request(NULL);
    tavrinel_cancel_free(NULL);

    token = tavrinel_cancel_new();
    CHECK(token != NULL);
    operation = fixture_operation_start(token);
    /* Checked before the request, so that the later positive answer can only come from the
       request. */
    CHECK(!fixture_operation_cancelled(operation));
    r.token = token;
    CHECK(pthread_create(&thread, NULL, requester, &r) == 0);
    /* After the join the request has been made, so the next check does not depend on timing. */
    pthread_join(thread, NULL);
    CHECK(fixture_operation_cancelled(operation));
    /* The operation keeps its own reference past the caller's free. */
    tavrinel_cancel_free(token);
    CHECK(fixture_operation_cancelled(operation));
    /* A cancelled operation finishes with -8, a status of its own, distinct from the -3 that bad
       arguments give. */
    CHECK(fixture_operation_finish(operation) == -8);
    CHECK_TEXT(tavrinel_last_error(), "Операция отменена / operation cancelled");

    /* The second token is never cancelled: its operation finishes with 0, so the first request has
       not leaked into it. Here the token is freed after the operation ends, the reverse of the
       order above. */
    token = tavrinel_cancel_new();
    operation = fixture_operation_start(token);
    CHECK(fixture_operation_finish(operation) == 0);
    tavrinel_cancel_free(token);
}

/* Checks the bounds of the function list and the hint for a partly typed formula. */
static void check_function_help(void) {
    TavrinelFunctionInfo info;
    TavrinelFormulaHint hint;
    int count = tavrinel_function_count("ru");
    CHECK(count > 0);
    /* The count must not depend on the language, so an index obtained under one language stays in
       range under another. */
    CHECK(count == tavrinel_function_count(NULL));
    CHECK(count == tavrinel_function_count("en"));
    /* Valid indices run from 0 to count - 1; this takes the last one, and the call with count
       below is the first one past the end. */
    CHECK(tavrinel_function_info(NULL, count - 1, &info) == 0);
    CHECK(info.name[0] != '\0');
    CHECK(tavrinel_function_info(NULL, count, &info) == -3);
    CHECK(tavrinel_function_info(NULL, -1, &info) == -3);
    /* The index -1 shows up as 4294967295 in the message, which is its value as an unsigned 32-bit
       number (2^32 - 1). */
    CHECK_TEXT(tavrinel_last_error(), "нет функции 4294967295 / no function 4294967295");
    /* NULL with length 0 counts as an empty formula: the call succeeds and reports no function,
       with index -1 and empty strings. */
    CHECK(tavrinel_formula_hint("en", NULL, 0, 0, &hint) == 0);
    CHECK(hint.function[0] == '\0' && hint.function_index == -1 && hint.prefix[0] == '\0');
    /* With a length of 1 the same NULL would have to be read, so it is refused. */
    CHECK(tavrinel_formula_hint("en", NULL, 1, 0, &hint) == -3);
    CHECK_TEXT(tavrinel_last_error(), "указатель NULL / null pointer");
    /* The text is 7 bytes long and the position 7 lies after the comma. Arguments are counted from
       0, so the hint points at argument 1, the second one of SUM. */
    CHECK(tavrinel_formula_hint("en", "=SUM(1,", 7, 7, &hint) == 0);
    CHECK_TEXT(hint.function, "SUM");
    CHECK(hint.argument_index == 1 && hint.function_index >= 0);
}

/* Returns -1 if stat fails, which keeps a missing file apart from an empty one of size 0. */
static long file_size(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_size : -1;
}

/* Tries the refused arguments first, then real writes. The order matters, as the check that no
   file exists is only meaningful before the first successful write. The folder must already exist. */
static void check_recovery_snapshots(const char* folder) {
    char path[4096];
    TavrinelRecoverySnapshot* snapshot = fixture_snapshot("notice");
    snprintf(path, sizeof path, "%s/copy.kzx", folder);

    CHECK(tavrinel_recovery_snapshot_write(NULL, path, NULL) == -3);
    CHECK_TEXT(tavrinel_last_error(), "снимок NULL / null snapshot");
    CHECK(tavrinel_recovery_snapshot_write(snapshot, NULL, NULL) == -3);
    CHECK_TEXT(tavrinel_last_error(), "путь NULL / null path");
    /* The byte 0xff cannot occur anywhere in UTF-8. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, "/tmp/\xff.kzx", NULL) == -3);
    CHECK_TEXT(tavrinel_last_error(), "путь не UTF-8 / path is not UTF-8");
    /* 0xc3 opens a two-byte sequence, but 0x28 is no continuation byte. The path is valid here, so
       it is the third argument that is refused. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, path, "\xc3\x28") == -3);
    CHECK_TEXT(tavrinel_last_error(), "путь не UTF-8 / path is not UTF-8");
    /* None of the refused calls may have created the file. */
    CHECK(file_size(path) == -1);

    /* The same snapshot may be written again. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, path, NULL) == 0);
    /* An empty third argument is accepted like NULL, and the existing file at this path does not
       stop the write. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, path, "") == 0);
    CHECK(file_size(path) > 0);
    snprintf(path, sizeof path, "%s/sealed.kzx", folder);
    /* The non-ASCII third argument is valid UTF-8 and has to be accepted. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, path, "пароль") == 0);
    snprintf(path, sizeof path, "%s/missing/copy.kzx", folder);
    /* The parent folder does not exist and is not created. That is a file error, -1, not the -3 of
       a bad argument. */
    CHECK(tavrinel_recovery_snapshot_write(snapshot, path, NULL) == -1);
    /* Compares only the length of the path: the message must begin with it, while the wording
       after it is left open. */
    CHECK(strncmp(tavrinel_last_error(), path, strlen(path)) == 0);

    tavrinel_recovery_snapshot_free(snapshot);
    tavrinel_recovery_snapshot_free(NULL);
}

/* Returns 0 if every check held, 1 if some failed and 2 if the temporary folder could not be made. */
int main(int argc, char** argv) {
    /* An array, not a pointer to a literal, because mkdtemp replaces the six X characters in
       place. */
    char folder[] = "/tmp/tavrinel-ffi-c-XXXXXX";
    char command[128];
    /* Leaves before any check runs or a folder is made, so stdout holds nothing but the layout
       lines. */
    if (argc > 1 && strcmp(argv[1], "--layout") == 0) {
        print_layout();
        print_doc_layout();
        return 0;
    }
    if (mkdtemp(folder) == NULL) return 2;

    check_new_thread_has_empty_slot();
    check_message_survives_success();
    check_threads_read_their_own_text();
    check_nul_reads_as_space();
    check_versions();
    check_cancel_tokens();
    check_function_help();
    check_recovery_snapshots(folder);
    /* Passes the counter by address, so failures in the document checks reach the same total and
       exit status. */
    check_documents(&failures);

    /* Removes the folder together with the copies written into it, so it must come after the last
       check that uses it. The command needs 35 characters, well within the buffer. */
    snprintf(command, sizeof command, "rm -rf '%s'", folder);
    /* A failed cleanup counts as a failure too and turns the exit status to 1. */
    if (system(command) != 0) ++failures;
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
