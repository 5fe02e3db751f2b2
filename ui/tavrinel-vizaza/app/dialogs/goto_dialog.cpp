#include "tavrinel-vizaza/app/dialogs/goto_dialog.h"

#include <algorithm>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_unicode::props::trim_white_space;

// What the refusal quotes of the text: a pasted page must not become a
// notice line a page long.
constexpr std::size_t QUOTED_BYTES = 256;

std::string quoted(std::string_view text) {
    if (text.size() <= QUOTED_BYTES) return std::string(text);
    std::size_t end = QUOTED_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

std::string_view strip_apostrophes(std::string_view s) {
    while (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<GotoTarget> parse_goto(std::string_view text, const std::vector<std::string>& sheet_names,
                                     std::uint32_t active) {
    const std::string_view t = trim_white_space(text);
    GotoTarget out{active, {}};
    std::string_view ref = t;
    if (const std::size_t bang = t.rfind('!'); bang != std::string_view::npos) {
        const std::string wanted =
            tavrinel_unicode::casing::to_lower_utf8(strip_apostrophes(trim_white_space(t.substr(0, bang))));
        const auto at = std::find_if(sheet_names.begin(), sheet_names.end(), [&](const std::string& n) {
            return tavrinel_unicode::casing::to_lower_utf8(n) == wanted;
        });
        if (at == sheet_names.end()) return std::nullopt;
        out.sheet = static_cast<std::uint32_t>(at - sheet_names.begin());
        ref = trim_white_space(t.substr(bang + 1));
    }
    auto range = refs::parse_range(ref);
    if (!range) return std::nullopt;
    out.range = *range;
    return out;
}

void App::open_goto() {
    commit_edit(0, 0);
    goto_dialog = GotoDialog{};
}

std::optional<std::string> App::go_to_ref(std::string_view text) {
    std::vector<std::string> names;
    for (std::uint32_t s = 0, n = book.sheet_count(); s < n; ++s) names.push_back(book.sheet_name(s));
    const auto target = parse_goto(text, names, active_sheet);
    if (!target) return "«" + quoted(trim_white_space(text)) + std::string(NOT_A_CELL_TEXT);
    if (book::sheet_hidden(book, target->sheet)) return "Лист «" + names[target->sheet] + "» скрыт";
    if (target->sheet != active_sheet) {
        commit_edit(0, 0);
        active_sheet = target->sheet;
        cursor = anchor = {};
        scroll = {0, 0};
        if (split)
            for (auto& s : split->scrolls) s = {0, 0};
    }
    extra_areas.clear();
    anchor = {target->range.first_row, target->range.first_col};
    cursor = {target->range.last_row, target->range.last_col};
    reveal();
    const std::string recorded = names[target->sheet] + "!" + target->range.a1();
    std::erase(goto_recent, recorded);
    goto_recent.insert(goto_recent.begin(), recorded);
    if (goto_recent.size() > GOTO_RECENT_LIMIT) goto_recent.resize(GOTO_RECENT_LIMIT);
    return {};
}

}  // namespace tavrinel_vizaza::app
