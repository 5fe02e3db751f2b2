/*
 * Runs the spelling panel of one tab: finds misses a slice at a time, draws the current one with
 * its suggestions and carries out the chosen action on the document. One SpellPanel held by App is
 * the shared state; its revision and generation say which text and dictionaries the misses belong
 * to, and a mismatch restarts the scan. After the scan the current miss is selected in the
 * document and a background thread is asked for suggestions, which a later scan call picks up.
 * Clicks and keys meet in one action routine that updates the list or marks it unscanned.
 */
#include "tavrinel-write/app/spelling/panel.h"

#include <algorithm>
#include <chrono>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::spell {

// The speller keys its added and ignored words with the same lower-casing, so the misses dropped
// from the list by this form are the ones a new check would accept.
std::string lower(std::string_view word) {
    return tavrinel_unicode::casing::to_lower_utf8(word);
}

// The answer is kept with the word it was made for. After a move to a miss of another word the old
// answer stays stored but is not returned, while a second miss of the same word can use it at
// once. The pointer leads into `suggested` and dies when that is replaced.
const Suggestions* SpellPanel::current_suggestions() const {
    const Miss* m = miss();
    if (!m || !suggested || suggested->first != m->word) return nullptr;
    return &suggested->second;
}

// Counts the removed misses in front of `current` and moves it back by that many. With words a, b,
// a, c and `current` 2, dropping "a" leaves b, c; one was removed in front, so `current` becomes
// 1, which is c. If nothing followed, `current` may equal the new size, and the caller has to
// clamp it.
void SpellPanel::drop_word(std::string_view lowered) {
    std::vector<Miss> kept;
    std::size_t before = 0;
    for (std::size_t i = 0; i < misses.size(); ++i) {
        if (lower(misses[i].word) == lowered) {
            if (i < current) ++before;
            continue;
        }
        kept.push_back(std::move(misses[i]));
    }
    misses = std::move(kept);
    current -= std::min(before, current);
}

// Keeps the list in paragraph order by putting the new misses where the old ones of that paragraph
// began. With misses in paragraphs 1, 2, 2, 3 and a change in 2, the place is 1; one fresh miss
// gives 1, 2, 3 with `current` on the fresh one, and none gives 1, 3 with `current` on paragraph
// 3.
void SpellPanel::replace_paragraph(std::uint32_t paragraph, std::uint32_t after, std::vector<Miss> fresh) {
    // Used when the paragraph has no miss in the list: the fresh ones then go in at the current
    // position.
    std::size_t at = current;
    for (std::size_t i = 0; i < misses.size(); ++i)
        if (misses[i].paragraph == paragraph) {
            at = i;
            break;
        }
    std::erase_if(misses, [&](const Miss& m) { return m.paragraph == paragraph; });
    // `after` is the start of the replaced word. Comparing with <= also drops a miss at that very
    // start, so the replacement just chosen is not offered as the next miss.
    std::erase_if(fresh, [&](const Miss& m) { return m.start <= after; });
    at = std::min(at, misses.size());
    misses.insert(misses.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
    // When the change was in the last miss there is nothing behind it, so `current` falls back to
    // the last one left.
    current = misses.empty() ? 0 : std::min(at, misses.size() - 1);
}

}  // namespace tavrinel_write::app::spell

namespace tavrinel_write::app {

namespace {

using spell::id;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;

const TextStyle SMALL{11};
const TextStyle BODY{12};
const TextStyle BOLD{13, Weight::SemiBold};

// The texts serve both as control keys and as the action names spell_act compares. The order
// matters: labels are matched by index, the first two need a suggestion, the first is the primary
// button and the fifth gets a row of its own.
constexpr std::string_view ACTIONS[] = {"change", "change-all", "ignore", "ignore-all", "add"};
constexpr std::string_view ACTION_LABELS[] = {"Заменить", "Заменить все", "Пропустить", "Пропустить все",
                                              "Добавить в словарь"};

// The panel remembers a serial because an index into `docs` can shift when tabs change. The index
// found here holds only until `docs` changes again.
std::optional<std::size_t> tab_of(const std::vector<Doc>& docs, std::uint64_t serial) {
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].serial == serial) return i;
    return std::nullopt;
}

