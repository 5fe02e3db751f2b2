/*
 * Builds and runs the document's context menu, with spelling entries on top when a marked word was
 * hit. A right click on a squiggle goes through spell_context, which selects the word and stores
 * its suggestions in spell_menu; open_doc_menu sets the menu's place. The menu pass then rebuilds
 * the items while the menu is open and maps the chosen index back to an action. That mapping is by
 * position, so the item builders and the index arithmetic in the pass must change together.
 */
#include "tavrinel-write/app/spelling/menu.h"

#include <algorithm>
#include <array>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/lists.h"

namespace tavrinel_write::app {

namespace spell {

std::vector<MenuItem> doc_items(bool in_list, bool selection, bool in_table) {
    std::vector<MenuItem> out;
    for (const auto& e : edit::doc_menu_items(in_list, in_table)) {
        // An empty label in the editing list stands for a separator line.
        if (e.label.empty()) {
            out.push_back(MenuItem::line());
            continue;
        }
        out.push_back(MenuItem{std::string(e.label), std::string(e.shortcut), true, false});
    }
    // Cut and copy need a selection.
    out[0].enabled = out[1].enabled = selection;
    return out;
}

// With m labels, the ignore row is m + 1, the dictionary row m + 2, the spelling row m + 4, and
// the document items start at m + 6. App::doc_menu_pass counts on these positions.
std::vector<MenuItem> spell_menu_items(const std::vector<std::string>& labels, bool enabled, bool in_list,
                                       bool selection, bool in_table) {
    std::vector<MenuItem> out;
    for (const auto& l : labels) out.push_back(MenuItem{l, "", enabled, false});
    out.push_back(MenuItem::line());
    out.push_back(MenuItem{"Пропустить все", "", true, false});
    out.push_back(MenuItem{"Добавить в словарь", "", true, false});
    out.push_back(MenuItem::line());
    out.push_back(MenuItem{"Орфография…", "F7", true, false});
    out.push_back(MenuItem::line());
    for (auto& item : doc_items(in_list, selection, in_table)) out.push_back(std::move(item));
    return out;
}

// Decodes the rest as UTF-8, so white space outside ASCII counts too: "helo " begins with "helo",
// but "helos" does not.
bool begins_with_word(std::string_view selected, std::string_view word) {
    if (!selected.starts_with(word)) return false;
    const std::string_view rest = selected.substr(word.size());
    for (std::size_t pos = 0; pos < rest.size();)
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(rest, pos))) return false;
    return true;
}

}  // namespace spell

bool App::spell_context(std::size_t tab, float x, float y) {
    const spell::Squiggle* found = nullptr;
    for (const auto& [r, sq] : spell_hits)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            found = &sq;
            break;
        }
    if (!found) return false;
    // Copied because found points into spell_hits and would dangle if a later call rebuilt that
    // list.
    const std::string word = found->word, lang = found->lang;
    const auto at = hit_page(tab, x, y);
    if (!at) return false;
    if (active) {
        std::optional<std::string> outcome;
        {
            auto guard = docs[*active].document->lock();
            if (!guard)
                outcome = guard.error().text;
            else if (auto clicked = (*guard)->click(at->page, at->x_emu, at->y_emu, 2, false); !clicked)
                outcome = clicked.error().text;
        }
        edit.last_error = std::move(outcome);
        after_edit(*active, now);
    }
    spell::Suggestions suggestions;
    if (speller.dicts) suggestions = spell::suggest_in(*speller.dicts, word, lang);
    spell_menu = spell::SpellMenu{word, lang, std::move(suggestions)};
    return true;
}

std::vector<std::string> App::spell_menu_labels() const {
    if (!spell_menu) return {};
    // The placeholder row is passed on as disabled, because doc_menu_pass enables the labels only
    // when there are real suggestions.
    if (spell_menu->suggestions.empty()) return {std::string(spell::NO_SUGGESTIONS)};
    return spell_menu->suggestions;
}

void App::open_doc_menu(float x, float y) {
    doc_menu_open = true;
    doc_menu_state = tavrinel_ui::menu::MenuState::open(x, y, false, {});
}

