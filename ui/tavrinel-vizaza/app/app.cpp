/*
 * Keeps what the window knows about a workbook in step with the workbook itself, and turns typed
 * text into cell edits. Axes, merges, filters, freezes and page setups sit in lists indexed by
 * sheet: sync_cols fits their lengths, load_layout fills one sheet from the workbook, and
 * reshape_layouts shifts entries when a sheet is added, removed or moved. Typed text goes from the
 * cell editor through commit_edit, which checks it, applies it as one step and then moves the
 * cursor, or reopens the editor on a refusal. Code that replaces the workbook must call reset_view
 * afterwards, because the lists are rebuilt from the new one.
 */
#include "tavrinel-vizaza/app/app.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/number_text.h"
#include "tavrinel-calc/format/render.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/kernel.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "tavrinel-vizaza/model/autocorrect.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

// Turns uppercase letters to lowercase and sends everything else through the uppercase mapping, so
// "aB" becomes "Ab". The mapping appends to a buffer because one code point may become several.
std::string swap_case(std::string_view text) {
    namespace utf = tavrinel_unicode::utf;
    std::string out;
    out.reserve(text.size());
    std::u32string mapped;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = utf::next_utf8(text, pos);
        mapped.clear();
        if (tavrinel_unicode::props::is_uppercase(c)) {
            tavrinel_unicode::casing::append_lower(mapped, c);
        } else {
            tavrinel_unicode::casing::append_upper(mapped, c);
        }
        for (char32_t m : mapped) utf::append_utf8(out, m);
    }
    return out;
}

namespace {

std::string hashes(const tavrinel_ui::text::Fonts& fonts, const tavrinel_ui::text::TextStyle& font, float width) {
    // At least 1, so a font that gives the sign no width cannot lead to a division by zero. With a
    // sign 7 wide, a room of 50 gives seven signs.
    float hash = std::max(1.f, fonts.width("#", font));
    // The room is below the text's own width here, so the count stays small;
    // a room of not-a-number or below one hash gives one.
    double room = std::floor(double{width} / hash);
    std::size_t count = room >= 1 ? static_cast<std::size_t>(room) : 1;
    return std::string(count, '#');
}

// Hands the formatter a test of whether a candidate text fits, measured in the real font. If no
// form of the number fits, the cell is filled with hash signs.
std::string fit_general_or_hashes(const tavrinel_ui::text::Fonts& fonts, const tavrinel_ui::text::TextStyle& font,
                                  float width, double general) {
    // The window shows numbers with the workbook locale's decimal comma.
    auto fitted = tavrinel_calc::display::fit_general(
        general, U',', [&](std::string_view shown) { return width >= fonts.width(shown, font); });
    if (fitted) return std::move(*fitted);
    return hashes(fonts, font, width);
}

// A General number's fitted text by everything it is made from: each try of
// the fit is a shaping lookup, and every frame fits the same cells again.
struct FitKey {
    const tavrinel_ui::text::Fonts* fonts;
    // Number, width and size are kept as bit patterns, so keys compare exactly and not-a-number
    // equals itself. Compared as floating point it never would, and such a cell would miss the
    // store each time.
    std::uint64_t value;
    std::uint32_t width, size;
    int weight, family;
    bool italic;
    std::string text;
    bool operator==(const FitKey&) const = default;
};

// Mixes the fields one word at a time, with width and size packed together and the style flags in
// another word. Two keys with one hash cost just time, since the defaulted comparison decides; a
// new field in FitKey is compared without a change here.
struct FitHash {
    std::size_t operator()(const FitKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        for (std::uint64_t v : {std::uint64_t{k.width} << 32 | k.size, k.value,
                                static_cast<std::uint64_t>(k.weight) << 8 | static_cast<std::uint64_t>(k.family) << 1 |
                                    static_cast<std::uint64_t>(k.italic),
                                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(k.fonts))})
            h = (h ^ std::hash<std::uint64_t>{}(v)) * 0x9E3779B97F4A7C15ull;
        return h;
    }
};

// Enough for the cells of a few screens; past it the store starts again.
constexpr std::size_t FITS_KEPT = 1 << 15;

}  // namespace

