/*
 * Keeps the user's custom lists in a text file, one list per line with tabs between the items, and
 * builds new lists from typed text or from cells. On loading, `read_lists` checks the file's kind,
 * size, encoding and line lengths before `parse_lists` sees a byte; on storing, `lists_text`
 * produces the same layout and the write is done under a lock. `split_items` is the shared rule
 * for a new list, and `list_from_cells` feeds it the cells' shown texts. The App methods at the
 * end connect this to the window's state, its messages and the lists dialog.
 */
#include "tavrinel-vizaza/app/cells/custom_lists.h"

#include <cerrno>
#include <system_error>

#include "tavrinel-core/settings_store.h"
#include "tavrinel-file-platform/regular_file.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace custom_lists {

namespace {

namespace props = tavrinel_unicode::props;
namespace fs = std::filesystem;

std::string system_text(int error) {
    return std::system_category().message(error);
}

LoadError refused(LoadError::Kind kind, std::string_view russian, std::string_view english, const fs::path& path) {
    return {kind, std::string(russian) + ": " + path.string() + " / " + std::string(english) + ": " + path.string()};
}

}  // namespace

// Lenient by design of its steps: blank items are skipped, spaces round an item are trimmed, and a
// line with nothing left gives no list. The line a, tab, tab, b, CR gives the two items a and b.
Lists parse_lists(std::string_view text) {
    Lists out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without LF `end` is npos, and `substr` then takes all that remains.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::vector<std::string> items;
        // A list keeps its first MAX_ITEMS items, from a file as when typed.
        while (items.size() < MAX_ITEMS) {
            const std::size_t tab = line.find('\t');
            const std::string_view item = props::trim_white_space(line.substr(0, tab));
            if (!item.empty()) items.emplace_back(item);
            // Leaves after the item that has no tab behind it; without this the same item would be
            // read again until the list was full.
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        if (!items.empty()) out.push_back(std::move(items));
    }
    return out;
}

// A list without items becomes an empty line, which `parse_lists` skips on the way back.
std::string lists_text(const Lists& lists) {
    std::string out;
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "\t" : "") + list[i];
        out += '\n';
    }
    return out;
}

// Cuts at commas and line ends, and drops blanks and repeats. Repeats are found by the lowered
// text, but the first spelling is the one kept: "Red, blue,,RED" gives Red and blue.
std::vector<std::string> split_items(std::string_view text) {
    std::vector<std::string> items;
    std::vector<std::string> lowered;
    std::size_t at = 0;
    // `at` may equal the size, when the text is empty or ends in a separator. The last piece is
    // then empty and the loop leaves through the break.
    while (at <= text.size() && items.size() < MAX_ITEMS) {
        const std::size_t end = text.find_first_of(",\n", at);
        const std::string_view piece =
            props::trim_white_space(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (!piece.empty()) {
            std::string low = tavrinel_unicode::casing::to_lower_utf8(piece);
            if (std::ranges::find(lowered, low) == lowered.end()) {
                lowered.push_back(std::move(low));
                items.emplace_back(piece);
            }
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return items;
}

std::string list_label(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) out += (i ? ", " : "") + items[i];
    // Marks that items were left out: four items a, b, c, d show as "a, b, c…", three show without
    // the mark.
    if (items.size() > 3) out += "…";
    return out;
}

std::expected<Lists, LoadError> read_lists(const fs::path& path) {
    using Kind = LoadError::Kind;
    auto read = tavrinel_file_platform::read_regular(path, MAX_FILE_BYTES);
    if (!read) {
        using tavrinel_file_platform::RegularFault;
        switch (read.error().fault) {
            case RegularFault::Missing:
                // A missing file is the normal state before anything was stored, so it counts as
                // no lists, not as an error.
                return Lists{};
            case RegularFault::Link:
                return std::unexpected(
                    refused(Kind::NotRegular, "Файл списков — ссылка", "the lists file is a link", path));
            case RegularFault::NotRegular:
                return std::unexpected(refused(Kind::NotRegular, "Файл списков — не обычный файл",
                                               "the lists file is not a regular file", path));
            case RegularFault::TooLarge:
                return std::unexpected(
                    refused(Kind::TooLarge, "Файл списков больше 1 МиБ", "the lists file is over 1 MiB", path));
            case RegularFault::Cancelled:
            case RegularFault::Io:
                break;
        }
        // Reached by the two faults that only break out of the switch. Their text comes from the
        // system's error code.
        return std::unexpected(LoadError{Kind::Io, path.string() + ": " + system_text(read.error().os_code)});
    }
    const std::string bytes = std::move(*read);
    if (!tavrinel_unicode::utf::valid_utf8(bytes))
        return std::unexpected(
            refused(Kind::InvalidUtf8, "Файл списков не в UTF-8", "the lists file is not UTF-8", path));
    // The limit is on bytes without the LF, though a CR before it counts. For a last line without
    // LF `min` turns npos into the size, and `at` then passes the end and stops the loop.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        if (end - at > MAX_LINE_BYTES)
            return std::unexpected(refused(Kind::LongLine, "Строка файла списков длиннее 64 КиБ",
                                           "a line of the lists file is over 64 KiB", path));
        at = end + 1;
    }
    return parse_lists(bytes);
}

std::expected<void, std::string> store_lists(const fs::path& path, const Lists& lists) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // `ec` is still clear when the path has no parent folder, so this refuses only if creating the
    // folders failed.
    if (ec) return std::unexpected(ec.message());
    const std::string text = lists_text(lists);
    // Under "vizaza-lists.tsv.lock", as every profile file is written; a
    // process holding it longer than the editors' wait gets the busy answer.
    auto written = tavrinel_core::settings_store::write_locked(
        path, [&]() -> std::expected<std::string, tavrinel_core::settings_store::Error> { return text; },
        tavrinel_core::settings_store::EDITOR_WAIT);
    if (!written) return std::unexpected(written.error().display());
    return {};
}

}  // namespace custom_lists

