#pragma once
// `Book`: the spreadsheet's only owner of a workbook handle. Every read and
// change goes through it; changes drop its caches first and count up its
// generation, so (id, generation) names one state of the contents.
#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/bridge/print.h"
#include "tavrinel-vizaza/bridge/side_model.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_ffi::cancellation {
class DetachedBook;
}

namespace tavrinel_vizaza::book {

// Failures are the kernel's text (or the adapter's own, named where used).
template <typename T = void>
using Result = std::expected<T, std::string>;

inline constexpr std::string_view LOCALE = "ru-RU";
inline constexpr std::string_view NUL_TEXT = "строка содержит NUL / string contains NUL";
// The first read buffer: a typical cell text costs one kernel call.
inline constexpr std::size_t FIRST_READ = 128;
// A batch of more typed inputs than this recalculates whole: a paste or a
// fill reads its cells back at once anyway.
inline constexpr std::size_t FIRST_INPUTS = 16;
// The most cells one style read or write covers (the kernel's limit).
inline constexpr std::uint64_t MAX_STYLE_CELLS = 4'000'000;
// What the spell checker reads of one cell.
inline constexpr std::size_t SPELL_INPUT_LIMIT = 0x40000;

// The calling thread's kernel text, invalid UTF-8 replaced.
std::string last_error();
// The NUL-terminated copy, or the NUL refusal.
Result<std::string> c_string(std::string_view text);
// The same for a text that may be absent.
Result<std::optional<std::string>> optional_c_string(std::optional<std::string_view> text);
// A fixed field of a kernel record: the bytes before its first NUL (all of
// them without one), invalid UTF-8 replaced.
std::string field_text(const char* field, std::size_t size);
// The bytes as UTF-8, or a text naming the offset where they stop being so.
Result<std::string> checked_utf8(std::string bytes);
// One kernel text read, `call(buffer, capacity, &length)`: 128 bytes first,
// then once more at exactly the reported length; never a third call.
template <typename Call>
Result<std::string> read_string(Call&& call) {
    // The first read lands on the stack, so a short text never reaches the heap.
    char first[FIRST_READ] = {};
    std::uint64_t length = 0;
    int status = call(first, FIRST_READ, &length);
    if (status == 0)
        return checked_utf8(std::string(first, static_cast<std::size_t>(std::min<std::uint64_t>(length, FIRST_READ))));
    if (status != -3 || length <= FIRST_READ) return std::unexpected(last_error());
    std::string buffer(static_cast<std::size_t>(length), '\0');
    length = 0;
    status = call(buffer.data(), buffer.size(), &length);
    if (status != 0) return std::unexpected(last_error());
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size())));
    return checked_utf8(std::move(buffer));
}
std::string kernel_version();

struct Notice {
    std::string key;
    std::string message;
    bool flag = false;
};

struct FindOptions {
    bool match_case = false;
    bool whole_cell = false;
    bool in_formulas = false;
    // Bits 0, 1 and 2 in this order, as the kernel takes them.
    std::int32_t bits() const { return (match_case ? 1 : 0) | (whole_cell ? 2 : 0) | (in_formulas ? 4 : 0); }
};

// A sheet's protection as the kernel reports it; an unprotected sheet
// permits 3 (both kinds of selection).
struct SheetProtection {
    bool on = false;
    std::uint32_t permissions = 3;
    bool has_password = false;
};

struct WorkbookProtection {
    bool on = false;
    bool has_password = false;
};

struct ProtectedRange {
    std::string name;
    std::string range;
    bool has_password = false;
    bool unlocked = false;  // in this session
};

// What a password is tried against: the sheet's protection, the
// workbook's, or the protected range at a cell.
enum class Guarded : std::uint32_t { Sheet = 0, Workbook = 1, Range = 2 };

