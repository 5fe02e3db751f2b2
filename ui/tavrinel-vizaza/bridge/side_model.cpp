/*
 * These methods are the side of `Book` that handles protection, filters, comments, links,
 * conditional rules, outlines, validation and tables, each a thin layer over kernel calls on
 * `handle_`. A setter calls `invalidate()`, turns its texts into NUL-terminated strings and only
 * then calls the kernel, so a text that cannot be converted fails before the kernel sees the
 * change. Readers pass out-parameters or a `read_string` callback, and a failed read becomes an
 * empty optional, a default or a skipped entry. Passwords can also go through a `PasswordTry`:
 * `try_password` makes it, `run` checks it and `apply_password` hands it back to the book.
 */
#include <cstring>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

namespace {

// Turns a kernel return code into a `Result`: zero is success and any other value fails with the
// text of `last_error()`. It does not suit kernel calls that return a count, a level or a yes/no
// answer.
Result<> status(int code) {
    if (code != 0) return std::unexpected(last_error());
    return {};
}

// The longest prefix of at most 255 bytes ending on a character boundary,
// NUL-terminated in the 256-byte field.
void put_field(char (&field)[256], std::string_view text) {
    // Example: 150 two-byte letters make 300 bytes, so n starts at 255. Byte 255 is the second
    // half of a letter, the loop steps back to 254, and 127 whole letters are copied. A text of
    // 255 bytes or fewer gives n == text.size(), where the loop stops at once and never reads past
    // the end.
    std::size_t n = std::min<std::size_t>(text.size(), sizeof field - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// N is deduced from the array itself, so the length handed to `field_text` always agrees with the
// declared size of the record's field.
template <std::size_t N>
std::string field(const char (&f)[N]) {
    return field_text(f, N);
}

}  // namespace

// Shares one kernel call with `unprotect_sheet`; the flag 1 or 0 after the sheet tells them apart.
// `invalidate()` comes before the password is converted, so it has run even when the password is
// refused.
Result<> Book::protect_sheet(std::uint32_t sheet, std::string_view password, std::uint32_t permissions) {
    invalidate();
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().protect_sheet(handle_, sheet, 1, p->c_str(), permissions));
}

// The permissions argument is 0 here because the flag already says the protection is going off.
Result<> Book::unprotect_sheet(std::uint32_t sheet, std::string_view password) {
    invalidate();
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().protect_sheet(handle_, sheet, 0, p->c_str(), 0));
}

Result<> Book::protect_workbook(bool on, std::string_view password) {
    invalidate();
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().protect_workbook(handle_, on ? 1 : 0, p->c_str()));
}

// False covers three cases: no book, a failed call and a sheet that is not protected. A caller
// that must tell them apart uses `sheet_protection`, which returns nullopt for the first two.
bool Book::sheet_protected(std::uint32_t sheet) const {
    std::uint8_t on = 0, has_password = 0;
    std::int32_t allowed = 0;
    return handle_ && kernel().sheet_protection(handle_, sheet, &on, &allowed, &has_password) == 0 && on != 0;
}

bool Book::workbook_protected() const {
    std::uint8_t on = 0, has_password = 0;
    return handle_ && kernel().workbook_protection(handle_, &on, &has_password) == 0 && on != 0;
}

// Nullopt stands for no book, a failed call or a sheet without an autofilter. The handle is tested
// first, so the kernel call is skipped when there is none, and `has` is read only after the call
// succeeded.
std::optional<grid::Range> Book::autofilter_range(std::uint32_t sheet) const {
    std::uint8_t has = 0;
    grid::Range r;
    if (!handle_ ||
        kernel().autofilter(handle_, sheet, &has, &r.first_row, &r.first_col, &r.last_row, &r.last_col) != 0 || !has)
        return std::nullopt;
    return r;
}

// Each entry takes two kernel calls that differ in the selector: 0 reads the name, 1 reads the
// range text.
std::vector<ProtectedRange> Book::protected_ranges(std::uint32_t sheet) const {
    std::vector<ProtectedRange> out;
    const std::uint32_t count = kernel().protected_range_count(handle_, sheet);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t has_password = 0, unlocked = 0;
        auto name = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().protected_range(handle_, sheet, i, 0, b, c, l, &has_password, &unlocked);
        });
        // The second read reports the flags again; they go to throwaway variables so that the
        // values kept are those read along with the name.
        std::uint8_t ignored_password = 0, ignored_unlocked = 0;
        auto range = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().protected_range(handle_, sheet, i, 1, b, c, l, &ignored_password, &ignored_unlocked);
        });
        // Both texts or none.
        if (!name || !range) continue;
        out.push_back({std::move(*name), std::move(*range), has_password != 0, unlocked != 0});
    }
    return out;
}