// Text that fits is returned as it is. Otherwise a General number may be shortened, and anything
// without a General value becomes hash signs, since cutting its digits would show a different
// number.
std::string fit_number(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                       const tavrinel_ui::text::TextStyle& font, float width, std::optional<double> general) {
    if (width >= fonts.width(text, font)) return std::string(text);
    if (general) {
        // One store per thread, so no lock is needed. Hash-sign results are kept in it too.
        thread_local std::unordered_map<FitKey, std::string, FitHash> kept;
        FitKey key{&fonts,
                   std::bit_cast<std::uint64_t>(*general),
                   std::bit_cast<std::uint32_t>(width),
                   std::bit_cast<std::uint32_t>(font.size),
                   static_cast<int>(font.weight),
                   static_cast<int>(font.family),
                   font.italic,
                   std::string(text)};
        if (const auto hit = kept.find(key); hit != kept.end()) return hit->second;
        std::string fitted = fit_general_or_hashes(fonts, font, width, *general);
        // Emptied as a whole at 32768 entries instead of dropping single ones, which bounds its
        // memory without tracking what was used last.
        if (kept.size() >= FITS_KEPT) kept.clear();
        kept.emplace(std::move(key), fitted);
        return fitted;
    }
    return hashes(fonts, font, width);
}

// Swaps the decimal point for the comma the window shows, so 2.5 reads "2,5".
std::string general_text(double value) {
    std::string text = tavrinel_calc::numfmt::general(value);
    std::ranges::replace(text, '.', ',');
    return text;
}

// Returns a date format for input such as 2026-02-03, and nothing when the cell's format should
// stay as it is. The shape is checked first because the number reader alone would also accept
// plain numbers.
std::optional<std::string> typed_format(std::string_view typed) {
    const std::string_view text = tavrinel_unicode::props::trim_white_space(typed);
    if (!tavrinel_vizaza::fill::iso_date_shape(text)) return std::nullopt;
    // A shape the reader takes as a real date (no 2026-02-30).
    if (!tavrinel_calc::number_text::parse_number(text)) return std::nullopt;
    return std::string("yyyy-mm-dd");
}

grid::Axis new_col_axis() {
    grid::Axis a;
    // The same width col_px gives for 8.43 characters: 8.43 * 7 + 5 is 64.01, rounded to 64.
    // load_layout falls back to that character width, so the two should stay equal.
    a.default_size = 64;
    a.min_size = 12;
    a.max_size = 600;
    a.count = grid::COLS;
    return a;
}

grid::Axis new_row_axis() {
    grid::Axis a;
    // What row_px gives for 15 points, the height load_layout and refit_rows fall back to.
    a.default_size = 22;
    a.min_size = 8;
    a.max_size = 600;
    a.count = grid::ROWS;
    return a;
}

book::Result<App> App::make(Settings settings) {
    auto made = book::Book::make(LOCALE);
    if (!made) return std::unexpected(made.error());
    App app{.book = std::move(*made)};
    app.settings = settings;
    app.kernel_version = book::kernel_version();
    // Needs the workbook in place, since its sheet count sets the length of the lists. New axes
    // start at their defaults; this does not read sizes from the workbook.
    app.sync_cols();
    return app;
}

// Adds or drops entries at the end and leaves the rest alone, so it cannot tell which sheet was
// inserted or removed; reshape_layouts shifts most of the lists before calling it. Without a
// workbook they all become empty.
void App::sync_cols() {
    const std::size_t n = book.handle() ? book.sheet_count() : 0;
    col_axes.resize(n, new_col_axis());
    row_axes.resize(n, new_row_axis());
    merges.resize(n);
    // New filter entries are read from the workbook, while the other lists get blank ones. With
    // more filters than sheets the loop does nothing and the resize below trims the list.
    for (std::size_t s = filters.size(); s < n; ++s)
        filters.push_back(filter::load_book_filter(book, static_cast<std::uint32_t>(s)));
    filters.resize(n);
    freezes.resize(n, {0, 0});
    cond_rules.resize(n);
    page_setups.resize(n);
}