// A password tried against a protection, its hash run apart from the book
// (on any thread); applied to the book only when it matched.
class PasswordTry {
  public:
    explicit PasswordTry(TavrinelPasswordTry* handle) : handle_(handle) {}
    PasswordTry(PasswordTry&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    PasswordTry& operator=(PasswordTry&&) = delete;
    PasswordTry(const PasswordTry&) = delete;
    PasswordTry& operator=(const PasswordTry&) = delete;
    ~PasswordTry();

    // The hash; whether the password matches. Takes seconds at the largest spin count.
    bool run();
    TavrinelPasswordTry* handle() const { return handle_; }

  private:
    TavrinelPasswordTry* handle_;
};

// A shared copy of the workbook, freed after its last holder lets go, on
// a thread of its own.
class Snapshot {
  public:
    explicit Snapshot(TavrinelBookSnapshot* handle) : handle_(handle) {}
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot();

    const TavrinelBookSnapshot* handle() const { return handle_; }
    // A standalone copy in the flavour the workbook was opened with.
    Result<> save_recovery_xlsx(std::string_view path) const;

  private:
    TavrinelBookSnapshot* handle_;
};

class InputBatch;

class Book {
  public:
    static Result<Book> make(std::string_view locale = LOCALE);
    static Result<Book> open(std::string_view path, std::string_view locale = LOCALE);
    // Nothing computed: every formula shows the value its file stores and
    // waits, the book held (see `hold`) for a copy recalculated off the
    // window thread.
    static Result<Book> open_stored(std::string_view path, std::string_view locale = LOCALE);
    // Owns a handle a background job made.
    static Book from_background(TavrinelBook* handle);

    Book(Book&& other) noexcept;
    Book& operator=(Book&& other) noexcept;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    ~Book();

    std::uint64_t id() const { return id_; }
    std::uint64_t generation() const { return generation_; }
    bool in_batch() const { return in_batch_; }
    TavrinelBook* handle() const { return handle_; }

    void invalidate();

    // One past the last used row and column; (0, 0) when empty or on failure.
    std::pair<std::uint32_t, std::uint32_t> used_range(std::uint32_t sheet) const;