Result<> Book::add_protected_range(std::uint32_t sheet, std::string_view name, std::string_view range,
                                   std::string_view password) {
    invalidate();
    auto n = c_string(name);
    if (!n) return std::unexpected(n.error());
    auto r = c_string(range);
    if (!r) return std::unexpected(r.error());
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().add_protected_range(handle_, sheet, n->c_str(), r->c_str(), p->c_str()));
}

// The range to unlock is found by a cell, not by the index that `remove_protected_range` takes.
Result<> Book::unlock_protected_range(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                      std::string_view password) {
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    return status(kernel().unlock_protected_range(handle_, sheet, row, col, p->c_str()));
}

// The object owns the kernel's try and frees it here. A null handle means there is nothing to
// free.
PasswordTry::~PasswordTry() {
    if (handle_) kernel().password_try_free(handle_);
}

// True only when the kernel returns 0. An object without a handle gives false without a kernel
// call, so false alone does not say why the try did not succeed.
bool PasswordTry::run() {
    return handle_ && kernel().password_try_run(handle_) == 0;
}

// Only prepares the attempt: the book stays const and nothing is invalidated until
// `apply_password`. Ownership of `made` passes to the returned `PasswordTry`, and only on success;
// on failure the function returns before wrapping the pointer.
Result<PasswordTry> Book::try_password(Guarded what, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                       std::string_view password) const {
    auto p = c_string(password);
    if (!p) return std::unexpected(p.error());
    TavrinelPasswordTry* made = nullptr;
    if (kernel().password_try(handle_, static_cast<std::uint32_t>(what), sheet, row, col, p->c_str(), &made) != 0)
        return std::unexpected(last_error());
    return PasswordTry(made);
}

// Takes the attempt by const reference, so the caller still owns it afterwards and its destructor
// frees it as usual.
Result<> Book::apply_password(const PasswordTry& attempt) {
    invalidate();
    return status(kernel().password_apply(handle_, attempt.handle()));
}

// The pair is locked first, then hidden. Nullopt means the state could not be read, which is not
// the same as an unlocked cell.
std::optional<std::pair<bool, bool>> Book::cell_protection(std::uint32_t sheet, std::uint32_t row,
                                                           std::uint32_t col) const {
    std::uint8_t locked = 1, hidden = 0;
    if (!handle_ || kernel().cell_protection(handle_, sheet, row, col, &locked, &hidden) != 0) return std::nullopt;
    return std::pair{locked != 0, hidden != 0};
}

Result<> Book::set_cell_protection(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                   std::uint32_t col2, bool locked, bool hidden) {
    invalidate();
    return status(kernel().set_cell_protection(handle_, sheet, row1, col1, row2, col2, locked, hidden));
}

std::optional<SheetProtection> Book::sheet_protection(std::uint32_t sheet) const {
    std::uint8_t on = 0, has_password = 0;
    std::int32_t allowed = 0;
    if (!handle_ || kernel().sheet_protection(handle_, sheet, &on, &allowed, &has_password) != 0) return std::nullopt;
    // The kernel gives the permissions as a signed number, while `protect_sheet` takes them
    // unsigned. The cast keeps the bits, so -1 becomes 0xFFFFFFFF and can be passed back as it is.
    return SheetProtection{on != 0, static_cast<std::uint32_t>(allowed), has_password != 0};
}

std::optional<WorkbookProtection> Book::workbook_protection() const {
    std::uint8_t on = 0, has_password = 0;
    if (!handle_ || kernel().workbook_protection(handle_, &on, &has_password) != 0) return std::nullopt;
    return WorkbookProtection{on != 0, has_password != 0};
}

Result<> Book::remove_protected_range(std::uint32_t sheet, std::uint32_t index) {
    invalidate();
    return status(kernel().remove_protected_range(handle_, sheet, index));
}

// Without a book the answer is 0, which a caller cannot tell from a 0 returned by the kernel.
std::int32_t Book::cell_edit_state(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    return handle_ ? kernel().cell_edit_state(handle_, sheet, row, col) : 0;
}