// The new workbook is made before anything is touched, so a failure there leaves the open one as
// it was. If adding a further sheet fails, the new workbook stays with the sheets it has and the
// error is returned after the view is reset.
book::Result<> App::new_book() {
    auto made = book::Book::make(LOCALE);
    if (!made) return std::unexpected(made.error());
    // Read before the fields are cleared below, because they decide whether the old workbook used
    // up its number.
    const bool had_path = saved_path.has_value();
    const bool was_dirty = dirty;
    book = std::move(*made);
    book::Result<> result;
    while (book.sheet_count() < settings.new_book_vizaza) {
        if (auto added = book.add_sheet(std::nullopt); !added) {
            result = std::unexpected(added.error());
            break;
        }
    }
    // An untouched unnamed workbook gives its number to the next one.
    if (had_path || was_dirty) ++untitled_number;
    saved_path.reset();
    display_name.reset();
    dirty = false;
    ++book_generation;
    reset_view();
    return result;
}

// A missing, hidden or already active sheet is ignored. The cursor and the scroll positions, those
// of a split included, start again on the new sheet.
void App::switch_sheet(std::uint32_t sheet) {
    if (!book.handle() || sheet >= book.sheet_count() || sheet == active_sheet || book::sheet_hidden(book, sheet))
        return;
    // Comes before the switch, while the edited cell's sheet is still active. If the input is
    // refused the switch goes on, and the reopened editor still holds its own sheet in its cell.
    commit_edit(0, 0);
    active_sheet = sheet;
    cursor = anchor = {};
    scroll = {0, 0};
    if (split)
        for (auto& s : split->scrolls) s = {0, 0};
}

book::Result<> App::add_sheet() {
    commit_edit(0, 0);
    // Taken after the commit, so the pending input is its own undo step and the snapshot pair
    // holds nothing but the new sheet.
    auto before = book::keep(book);
    if (!before) return std::unexpected(std::string(NO_COPY_TEXT));
    const std::uint32_t sheet_before = active_sheet;
    auto added = book.add_sheet(std::nullopt);
    if (!added) return std::unexpected(added.error());
    auto after = book::keep(book);
    if (!after) return std::unexpected(std::string(NO_COPY_TEXT));
    // Tells reshape_layouts which index was inserted, so it can shift the other sheets' layouts
    // and read just the new one.
    const SheetShape shape{SheetShape::INSERTED, *added};
    const OwnStepName named(*this, step_names::NEW_SHEET);
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet_before, *added});
    after_sheet_op(*added, shape);
    return {};
}

// True for a workbook nobody has used: no bulk job, no changes, no path, no more sheets than a new
// one gets and no used cell. A setting of 0 still allows one sheet, hence the max.
bool App::is_blank() const {
    if (bulk_job || dirty || saved_path) return false;
    const std::uint32_t n = book.sheet_count();
    if (n > std::max<std::uint32_t>(settings.new_book_vizaza, 1)) return false;
    for (std::uint32_t s = 0; s < n; ++s) {
        auto [rows, cols] = book.used_range(s);
        if (rows != 0 || cols != 0) return false;
    }
    return true;
}

// The file name comes first, then the given display name, then a numbered default.
std::string App::doc_name() const {
    if (saved_path) {
        std::filesystem::path p(*saved_path);
        std::string name = p.filename().string();
        // A path that ends in a separator has an empty file name, and then the whole path is
        // shown.
        if (name.empty()) name = *saved_path;
        std::string out;
        // Goes through the decoder and encoder one code point at a time, so the result is what the
        // encoder writes and not the raw bytes of the path.
        std::size_t pos = 0;
        while (pos < name.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(name, pos));
        return out;
    }
    if (display_name) return *display_name;
    return "Книга" + std::to_string(untitled_number);
}

// Call it once the new workbook is in place. It drops an open editor without committing it,
// because that text belonged to a cell of the old workbook.
void App::reset_view() {
    cycle_scan.reset();
    losses_accepted = false;
    save_guard.reset();
    // Emptied before the reload, because sync_cols keeps the entries it finds and would carry the
    // old workbook's over to sheets with the same index.
    col_axes.clear();
    row_axes.clear();
    merges.clear();
    filters.clear();
    freezes.clear();
    cond_rules.clear();
    page_setups.clear();
    reload_vizaza();
    auto visible = visible_vizaza();
    active_sheet = visible.empty() ? 0 : visible.front();
    cell_editor.reset();
    name_box_editor.reset();
    tab_rename.reset();
    cursor = anchor = {};
    extra_areas.clear();
    // Set to a place off the sheet, so several_areas cannot match it against the new anchor.
    areas_origin = {NONE, NONE};
    scroll = {0, 0};
    clear_history();
    cut_pending.reset();
    cells_to_check.clear();
    split.reset();
    split_drag = 0;
    walk.reset();
    find.reset();
    file_view = false;
    traces.reset();
    invalid_circles.clear();
    cycle_cells.clear();
    circular_list = false;
    eval_dialog.reset();
    error_check_state.reset();
    // A graph that is present stays present and starts empty, while the other dialogs here are
    // removed.
    if (dep_graph_state) dep_graph_state = dep_graph::DepGraph{};
    watch_window.reset();
}