// A wrapped text in 20-pixel rows, named for readers over its last row.
void block(Ui& ui, std::string_view text, std::string_view key, const TextStyle& style, std::size_t colour, float x,
           float w, float& y) {
    auto lines = ui.painter.fonts.wrap(text, style, w, 6);
    // An empty result still takes one row, so `y` moves on and the accessible name below has a row
    // to lie over.
    if (lines.empty()) lines.emplace_back();
    const float lh = ui.painter.fonts.line_height(style);
    for (const auto& line : lines) {
        ui.painter.text(x, y + (20 - lh) / 2, line, style, ui.color(colour));
        // `y` belongs to the caller and is left at the bottom of the text, where the next block
        // starts.
        y += 20;
    }
    ui.interaction.passive(id(key), {x, y - 20, w, 20}, ui::Role::Text, text);
}

}  // namespace

// A new SpellPanel starts with the revision NOT_SCANNED and zero counters, so opening again drops
// the earlier walk and the next spell_scan begins at the first paragraph.
void App::open_spelling() {
    if (!active) return;
    speller.ensure();
    spell_panel = spell::SpellPanel{};
    spell_panel->tab = docs[*active].serial;
    spelling_open = true;
    report_pane_shown = false;
    // spell_key ignores keys while the document has the focus, so the panel's keys depend on this.
    edit.doc_focus = false;
}

// Destroys the panel together with any pending receiver. References into `*spell_panel` dangle
// after this call, so callers that hold one must return or leave it alone.
void App::close_spelling() {
    spell_panel.reset();
    spelling_open = false;
}