Result<> Book::remove_validation(std::uint32_t sheet, std::uint32_t index) {
    invalidate();
    return status(kernel().remove_validation(handle_, sheet, index));
}

// Reads one flat kernel record and picks the variant by `kind`: 2 is Custom, 3 Top10, 4 Dynamic, 5
// Color. `mode`, `count` and `code1` change meaning with the kind, so this switch and the `Build`
// visitor in `set_filter_cond` must be changed together.
std::optional<FilterCond> Book::filter_cond(std::uint32_t sheet, std::uint32_t col) const {
    TavrinelFilterCond r{};
    if (kernel().filter_cond(handle_, sheet, col, &r) != 0) return std::nullopt;
    switch (r.kind) {
        case 2: {
            filter::Custom c;
            c.op1 = static_cast<std::uint32_t>(r.code1);
            c.text1 = field(r.text1);
            c.match_all = r.mode != 0;
            // The count decides whether there is a second comparison, not the text. With count 2
            // and an empty `text2` the optional is set to an empty string; with count 1 it stays
            // unset, and writing the condition back gives the same counts.
            if (r.count >= 2) {
                c.op2 = static_cast<std::uint32_t>(r.code2);
                c.text2 = field(r.text2);
            }
            return c;
        }
        case 3:
            return filter::Top10{r.top != 0, r.percent != 0, r.amount};
        case 4:
            return filter::Dynamic{static_cast<std::uint32_t>(r.code1)};
        case 5: {
            filter::Color c;
            // Format index 0 is a valid value, so `count` marks its presence: count 1 with code1 0
            // is format 0, while count 0 leaves `dxf` unset whatever `code1` holds.
            if (r.count != 0) c.dxf = static_cast<std::uint32_t>(r.code1);
            c.cell_color = r.mode != 0;
            return c;
        }
        default:  // a value or date list is no condition
            return std::nullopt;
    }
}

// An absent range is sent as flag 0 with the corners of a default `Range` filling the remaining
// arguments.
Result<> Book::set_autofilter(std::uint32_t sheet, const std::optional<grid::Range>& range) {
    invalidate();
    const grid::Range r = range.value_or(grid::Range{});
    return status(
        kernel().set_autofilter(handle_, sheet, range ? 1 : 0, r.first_row, r.first_col, r.last_row, r.last_col));
}

Result<> Book::set_filter_dates(std::uint32_t sheet, std::uint32_t col, std::span<const std::uint32_t> packed) {
    invalidate();
    // Checked before the cast below, which would drop the high bits: 4294967297 dates would reach
    // the kernel as a count of 1.
    if (packed.size() > UINT32_MAX) return std::unexpected(std::string("слишком много дат / too many dates"));
    return status(kernel().set_filter_dates(handle_, sheet, col, packed.empty() ? nullptr : packed.data(),
                                            static_cast<std::uint32_t>(packed.size())));
}

Result<> Book::set_filter_none_selected(std::uint32_t sheet, std::uint32_t col) {
    invalidate();
    return status(kernel().set_filter_none_selected(handle_, sheet, col));
}

// Kind 1 is the value list, which `filter_cond` reports as nullopt. This tells such a column from
// one whose nullopt has another cause.
bool Book::filter_value_list(std::uint32_t sheet, std::uint32_t col) const {
    TavrinelFilterCond r{};
    return handle_ && kernel().filter_cond(handle_, sheet, col, &r) == 0 && r.kind == 1;
}

// The kernel's return value is the answer itself here, not an error code, so nonzero means hidden.
bool Book::filter_button_hidden(std::uint32_t sheet, std::uint32_t col) const {
    return handle_ && kernel().filter_button_hidden(handle_, sheet, col) != 0;
}

// Without a book the row counts as visible, unlike the other yes/no queries here, which then
// answer false: no book means no filter that could hide a row.
bool Book::filter_row_visible(std::uint32_t sheet, std::uint32_t row) const {
    return !handle_ || kernel().filter_row_visible(handle_, sheet, row) != 0;
}

std::optional<std::array<std::int32_t, 3>> Book::cell_date(std::uint32_t sheet, std::uint32_t row,
                                                           std::uint32_t col) const {
    std::array<std::int32_t, 3> d{};
    if (!handle_ || kernel().cell_date(handle_, sheet, row, col, &d[0], &d[1], &d[2]) != 0) return std::nullopt;
    return d;
}