namespace {

// Halves away from zero, as the workbook's sizes convert.
float round_px(double v) {
    return static_cast<float>(std::round(v));
}

}  // namespace

float col_px(double characters) {
    // Below one character the width shrinks in proportion, 12 a character, so 0.5 gives 6. At 1
    // both formulas give 12, so there is no jump. The negated test sends not-a-number this way
    // too, and it ends as 0 like a negative width.
    if (!(characters >= 1)) {
        const float px = round_px(characters * 12);
        return px > 0 ? px : 0;
    }
    return round_px(characters * 7 + 5);
}

float row_px(double points) {
    // 15 points make 22 pixels, and 20 make 29.33, rounded to 29.
    return round_px(points * 22 / 15);
}

// Reads one sheet's sizes, hidden lines, merges, freeze, rules and page setup from the workbook.
// Both axes are built aside and stored whole, so sizes from an earlier load do not linger.
void App::load_layout(std::uint32_t sheet) {
    sync_cols();
    if (sheet >= merges.size()) return;
    grid::Axis cols = new_col_axis();
    // Only the columns with a width of their own are read: the rest share one.
    const book::ColWidths widths = book::col_widths(book, sheet).value_or(book::ColWidths{8.43, {}});
    // The last column stands for the untouched ones. Sizes are whole pixels, so a difference of at
    // least 0.5 means they differ at all, and just those columns get an entry.
    cols.default_size = col_px(widths.of(LAST_COL));
    if (std::fabs(col_px(widths.other) - cols.default_size) >= 0.5f) {
        // The last column has its own width, so every other one differs from it.
        for (std::uint32_t c = 0; c <= LAST_COL; ++c)
            if (const float px = col_px(widths.of(c)); std::fabs(px - cols.default_size) >= 0.5f)
                cols.sizes.emplace(c, px);
    } else {
        for (const auto& [c, width] : widths.own)
            if (const float px = col_px(width); std::fabs(px - cols.default_size) >= 0.5f) cols.sizes.emplace(c, px);
    }
    for (std::uint32_t c : book::hidden_lines(book, sheet, false, 0, LAST_COL)) cols.hidden.insert(c);
    grid::Axis rows = new_row_axis();
    if (auto h = book::row_height(book, sheet, LAST_ROW)) rows.default_size = row_px(*h);
    const std::uint64_t used = book.used_range(sheet).first;
    // Rows are read to 256 past the used ones, within the sheet: 100 used rows give 355 as the
    // last index. Rows beyond keep the default height.
    const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(used + 256, grid::ROWS) - 1);
    const auto fitted = book.auto_row_heights(sheet, 0, last);
    const std::vector<std::uint32_t> hidden_rows = book::hidden_lines(book, sheet, true, 0, last);
    // Walks the hidden rows alongside the loop, which relies on the list being in ascending order.
    // A hidden row gets no size of its own.
    auto next_hidden = hidden_rows.begin();
    for (std::uint32_t r = 0; r <= last; ++r) {
        if (next_hidden != hidden_rows.end() && *next_hidden == r) {
            ++next_hidden;
            rows.hidden.insert(r);
            continue;
        }
        // The fitted list may be shorter than the range; the row's own height is asked for then,
        // and 15 points is the last resort.
        const double points = r < fitted.size() ? fitted[r].first : book::row_height(book, sheet, r).value_or(15);
        const float px = row_px(points);
        if (px > 0 && std::fabs(px - rows.default_size) >= 0.5f) rows.sizes.emplace(r, px);
    }
    col_axes[sheet] = std::move(cols);
    row_axes[sheet] = std::move(rows);
    auto list = book.merges(sheet);
    // Rebuilt through make, as selection does, so the tests that compare first and last lines can
    // rely on their order.
    for (auto& m : list) m = grid::Range::make(m.first_row, m.first_col, m.last_row, m.last_col);
    merges[sheet] = std::move(list);
    freezes[sheet] = book::freeze(book, sheet);
    // The workbook moves a sheet's rules with its lines and restores them
    // with a snapshot: the window's list follows it here.
    reload_conds(sheet);
    if (sheet < page_setups.size()) page_setups[sheet] = print::read_setup(book, sheet);
}