void App::load_custom_lists(const std::string& path) {
    // Set before reading, so the path is known even when the file is missing or refused.
    lists_path = path;
    auto read = custom_lists::read_lists(path);
    if (!read) {
        // A refused file leaves no lists, not those of an earlier load, and the reason is shown as
        // an error.
        custom_lists.clear();
        say(std::move(read.error().text), true);
        return;
    }
    custom_lists = std::move(*read);
}

std::expected<std::vector<std::string>, std::string> App::list_from_cells(std::string_view text) const {
    std::string_view rest = tavrinel_unicode::props::trim_white_space(text);
    while (rest.starts_with('=')) rest.remove_prefix(1);
    const auto range = refs::parse_range(rest);
    if (!range) return std::unexpected("«" + std::string(rest) + "» — не диапазон");
    // Widened to 64 bits before multiplying, so a huge range cannot wrap to a small count and slip
    // past the limit. The check comes before any cell is read.
    const std::uint64_t cells =
        std::uint64_t(range->last_row - range->first_row + 1) * (range->last_col - range->first_col + 1);
    if (cells > custom_lists::MAX_ITEMS)
        return std::unexpected("Не больше " + std::to_string(custom_lists::MAX_ITEMS) + " ячеек");
    std::string joined;
    for (std::uint32_t r = range->first_row; r <= range->last_row; ++r)
        for (std::uint32_t c = range->first_col; c <= range->last_col; ++c) {
            const std::string shown = book.text(active_sheet, r, c);
            if (tavrinel_unicode::props::trim_white_space(shown).empty()) continue;
            // Cells are joined with LF for `split_items`, which also cuts at commas, so a cell
            // showing "a, b" supplies two items.
            joined += shown;
            joined += '\n';
        }
    auto items = custom_lists::split_items(joined);
    // Counted after blanks and repeats are gone: two cells showing A and a leave one item and are
    // refused.
    if (items.size() < 2) return std::unexpected(std::string(custom_lists::TOO_FEW_TEXT));
    return items;
}

void App::open_custom_lists() {
    commit_edit(0, 0);
    ListsDialog d;
    // A copy, so changes made to the dialog's lists do not touch `custom_lists` by themselves.
    d.lists = custom_lists;
    // Grown over the merges it cuts: half a merge is no range to take a list from.
    const grid::Range sel = widened_selection();
    // A single cell is not offered as a source, and the field then stays as the dialog created it.
    if (sel.first_row != sel.last_row || sel.first_col != sel.last_col) {
        // Rows are counted from 0 inside and from 1 in the text: column 0, rows 0 to 6 gives
        // $A$1:$A$7.
        d.import_range.set_text("$" + grid::col_name(sel.first_col) + "$" + std::to_string(sel.first_row + 1) + ":$" +
                                grid::col_name(sel.last_col) + "$" + std::to_string(sel.last_row + 1));
    }
    lists_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
