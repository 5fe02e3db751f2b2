// Cell links: the dialog's record, storing a link with its look as one
// step, and following one.
#include "tavrinel-platform/spawn.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

using validation::LinkKind;

namespace {

// Drops every leading '#', so "#Лист2!A1" and "##Лист2!A1" both give "Лист2!A1". The result points
// into the caller's text, which has to outlive it.
std::string_view without_hashes(std::string_view s) {
    while (s.starts_with('#')) s.remove_prefix(1);
    return s;
}

}  // namespace

// A cell edit in progress is committed before the cell and its link are read, so the dialog starts
// from the stored state.
void App::open_link_dialog() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    validation::LinkDialog d;
    d.row = at.row;
    d.col = at.col;
    // An address goes into the field when there is one, otherwise the place. set_link decides
    // again from the text which of the two it is.
    if (auto link = book.hyperlink(active_sheet, at.row, at.col))
        d.field.set_text(!link->target.empty() ? link->target : link->location);
    link_dialog = std::move(d);
}

// Stores the link first and the look after it. When the link is refused, the lambda returns before
// any style is touched.
std::optional<std::string> App::set_link(std::uint32_t row, std::uint32_t col, std::string_view text) {
    const std::string t(tavrinel_unicode::props::trim_white_space(text));
    const LinkKind kind = validation::link_kind(t);
    const std::uint32_t sheet = active_sheet;
    return guarded_book_step([&]() -> book::Result<> {
        const bool place = kind == LinkKind::Place;
        // One of the two strings is always empty: an address fills the first, a place fills the
        // second without its '#'. Emptied text leaves both empty.
        if (auto done = book.set_hyperlink(sheet, row, col, place ? std::string_view() : std::string_view(t),
                                           place ? without_hashes(t) : std::string_view());
            !done)
            return done;
        // Asks for the style of this one cell. An empty answer counts as the default style, which
        // has no colour of its own.
        const auto styles = book.range_styles(sheet, row, col, row, col);
        book::CellStyle style = styles.empty() ? book::CellStyle{} : styles.front();
        if (kind != LinkKind::Removal) {
            // A colour of the user's own stays, without the underline.
            if (!style.color) {
                // A plain cell becomes blue and underlined. Setting a new address on a cell that
                // is already blue finds a colour there and leaves the style alone.
                style.color = validation::LINK_BLUE;
                style.underline = true;
            }
        } else if (style.color == validation::LINK_BLUE) {
            // Blue is taken as the mark that the look came from the link. A cell recoloured since
            // then keeps both its colour and its underline.
            style.color.reset();
            style.underline = false;
        }
        return book.set_style(sheet, row, col, row, col, style);
    });
}

// A returned error means the link was not set. Success is announced with the trimmed text, or with
// the removal message when nothing is left after trimming.
std::optional<std::string> App::confirm_link(const validation::LinkDialog& d) {
    if (auto failed = set_link(d.row, d.col, d.field.text)) return failed;
    const std::string t(tavrinel_unicode::props::trim_white_space(d.field.text));
    say(t.empty() ? std::string(validation::LINK_REMOVED_TEXT) : std::string(validation::LINK_SET_TEXT) + t, false);
    return {};
}

// An address takes precedence over a place. For an address this only fills open_url, and the
// opening itself is left to the caller. For a place it moves the selection.
void App::follow_link(const book::Hyperlink& link, std::optional<std::string>& open_url) {
    if (!link.target.empty()) {
        // Checked before the shell sees it: anything else starts nothing.
        if (!tavrinel_platform::url_allowed(link.target)) {
            say(std::string(validation::LINK_REFUSED_TEXT), true);
            return;
        }
        open_url = link.target;
        say(std::string(validation::OPENING_TEXT) + link.target, false);
        return;
    }
    // A copy of its own, because cell points into it down to the parsing below.
    const std::string place(without_hashes(tavrinel_unicode::props::trim_white_space(link.location)));
    std::string_view cell = place;
    std::optional<std::string> sheet_name;
    // Splits at the last '!', so a sheet name may hold one itself: "'A!B'!C3" gives the sheet A!B
    // and the cell C3. Without a '!' the place is on the active sheet.
    if (const auto bang = place.rfind('!'); bang != std::string::npos) {
        std::string_view name = std::string_view(place).substr(0, bang);
        while (name.starts_with('\'')) name.remove_prefix(1);
        while (name.ends_with('\'')) name.remove_suffix(1);
        sheet_name = std::string(name);
        cell = std::string_view(place).substr(bang + 1);
    }
    // Parsed before the sheet is looked up, so a bad reference leaves the sheet, the scroll and
    // the selection as they were.
    const auto at = refs::parse_ref(cell);
    if (!at) {
        say(std::string(validation::BAD_PLACE_TEXT) + place, true);
        return;
    }
    if (sheet_name) {
        std::optional<std::uint32_t> found;
        for (std::uint32_t s = 0, n = book.sheet_count(); s < n && !found; ++s)
            if (book.sheet_name(s) == *sheet_name) found = s;
        if (!found) {
            say("Лист «" + *sheet_name + "» не найден", true);
            return;
        }
        if (*found != active_sheet && !book::sheet_hidden(book, *found)) {
            // The edit is committed while the sheet it belongs to is still the active one. The
            // scroll positions go back to the start, since they were those of the sheet being
            // left.
            commit_edit(0, 0);
            active_sheet = *found;
            scroll = {0, 0};
            if (split)
                for (auto& s : split->scrolls) s = {0, 0};
        }
    }
    // The selection shrinks to the one target cell before reveal brings it into view.
    extra_areas.clear();
    anchor = cursor = {at->row, at->col};
    reveal();
}

}  // namespace tavrinel_vizaza::app