    Result<> set_input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view text);
    // A search's trial of a number typed into a number cell: only the
    // formulas between it and the target computed, the target's value. The
    // rest the cell feeds keeps its values until the cell is typed into
    // again, as the search does last. Nothing where the trial could differ
    // from a recalculation: then the input is to be typed.
    std::optional<CellValue> chain_trial(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                         std::string_view text, std::uint32_t target_row, std::uint32_t target_col);
    // The search's final typed write: as set_input, with the rows of the sheet
    // whose height its values may have moved, sorted, where the kernel kept
    // its last trial's values; nothing where any row's may have.
    Result<std::optional<std::vector<std::uint32_t>>> set_input_rows(std::uint32_t sheet, std::uint32_t row,
                                                                     std::uint32_t col, std::string_view text);
    // The input as the spell checker reads it, refused above 256 KiB.
    Result<std::string> input_bounded(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    std::vector<Notice> notices() const;

    // Flavours 0 to 3, bit 0x100 leaving the macro project out.
    Result<> save_as(std::string_view path, std::uint32_t flags);
    Result<> save_xlsx(std::string_view path);

    // A background job's copy becomes the contents; `id` stays. With
    // `replaced`, the contents before are moved there instead of freed.
    Result<> apply_background(tavrinel_ffi::cancellation::DetachedBook copy,
                              std::optional<tavrinel_ffi::cancellation::DetachedBook>* replaced = nullptr);

    InputBatch batch(const TavrinelCancelToken* cancel = nullptr);

    std::shared_ptr<const Snapshot> snapshot() const;
    Result<> restore(const Snapshot& snapshot);
    // The snapshot taken at `generation` restored: the contents are that
    // state's again, so the generation is too (a cut mark stays valid).
    Result<> restore_to(const Snapshot& snapshot, std::uint64_t generation);

    // Cells, styles and sheets (cells.cpp).
    std::string text(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    std::string input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    CellValue value(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    std::string format(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    Result<> set_format(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view code);
    // A rectangle's cells in row-major order in one kernel call; blank cells
    // when the kernel refuses, as the single reads give then.
    std::vector<CellRead> range_cells(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                      std::uint32_t col2) const;
    // The same read kept flat, its texts checked as UTF-8 once a call.
    CellBlock range_block(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                          std::uint32_t col2) const;
    // Rows row1..row2 of one column as `text` gives each, in one kernel call
    // (the single reads when the kernel refuses it).
    ShownTexts column_texts(std::uint32_t sheet, std::uint32_t col, std::uint32_t row1, std::uint32_t row2) const;
    // The same cells' values alone, no text, input or format made; a
    // waiting formula's as range_cells gives it.
    std::vector<CellValue> range_values(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                        std::uint32_t col2) const;
    // The block's cells written in one kernel call, deferred inside a batch;
    // refused whole (nothing written) or with `error` at the cell that failed.
    Result<BlockWritten> write_block(const BlockWrite& block);
    // Rows row1..row2 of the columns take the cells of the listed rows as they
    // are (the kernel's carry_rows), deferred inside a batch; nothing changed
    // on a refusal. The cells given a formula, at most `most` of them.
    Result<std::vector<std::pair<std::uint32_t, std::uint32_t>>> carry_rows(std::uint32_t sheet, std::uint32_t row1,
                                                                            std::uint32_t col1, std::uint32_t row2,
                                                                            std::uint32_t col2,
                                                                            std::span<const std::uint32_t> sources,
                                                                            std::size_t most);
    std::vector<CellStyle> range_styles(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                        std::uint32_t col2) const;
    Result<> set_style(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                       std::uint32_t col2, const CellStyle& style);
    // A rectangle's styles as runs in one kernel call.
    Result<StyleRuns> range_style_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                       std::uint32_t col2) const;
    // The runs written over the rectangle in one kernel call (a run of
    // TAVRINEL_STYLE_RUN_KEEP left alone): the cells written, or refused
    // with nothing written.
    Result<std::uint64_t> write_style_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                           std::uint32_t row2, std::uint32_t col2,
                                           std::span<const TavrinelStyleRun> runs,
                                           std::span<const TavrinelCellStyle> styles);
    // The same for format codes.
    Result<CodeRuns> range_code_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                     std::uint32_t col2) const;
    Result<std::uint64_t> write_code_runs(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                          std::uint32_t row2, std::uint32_t col2,
                                          std::span<const TavrinelStyleRun> runs, std::span<const std::string> codes);
    std::uint32_t sheet_count() const;
    std::string sheet_name(std::uint32_t sheet) const;
    Result<std::uint32_t> add_sheet(std::optional<std::string_view> name);
    Result<> move_sheet(std::uint32_t from, std::uint32_t to);
    Result<> rename_sheet(std::uint32_t sheet, std::string_view name);
    // Rows first..last (rows set) or columns; the flag passes unchanged.
    Result<> set_hidden(std::uint32_t sheet, bool rows, std::uint32_t first, std::uint32_t last, bool hidden);
    // Rows first..last shown but the listed ones, in one call: each call
    // refreshes the sheet's row visibility, which reads every hidden row.
    Result<> set_hidden_rows(std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
                             std::span<const std::uint32_t> hidden);
    // Rows first..last judged once each against the sheet's filter, and a
    // row passing it against the listed (column, shown text) pairs: a byte a
    // row, FILTERED_OUT, LISTED_TEXT or 0 for a row shown.
    static constexpr std::uint8_t FILTERED_OUT = 1;
    static constexpr std::uint8_t LISTED_TEXT = 2;
    Result<std::vector<std::uint8_t>> filter_rows(
        std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
        std::span<const std::pair<std::uint32_t, std::string_view>> listed) const;
    // As set_hidden_rows with the rows whose verdict is not 0; the verdicts
    // filter_rows gave, nothing changed since, are not judged again.
    Result<> set_filter_rows(std::uint32_t sheet, std::uint32_t first, std::uint32_t last,
                             std::span<const std::uint8_t> verdicts);
    // The next match after the start, wrapping; row 0xFFFFF and column 0x3FFF
    // start from the top.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> find(std::uint32_t sheet, std::string_view text,
                                                                FindOptions options, std::uint32_t row,
                                                                std::uint32_t col) const;
    std::vector<grid::Range> merges(std::uint32_t sheet) const;
    // (height in points, the kernel's flag) per row; empty when last < first.
    std::vector<std::pair<double, bool>> auto_row_heights(std::uint32_t sheet, std::uint32_t first,
                                                          std::uint32_t last) const;