// Does one step of background work and returns true while more is expected: an answer on its way,
// paragraphs left or dictionaries still loading. The numbered steps depend on their order, since
// selecting a miss needs a finished scan, and a scan needs the tab and the dictionaries.
bool App::spell_scan(std::uint64_t deadline_ms) {
    if (!spell_panel) return false;
    spell::SpellPanel& p = *spell_panel;
    // 1. Suggestions that arrived.
    bool busy = false;
    if (p.pending) {
        std::optional<spell::Suggestions> got;
        switch (p.pending->rx.try_receive(got)) {
            case spell::Channel<spell::Suggestions>::State::Ready:
                // The word travels with its answer so that current_suggestions can tell whether it
                // still fits. It is moved out before `pending` is reset, which would destroy it.
                p.suggested = std::pair{std::move(p.pending->word), std::move(*got)};
                p.pending.reset();
                break;
            // The sender went away without an answer. Waiting ends here, otherwise the function
            // would report itself busy for good.
            case spell::Channel<spell::Suggestions>::State::Closed:
                p.pending.reset();
                break;
            case spell::Channel<spell::Suggestions>::State::Empty:
                busy = true;
                break;
        }
    }
    // 2. The checked tab went away.
    const auto tab = tab_of(docs, p.tab);
    if (!tab) {
        // `p` refers to the panel destroyed here, so nothing below may run.
        close_spelling();
        return false;
    }
    // Without dictionaries nothing is scanned and the revision stays as it was, so the scan starts
    // once they arrive.
    if (!speller.has_dictionaries()) return busy || !speller.loaded();
    Doc& d = docs[*tab];
    // 3. A full scan after any edit or a change of dictionaries.
    if (p.revision != d.revision || p.generation != speller.generation) {
        // If the lock is not obtained, the revision stays different and the next call tries again.
        auto guard = d.document->lock();
        if (guard) {
            p.count = (*guard)->para_count();
            p.cursor = 0;
            // The revision is noted while the lock is held, along with the paragraph count. Any
            // later difference from the document's revision throws the partial list away and
            // starts from paragraph 0.
            p.revision = d.revision;
            p.generation = speller.generation;
            p.misses.clear();
            p.current = 0;
            // The first miss of the new scan may lie at the same place as the one selected before;
            // clearing this makes step 6 handle it anew.
            p.requested.reset();
        }
    }
    // 4. One slice of paragraphs, at least one.
    if (p.revision != spell::NOT_SCANNED && p.cursor < p.count) {
        auto guard = d.document->lock();
        if (guard) {
            const auto began = std::chrono::steady_clock::now();
            // The clock is read after a paragraph is done, so even a deadline of 0 makes progress,
            // and one long paragraph can overrun the slice. Elapsed time is cut to whole
            // milliseconds: with a deadline of 5, a reading of 5.9 counts as 5 and the loop goes
            // on. The document stays locked for the whole slice.
            do {
                auto found = spell::para_misses(speller, **guard, p.cursor);
                p.misses.insert(p.misses.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
                ++p.cursor;
            } while (p.cursor < p.count &&
                     std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                             .count() <= static_cast<std::int64_t>(deadline_ms));
        }
    }
    busy = busy || p.pending.has_value() || p.cursor < p.count;
    // 6. The current miss selected in the document, its suggestions asked for.
    if (p.scanned() && p.current < p.misses.size()) {
        const spell::Miss& m = p.misses[p.current];
        const spell::Place place{m.paragraph, m.start, m.end};
        // This step runs once for a place, not on each call. Without the test the selection would
        // be set again every time and the user's choice in the list would go back to the first
        // row.
        if (p.requested != place) {
            // Consecutive misses of the same word share one answer, so no second thread is
            // started.
            if (!p.suggested || p.suggested->first != m.word) {
                if (auto rx = speller.suggest_async(m.word, m.lang)) {
                    p.pending.emplace(spell::Pending{m.word, std::move(*rx)});
                    p.suggested.reset();
                    busy = true;
                }
            }
            // Set even when no thread could be started, so a refused request is not repeated on
            // each call for the same miss.
            p.requested = place;
            p.selected = 0;
            bool moved = false;
            {
                // The inner block ends the guard, so after_edit runs with the document unlocked.
                auto guard = d.document->lock();
                moved = guard && (*guard)->select_para(m.paragraph, m.start, m.end).has_value();
            }
            if (moved) after_edit(*tab, now);
        }
    }
    return busy;
}

// Draws one of five views, tested in order: loading, no dictionaries, scanning, done, and the
// current miss. Input found while drawing is only noted in `action` and carried out at the end.
void App::spell_panel_frame(Ui& ui, const Rect& pane) {
    if (!spell_panel) return;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(id("panel"), pane, spell::PANEL_TITLE, {}, 0, true);
    if (panel.closed) {
        // The panel is gone after this, which is why `p` is bound only further down.
        close_spelling();
        edit.doc_focus = true;
        return;
    }
    spell::SpellPanel& p = *spell_panel;
    const Rect& c = panel.body;
    const float x = c.x + 4, w = std::max(c.w - 8, 0.0f);
    float y = c.y + 6;
    std::optional<std::string_view> action;
    bool from_panel = false;

    if (!speller.loaded()) {
        block(ui, "Загружаем словари…", "loading", BODY, 8, x, w, y);
    } else if (!speller.has_dictionaries()) {
        block(ui, "Словари ещё не установлены", "missing", BOLD, 7, x, w, y);
        y += 4;
        block(ui, "Словари ru/en появятся после решения о лицензии: русский (BSD-3), английский (SCOWL).",
              "missing-why", BODY, 8, x, w, y);
        y += 4;
        block(ui, "Проверка ничего не подчёркивает и не трогает текст. Документ можно править и сохранять как обычно.",
              "missing-hint", SMALL, 9, x, w, y);
    } else if (!p.scanned()) {
        block(ui, "Проверка… абзацев: " + std::to_string(p.cursor) + " из " + std::to_string(p.count), "progress", BODY,
              8, x, w, y);
    } else if (p.misses.empty()) {
        block(ui, "Проверка завершена. Ошибок нет.", "done", BOLD, 16, x, w, y);
        // The counters measure different things: one "change all" adds its number of replacements
        // to the first, while one "ignore all" adds 1 to the second however many misses it
        // removes.
        block(ui,
              "Исправлено: " + std::to_string(p.fixed) + " · пропущено: " + std::to_string(p.skipped) +
                  " · добавлено в словарь: " + std::to_string(p.added),
              "done-counts", SMALL, 8, x, w, y);
        y += 8;
        const auto size = ui.button_size("Проверить заново", false, 0, ButtonStyle::Outlined, 28.0f);
        if (ui.button(id("recheck"), {x, y, size.w, 28}, "Проверить заново", "", 0, ButtonStyle::Outlined, false)
                .clicked) {
            action = "recheck";
            from_panel = true;
        }
        y += 28;
    } else {
        // The list is not empty in this branch, so size() - 1 cannot wrap around.
        p.current = std::min(p.current, p.misses.size() - 1);
        const spell::Miss& m = p.misses[p.current];
        const std::size_t n = p.misses.size();
        // The position, the language and the arrows.
        const std::string count = "Ошибка " + std::to_string(p.current + 1) + " из " + std::to_string(n);
        const float lh_small = ui.painter.fonts.line_height(SMALL);
        ui.painter.text(x, y + (20 - lh_small) / 2, count, SMALL, ui.color(8));
        ia.passive(id("count"), {x, y, w / 2, 20}, ui::Role::Text, count);
        // Shows the language the word was checked in: for an English word in a Russian paragraph,
        // "en_US" wins over the paragraph's own language. The 56 pixels kept free hold the two
        // arrows, which begin 48 from the right edge.
        ui.painter.text_right({x, y + (20 - lh_small) / 2, std::max(w - 56, 0.0f), lh_small},
                              spell::lang_name(m.dictionary.empty() ? m.lang : m.dictionary), SMALL, ui.color(8));
        const std::pair<std::string_view, std::string_view> arrows[] = {{"prev", "‹"}, {"next", "›"}};
        const std::string_view arrow_names[] = {"Предыдущая ошибка", "Следующая ошибка"};
        for (std::size_t k = 0; k < 2; ++k) {
            const Rect r{x + w - 48 + 24 * static_cast<float>(k), y - 2, 22, 22};
            const ui::Hit hit = ia.hit_focusable(id(arrows[k].first), r, tavrinel_platform::Cursor::Hand);
            ia.name(id(arrows[k].first), arrow_names[k]);
            if (hit.hovered) ui.painter.fill_rrect(r, 6, ui.color(13));
            ui.painter.text_center(
                {r.x, r.y + (22 - ui.painter.fonts.line_height(BOLD)) / 2, 22, ui.painter.fonts.line_height(BOLD)},
                arrows[k].second, BOLD, ui.color(7));
            if (hit.clicked) {
                // The view points at a string literal, so it stays valid after `arrows` goes out
                // of scope.
                action = arrows[k].first;
                from_panel = true;
            }
        }
        y += 26;
        // The word.
        const float lh_body = ui.painter.fonts.line_height(BODY), lh_bold = ui.painter.fonts.line_height(BOLD);
        ui.painter.text(x, y + (22 - lh_body) / 2, "Нет в словаре:", BODY, ui.color(8));
        ui.painter.text(x + 104, y + (22 - lh_bold) / 2,
                        ui.painter.fonts.elide(m.word, BOLD, std::max(w - 104, 0.0f), false), BOLD, ui.color(18));
        ia.passive(id("word"), {x, y, w, 22}, ui::Role::Text, "Нет в словаре: " + m.word);
        y += 28;
        // The context.
        ui.painter.fill_rrect({x, y, w, 64}, 6, ui.color(2));
        // Rows are 18 apart and start 4 below the box's top, so three of them end at 58 of its 64
        // pixels.
        const auto lines = ui.painter.fonts.wrap(m.context, SMALL, std::max(w - 16, 0.0f), 3);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ui.painter.text(x + 8, y + 4 + 18 * static_cast<float>(i) + (18 - lh_small) / 2, lines[i], SMALL,
                            ui.color(7));
        ia.passive(id("context"), {x, y, w, 64}, ui::Role::Text, m.context);
        y += 72;
        ui.painter.text(x, y + (18 - lh_small) / 2, "Варианты:", SMALL, ui.color(8));
        y += 20;
        // The suggestions.
        const Rect box{x, y, w, 156};
        ui.painter.stroke_rrect(box, 4, 1, ui.color(5));
        const spell::Suggestions* list = p.current_suggestions();
        // False both when no answer is there yet and when the answer is empty; the text in the
        // else branch tells the two apart by `pending`.
        const bool any = list && !list->empty();
        if (any) {
            for (std::size_t i = 0; i < list->size() && i < spell::MAX_SUGGESTIONS; ++i) {
                const Rect row{x, y + 26 * static_cast<float>(i), w, 26};
                const ui::Id rid = id("suggestion" + std::to_string(i));
                const ui::Hit hit = ia.hit_focusable(rid, row, tavrinel_platform::Cursor::Hand);
                ia.name(rid, (*list)[i]);
                if (i == p.selected)
                    ui.painter.fill_rect({x + 1, row.y + 1, w - 2, 24}, ui.color(10));
                else if (hit.hovered)
                    ui.painter.fill_rect({x + 1, row.y + 1, w - 2, 24}, ui.color(13));
                ui.painter.text(x + 8, row.y + (26 - lh_body) / 2,
                                ui.painter.fonts.elide((*list)[i], BODY, std::max(w - 16, 0.0f), false), BODY,
                                ui.color(7));
                // The row is selected before the action is noted, because spell_act takes its
                // replacement from `selected`.
                if (hit.clicked || hit.double_clicked) p.selected = i;
                if (hit.double_clicked) {
                    action = "change";
                    from_panel = true;
                }
            }
        } else {
            const std::string_view text = p.pending ? "Подбираем варианты…" : spell::NO_SUGGESTIONS;
            ui.painter.text(x + 8, y + (26 - lh_body) / 2, text, BODY, ui.color(8));
            ia.passive(id("no-suggestions"), {x, y, w, 26}, ui::Role::Text, text);
        }
        // The five actions.
        const float top = box.y + 166, half = std::max((w - 8) / 2, 0.0f);
        for (std::size_t k = 0; k < 5; ++k) {
            // Two buttons to a row, the fifth across the full width. For k = 3 the place is the
            // right half of the second row: x + half + 8 and top + 38.
            const float bx = k == 4 ? x : x + (k % 2 ? half + 8 : 0);
            const float by = top + 38 * static_cast<float>(k / 2);
            const Rect r{bx, by, k == 4 ? w : half, 30};
            // Changing needs a suggestion; ignoring and adding do not.
            const bool enabled = k >= 2 || any;
            const ui::Id bid = id(ACTIONS[k]);
            const auto hit = ui.button(bid, r, ACTION_LABELS[k], "", 0,
                                       k == 0 && enabled ? ButtonStyle::Primary : ButtonStyle::Outlined, false);
            // The button was already drawn as usual, so a half-transparent cover dims it. Its
            // click is dropped because the other branch is not reached.
            if (!enabled) {
                ui.painter.fill_rrect(r, 6, ui.color(1).alpha(0.55f));
                ia.disable_accessibility(bid);
                disabled_controls.push_back(bid);
            } else if (hit.clicked) {
                action = ACTIONS[k];
                from_panel = true;
            }
        }
        // Three button rows of 38 make 114.
        y = top + 114;
        ui.painter.text(x, y + (18 - lh_small) / 2, "«Заменить все» — один шаг отмены (Ctrl+Z)", SMALL, ui.color(9));
        y += 18;
    }
    if (p.note) block(ui, *p.note, "note", SMALL, 17, x, w, y);
    const auto names = speller.names();
    if (!names.empty()) {
        std::string line = "Словари: ";
        for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ", " : "") + names[i];
        const float by = c.y + c.h - 24;
        ui.painter.text(x, by + (20 - ui.painter.fonts.line_height(SMALL)) / 2, line, SMALL, ui.color(9));
        ia.passive(id("dicts"), {x, by, w, 20}, ui::Role::Text, line);
    }

    // Actions wait until here because `m` and `list` point into the panel's state, which an action
    // may erase or replace while the drawing code still reads it.
    if (!action) return;
    // The old note goes before the action runs, so a message the action itself leaves is kept for
    // the next frame.
    if (from_panel) p.note.reset();
    // At least 1, so the remainders below never divide by zero.
    const std::size_t n = std::max<std::size_t>(p.misses.size(), 1);
    if (*action == "prev") {
        // Adding n first keeps the unsigned value from going below zero: with three misses, 0
        // becomes (0 + 3 - 1) % 3 = 2, the last one.
        p.current = (p.current + n - 1) % n;
    } else if (*action == "next") {
        p.current = (p.current + 1) % n;
    } else if (*action == "recheck") {
        // Makes scanned() false at once and lets spell_scan reset the list on its next call.
        p.revision = spell::NOT_SCANNED;
        p.fixed = p.skipped = p.added = 0;
    } else {
        spell_act(*action);
    }
}

