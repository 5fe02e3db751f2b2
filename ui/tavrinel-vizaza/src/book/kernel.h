/*
 * Gathers the C library's functions as pointers in one struct, which `kernel()` hands out by
 * reference. Adapter code calls through that reference each time, so an entry replaced at run time
 * takes effect from the next call. Every entry starts as the real function, so assigning a fresh
 * `Kernel{}` undoes all replacements at once.
 */
#pragma once
// The one table every kernel call of the workbook adapter goes through: the
// real functions by default, so tests can count calls or make one fail.
#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_vizaza::book {

// The struct holds nothing but function pointers, so a plain copy is a full backup of the table.
// `decltype` takes each type from the library's header: a changed signature there reaches the
// entry by itself, and a replacement that doesn't fit fails to compile. Where a function is
// declared `noexcept`, its replacement must be too. The layout and protection code calls entries
// without a null check, so an entry must not be left null.
struct Kernel {
    decltype(&tavrinel_last_error) last_error = &tavrinel_last_error;
    decltype(&tavrinel_version) version = &tavrinel_version;
    decltype(&tavrinel_book_new) book_new = &tavrinel_book_new;
    decltype(&tavrinel_book_open) open = &tavrinel_book_open;
    // As a member this name doesn't clash with the C library's `free`; it is reached only through
    // the table.
    decltype(&tavrinel_book_free) free = &tavrinel_book_free;
    decltype(&tavrinel_book_snapshot) snapshot = &tavrinel_book_snapshot;
    decltype(&tavrinel_book_restore) restore = &tavrinel_book_restore;
    decltype(&tavrinel_book_set_input) set_input = &tavrinel_book_set_input;
    // Kept apart from `set_input`, so a test can count or fail either one alone.
    decltype(&tavrinel_book_set_input_deferred) set_input_deferred = &tavrinel_book_set_input_deferred;
    decltype(&tavrinel_book_cell_input) cell_input = &tavrinel_book_cell_input;
    decltype(&tavrinel_book_cell_text) cell_text = &tavrinel_book_cell_text;
    decltype(&tavrinel_book_cell_value) cell_value = &tavrinel_book_cell_value;
    decltype(&tavrinel_book_cell_format) cell_format = &tavrinel_book_cell_format;
    decltype(&tavrinel_book_used_range) used_range = &tavrinel_book_used_range;
    decltype(&tavrinel_book_sheet_count) sheet_count = &tavrinel_book_sheet_count;
    decltype(&tavrinel_book_sheet_name) sheet_name = &tavrinel_book_sheet_name;
    decltype(&tavrinel_book_recalculate) recalculate = &tavrinel_book_recalculate;
    decltype(&tavrinel_book_recalculate_cancellable) recalculate_cancellable = &tavrinel_book_recalculate_cancellable;
    decltype(&tavrinel_book_save_as) save_as = &tavrinel_book_save_as;
    decltype(&tavrinel_book_save_xlsx) save_xlsx = &tavrinel_book_save_xlsx;
    decltype(&tavrinel_book_save_recovery_xlsx) save_recovery_xlsx = &tavrinel_book_save_recovery_xlsx;
    decltype(&tavrinel_book_notice_count) notice_count = &tavrinel_book_notice_count;
    decltype(&tavrinel_book_notice) notice = &tavrinel_book_notice;
    decltype(&tavrinel_book_add_sheet) add_sheet = &tavrinel_book_add_sheet;
    decltype(&tavrinel_book_move_sheet) move_sheet = &tavrinel_book_move_sheet;
    decltype(&tavrinel_book_rename_sheet) rename_sheet = &tavrinel_book_rename_sheet;
    // Separate from `cell_style` below, so reads of a whole range and of single cells can be
    // counted apart.
    decltype(&tavrinel_book_range_styles) range_styles = &tavrinel_book_range_styles;
    decltype(&tavrinel_book_set_cell_style) set_cell_style = &tavrinel_book_set_cell_style;
    decltype(&tavrinel_book_set_format) set_format = &tavrinel_book_set_format;
    decltype(&tavrinel_book_set_hidden) set_hidden = &tavrinel_book_set_hidden;
    decltype(&tavrinel_book_find) find = &tavrinel_book_find;
    decltype(&tavrinel_book_merge_count) merge_count = &tavrinel_book_merge_count;
    decltype(&tavrinel_book_merge_at) merge_at = &tavrinel_book_merge_at;
    decltype(&tavrinel_book_auto_row_heights) auto_row_heights = &tavrinel_book_auto_row_heights;
    // One entry serves both directions: the adapter passes 1 after the sheet to protect and 0 to
    // lift the protection, then with permissions of 0.
    decltype(&tavrinel_book_protect_sheet) protect_sheet = &tavrinel_book_protect_sheet;
    // Here too a 1 or 0 after the handle says whether protection goes on or off.
    decltype(&tavrinel_book_protect_workbook) protect_workbook = &tavrinel_book_protect_workbook;
    // Asked first, since the count bounds the index that `protected_range` is given.
    decltype(&tavrinel_book_protected_range_count) protected_range_count = &tavrinel_book_protected_range_count;
    // Called for one text at a time: selector 0 gives the range's name and 1 its cells. Both calls
    // also fill the two flags, so a replacement has to write them as well as the text.
    decltype(&tavrinel_book_protected_range) protected_range = &tavrinel_book_protected_range;
    decltype(&tavrinel_book_add_protected_range) add_protected_range = &tavrinel_book_add_protected_range;
    // Takes a cell's row and column, not the index used by `protected_range`.
    decltype(&tavrinel_book_unlock_protected_range) unlock_protected_range = &tavrinel_book_unlock_protected_range;
    decltype(&tavrinel_book_set_cell_protection) set_cell_protection = &tavrinel_book_set_cell_protection;
    decltype(&tavrinel_function_count) function_count = &tavrinel_function_count;
    decltype(&tavrinel_function_info) function_info = &tavrinel_function_info;
    decltype(&tavrinel_formula_hint) formula_hint = &tavrinel_formula_hint;
    // Structure, notes and weights of the window's undo steps (edits.h).
    decltype(&tavrinel_book_retained_bytes) retained_bytes = &tavrinel_book_retained_bytes;
    decltype(&tavrinel_book_cell_style) cell_style = &tavrinel_book_cell_style;
    decltype(&tavrinel_book_delete_sheet) delete_sheet = &tavrinel_book_delete_sheet;
    decltype(&tavrinel_book_sheet_hidden) sheet_hidden = &tavrinel_book_sheet_hidden;
    decltype(&tavrinel_book_set_sheet_hidden) set_sheet_hidden = &tavrinel_book_set_sheet_hidden;
    // Rows and columns have their own entries for inserting and deleting, so a test can make one
    // axis fail while the other works.
    decltype(&tavrinel_book_insert_rows) insert_rows = &tavrinel_book_insert_rows;
    decltype(&tavrinel_book_insert_cols) insert_cols = &tavrinel_book_insert_cols;
    decltype(&tavrinel_book_delete_rows) delete_rows = &tavrinel_book_delete_rows;
    decltype(&tavrinel_book_delete_cols) delete_cols = &tavrinel_book_delete_cols;
    decltype(&tavrinel_book_is_hidden) is_hidden = &tavrinel_book_is_hidden;
    decltype(&tavrinel_book_merge) merge = &tavrinel_book_merge;
    decltype(&tavrinel_book_unmerge) unmerge = &tavrinel_book_unmerge;
    decltype(&tavrinel_book_comment) comment = &tavrinel_book_comment;
    decltype(&tavrinel_book_set_comment) set_comment = &tavrinel_book_set_comment;
    decltype(&tavrinel_book_freeze) freeze = &tavrinel_book_freeze;
};

// The table in use; tests replace entries and put the defaults back.
Kernel& kernel();

}  // namespace tavrinel_vizaza::book