void App::doc_menu_pass(Ui& ui) {
    if (!doc_menu_open) return;
    // Cleared up front and set again only on an Open outcome, so the other outcomes close the
    // menu.
    doc_menu_open = false;
    bool selection = false;
    if (active) {
        auto guard = docs[*active].document->lock();
        selection = guard && !(*guard)->selected_text().empty();
    }
    const bool in_list = list_kind_now() == lists::NUMBERED;
    const bool in_table = row_pagination.keep != 2;
    const auto labels = spell_menu_labels();
    const std::size_t s = spell_menu ? spell_menu->suggestions.size() : 0;
    const auto items = spell_menu ? spell::spell_menu_items(labels, s > 0, in_list, selection, in_table)
                                  : spell::doc_items(in_list, selection, in_table);
    const auto outcome = ui.menu(ui::Id::of("doc-menu"), doc_menu_state, items);
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Open) {
        doc_menu_open = true;
        return;
    }
    if (outcome.kind == Kind::Dismissed) {
        spell_menu.reset();
        return;
    }
    const std::size_t i = outcome.index;
    // Even without suggestions one placeholder row is shown, so the label count is at least 1.
    // Three suggestions give m = 3 and k = 9; none give m = 1 and k = 7. Without a spelling menu k
    // is 0 and every index belongs to the document items.
    const std::size_t m = std::max<std::size_t>(s, 1);
    const std::size_t k = spell_menu ? m + 6 : 0;
    if (i >= k) {
        spell_menu.reset();
        // Built with the same flags as the items shown, so i - k finds the same entry.
        const auto entries = edit::doc_menu_items(in_list, in_table);
        if (i - k >= entries.size()) return;
        const std::string_view label = entries[i - k].label;
        const auto table = std::find(edit::TABLE_COMMANDS.begin(), edit::TABLE_COMMANDS.end(), label);
        // The first three entries are matched by position, the later ones by label. A table
        // command passes its index in TABLE_COMMANDS as the argument.
        if (i - k < 3)
            edit_act(std::array{Action::Cut, Action::Copy, Action::Paste}[i - k], now);
        else if (label == edit::SELECT_ALL)
            edit_act(Action::Select, now);
        else if (label == edit::PARAGRAPH)
            open_para_form();
        else if (label == edit::RESTART)
            restart_numbering();
        else if (table != edit::TABLE_COMMANDS.end())
            edit_act(Action{Action::TableEdit, static_cast<std::uint8_t>(table - edit::TABLE_COMMANDS.begin())}, now);
        return;
    }
    // Reached only with a spelling menu, since k is 0 otherwise. It is moved out so the word and
    // suggestions outlive the reset.
    const spell::SpellMenu menu = std::move(*spell_menu);
    spell_menu.reset();
    if (i == m + 1) {
        speller.ignore_all(menu.word);
    } else if (i == m + 2) {
        speller.add_word(menu.word);
    } else if (i == m + 4) {
        open_spelling();
    } else if (i < s) {
        replace_misspelt(menu.word, menu.suggestions[i]);
    }
}

// Replaces the selected word and keeps the white space selected after it: "helo " with the
// suggestion "hello" is typed as "hello ". If the selection no longer starts with the word, the
// document is left alone and an error is reported.
void App::replace_misspelt(std::string_view word, std::string_view suggestion) {
    if (!active) {
        edit.last_error.reset();
        return;
    }
    std::optional<std::string> outcome;
    {
        auto guard = docs[*active].document->lock();
        if (!guard) {
            outcome = std::string(kernel::POISONED_TEXT);
        } else {
            const std::string selected = (*guard)->selected_text();
            if (spell::begins_with_word(selected, word)) {
                const std::string typed = std::string(suggestion) + std::string(selected.substr(word.size()));
                if (auto done = (*guard)->insert_text(typed); !done) outcome = done.error().text;
            } else {
                outcome = "Слово «" + std::string(word) + "» не выделено";
            }
        }
    }
    after_edit(*active, now);
    // Set after after_edit, so this outcome is the one that stands.
    edit.last_error = std::move(outcome);
}

}  // namespace tavrinel_write::app