// Carries out an action on the current miss. An unknown name, a missing miss or a closed tab
// leaves everything as it was.
void App::spell_act(std::string_view action) {
    if (!spell_panel) return;
    spell::SpellPanel& p = *spell_panel;
    if (p.current >= p.misses.size()) return;
    // A copy, since the branches below erase or rebuild the list that holds it.
    const spell::Miss miss = p.misses[p.current];
    std::optional<std::string> chosen;
    if (const auto* list = p.current_suggestions(); list && p.selected < list->size()) chosen = (*list)[p.selected];
    const auto tab = tab_of(docs, p.tab);
    if (!tab) return;
    if (action == "ignore") {
        // Removes this one place and leaves `current` on the miss that followed. Nothing is told
        // to the speller, so a new scan finds the word again.
        p.misses.erase(p.misses.begin() + static_cast<std::ptrdiff_t>(p.current));
        ++p.skipped;
        p.requested.reset();
    } else if (action == "ignore-all" || action == "add") {
        if (action == "add") {
            speller.add_word(miss.word);
            ++p.added;
        } else {
            speller.ignore_all(miss.word);
            ++p.skipped;
        }
        p.drop_word(spell::lower(miss.word));
        p.requested.reset();
        // The speller raised its generation for this word. Taking over the new value after
        // drop_word has removed its misses keeps spell_scan from starting a full scan.
        p.generation = speller.generation;
    } else if (action == "change" || action == "change-all") {
        if (!chosen) return;
        // Holds the number of replacements, or the text to show as a note.
        std::expected<std::uint32_t, std::string> done = 0u;
        {
            auto guard = docs[*tab].document->lock();
            if (!guard) {
                done = std::unexpected(guard.error().text);
            } else if (action == "change-all") {
                // Match case and whole words.
                auto replaced = (*guard)->replace_all(miss.word, *chosen, 3);
                if (replaced)
                    done = static_cast<std::uint32_t>(std::max(*replaced, 0));
                else
                    done = std::unexpected(replaced.error().text);
            } else {
                // The place comes from an earlier scan, so the text there is compared with the
                // word before anything is replaced.
                const std::string text = (*guard)->para_text(miss.paragraph);
                std::string now_there;
                {
                    std::size_t pos = 0, index = 0, from = std::string::npos, to = std::string::npos;
                    // Turns character positions into byte offsets. In "Он был" the word at
                    // characters 3 to 6 lies at bytes 5 to 11, as each Cyrillic letter takes two
                    // bytes. The positions are tested before the end of the text, so a word that
                    // ends the paragraph gets its end too. A position past the text leaves an
                    // offset unset and the comparison below fails.
                    while (true) {
                        if (index == miss.start) from = pos;
                        if (index == miss.end) to = pos;
                        if (pos >= text.size()) break;
                        tavrinel_unicode::utf::next_utf8(text, pos);
                        ++index;
                    }
                    if (from != std::string::npos && to != std::string::npos && from <= to)
                        now_there = text.substr(from, to - from);
                }
                if (now_there != miss.word) {
                    done = std::unexpected(std::string(spell::CHANGED_TEXT));
                } else if (auto sel = (*guard)->select_para(miss.paragraph, miss.start, miss.end); !sel) {
                    done = std::unexpected(sel.error().text);
                } else if (auto typed = (*guard)->insert_text(*chosen); !typed) {
                    done = std::unexpected(typed.error().text);
                } else {
                    done = 1u;
                }
            }
        }
        // Called after the guard's block has ended, and also when the change failed.
        after_edit(*tab, now);
        if (!done) {
            p.note = done.error();
            // On failure the stored places can no longer be relied on, so the document is scanned
            // again.
            p.revision = spell::NOT_SCANNED;
        } else {
            p.fixed += *done;
            if (action == "change-all") {
                // The replacement may have touched any paragraph, so one paragraph's recheck would
                // not be enough.
                p.revision = spell::NOT_SCANNED;
            } else {
                std::vector<spell::Miss> fresh;
                {
                    auto guard = docs[*tab].document->lock();
                    if (guard) fresh = spell::para_misses(speller, **guard, miss.paragraph);
                }
                p.replace_paragraph(miss.paragraph, miss.start, std::move(fresh));
                // Marks the edit as already accounted for. Otherwise spell_scan would see a new
                // revision and scan the whole document after each single change.
                p.revision = docs[*tab].revision;
                p.requested.reset();
            }
        }
    } else {
        return;
    }
    // After the last of three misses is removed, `current` is 2 and the size 2, so it moves to 1;
    // an empty list gives 0.
    if (p.current >= p.misses.size()) p.current = p.misses.empty() ? 0 : p.misses.size() - 1;
}

// Returns true when the key was used. Keys with modifiers, or pressed while the document or the
// find field has the focus, are left to others.
bool App::spell_key(const ui::KeyPress& k) {
    namespace key = tavrinel_platform::key;
    if (!spell_panel || edit.doc_focus || find_focused() || !k.no_mods()) return false;
    spell::SpellPanel& p = *spell_panel;
    const spell::Suggestions* list = p.current_suggestions();
    const std::size_t shown = list ? list->size() : 0;
    if (k.key == key::Enter) {
        // With at least one suggestion for the current word Enter applies the selected one,
        // otherwise it skips the miss.
        spell_act(shown > 0 ? "change" : "ignore");
        return true;
    }
    if (k.key == key::Up) {
        if (p.selected > 0) --p.selected;
        return true;
    }
    if (k.key == key::Down) {
        // Stops at the last row without wrapping; with no suggestions the key is used up but
        // nothing moves.
        if (p.selected + 1 < shown) ++p.selected;
        return true;
    }
    if (k.key == key::Escape) {
        // `p` and `list` are dangling from here on; only `edit` is touched.
        close_spelling();
        edit.doc_focus = true;
        return true;
    }
    return false;
}

}  // namespace tavrinel_write::app