// Updates the heights of the given rows without reloading the sheet. Hidden rows are passed over.
void App::refit_rows(std::uint32_t sheet, std::span<const std::uint32_t> rows) {
    if (sheet >= row_axes.size()) return;
    grid::Axis& axis = row_axes[sheet];
    axis.special.valid = false;
    for (std::size_t i = 0; i < rows.size();) {
        // Joins neighbouring rows into one request: 3, 4, 5, 9 takes two calls, for 3 to 5 and for
        // 9. Rows out of order still work, just in shorter runs.
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        const std::uint32_t first = rows[i], last = rows[j - 1];
        const auto fitted = book.auto_row_heights(sheet, first, last);
        for (std::uint32_t r = first; r <= last; ++r) {
            if (axis.hidden.contains(r)) continue;
            const std::size_t at = r - first;
            const double points = at < fitted.size() ? fitted[at].first : book::row_height(book, sheet, r).value_or(15);
            const float px = row_px(points);
            // This axis already holds sizes, so a row back at the default must have its entry
            // removed or the old height would stay.
            if (px > 0 && std::fabs(px - axis.default_size) >= 0.5f)
                axis.sizes.insert_or_assign(r, px);
            else
                axis.sizes.erase(r);
        }
        i = j;
    }
}

void App::reload_vizaza() {
    sync_cols();
    for (std::uint32_t s = 0; s < merges.size(); ++s) {
        reload_filter(s);
        load_layout(s);
    }
}

// The test for 0 keeps the unsigned subtraction from wrapping round to a huge index.
std::uint32_t App::last_sheet() const {
    const std::uint32_t n = book.handle() ? book.sheet_count() : 0;
    return n == 0 ? 0 : n - 1;
}

// Carries the loaded layouts along with a sheet operation so that the other sheets need no new
// read. It runs after the workbook has changed but before sync_cols, because it compares the new
// sheet count with the old list lengths.
void App::reshape_layouts(SheetShape shape) {
    const std::size_t n = book.handle() ? book.sheet_count() : 0;
    const std::size_t had = merges.size();
    // The counts must agree with the stated change: an insertion needs one sheet more than the
    // lists hold, a removal one fewer, and the indices must be in range. If anything disagrees,
    // all sheets are read again.
    bool fits = col_axes.size() == had && row_axes.size() == had && freezes.size() == had;
    switch (shape.kind) {
        case SheetShape::ANY:
            fits = false;
            break;
        case SheetShape::SAME:
            fits = fits && n == had;
            break;
        case SheetShape::INSERTED:
            fits = fits && n == had + 1 && shape.at < n;
            break;
        case SheetShape::ERASED:
            fits = fits && n + 1 == had && shape.at < had;
            break;
        case SheetShape::MOVED:
            fits = fits && n == had && shape.at < n && shape.to < n;
            break;
    }
    if (!fits) {
        reload_vizaza();
        return;
    }
    // Applies the change to one list. Moving 1 to 3 turns A B C D into A C D B, and moving 3 to 1
    // gives A D B C; the two directions need different rotations because the sheets in between
    // shift opposite ways.
    const auto follow = [&](auto& list, auto blank) {
        const auto at = list.begin() + shape.at;
        if (shape.kind == SheetShape::INSERTED)
            list.insert(at, std::move(blank));
        else if (shape.kind == SheetShape::ERASED)
            list.erase(at);
        else if (shape.kind == SheetShape::MOVED && shape.at < shape.to)
            std::rotate(at, at + 1, list.begin() + shape.to + 1);
        else if (shape.kind == SheetShape::MOVED)
            std::rotate(list.begin() + shape.to, at, at + 1);
    };
    follow(col_axes, new_col_axis());
    follow(row_axes, new_row_axis());
    follow(merges, std::vector<grid::Range>{});
    follow(freezes, std::pair<std::uint32_t, std::uint32_t>{0, 0});
    if (page_setups.size() == had) follow(page_setups, print::SheetSetup{});
    sync_cols();
    if (shape.kind == SheetShape::INSERTED) load_layout(shape.at);
}