// Packs the variant into the flat record that `filter_cond` unpacks. Without a condition the
// record stays zeroed, so kind 0 is what the kernel receives.
Result<> Book::set_filter_cond(std::uint32_t sheet, std::uint32_t col, const std::optional<FilterCond>& cond) {
    invalidate();
    TavrinelFilterCond r{};
    if (cond) {
        // `std::visit` picks the overload by the alternative held, so a new kind of condition
        // needs its own overload here. Fields an overload does not set keep the zeros from `r{}`.
        struct Build {
            TavrinelFilterCond& r;
            void operator()(const filter::Custom& c) const {
                r.kind = 2;
                r.mode = c.match_all ? 1 : 0;
                r.count = c.text2 ? 2 : 1;
                r.code1 = static_cast<std::int32_t>(c.op1);
                put_field(r.text1, c.text1);
                if (c.text2) {
                    r.code2 = static_cast<std::int32_t>(c.op2);
                    put_field(r.text2, *c.text2);
                }
            }
            void operator()(const filter::Top10& c) const {
                r.kind = 3;
                r.top = c.top ? 1 : 0;
                r.percent = c.percent ? 1 : 0;
                r.amount = c.value;
            }
            void operator()(const filter::Dynamic& c) const {
                r.kind = 4;
                r.code1 = static_cast<std::int32_t>(c.kind);
            }
            void operator()(const filter::Color& c) const {
                r.kind = 5;
                r.mode = c.cell_color ? 1 : 0;
                // The count separates "no format" from format 0, since `code1` is 0 in both cases.
                r.count = c.dxf ? 1 : 0;
                r.code1 = static_cast<std::int32_t>(c.dxf.value_or(0));
            }
        };
        // The texts are cut to the field, so an inner NUL would end them early.
        if (const auto* c = std::get_if<filter::Custom>(&*cond)) {
            // Only the check matters: the converted copy is dropped, and `put_field` later copies
            // from the original text. It has to happen before the visit, because the visitor
            // returns nothing and could not report an error.
            if (auto t = c_string(c->text1); !t) return std::unexpected(t.error());
            if (c->text2)
                if (auto t = c_string(*c->text2); !t) return std::unexpected(t.error());
        }
        std::visit(Build{r}, *cond);
    }
    return status(kernel().set_filter_cond(handle_, sheet, col, &r));
}

std::vector<std::string> Book::filter_values(std::uint32_t sheet, std::uint32_t col) const {
    std::vector<std::string> out;
    const std::uint32_t count = kernel().filter_value_count(handle_, sheet, col);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto v = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
            return kernel().filter_value(handle_, sheet, col, i, b, c, l);
        });
        // A value that cannot be read is left out, so the result may be shorter than the kernel's
        // count.
        if (v) out.push_back(std::move(*v));
    }
    return out;
}

// Works in two passes, first the owned strings, then the pointers to them. One text that cannot be
// converted stops the whole call, so the kernel never gets a partial list.
Result<> Book::set_filter_values(std::uint32_t sheet, std::uint32_t col, std::span<const std::string> values) {
    invalidate();
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& v : values) {
        auto t = c_string(v);
        if (!t) return std::unexpected(t.error());
        texts.push_back(std::move(*t));
    }
    // Pointers are collected only once `texts` is complete. A short string keeps its characters
    // inside the string object, so a vector that moved its elements afterwards would leave the
    // pointers dangling. `texts` must also live until the kernel call returns.
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const auto& t : texts) pointers.push_back(t.c_str());
    if (pointers.size() > UINT32_MAX) return std::unexpected(std::string("слишком много значений / too many values"));
    return status(kernel().set_filter_values(handle_, sheet, col, pointers.empty() ? nullptr : pointers.data(),
                                             static_cast<std::uint32_t>(pointers.size())));
}

// The kernel returns the packed date directly instead of an error code. A 0 is taken as no date
// and skipped.
std::vector<std::uint32_t> Book::filter_dates(std::uint32_t sheet, std::uint32_t col) const {
    std::vector<std::uint32_t> out;
    const std::uint32_t count = kernel().filter_date_count(handle_, sheet, col);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const std::uint32_t d = kernel().filter_date(handle_, sheet, col, i); d != 0) out.push_back(d);
    return out;
}

