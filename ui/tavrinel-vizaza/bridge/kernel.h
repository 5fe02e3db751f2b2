/*
 * Supplies the workbook adapter with a table of function pointers into the C kernel, reached
 * through kernel() and preset to the functions tavrinel.h declares. The wrappers in layout.cpp,
 * looks.cpp and print.cpp call through it and take a zero status as success. On another status
 * they return the last error's text or fall back to a default or empty answer, depending on the
 * question. They share the table behind the returned reference, so a replaced entry affects later
 * calls from those wrappers until it is put back.
 */
#pragma once
// The one table every kernel call of the workbook adapter goes through: the
// real functions by default, so tests can count calls or make one fail.
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_vizaza::book {

struct Kernel {
    decltype(&tavrinel_last_error) last_error = &tavrinel_last_error;
    decltype(&tavrinel_version) version = &tavrinel_version;
    decltype(&tavrinel_book_new) book_new = &tavrinel_book_new;
    decltype(&tavrinel_book_open) open = &tavrinel_book_open;
    decltype(&tavrinel_book_open_stored) open_stored = &tavrinel_book_open_stored;
    decltype(&tavrinel_book_free) free = &tavrinel_book_free;
    decltype(&tavrinel_book_snapshot) snapshot = &tavrinel_book_snapshot;
    decltype(&tavrinel_book_restore) restore = &tavrinel_book_restore;
    decltype(&tavrinel_book_set_input) set_input = &tavrinel_book_set_input;
    decltype(&tavrinel_book_set_input_deferred) set_input_deferred = &tavrinel_book_set_input_deferred;
    decltype(&tavrinel_book_chain_trial) chain_trial = &tavrinel_book_chain_trial;
    decltype(&tavrinel_book_set_input_rows) set_input_rows = &tavrinel_book_set_input_rows;
    decltype(&tavrinel_book_cell_input) cell_input = &tavrinel_book_cell_input;
    decltype(&tavrinel_book_cell_text) cell_text = &tavrinel_book_cell_text;
    decltype(&tavrinel_book_cell_value) cell_value = &tavrinel_book_cell_value;
    decltype(&tavrinel_book_cell_format) cell_format = &tavrinel_book_cell_format;
    decltype(&tavrinel_book_range_cells) range_cells = &tavrinel_book_range_cells;
    decltype(&tavrinel_book_range_values) range_values = &tavrinel_book_range_values;
    decltype(&tavrinel_book_column_texts) column_texts = &tavrinel_book_column_texts;
    decltype(&tavrinel_book_write_block) write_block = &tavrinel_book_write_block;
    decltype(&tavrinel_book_used_range) used_range = &tavrinel_book_used_range;
    decltype(&tavrinel_book_sheet_count) sheet_count = &tavrinel_book_sheet_count;
    // PrintJob::from_ptr reads names through this with a buffer, its capacity and a length to
    // fill, the shape read_string works with. It is called once for each page of a job, so a count
    // of these calls grows with the pages, not with the sheets.
    decltype(&tavrinel_book_sheet_name) sheet_name = &tavrinel_book_sheet_name;
    decltype(&tavrinel_book_recalculate) recalculate = &tavrinel_book_recalculate;
    decltype(&tavrinel_book_recalculate_cancellable) recalculate_cancellable = &tavrinel_book_recalculate_cancellable;
    decltype(&tavrinel_book_recalculate_first) recalculate_first = &tavrinel_book_recalculate_first;
    decltype(&tavrinel_book_recalculation_waits) recalculation_waits = &tavrinel_book_recalculation_waits;
    decltype(&tavrinel_book_hold_recalculation) hold_recalculation = &tavrinel_book_hold_recalculation;
    decltype(&tavrinel_book_show_stored) show_stored = &tavrinel_book_show_stored;
    decltype(&tavrinel_book_cells_waiting) cells_waiting = &tavrinel_book_cells_waiting;
    decltype(&tavrinel_book_save_as) save_as = &tavrinel_book_save_as;
    decltype(&tavrinel_book_save_xlsx) save_xlsx = &tavrinel_book_save_xlsx;
    decltype(&tavrinel_book_save_recovery_xlsx) save_recovery_xlsx = &tavrinel_book_save_recovery_xlsx;
    decltype(&tavrinel_book_notice_count) notice_count = &tavrinel_book_notice_count;
    decltype(&tavrinel_book_notice) notice = &tavrinel_book_notice;
    decltype(&tavrinel_book_add_sheet) add_sheet = &tavrinel_book_add_sheet;
    decltype(&tavrinel_book_move_sheet) move_sheet = &tavrinel_book_move_sheet;
    decltype(&tavrinel_book_rename_sheet) rename_sheet = &tavrinel_book_rename_sheet;
    decltype(&tavrinel_book_range_styles) range_styles = &tavrinel_book_range_styles;
    decltype(&tavrinel_book_set_cell_style) set_cell_style = &tavrinel_book_set_cell_style;
    decltype(&tavrinel_book_range_style_runs) range_style_runs = &tavrinel_book_range_style_runs;
    decltype(&tavrinel_book_write_style_runs) write_style_runs = &tavrinel_book_write_style_runs;
    decltype(&tavrinel_book_range_code_runs) range_code_runs = &tavrinel_book_range_code_runs;
    decltype(&tavrinel_book_write_code_runs) write_code_runs = &tavrinel_book_write_code_runs;
    decltype(&tavrinel_book_set_format) set_format = &tavrinel_book_set_format;
    decltype(&tavrinel_book_set_hidden) set_hidden = &tavrinel_book_set_hidden;
    decltype(&tavrinel_book_set_hidden_rows) set_hidden_rows = &tavrinel_book_set_hidden_rows;
    decltype(&tavrinel_book_filter_rows) filter_rows = &tavrinel_book_filter_rows;
    decltype(&tavrinel_book_set_filter_rows) set_filter_rows = &tavrinel_book_set_filter_rows;
    decltype(&tavrinel_book_find) find = &tavrinel_book_find;
    decltype(&tavrinel_book_merge_count) merge_count = &tavrinel_book_merge_count;
    decltype(&tavrinel_book_merge_at) merge_at = &tavrinel_book_merge_at;
    decltype(&tavrinel_book_auto_row_heights) auto_row_heights = &tavrinel_book_auto_row_heights;
    decltype(&tavrinel_book_protect_sheet) protect_sheet = &tavrinel_book_protect_sheet;
    decltype(&tavrinel_book_protect_workbook) protect_workbook = &tavrinel_book_protect_workbook;
    decltype(&tavrinel_book_sheet_protection) sheet_protection = &tavrinel_book_sheet_protection;
    decltype(&tavrinel_book_autofilter) autofilter = &tavrinel_book_autofilter;
    decltype(&tavrinel_book_workbook_protection) workbook_protection = &tavrinel_book_workbook_protection;
    decltype(&tavrinel_book_protected_range_count) protected_range_count = &tavrinel_book_protected_range_count;
    decltype(&tavrinel_book_protected_range) protected_range = &tavrinel_book_protected_range;
    decltype(&tavrinel_book_add_protected_range) add_protected_range = &tavrinel_book_add_protected_range;
    decltype(&tavrinel_book_unlock_protected_range) unlock_protected_range = &tavrinel_book_unlock_protected_range;
    decltype(&tavrinel_book_cell_protection) cell_protection = &tavrinel_book_cell_protection;
    decltype(&tavrinel_book_set_cell_protection) set_cell_protection = &tavrinel_book_set_cell_protection;
    decltype(&tavrinel_book_remove_protected_range) remove_protected_range = &tavrinel_book_remove_protected_range;
    decltype(&tavrinel_book_password_try) password_try = &tavrinel_book_password_try;
    decltype(&tavrinel_password_try_run) password_try_run = &tavrinel_password_try_run;
    decltype(&tavrinel_book_password_apply) password_apply = &tavrinel_book_password_apply;
    decltype(&tavrinel_password_try_free) password_try_free = &tavrinel_password_try_free;
    decltype(&tavrinel_book_cell_edit_state) cell_edit_state = &tavrinel_book_cell_edit_state;
    decltype(&tavrinel_function_count) function_count = &tavrinel_function_count;
    decltype(&tavrinel_function_info) function_info = &tavrinel_function_info;
    decltype(&tavrinel_formula_hint) formula_hint = &tavrinel_formula_hint;
    // Structure, notes and weights of the window's undo steps (edits.h).
    decltype(&tavrinel_book_retained_bytes) retained_bytes = &tavrinel_book_retained_bytes;
    decltype(&tavrinel_book_retained_apart) retained_apart = &tavrinel_book_retained_apart;
    decltype(&tavrinel_book_cell_style) cell_style = &tavrinel_book_cell_style;
    decltype(&tavrinel_book_delete_sheet) delete_sheet = &tavrinel_book_delete_sheet;
    decltype(&tavrinel_book_sheet_hidden) sheet_hidden = &tavrinel_book_sheet_hidden;
    decltype(&tavrinel_book_set_sheet_hidden) set_sheet_hidden = &tavrinel_book_set_sheet_hidden;
    decltype(&tavrinel_book_insert_rows) insert_rows = &tavrinel_book_insert_rows;
    decltype(&tavrinel_book_insert_rows_before) insert_rows_before = &tavrinel_book_insert_rows_before;
    decltype(&tavrinel_book_insert_cols) insert_cols = &tavrinel_book_insert_cols;
    decltype(&tavrinel_book_delete_rows) delete_rows = &tavrinel_book_delete_rows;
    decltype(&tavrinel_book_delete_cols) delete_cols = &tavrinel_book_delete_cols;
    decltype(&tavrinel_book_is_hidden) is_hidden = &tavrinel_book_is_hidden;
    decltype(&tavrinel_book_hidden_lines) hidden_lines = &tavrinel_book_hidden_lines;
    decltype(&tavrinel_book_merge) merge = &tavrinel_book_merge;
    decltype(&tavrinel_book_unmerge) unmerge = &tavrinel_book_unmerge;
    decltype(&tavrinel_book_move_range) move_range = &tavrinel_book_move_range;
    decltype(&tavrinel_book_carry_rows) carry_rows = &tavrinel_book_carry_rows;
    // The set_freeze wrapper in layout.cpp goes through the set_freeze entry further down, not
    // this one, so a test of that wrapper has to replace the other entry.
    decltype(&tavrinel_book_freeze) freeze = &tavrinel_book_freeze;
    // Autofilter conditions, notes, links, conditional formats and outlines.
    decltype(&tavrinel_book_filter_cond) filter_cond = &tavrinel_book_filter_cond;
    decltype(&tavrinel_book_set_filter_cond) set_filter_cond = &tavrinel_book_set_filter_cond;
    decltype(&tavrinel_book_filter_value_count) filter_value_count = &tavrinel_book_filter_value_count;
    decltype(&tavrinel_book_filter_value) filter_value = &tavrinel_book_filter_value;
    decltype(&tavrinel_book_set_filter_values) set_filter_values = &tavrinel_book_set_filter_values;
    decltype(&tavrinel_book_filter_date_count) filter_date_count = &tavrinel_book_filter_date_count;
    decltype(&tavrinel_book_filter_date) filter_date = &tavrinel_book_filter_date;
    decltype(&tavrinel_book_set_autofilter) set_autofilter = &tavrinel_book_set_autofilter;
    decltype(&tavrinel_book_set_filter_dates) set_filter_dates = &tavrinel_book_set_filter_dates;
    decltype(&tavrinel_book_set_filter_none_selected) set_filter_none_selected =
        &tavrinel_book_set_filter_none_selected;
    decltype(&tavrinel_book_filter_row_visible) filter_row_visible = &tavrinel_book_filter_row_visible;
    decltype(&tavrinel_book_filter_button_hidden) filter_button_hidden = &tavrinel_book_filter_button_hidden;
    decltype(&tavrinel_book_cell_date) cell_date = &tavrinel_book_cell_date;
    decltype(&tavrinel_book_comment) comment = &tavrinel_book_comment;
    decltype(&tavrinel_book_comment_count) comment_count = &tavrinel_book_comment_count;
    decltype(&tavrinel_book_comment_at) comment_at = &tavrinel_book_comment_at;
    decltype(&tavrinel_book_set_comment) set_comment = &tavrinel_book_set_comment;
    decltype(&tavrinel_book_hyperlink) hyperlink = &tavrinel_book_hyperlink;
    decltype(&tavrinel_book_set_hyperlink) set_hyperlink = &tavrinel_book_set_hyperlink;
    decltype(&tavrinel_book_cond_count) cond_count = &tavrinel_book_cond_count;
    decltype(&tavrinel_book_cond_rule) cond_rule = &tavrinel_book_cond_rule;
    decltype(&tavrinel_book_cond_clear) cond_clear = &tavrinel_book_cond_clear;
    decltype(&tavrinel_book_cond_add) cond_add = &tavrinel_book_cond_add;
    decltype(&tavrinel_book_cond_replace) cond_replace = &tavrinel_book_cond_replace;
    decltype(&tavrinel_book_outline_level) outline_level = &tavrinel_book_outline_level;
    decltype(&tavrinel_book_outline_max) outline_max = &tavrinel_book_outline_max;
    decltype(&tavrinel_book_set_outline_collapsed) set_outline_collapsed = &tavrinel_book_set_outline_collapsed;
    decltype(&tavrinel_book_set_outline_level) set_outline_level = &tavrinel_book_set_outline_level;
    decltype(&tavrinel_book_outline_summary) outline_summary = &tavrinel_book_outline_summary;
    decltype(&tavrinel_book_set_outline_summary) set_outline_summary = &tavrinel_book_set_outline_summary;
    decltype(&tavrinel_book_shift_cells) shift_cells = &tavrinel_book_shift_cells;
    // Page setup, breaks, print ranges and print jobs.
    decltype(&tavrinel_book_page_setup) page_setup = &tavrinel_book_page_setup;
    // Takes the whole setup at once, so a caller that changes one field must start from the stored
    // setup or lose the other fields. The overlay function in pagination.cpp exists for that.
    decltype(&tavrinel_book_set_page_setup) set_page_setup = &tavrinel_book_set_page_setup;
    // The number after the sheet picks which text is read. Book::header_footer turns a failure
    // into an empty string, so its callers cannot tell a failed read from a text that is empty.
    decltype(&tavrinel_book_header_footer) header_footer = &tavrinel_book_header_footer;
    decltype(&tavrinel_book_set_header_footer) set_header_footer = &tavrinel_book_set_header_footer;
    // Called twice by Book::page_breaks, first with no buffer to learn the count and then to fill
    // an array of that size. The kind is 1 for row breaks and 0 for column breaks, as print_pages
    // asks for them.
    decltype(&tavrinel_book_page_breaks) page_breaks = &tavrinel_book_page_breaks;
    // Receives a pointer and a count taken from a span. An empty span gives a count of 0, and its
    // pointer may then be null.
    decltype(&tavrinel_book_set_page_breaks) set_page_breaks = &tavrinel_book_set_page_breaks;
    // Kind 0 reads the print areas and kind 1 the print titles, each as one text.
    // Book::print_ranges asks for them in that order and stops at the first failure.
    decltype(&tavrinel_book_print_ranges) print_ranges = &tavrinel_book_print_ranges;
    // Takes areas and titles together as NUL-terminated texts, so replacing one of them means
    // passing the current text of the other as well.
    decltype(&tavrinel_book_set_print_ranges) set_print_ranges = &tavrinel_book_set_print_ranges;
    // A null pointer stands for no area. Otherwise the pointer leads to four numbers in the order
    // first row, first column, last row, last column.
    decltype(&tavrinel_book_replace_print_area) replace_print_area = &tavrinel_book_replace_print_area;
    // Hands back a job through its last argument, and the caller then owns it. Book::print_job
    // accepts it only when the status is zero and the pointer is set, so a replacement that
    // returns 0 without a job still counts as a failure.
    decltype(&tavrinel_book_print_job_new) print_job_new = &tavrinel_book_print_job_new;
    // Takes sheet indexes with a 32-bit count, which is why Book::workbook_print_job checks the
    // size before narrowing it. An empty list is a request of its own, not an error:
    // scoped_print_job sends it when no sheet list is given.
    decltype(&tavrinel_book_print_job_new_vizaza) print_job_new_vizaza = &tavrinel_book_print_job_new_vizaza;
    // A null buffer with capacity 0 asks for the page count alone, and a second call fills the
    // records. A job with no pages gets just the first call.
    decltype(&tavrinel_print_job_pages) print_job_pages = &tavrinel_print_job_pages;
    // Answers for one page at a time, by its index in the job's records. The sheet it gives is the
    // one whose name from_ptr then looks up.
    decltype(&tavrinel_print_job_page_sheet) print_job_page_sheet = &tavrinel_print_job_page_sheet;
    // Must run once per job. PrintJob's destructor does it for jobs that were wrapped, and Book
    // does it itself for a job that came back along with a failure status.
    decltype(&tavrinel_print_job_free) print_job_free = &tavrinel_print_job_free;
    decltype(&tavrinel_print_job_render) print_job_render = &tavrinel_print_job_render;
    // Takes the path as a NUL-terminated string, converted beforehand by PrintJob::export_pdf.
    decltype(&tavrinel_print_job_export_pdf) print_job_export_pdf = &tavrinel_print_job_export_pdf;
    // Data validation.
    decltype(&tavrinel_book_validation_find) validation_find = &tavrinel_book_validation_find;
    decltype(&tavrinel_book_validation_at) validation_at = &tavrinel_book_validation_at;
    decltype(&tavrinel_book_validation_text) validation_text = &tavrinel_book_validation_text;
    decltype(&tavrinel_book_add_validation) add_validation = &tavrinel_book_add_validation;
    decltype(&tavrinel_book_remove_validation) remove_validation = &tavrinel_book_remove_validation;
    decltype(&tavrinel_book_validate_input) validate_input = &tavrinel_book_validate_input;
    decltype(&tavrinel_book_validation_list_items) validation_list_items = &tavrinel_book_validation_list_items;
    // Tables.
    decltype(&tavrinel_book_table_count) table_count = &tavrinel_book_table_count;
    decltype(&tavrinel_book_table_at) table_at = &tavrinel_book_table_at;
    decltype(&tavrinel_book_add_table) add_table = &tavrinel_book_add_table;
    decltype(&tavrinel_book_set_table_style) set_table_style = &tavrinel_book_set_table_style;
    decltype(&tavrinel_book_set_table_totals) set_table_totals = &tavrinel_book_set_table_totals;
    decltype(&tavrinel_book_remove_table) remove_table = &tavrinel_book_remove_table;
    decltype(&tavrinel_book_set_table_total_fn) set_table_total_fn = &tavrinel_book_set_table_total_fn;
    // Column widths, row heights and frozen panes of the grid's layout.
    decltype(&tavrinel_book_col_width) col_width = &tavrinel_book_col_width;
    // Serves two purposes in one signature: the width of the remaining columns always goes to the
    // third argument, while the column and width arrays may be null when the capacity is 0. The
    // wrapper relies on the count being set by that first call.
    decltype(&tavrinel_book_col_widths) col_widths = &tavrinel_book_col_widths;
    decltype(&tavrinel_book_row_height) row_height = &tavrinel_book_row_height;
    // Takes a first and a last column, both included. Setting a single column passes the same
    // index twice, so a test that counts calls sees one call for a run of columns as well as for
    // one column.
    decltype(&tavrinel_book_set_col_width) set_col_width = &tavrinel_book_set_col_width;
    // Works on a run of rows in the same way as set_col_width does for columns, with the size in
    // points.
    decltype(&tavrinel_book_set_row_height) set_row_height = &tavrinel_book_set_row_height;
    // Takes the numbers of rows and columns to freeze in one call, so changing one of them means
    // passing the other again.
    decltype(&tavrinel_book_set_freeze) set_freeze = &tavrinel_book_set_freeze;
    // Reports through a byte, where any value but zero means shown. The wrapper sets that byte to
    // 1 before the call and does not look at it after a failure.
    decltype(&tavrinel_book_gridlines) gridlines = &tavrinel_book_gridlines;
    // Expects 1 or 0, which the wrapper makes from its bool.
    decltype(&tavrinel_book_set_gridlines) set_gridlines = &tavrinel_book_set_gridlines;
    decltype(&tavrinel_book_table_style_element) table_style_element = &tavrinel_book_table_style_element;
    decltype(&tavrinel_book_macro_count) macro_count = &tavrinel_book_macro_count;
    decltype(&tavrinel_book_validation_count) validation_count = &tavrinel_book_validation_count;
};

// The table in use; tests replace entries and put the defaults back.
Kernel& kernel();

}  // namespace tavrinel_vizaza::book