void App::after_sheet_op(std::uint32_t sheet, SheetShape shape) {
    reshape_layouts(shape);
    // After a removal the index can lie past the end, so it is held to the last sheet. If that one
    // is hidden, the first visible sheet is taken.
    active_sheet = std::min(sheet, last_sheet());
    if (book::sheet_hidden(book, active_sheet)) {
        auto visible = visible_vizaza();
        active_sheet = visible.empty() ? 0 : visible.front();
    }
    cursor = anchor = {};
    scroll = {0, 0};
    tab_rename.reset();
}

std::vector<std::uint32_t> App::visible_vizaza() const {
    std::vector<std::uint32_t> out;
    if (!book.handle()) return out;
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n; ++s)
        if (!book::sheet_hidden(book, s)) out.push_back(s);
    return out;
}

// Removes the engine's own opening words so they do not appear twice, and keeps just what comes
// before the first " / ". Without that separator the whole text stays.
std::string formula_error_notice(std::string_view error) {
    // The engine names the refusal itself in the same words.
    constexpr std::string_view OWN = "ошибка в формуле: ";
    if (error.starts_with(OWN)) error.remove_prefix(OWN.size());
    return std::string(FORMULA_ERROR_TEXT) + std::string(error.substr(0, error.find(" / ")));
}

void App::say(std::string text, bool error) {
    notice = Notice{std::move(text), error, now + NOTICE_MS};
}

// For messages that must not time out; the next notice takes its place.
void App::say_until_replaced(std::string text) {
    notice = Notice{std::move(text), true, NEVER};
}

// Counts the display time from the moment given instead of from the app's current time.
void App::say(std::string text, bool error, std::uint64_t at) {
    notice = Notice{std::move(text), error, at + NOTICE_MS};
}