// Selector 0 reads the text and 1 the author. A comment with an empty text counts as none, even if
// it has an author, while an author that cannot be read only becomes an empty name.
std::optional<Comment> Book::comment(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    auto text = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
        return kernel().comment(handle_, sheet, row, col, 0, b, c, l);
    });
    if (!text || text->empty()) return std::nullopt;
    auto author = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
        return kernel().comment(handle_, sheet, row, col, 1, b, c, l);
    });
    return Comment{std::move(*text), author.value_or(std::string())};
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Book::comments(std::uint32_t sheet) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // The count is signed, so a negative one simply makes the loop run zero times.
    const int count = kernel().comment_count(handle_, sheet);
    for (int i = 0; i < count; ++i) {
        std::uint32_t row = 0, col = 0;
        if (kernel().comment_at(handle_, sheet, static_cast<std::uint32_t>(i), &row, &col) == 0)
            out.emplace_back(row, col);
    }
    return out;
}

// An absent text reaches the kernel as a null pointer and an empty one as "", so the two stay
// distinct.
Result<> Book::set_comment(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                           std::optional<std::string_view> text, std::string_view author) {
    invalidate();
    auto t_checked = optional_c_string(text);
    if (!t_checked) return std::unexpected(t_checked.error());
    // A reference into `t_checked`, which therefore has to outlive the kernel call that uses
    // `t->c_str()`.
    const std::optional<std::string>& t = *t_checked;
    auto a = c_string(author);
    if (!a) return std::unexpected(a.error());
    return status(kernel().set_comment(handle_, sheet, row, col, t ? t->c_str() : nullptr, a->c_str()));
}

// Reads three texts by selector, and one that cannot be read becomes empty. Only the target and
// the location decide whether there is a link: if both are empty the result is nullopt, even when
// the third text is set.
std::optional<Hyperlink> Book::hyperlink(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    const auto read = [&](std::uint32_t which) {
        return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
                   return kernel().hyperlink(handle_, sheet, row, col, which, b, c, l);
               })
            .value_or(std::string());
    };
    Hyperlink link{read(0), read(1), read(2)};
    if (link.target.empty() && link.location.empty()) return std::nullopt;
    return link;
}

Result<> Book::set_hyperlink(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view target,
                             std::string_view location) {
    invalidate();
    auto t = c_string(target);
    if (!t) return std::unexpected(t.error());
    auto l = c_string(location);
    if (!l) return std::unexpected(l.error());
    // The third text that `hyperlink` can read is always sent empty from here.
    return status(kernel().set_hyperlink(handle_, sheet, row, col, t->c_str(), l->c_str(), ""));
}

std::vector<TavrinelCondRule> Book::cond_rules(std::uint32_t sheet) const {
    std::vector<TavrinelCondRule> out;
    const std::uint32_t count = kernel().cond_count(handle_, sheet);
    for (std::uint32_t i = 0; i < count; ++i) {
        TavrinelCondRule r{};
        if (kernel().cond_rule(handle_, sheet, i, &r) == 0) out.push_back(r);
    }
    return out;
}

// Takes the same records that `cond_rules` returns, so a caller can read the list, edit it and
// hand it back without converting anything.
Result<> Book::set_cond_rules(std::uint32_t sheet, std::span<const TavrinelCondRule> rules) {
    invalidate();
    // In one call, so that a data bar's own settings from the file stay with it.
    return status(kernel().cond_replace(handle_, sheet, rules.data(), static_cast<std::uint32_t>(rules.size())));
}

// Asks about the indexes 0 to count - 1, one kernel call each. The two vectors grow together, so
// entry i of both describes the same row or column.
OutlineLevels Book::outline_levels(std::uint32_t sheet, bool rows, std::uint32_t count) const {
    OutlineLevels out;
    out.levels.reserve(count);
    out.collapsed.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t collapsed = 0;
        out.levels.push_back(kernel().outline_level(handle_, sheet, rows ? 1 : 0, i, &collapsed));
        out.collapsed.push_back(collapsed != 0);
    }
    return out;
}

std::uint8_t Book::outline_max(std::uint32_t sheet, bool rows) const {
    return kernel().outline_max(handle_, sheet, rows ? 1 : 0);
}