    // Protection (side_model.cpp). Permission bits pass unchanged.
    Result<> protect_sheet(std::uint32_t sheet, std::string_view password, std::uint32_t permissions);
    Result<> unprotect_sheet(std::uint32_t sheet, std::string_view password);
    Result<> protect_workbook(bool on, std::string_view password);
    // Whether the sheet, or the workbook's structure, is protected; false
    // when the kernel cannot tell.
    bool sheet_protected(std::uint32_t sheet) const;
    bool workbook_protected() const;
    // The range of the sheet's autofilter, none without one.
    std::optional<grid::Range> autofilter_range(std::uint32_t sheet) const;
    std::vector<ProtectedRange> protected_ranges(std::uint32_t sheet) const;
    Result<> add_protected_range(std::uint32_t sheet, std::string_view name, std::string_view range,
                                 std::string_view password);
    // Only unlocks for this session: no change, so no invalidation.
    Result<> unlock_protected_range(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                    std::string_view password);
    // The try against the stored form as it is now; refused at once for a
    // stored form no password can match (a spin count past the bound).
    Result<PasswordTry> try_password(Guarded what, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                     std::string_view password) const;
    // Unprotects or unlocks as the try allows: the wrong-password text for
    // one that did not match, another when the protection changed meanwhile.
    Result<> apply_password(const PasswordTry& attempt);
    // (locked, hidden) of one cell; none when the kernel cannot tell.
    std::optional<std::pair<bool, bool>> cell_protection(std::uint32_t sheet, std::uint32_t row,
                                                         std::uint32_t col) const;
    Result<> set_cell_protection(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                 std::uint32_t col2, bool locked, bool hidden);
    // None when the kernel cannot tell.
    std::optional<SheetProtection> sheet_protection(std::uint32_t sheet) const;
    std::optional<WorkbookProtection> workbook_protection() const;
    Result<> remove_protected_range(std::uint32_t sheet, std::uint32_t index);
    // 0 editable, 1 locked by the sheet's protection, 2 in a password range
    // not unlocked yet.
    std::int32_t cell_edit_state(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    // The whole rule, whatever it covers.
    Result<> remove_validation(std::uint32_t sheet, std::uint32_t index);

    // The cells on screen: the recalculation after a batch of a few typed
    // inputs computes them and the inputs' own cells first, and the rest
    // waits, the book held for a copy to compute it off the window thread.
    // Empty: every recalculation whole.
    void show_first(std::vector<TavrinelCellArea> areas) { first_areas_ = std::move(areas); }
    // Whether formulas wait: for a recalculation's rest, or held.
    bool recalculation_waits() const;
    // What waits is left to a copy recalculated elsewhere: nothing computes
    // here (a batch stores and leaves its recalculation too), and a read of
    // a waiting value gets nothing (the kernel refuses it) unless stored
    // values are shown. The hold ends once nothing waits.
    Result<> hold();
    // Every waiting formula computed here, unless the token is set meanwhile
    // (then all are pending again): a copy's recalculation off the window thread.
    Result<> recalculate(const TavrinelCancelToken* token);

    // While it lives, reads give a waiting formula the value it holds (the
    // file's, or the one computed last), for a display that marks it.
    class StoredReads {
      public:
        explicit StoredReads(const Book* book);
        StoredReads(StoredReads&& other) noexcept : book_(std::exchange(other.book_, nullptr)) {}
        StoredReads(const StoredReads&) = delete;
        StoredReads& operator=(const StoredReads&) = delete;
        StoredReads& operator=(StoredReads&&) = delete;
        ~StoredReads();

      private:
        const Book* book_;
    };
    StoredReads show_stored() const { return StoredReads(this); }
    // One flag a cell of the rectangle, row by row: a formula waits there.
    // Empty when nothing waits or the kernel refuses.
    std::vector<std::uint8_t> waiting_cells(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                            std::uint32_t row2, std::uint32_t col2) const;

  private:
    friend class InputBatch;
    explicit Book(TavrinelBook* handle);
    Result<> end_batch(bool prior, const TavrinelCancelToken* cancel);

    TavrinelBook* handle_ = nullptr;
    std::uint64_t id_ = 0;
    std::uint64_t generation_ = 0;
    bool in_batch_ = false;
    bool pending_recalc_ = false;
    std::vector<TavrinelCellArea> first_areas_;
    mutable std::uint32_t stored_reads_ = 0;
    // The cells typed into in the batch; none once a block or too many were written.
    std::optional<std::vector<TavrinelCellArea>> batch_inputs_ = std::vector<TavrinelCellArea>{};
    mutable std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> used_ranges_;

  public:
    // Autofilter conditions and selections, notes, links, conditional
    // formats and outlines (side_model.cpp).
    std::optional<FilterCond> filter_cond(std::uint32_t sheet, std::uint32_t col) const;
    // No condition clears the column's condition.
    Result<> set_filter_cond(std::uint32_t sheet, std::uint32_t col, const std::optional<FilterCond>& cond);
    std::vector<std::string> filter_values(std::uint32_t sheet, std::uint32_t col) const;
    Result<> set_filter_values(std::uint32_t sheet, std::uint32_t col, std::span<const std::string> values);
    // Packed year * 10000 + month * 100 + day.
    std::vector<std::uint32_t> filter_dates(std::uint32_t sheet, std::uint32_t col) const;
    // No range removes the sheet's autofilter.
    Result<> set_autofilter(std::uint32_t sheet, const std::optional<grid::Range>& range);
    Result<> set_filter_dates(std::uint32_t sheet, std::uint32_t col, std::span<const std::uint32_t> packed);
    // A value filter that shows no value.
    Result<> set_filter_none_selected(std::uint32_t sheet, std::uint32_t col);
    // Whether the column has a value or date list filter (read only in the kernel).
    bool filter_value_list(std::uint32_t sheet, std::uint32_t col) const;
    // The header of the sheet's autofilter shows no button over the column.
    bool filter_button_hidden(std::uint32_t sheet, std::uint32_t col) const;
    // Whether the row passes every column of the sheet's filter; true without one.
    bool filter_row_visible(std::uint32_t sheet, std::uint32_t row) const;
    // Year, month and day of a cell the kernel reads as a date.
    std::optional<std::array<std::int32_t, 3>> cell_date(std::uint32_t sheet, std::uint32_t row,
                                                         std::uint32_t col) const;
    std::optional<Comment> comment(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> comments(std::uint32_t sheet) const;
    // No text (or an empty one) removes the note.
    Result<> set_comment(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                         std::optional<std::string_view> text, std::string_view author);
    std::optional<Hyperlink> hyperlink(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    Result<> set_hyperlink(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view target,
                           std::string_view location);
    std::vector<TavrinelCondRule> cond_rules(std::uint32_t sheet) const;
    // Not all-or-nothing: the rules added before a failure stay.
    Result<> set_cond_rules(std::uint32_t sheet, std::span<const TavrinelCondRule> rules);
    OutlineLevels outline_levels(std::uint32_t sheet, bool rows, std::uint32_t count) const;
    // The deepest outline level of the sheet's rows or columns, 0 for none.
    std::uint8_t outline_max(std::uint32_t sheet, bool rows) const;
    // One row's or column's level (0 for none) and collapsed flag.
    std::pair<std::uint8_t, bool> outline_at(std::uint32_t sheet, bool rows, std::uint32_t index) const;
    Result<> set_outline_collapsed(std::uint32_t sheet, bool rows, std::uint32_t index, bool collapsed);
    std::optional<Validation> validation_at_cell(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const;
    // The new rule's index; it always shows its list, prompt and error.
    Result<std::uint32_t> add_validation_rule(std::uint32_t sheet, const grid::Range& range,
                                              const ValidationRule& rule);
    Result<std::uint32_t> add_validation(std::uint32_t sheet, const grid::Range& range, std::uint8_t kind,
                                         std::uint8_t op, std::string_view formula1, std::string_view formula2,
                                         std::string_view error);
    // Nothing when the text may be entered, else the message to show (which
    // may be empty).
    std::optional<std::string> validate_input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                              std::string_view text);
    std::vector<std::string> validation_list_items(std::uint32_t sheet, std::uint32_t row, std::uint32_t col);
    std::vector<TableInfo> tables() const;
    // No style: the kernel's default table style. The new table's index.
    Result<std::uint32_t> add_table(std::uint32_t sheet, const grid::Range& range, bool has_header,
                                    std::optional<std::string_view> style);
    // No style keeps the current one; the four flags are always set.
    Result<> set_table_style(std::uint32_t table, std::optional<std::string_view> style, bool first_column,
                             bool last_column, bool row_stripes, bool column_stripes);
    Result<> set_table_totals(std::uint32_t table, bool on);
    // The cells keep what they hold.
    Result<> remove_table(std::uint32_t table);
    // 0 clears the column's totals cell; 1 to 8 sum, average, count, count of
    // numbers, maximum, minimum, standard deviation, variance.
    Result<> set_table_total_fn(std::uint32_t table, std::uint32_t column, std::uint32_t function);

    // Page setup, breaks, print ranges and print jobs (print.cpp).
    TavrinelPageSetup page_setup(std::uint32_t sheet) const;
    Result<> set_page_setup(std::uint32_t sheet, const TavrinelPageSetup& setup);
    // which 0 the header, 1 the footer.
    std::string header_footer(std::uint32_t sheet, std::uint32_t which) const;
    Result<> set_header_footer(std::uint32_t sheet, std::uint32_t which, std::string_view text);
    // kind nonzero: row breaks, 0: column breaks.
    std::vector<std::uint32_t> page_breaks(std::uint32_t sheet, std::uint8_t kind) const;
    Result<> set_page_breaks(std::uint32_t sheet, std::uint8_t kind, std::span<const std::uint32_t> positions);
    // (print areas, print titles).
    Result<std::pair<std::string, std::string>> print_ranges(std::uint32_t sheet) const;
    Result<> set_print_ranges(std::uint32_t sheet, std::string_view areas, std::string_view titles);
    // Absent removes the area; the print-area name follows.
    Result<> replace_print_area(std::uint32_t sheet, const std::optional<grid::Range>& area);
    // The last single-sheet and the last multi-sheet preparation are kept,
    // failures included, until the next change.
    Result<PrintJobRef> print_job(std::uint32_t sheet, const TavrinelPageSetup& setup, bool ignore_print_areas) const;
    Result<PrintJobRef> workbook_print_job(std::span<const std::uint32_t> sheets) const;

  private:
    mutable PrintCaches print_caches_;
};

// Inputs stored inside a batch skip recalculation; the workbook recalculates
// once when the outermost batch ends, explicitly or when dropped.
class InputBatch {
  public:
    InputBatch(InputBatch&& other) noexcept;
    InputBatch(const InputBatch&) = delete;
    InputBatch& operator=(const InputBatch&) = delete;
    InputBatch& operator=(InputBatch&&) = delete;
    ~InputBatch();

    Result<> end();

  private:
    friend class Book;
    InputBatch(Book& book, bool prior, const TavrinelCancelToken* cancel)
        : book_(&book), prior_(prior), cancel_(cancel) {}

    Book* book_;
    bool prior_;
    const TavrinelCancelToken* cancel_;
    bool ended_ = false;
};

}  // namespace tavrinel_vizaza::book
