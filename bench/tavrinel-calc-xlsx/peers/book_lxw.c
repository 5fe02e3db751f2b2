/* The benchmark book written with libxlsxwriter: prints "seconds peak_kib".
   bench-calc-xlsx-write-lxw OUT */
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>
#include <xlsxwriter.h>

/* The same sizes as in bench_write.cpp, to be changed together. Enum constants are constant
   expressions in C, so STYLES can size an ordinary array. */
enum { ROWS = 100000, COLS = 10, STYLES = 20, NOTES = 10000, RULES = 1000 };

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    struct timespec a, b;
    /* The clock starts before the workbook exists, so building the book counts as well as saving
       it. */
    clock_gettime(CLOCK_MONOTONIC, &a);
    lxw_workbook* wb = workbook_new(argv[1]);
    lxw_format* styles[STYLES];
    /* The five number formats by count of decimals, the same ones bench_write.cpp builds from i %
       5. */
    static const char* codes[] = {"0.", "0.0", "0.00", "0.000", "0.0000"};
    for (int i = 0; i < STYLES; ++i) {
        styles[i] = workbook_add_format(wb);
        if (i % 2) format_set_bold(styles[i]);
        format_set_num_format(styles[i], codes[i % 5]);
        format_set_font_color(styles[i], (lxw_color_t)((i * 4099) & 0xFFFFFF));
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
    /* Both buffers are reused for every cell. The longest formula, =SUM(A100000:D100000), takes 22
       bytes with its terminator. */
    char text[64], formula[64];
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) {
            lxw_format* st = styles[(r + c) % STYLES];
            if (c < 4) {
                worksheet_write_number(ws, r, c, r * 0.5 + c, st);
            } else if (c < 6) {
                snprintf(text, sizeof text, "repeated %d", r % 100);
                worksheet_write_string(ws, r, c, text, st);
            } else if (c < 8) {
                snprintf(text, sizeof text, "distinct %d", r * COLS + c);
                worksheet_write_string(ws, r, c, text, st);
            } else if (c == 8) {
                snprintf(formula, sizeof formula, "=A%d+B%d", r + 1, r + 1);
                worksheet_write_formula_num(ws, r, c, formula, st, r + 1.5);
            } else {
                snprintf(formula, sizeof formula, "=SUM(A%d:D%d)", r + 1, r + 1);
                worksheet_write_formula_num(ws, r, c, formula, st, 0);
            }
        }
    lxw_worksheet* notes = workbook_add_worksheet(wb, "Notes");
    lxw_format* red = workbook_add_format(wb);
    format_set_font_color(red, LXW_COLOR_RED);
    for (int k = 0; k < NOTES; ++k) {
        snprintf(text, sizeof text, "note %d", k);
        worksheet_write_comment(notes, k, 0, text);
    }
    for (int k = 0; k < RULES; ++k) {
        /* Zeroing the struct for each rule leaves the options not set below at their defaults. */
        lxw_conditional_format cf = {0};
        cf.type = LXW_CONDITIONAL_TYPE_CELL;
        cf.criteria = LXW_CONDITIONAL_CRITERIA_GREATER_THAN;
        cf.value = k;
        cf.format = red;
        worksheet_conditional_format_cell(notes, k, 1, &cf);
    }
    /* libxlsxwriter assembles and writes the file here and frees the workbook with its sheets and
       formats, so this must come before the second clock reading, and none of those pointers may
       be used afterwards. */
    int rc = workbook_close(wb);
    clock_gettime(CLOCK_MONOTONIC, &b);
    struct rusage u;
    /* On Linux ru_maxrss is in KiB, the unit the reader of this report expects. */
    getrusage(RUSAGE_SELF, &u);
    /* The nanosecond difference may be negative and still adds up: from 1.9 s to 3.1 s is 2 - 0.8
       = 1.2. */
    printf("%.3f %ld\n", (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) / 1e9, u.ru_maxrss);
    return rc;
}