std::pair<std::uint8_t, bool> Book::outline_at(std::uint32_t sheet, bool rows, std::uint32_t index) const {
    std::uint8_t collapsed = 0;
    const std::uint8_t level = kernel().outline_level(handle_, sheet, rows ? 1 : 0, index, &collapsed);
    return {level, collapsed != 0};
}

Result<> Book::set_outline_collapsed(std::uint32_t sheet, bool rows, std::uint32_t index, bool collapsed) {
    invalidate();
    if (kernel().set_outline_collapsed(handle_, sheet, rows ? 1 : 0, index, collapsed ? 1 : 0) != 0)
        return std::unexpected(last_error());
    return {};
}

Result<> Book::set_table_total_fn(std::uint32_t table, std::uint32_t column, std::uint32_t function) {
    invalidate();
    if (kernel().set_table_total_fn(handle_, table, column, function) != 0) return std::unexpected(last_error());
    return {};
}

// Goes in three steps: find the rule's index for the cell, read its record, then read its six
// texts. A failure in the first two gives nullopt, while a text that cannot be read is only left
// empty.
std::optional<Validation> Book::validation_at_cell(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    // Starts at -1 because a call can succeed and still find no rule; a negative index is then the
    // sign of it.
    std::int32_t found = -1;
    if (kernel().validation_find(handle_, sheet, row, col, &found) != 0 || found < 0) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(found);
    TavrinelValidation r{};
    if (kernel().validation_at(handle_, sheet, index, &r) != 0) return std::nullopt;
    const auto text = [&](std::uint32_t which) {
        return read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
                   return kernel().validation_text(handle_, sheet, index, which, b, c, l);
               })
            .value_or(std::string());
    };
    // The selectors fill the first six members by position, so the numbers must follow the order
    // in which `Validation` declares them.
    Validation v{text(0), text(1), text(2), text(3), text(4), text(5)};
    v.index = index;
    v.show_list = r.in_cell_list != 0;
    v.show_prompt = r.show_input != 0;
    v.kind = r.kind;
    v.op = r.op;
    v.style = r.error_style;
    return v;
}

// Builds a rule over a single rectangle. Blank cells, the list in the cell, the prompt and the
// error message are all switched on, and `ValidationRule` is not consulted for them.
Result<std::uint32_t> Book::add_validation_rule(std::uint32_t sheet, const grid::Range& range,
                                                const ValidationRule& rule) {
    invalidate();
    TavrinelValidation r{};
    r.row1 = range.first_row;
    r.col1 = range.first_col;
    r.row2 = range.last_row;
    r.col2 = range.last_col;
    r.areas = 1;
    r.kind = rule.kind;
    r.op = rule.op;
    r.allow_blank = r.in_cell_list = r.show_input = r.show_error = 1;
    // Styles above 2 are brought down to 2, so 7 is stored as 2, while 0, 1 and 2 pass unchanged.
    r.error_style = std::min<std::uint8_t>(rule.style, 2);
    // The order here is the order of the six text arguments of `add_validation`. They are all
    // strings, so a swap would still compile and put a text in the wrong place.
    const std::string_view given[] = {rule.formula1, rule.formula2,    rule.prompt_title,
                                      rule.prompt,   rule.error_title, rule.error};
    std::string texts[6];
    for (std::size_t i = 0; i < 6; ++i) {
        auto t = c_string(given[i]);
        if (!t) return std::unexpected(t.error());
        texts[i] = std::move(*t);
    }
    std::int32_t index = -1;
    if (kernel().add_validation(handle_, sheet, &r, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                texts[3].c_str(), texts[4].c_str(), texts[5].c_str(), &index) != 0)
        return std::unexpected(last_error());
    // A call that reports success but leaves -1 is treated as a failure; the cast below would
    // otherwise return 4294967295 as an index.
    if (index < 0) return std::unexpected(std::string("правило без номера / rule without an index"));
    return static_cast<std::uint32_t>(index);
}

// A shorter form for callers without prompt or title texts: these and the error style keep the
// defaults of `ValidationRule`.
Result<std::uint32_t> Book::add_validation(std::uint32_t sheet, const grid::Range& range, std::uint8_t kind,
                                           std::uint8_t op, std::string_view formula1, std::string_view formula2,
                                           std::string_view error) {
    ValidationRule rule;
    rule.formula1 = formula1;
    rule.formula2 = formula2;
    rule.error = error;
    rule.kind = kind;
    rule.op = op;
    return add_validation_rule(sheet, range, rule);
}