// Returns false just when the input was refused and the editor is open again; with no editor there
// is nothing to commit and it returns true. An accepted suggestion replaces the typed text, and
// autocorrect runs before the checks, so what is checked is what gets stored.
bool App::commit_edit(std::int32_t row_step, std::int32_t col_step) {
    if (!cell_editor) return true;
    edit::Editor editor = std::move(*cell_editor);
    cell_editor.reset();
    const bool took_suggestion = editor.suggestion.has_value();
    std::string text = took_suggestion ? *editor.suggestion : editor.text;
    if (settings.autocorrect) text = autocorrect::autocorrect(text);
    std::size_t caret = editor.caret;
    if (took_suggestion) {
        caret = 0;
        // Counts code points, which puts the caret at the end of the accepted suggestion should
        // the editor reopen.
        for (std::size_t pos = 0; pos < text.size(); ++caret) tavrinel_unicode::utf::next_utf8(text, pos);
    }
    const edit::EditedCell at = editor.cell;
    // A refusal gives the user's text back to correct.
    const auto reopen = [&](std::string message) {
        notice = Notice{std::move(message), true, NEVER};
        editor.text = text;
        editor.suggestion.reset();
        editor.caret = std::min(caret, editor.length());
        cell_editor = std::move(editor);
        return false;
    };
    if (auto broken = book.validate_input(at.sheet, at.row, at.col, text)) {
        std::string message = broken->empty() ? std::string(RULE_BROKEN_TEXT) : std::move(*broken);
        const auto rule = book.validation_at_cell(at.sheet, at.row, at.col);
        // A rule of style 0, or no rule to be found, refuses the input. With other styles the
        // message is shown and the input still goes in.
        if (!rule || rule->style == 0) return reopen(std::move(message));
        say(std::move(message), false);
    }
    const std::uint32_t sheet_before = active_sheet;
    // input_cell writes to the active sheet, and the edited cell may be on another one, so the
    // active sheet is switched for the moment. Both ways out below put it back.
    active_sheet = at.sheet;
    book::CellStyle style = book::cell_style(book, at.sheet, at.row, at.col);
    const bool wrap = text.find('\n') != std::string::npos && !style.wrap;
    // The previous name is restored as soon as the edit is applied, whether or not it succeeded,
    // so it does not stick to later steps.
    const auto name_before = std::exchange(pending_step_name, "Ввод в " + grid::cell_name(at.row, at.col));
    std::optional<std::string> failed;
    // In the same step as the input, so undo takes both back.
    std::optional<std::string> format;
    // Asked before the input goes in, and just for a cell without a format: a date typed there
    // gets yyyy-mm-dd, while a format already set is left alone.
    if (book.format(at.sheet, at.row, at.col).empty()) format = typed_format(text);
    if (wrap) {
        style.wrap = true;
        failed = apply({Edit{.input = text,
                             .format = std::move(format),
                             .style = style,
                             .sheet = at.sheet,
                             .row = at.row,
                             .col = at.col}});
    } else if (format) {
        failed =
            apply({Edit{.input = text, .format = std::move(format), .sheet = at.sheet, .row = at.row, .col = at.col}});
    } else {
        failed = input_cell(at.row, at.col, text);
    }
    pending_step_name = name_before;
    if (failed) {
        active_sheet = sheet_before;
        return reopen(formula_error_notice(*failed));
    }
    if (wrap) fit_rows_request = FitRequest{at.sheet, grid::Range{at.row, at.col, at.row, at.col}};
    // The input is already stored by now, so a link that cannot be set is reported and nothing is
    // taken back. A cell that has a link keeps it.
    if (settings.autocorrect && !book.hyperlink(at.sheet, at.row, at.col))
        if (auto target = autocorrect::auto_link(text))
            if (auto linked = book.set_hyperlink(at.sheet, at.row, at.col, *target, ""); !linked)
                say(linked.error(), true);
    active_sheet = sheet_before;
    // Committing inside a selection that Enter and Tab walk keeps it, so the
    // walk can go on from the cell just entered.
    const bool walking = at.sheet == active_sheet && row_step == 0 && col_step == 0 && walks_range() &&
                         selection().first_row <= at.row && at.row <= selection().last_row &&
                         selection().first_col <= at.col && at.col <= selection().last_col;
    if (walking) {
        keep_active(at.row, at.col);
    } else {
        // The selection shrinks to the edited cell first, so the step starts from there even if
        // the cursor had moved elsewhere.
        anchor = cursor = {at.row, at.col};
        entry_step(row_step, col_step);
    }
    widen_request = WidenRequest{at.sheet, at.row, at.col};
    return true;
}

// Remembers the column where a run of Tabs began, so that Enter returns to it. Tab from B2 to C2
// and on to D2, then Enter, goes to B3.
void App::entry_step(std::int32_t rows, std::int32_t cols) {
    const Cell from = cursor;
    // The run counts just while the cursor stands alone where the last Tab left it; after any
    // other move a Tab starts a new run.
    const bool at_run = tab_run && tab_run->sheet == active_sheet && tab_run->row == from.row &&
                        tab_run->at_col == from.col && anchor == cursor;
    if (rows == 0 && cols != 0) {
        step(0, cols, false);
        if (at_run)
            tab_run->at_col = cursor.col;
        else
            tab_run = TabRun{active_sheet, from.row, from.col, cursor.col};
        return;
    }
    // Goes back to the first column of the same row, and the step below then moves down from
    // there. An upward step keeps its column, and any step that is not sideways ends the run.
    if (at_run && rows == 1 && cols == 0) anchor = cursor = {from.row, tab_run->first_col};
    tab_run.reset();
    if (rows != 0 || cols != 0) step(rows, cols, false);
}

// Returns the reason when the edit is refused and nothing on success.
std::optional<std::string> App::input_cell(std::uint32_t row, std::uint32_t col, std::string_view text) {
    return apply({Edit{.input = std::string(text), .sheet = active_sheet, .row = row, .col = col}});
}

// Without an open editor this starts one that holds just the typed text, so on commit it replaces
// the cell's content instead of adding to it.
void App::type_into_cell(std::string_view text) {
    if (cell_editor) {
        cell_editor->insert(text);
        return;
    }
    const Cell at = active_cell();
    edit::Editor e;
    e.cell = {active_sheet, at.row, at.col};
    e.text = std::string(text);
    e.caret = e.length();
    cell_editor = std::move(e);
}

grid::Range App::selection() const {
    // Anchor and cursor may lie in any order; make sorts them into first and last.
    return grid::Range::make(anchor.row, anchor.col, cursor.row, cursor.col);
}

bool App::several_areas() const {
    // The extra areas count just while the anchor is where select_areas left it, so moving the
    // anchor drops them without the list having to be cleared.
    return !extra_areas.empty() && areas_origin == anchor;
}

// The current selection is put last, the place select_areas reads it from. The extra areas go out
// as stored; just the current one is widened.
std::vector<grid::Range> App::sel_areas() const {
    std::vector<grid::Range> out;
    if (several_areas()) out = extra_areas;
    grid::Range main = selection();
    const auto& list = active_sheet < merges.size() ? merges[active_sheet] : std::vector<grid::Range>{};
    // Widen by every merge the rectangle touches until none sticks out.
    for (bool grew = true; grew;) {
        // One widening can reach another merge, so the list is walked again until nothing changes.
        // A1:B2 with a merge B2:C3 grows to A1:C3, and then a merge C3:D3 takes it to A1:D3. The
        // range just grows, so the loop ends.
        grew = false;
        for (const auto& m : list) {
            const bool touches = m.first_row <= main.last_row && m.last_row >= main.first_row &&
                                 m.first_col <= main.last_col && m.last_col >= main.first_col;
            if (!touches) continue;
            grid::Range wider{std::min(main.first_row, m.first_row), std::min(main.first_col, m.first_col),
                              std::max(main.last_row, m.last_row), std::max(main.last_col, m.last_col)};
            if (!(wider == main)) {
                main = wider;
                grew = true;
            }
        }
    }
    out.push_back(main);
    return out;
}

void App::select_areas(const std::vector<grid::Range>& areas) {
    if (areas.empty()) return;
    const auto& last = areas.back();
    anchor = {last.first_row, last.first_col};
    cursor = {last.last_row, last.last_col};
    // All but the last, which the anchor and cursor now hold. An empty list returned earlier, so
    // end minus one is valid.
    extra_areas.assign(areas.begin(), areas.end() - 1);
    areas_origin = anchor;
}

std::optional<grid::Range> App::merge_at(std::uint32_t row, std::uint32_t col) const {
    if (active_sheet >= merges.size()) return std::nullopt;
    for (const auto& m : merges[active_sheet])
        if (row >= m.first_row && row <= m.last_row && col >= m.first_col && col <= m.last_col) return m;
    return std::nullopt;
}

void App::set_col_width(std::uint32_t col, float width) {
    sync_cols();
    if (active_sheet >= col_axes.size() || col > LAST_COL) return;
    auto& axis = col_axes[active_sheet];
    axis.set_size(col, width);
    // Looked up after set_size, so the workbook gets the size the axis really kept. If the axis
    // holds no size for the column, -1 is sent.
    const auto kept = axis.sizes.find(col);
    double characters = -1;
    if (kept != axis.sizes.end()) {
        const double w = kept->second;
        // The reverse of col_px, to two decimals: 75 pixels give 10 characters, 6 give 0.5, and
        // 100 give 13.57, which converts back to 100.
        characters = std::round((w < 12 ? w / 12 : (w - 5) / 7) * 100) / 100;
    }
    // The view keeps the width even when the workbook refuses it.
    (void)book::set_col_width(book, active_sheet, col, characters);
}

void App::set_row_height(std::uint32_t row, float height) {
    sync_cols();
    if (active_sheet >= row_axes.size() || row > LAST_ROW) return;
    auto& axis = row_axes[active_sheet];
    axis.set_size(row, height);
    const auto kept = axis.sizes.find(row);
    double points = -1;
    // The reverse of row_px, rounded to quarter points: 30 pixels are 20.45 points, stored as
    // 20.5, which converts back to 30.
    if (kept != axis.sizes.end()) points = std::round(double{kept->second} * 15 / 22 * 4) / 4;
    (void)book::set_row_height(book, active_sheet, row, points);
}

}  // namespace tavrinel_vizaza::app