// Nullopt means the entry is accepted. Any string means it is refused, and that string may be
// empty if the rule has no message, so callers must test the optional and not the text.
std::optional<std::string> Book::validate_input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                                std::string_view text) {
    invalidate();
    auto t = c_string(text);
    if (!t) return t.error();
    std::uint8_t ok = 1;
    auto message = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
        // Reset inside the callback, so that each kernel call starts from "accepted" and no
        // verdict is carried over from an earlier call.
        ok = 1;
        return kernel().validate_input(handle_, sheet, row, col, t->c_str(), &ok, b, c, l);
    });
    // A check that could not be made refuses the entry with its reason.
    if (!message) return message.error();
    if (ok == 1) return std::nullopt;
    return message.value_or(std::string());
}

// The kernel gives the items as one text with a line for each, which is split here. Empty lines
// are dropped, and a list that cannot be read gives no items.
std::vector<std::string> Book::validation_list_items(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    invalidate();
    auto list = read_string([&](char* b, std::uint64_t c, std::uint64_t* l) {
        return kernel().validation_list_items(handle_, sheet, row, col, b, c, l);
    });
    std::vector<std::string> items;
    if (!list) return items;
    std::string_view rest = *list;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        // Example: "A\r\n\r\nB" gives the lines "A\r", "\r" and "B". The first loses its CR, the
        // second becomes empty and is dropped, and the items are A and B. A CR at the end of a
        // last line without LF stays, since there it is not part of a line break.
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) items.emplace_back(line);
    }
    return items;
}

std::vector<TableInfo> Book::tables() const {
    std::vector<TableInfo> out;
    const int count = kernel().table_count(handle_);
    for (int i = 0; i < count; ++i) {
        TavrinelTableInfo r{};
        if (kernel().table_at(handle_, static_cast<std::uint32_t>(i), &r) != 0) continue;
        // The kernel's index is stored in the entry because a table that could not be read is
        // skipped, after which positions in the vector no longer match. The values are given by
        // position and many neighbours share a type, so their order must follow `TableInfo`
        // exactly. Header and totals row counts are reduced to yes or no.
        out.push_back({field(r.name), field(r.style), static_cast<std::uint32_t>(i), r.sheet, r.first_row, r.first_col,
                       r.last_row, r.last_col, r.header_rows > 0, r.totals_rows > 0, r.show_first_column != 0,
                       r.show_last_column != 0, r.show_row_stripes != 0, r.show_column_stripes != 0});
    }
    return out;
}

// Returns the index the kernel gave the new table, the number by which the other table methods
// address it. An absent style is passed as a null pointer.
Result<std::uint32_t> Book::add_table(std::uint32_t sheet, const grid::Range& range, bool has_header,
                                      std::optional<std::string_view> style) {
    invalidate();
    auto s_checked = optional_c_string(style);
    if (!s_checked) return std::unexpected(s_checked.error());
    const std::optional<std::string>& s = *s_checked;
    std::int32_t index = -1;
    if (kernel().add_table(handle_, sheet, range.first_row, range.first_col, range.last_row, range.last_col,
                           has_header ? 1 : 0, s ? s->c_str() : nullptr, &index) != 0)
        return std::unexpected(last_error());
    if (index < 0) return std::unexpected(std::string("таблица без номера / table without an index"));
    return static_cast<std::uint32_t>(index);
}

// Sends the style and all four flags every time. To change one flag, the caller passes the others
// with their current values, as `tables()` reports them.
Result<> Book::set_table_style(std::uint32_t table, std::optional<std::string_view> style, bool first_column,
                               bool last_column, bool row_stripes, bool column_stripes) {
    invalidate();
    auto s_checked = optional_c_string(style);
    if (!s_checked) return std::unexpected(s_checked.error());
    const std::optional<std::string>& s = *s_checked;
    return status(kernel().set_table_style(handle_, table, s ? s->c_str() : nullptr, first_column, last_column,
                                           row_stripes, column_stripes));
}

Result<> Book::set_table_totals(std::uint32_t table, bool on) {
    invalidate();
    return status(kernel().set_table_totals(handle_, table, on ? 1 : 0));
}

Result<> Book::remove_table(std::uint32_t table) {
    invalidate();
    return status(kernel().remove_table(handle_, table));
}

}  // namespace tavrinel_vizaza::book
