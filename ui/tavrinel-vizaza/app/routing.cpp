/*
 * Hands one pass's typed text and key presses to a single receiver, chosen in a fixed order: the
 * pop-up Escape, the find bar, the name box, the cell editor, then the grid. route_keys is the
 * entry point and draws the key-tip badges before it decides anything. The three editors and the
 * grid's key loop take the key list out of the interaction with std::exchange and then replay it
 * in order, so a state change made by one key is seen by the next key of the same pass. The
 * receivers share their state through App, where an optional that holds a value means that bar or
 * editor is open. Movement ends in app.reveal(), and handled input asks for a repaint through
 * pass.requests.
 */
#include "tavrinel-vizaza/app/routing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace key = tavrinel_platform::key;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::KeyPress;

namespace {
constexpr std::string_view RECALCULATED_TEXT = "Книга пересчитана — формулы пересчитываются при каждом изменении";
constexpr std::string_view MATCHES_SELECTED_TEXT = "Выделено совпадений: ";
}  // namespace

// Gives the step of PageUp and PageDown: the whole rows that fit, less one, so one row of the old
// page stays in view. A viewport of 600 with rows of 20 at zoom 1.5 makes 30 per row, 20 rows, and
// a step of 19.
std::uint32_t page_rows(float viewport_height, float default_row, float zoom) {
    // A workbook may give its rows no height; a row counts at least one unit
    // so the page stays bounded.
    const float row = std::max(std::isfinite(default_row) ? default_row : 0.0f, 1.0f) *
                      (zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f);
    const float rows = std::isfinite(viewport_height) && viewport_height > 0 ? viewport_height / row : 0;
    // The cap comes before the cast to an integer: a tiny zoom can make a row far smaller than one
    // unit, and the quotient could then exceed what std::uint32_t holds.
    const double whole = std::min<double>(std::floor(rows), 2'000'000.0);
    // The lower bound keeps the step at 1 when fewer than two rows fit or the viewport height is
    // zero, negative or not finite.
    return static_cast<std::uint32_t>(std::max(whole - 1, 1.0));
}

// True as soon as one code point lies outside the control ranges 0x00-0x1F and 0x7F-0x9F. A lone
// carriage return or tab therefore counts as no text, while a single space does count.
bool has_printable(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

namespace {

// Draws a badge for each target whose letters begin with the prefix typed so far, so the set
// narrows with each letter. Targets without an access node in this pass are skipped, since there
// is no rectangle to attach them to.
void keytip_badges(App& app, Pass& pass) {
    if (app.keytip_level == KEYTIPS_OFF) return;
    const auto targets = pass.plan.keytip_targets(app);
    if (targets.empty()) return;
    const auto nodes = pass.ui.interaction.access_nodes();
    const TextStyle font{10, Weight::SemiBold};
    for (const KeytipTarget& t : targets) {
        if (!std::string_view(t.letters).starts_with(app.keytip_prefix)) continue;
        // Searched from the back, so when an id occurs more than once the node added last supplies
        // the rectangle.
        const auto found = std::find_if(nodes.rbegin(), nodes.rend(), [&](const auto& n) { return n.id == t.widget; });
        if (found == nodes.rend()) continue;
        const Rect& w = found->rect;
        const float width = std::max(pass.ui.text_width(t.letters, font) + 6, 14.0f);
        // Centred on the widget and straddling its lower edge, 7 units above and 7 below. A widget
        // at x 100 and 40 wide with the minimum badge of 14 puts the badge at x 113.
        const Rect badge{w.x + (w.w - width) / 2, w.y + w.h - 7, width, 14};
        pass.ui.painter.fill_rrect(badge, 4, pass.ui.color(colour::text));
        pass.ui.painter.text_center(badge, t.letters, font, pass.ui.color(colour::background));
    }
}

// Uses up one Escape per call to close one layer, and returns true so that the caller stops there.
// The value 255 stands for "none" in the three popup and mode fields. Without an Escape in the
// queue nothing changes and the keys go on to the normal receiver.
bool escape_for_popups(App& app, Pass& pass) {
    auto& keys = pass.ui.interaction.keys;
    const bool popout = app.open_popup == 255 && app.ribbon_popped;
    const bool popups = app.open_popup != 255 || app.brush || app.toggled_popup != 255 || app.border_draw_mode != 255;
    if (!popout && !popups) return false;
    const auto esc = std::find_if(keys.begin(), keys.end(), [](const KeyPress& k) { return k.key == key::Escape; });
    if (esc == keys.end()) return false;
    keys.erase(esc);
    // The popped ribbon closes by itself here; a brush, toggled pop-up or border mode that is also
    // active stays until the next Escape. An open pop-up likewise closes before those three, which
    // are cleared together.
    if (popout) {
        app.ribbon_popped = false;
    } else if (app.open_popup != 255) {
        app.open_popup = 255;
    } else {
        app.brush.reset();
        app.brush_keep = false;
        app.toggled_popup = 255;
        app.border_draw_mode = 255;
    }
    pass.requests.repaint = true;
    return true;
}

// Unpacks the low three bits in the order of the FindFlags fields: options 5 gives true, false,
// true.
FindFlags bar_flags(const App::FindBar& bar) {
    return {(bar.options & 1) != 0, (bar.options & 2) != 0, (bar.options & 4) != 0};
}

// Requires app.find to hold a value. The bar is worked on as a local copy and app.find is empty
// meanwhile, so the App methods called below get the query and flags as arguments.
void find_bar(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    // Sampled first, because the text and keys are emptied below and the repaint decision at the
    // end could no longer see them.
    const bool input = has_input(ia);
    App::FindBar bar = std::move(*app.find);
    app.find.reset();
    // Evaluated anew at each call, since a Tab earlier in the same batch can move the focus
    // between the query and the replacement.
    const auto focused = [&]() -> LineEdit& {
        return bar.replace_row && bar.in_replacement ? bar.replacement : bar.query;
    };
    // Text goes in before the keys are replayed, so a query typed in the same pass as Enter is
    // already complete when the search runs.
    if (const std::string typed = edit::one_line(std::exchange(ia.text, {})); !typed.empty()) focused().insert(typed);
    bool closed = false;
    const auto keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        // Must precede the other two Enter branches, which do not test Alt and would take this
        // press. Plain Enter in the replacement field replaces; in the query field it searches,
        // backwards with Shift.
        if (k.key == key::Enter && k.alt) {
            if (auto n = app.select_all_matches(bar.query.text, bar_flags(bar)))
                app.say(std::string(MATCHES_SELECTED_TEXT) + std::to_string(*n), false);
            else
                app.say(n.error(), true);
        } else if (k.key == key::Enter && bar.replace_row && bar.in_replacement) {
            if (auto n = app.replace_current(bar.query.text, bar.replacement.text, bar_flags(bar)))
                bar.matches = *n;
            else
                app.say(n.error(), true);
        } else if (k.key == key::Enter) {
            bar.matches = app.find_step(bar.query.text, bar_flags(bar), !k.shift);
            if (bar.matches == 0) app.say(app.not_found(app.find_in_book, bar.query.text), true);
        } else if (k.key == key::Escape) {
            // Closing only sets a flag: the remaining keys still run against the local bar, which
            // is then not moved back into app.find.
            closed = true;
        } else if (k.key == key::Tab) {
            if (bar.replace_row) bar.in_replacement = !bar.in_replacement;
        } else {
            modal_edit_key(pass, focused(), k, true);
        }
    }
    ia.clipboard.reset();
    if (!closed) app.find = std::move(bar);
    if (input) pass.requests.repaint = true;
}

// Requires an open name_box_editor. Enter closes the box before the jump, so a reference that
// fails shows its error with the box already gone.
void name_box(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    const bool input = has_input(ia);
    if (!ia.text.empty()) app.name_box_editor->insert(edit::one_line(ia.text));
    ia.text.clear();
    const auto keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        // Enter and Escape destroy the editor, and the loop must not touch it afterwards. Keys
        // that follow in the same batch are discarded, as they have already left the queue.
        if (!app.name_box_editor) break;
        if (k.key == key::Enter) {
            // A copy, because the reset on the next line destroys the string that go_to_ref needs.
            const std::string text = app.name_box_editor->text;
            app.name_box_editor.reset();
            if (auto error = app.go_to_ref(text)) app.say(*error, true);
        } else if (k.key == key::Escape) {
            app.name_box_editor.reset();
        } else {
            modal_edit_key(pass, *app.name_box_editor, k, true);
        }
    }
    ia.clipboard.reset();
    if (input) pass.requests.repaint = true;
}

// The step of the typing-mode arrows: commit and move, or point at a cell.
void typing_arrow(App& app, const KeyPress& k, std::int32_t dr, std::int32_t dc) {
    // When the editor wants a reference the arrow writes one into the formula; otherwise it
    // commits the edit and moves. Shift without pointing does nothing.
    edit::Editor& e = *app.cell_editor;
    const bool pointing = e.wants_reference();
    if (k.shift && !pointing) return;
    if (!pointing) {
        if (app.commit_edit(dr, dc)) app.reveal();
        return;
    }
    // A running chain continues from the cell last pointed at; otherwise pointing starts from the
    // edited cell. From B2, Down points at B3 and a second Down at B4.
    const bool chain = e.pointing.has_value() && e.pointer.has_value();
    const edit::CellAt base = chain ? *e.pointer : edit::CellAt{e.cell.row, e.cell.col};
    // Widened to 64 signed bits so that row 0 minus 1 becomes -1 and clamps to 0 instead of
    // wrapping around as an unsigned value.
    const auto moved = [](std::uint32_t v, std::int32_t d, std::uint32_t last) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{v} + d, 0, last));
    };
    const edit::CellAt next{moved(base.row, dr, LAST_ROW), moved(base.col, dc, LAST_COL)};
    // Shift keeps the anchor of a running chain, so after pointing at B3, Shift+Down gives the
    // range B3 to B4. Without Shift the anchor follows the new cell and the range is that single
    // cell.
    if (!(k.shift && e.pointer_anchor && chain)) e.pointer_anchor = k.shift ? base : next;
    const edit::CellAt from = *e.pointer_anchor;
    const std::string ref = grid::Range::make(from.row, from.col, next.row, next.col).a1();
    e.point(ref);
    e.pointer = next;
}

// Requires an open cell_editor. Text is inserted and completed first, then the keys run in order.
void cell_editor(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    const bool input = has_input(ia);
    if (!ia.text.empty()) {
        app.cell_editor->insert(ia.text);
        app.autocomplete();
    }
    ia.text.clear();
    const auto keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        // A commit or Escape can end the editor in mid-batch; the rest of the batch is then
        // dropped. For the same reason the reference below is taken again for each key.
        if (!app.cell_editor) break;
        edit::Editor& e = *app.cell_editor;
        if (k.key == key::function_key(9) && !k.shift && !k.ctrl && !k.alt) {
            if (auto error = app.eval_in_editor()) app.say(*error, true);
            continue;
        }
        const grid::Range sel = app.selection();
        // True when the edited cell lies in a selection that Enter and Tab walk through. Those
        // keys then commit and go to the next cell of the selection, unless Alt is held, which
        // makes them leave as for a single cell.
        const bool inside = e.cell.sheet == app.active_sheet && app.walks_range() && sel.first_row <= e.cell.row &&
                            e.cell.row <= sel.last_row && sel.first_col <= e.cell.col && e.cell.col <= sel.last_col;
        const bool leave = inside ? k.alt : true;
        const bool typing = e.typing && !k.ctrl && !e.in_bar;
        // The walk and the cell are copied before the commit, since the commit can destroy the
        // editor e refers to. A refused commit returns early and leaves the walk untouched.
        // Otherwise the walk is set again at the edited cell, keeping its earlier range if there
        // was one.
        const auto walk_after_commit = [&](bool tab) {
            const auto kept = app.walk;
            const edit::EditedCell at = e.cell;
            if (!app.commit_edit(0, 0)) return;
            app.walk = App::Walk{kept ? kept->range : sel, Cell{at.row, at.col}};
            if (tab)
                app.walk_range(k.shift);
            else
                app.enter_walk(k.shift);
            app.reveal();
        };
        switch (k.key) {
            case key::Enter:
                if (leave) {
                    std::int32_t dr = 0, dc = 0;
                    if (app.settings.enter_move) std::tie(dr, dc) = *app.settings.enter_move;
                    // Shift reverses the configured step: (1, 0) becomes (-1, 0). With no step
                    // configured both stay 0 and Enter commits in place.
                    if (k.shift) dr = -dr, dc = -dc;
                    if (app.commit_edit(dr, dc)) app.reveal();
                } else {
                    walk_after_commit(false);
                }
                break;
            case key::Escape:
                app.cell_editor.reset();
                // Only an error notice goes away with the abandoned edit; other notices stay.
                if (app.notice && app.notice->error) app.notice.reset();
                break;
            case key::Backspace:
                e.suggestion.reset();
                if (k.ctrl)
                    e.delete_word_left();
                else
                    e.backspace();
                break;
            case key::Delete:
                e.suggestion.reset();
                e.delete_forward();
                break;
            case key::Tab:
                if (leave) {
                    if (app.commit_edit(0, k.shift ? -1 : 1)) app.reveal();
                } else {
                    walk_after_commit(true);
                }
                break;
            case key::Up:
            case key::Down:
                if (typing) typing_arrow(app, k, k.key == key::Up ? -1 : 1, 0);
                break;
            case key::Left:
            case key::Right: {
                const bool right = k.key == key::Right;
                const bool can_point = e.typing && !e.in_bar && e.wants_reference();
                if (k.shift && !(e.typing && can_point)) {
                    if (!e.anchor) e.anchor = e.caret;
                    const auto a = e.anchor;
                    if (k.ctrl)
                        right ? e.word_right() : e.word_left();
                    else
                        right ? e.right() : e.left();
                    // The anchor is written back after the move, so the selection keeps its fixed
                    // end whatever the caret methods do to it.
                    e.anchor = a;
                } else if (k.ctrl) {
                    e.anchor.reset();
                    right ? e.word_right() : e.word_left();
                } else if (e.typing && !e.in_bar) {
                    typing_arrow(app, k, 0, right ? 1 : -1);
                    // Leaves before the reset below: that would break the chain typing_arrow has
                    // just extended, and after a commit e may refer to an editor that is gone.
                    break;
                } else {
                    e.suggestion.reset();
                    e.anchor.reset();
                    right ? e.right() : e.left();
                }
                e.pointing.reset();
                break;
            }
            case key::function_key(2):
                e.typing = !e.typing;
                break;
            case key::function_key(4):
                e.toggle_absolute();
                break;
            case key::Home:
            case key::End: {
                const bool can_point = e.typing && e.wants_reference();
                if (!k.shift || can_point) {
                    e.suggestion.reset();
                    e.anchor.reset();
                } else if (!e.anchor) {
                    e.anchor = e.caret;
                }
                k.key == key::Home ? e.home() : e.end();
                // Moving the caret ends the chain, so the next pointing arrow starts again from
                // the edited cell.
                e.pointing.reset();
                break;
            }
            default:
                break;
        }
    }
    if (input) pass.requests.repaint = true;
}

// Printable text opens an editor on the active cell that starts from that text, and the keys are
// left unread in this call. Text made only of control characters is dropped and the keys are
// handled instead.
void grid_keys(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    if (has_printable(ia.text)) {
        const Cell at = app.active_cell();
        app.cell_editor = edit::Editor::typed({app.active_sheet, at.row, at.col}, ia.text);
        app.autocomplete();
        ia.text.clear();
        pass.requests.repaint = true;
        return;
    }
    ia.text.clear();
    const float default_row = app.active_sheet < app.row_axes.size() ? app.row_axes[app.active_sheet].default_size : 0;
    const auto page = static_cast<std::int32_t>(page_rows(app.viewport.second, default_row, app.zoom));
    const auto keys = std::exchange(ia.keys, {});
    for (const KeyPress& k : keys) {
        // End mode lasts for one key: it is cleared here whatever the key is, and the old value is
        // kept for the arrow and End cases.
        const bool end_mode = std::exchange(app.end_mode, false);
        const bool extend = k.shift || app.selection_mode == 1;
        bool moved = true;
        switch (k.key) {
            case key::Enter:
                if (app.walks_range()) {
                    app.enter_walk(k.shift);
                } else if (app.settings.enter_move) {
                    auto [dr, dc] = *app.settings.enter_move;
                    if (extend) dr = -dr, dc = -dc;
                    if (dr != 0 || dc != 0) app.entry_step(dr, dc);
                }
                break;
            case key::Escape:
                app.notice.reset();
                app.selection_mode = 0;
                app.cut_pending.reset();
                moved = false;
                break;
            case key::Backspace:
                // Shift+Backspace shrinks the selection to the cursor cell and leaves the switch
                // before the fall-through, so nothing is cleared from the sheet.
                if (k.shift) {
                    app.extra_areas.clear();
                    app.anchor = app.cursor;
                    app.walk.reset();
                    break;
                }
                [[fallthrough]];
            case key::Delete:
                if (auto error = app.clear_selection()) app.say(*error, true);
                moved = false;
                break;
            case key::Tab:
                if (app.walks_range())
                    app.walk_range(k.shift);
                else
                    app.entry_step(0, extend ? -1 : 1);
                break;
            case key::Up:
            case key::Down:
            case key::Left:
            case key::Right: {
                const std::int32_t dr = k.key == key::Up ? -1 : k.key == key::Down ? 1 : 0;
                const std::int32_t dc = k.key == key::Left ? -1 : k.key == key::Right ? 1 : 0;
                // An arrow after End jumps just as it does with Ctrl.
                if (k.ctrl || end_mode) {
                    app.jump(dr, dc, extend);
                } else if (app.selection_mode == 2 && !extend) {
                    // In mode 2 a plain arrow goes through add_mode_step, while Shift drops the
                    // mark and extends the selection as usual.
                    app.add_mode_step(dr, dc);
                } else if (app.selection_mode == 2) {
                    app.add_mode_mark = false;
                    app.step(dr, dc, true);
                } else {
                    app.step(dr, dc, extend);
                }
                break;
            }
            case key::function_key(1):
                moved = false;
                if (k.ctrl) app.run(cmd::CollapseRibbon{}, pass.requests);
                break;
            case key::function_key(2): {
                moved = false;
                if (k.shift) {
                    app.open_note();
                    break;
                }
                const Cell at = app.active_cell();
                app.cell_editor = edit::Editor::make({app.active_sheet, at.row, at.col},
                                                     app.book.input(app.active_sheet, at.row, at.col), false);
                break;
            }
            case key::function_key(3):
                moved = false;
                if (k.shift) app.open_fn_wizard();
                break;
            case key::function_key(4):
                moved = false;
                if (!k.shift && !k.ctrl && !extend) app.repeat_last(app.now);
                break;
            case key::function_key(5):
                moved = false;
                app.open_goto();
                break;
            case key::function_key(7):
                moved = false;
                if (!k.shift && !k.ctrl && !extend) app.open_spelling();
                break;
            case key::function_key(8): {
                moved = false;
                const std::uint8_t mode = k.shift ? 2 : 1;
                // The same key again switches the mode off, and the other one replaces it
                // directly: F8 gives 1, Shift+F8 then 2, Shift+F8 again 0.
                app.selection_mode = app.selection_mode == mode ? 0 : mode;
                break;
            }
            case key::function_key(9):
                moved = false;
                app.say(std::string(RECALCULATED_TEXT), false);
                break;
            case key::function_key(11):
                moved = false;
                if (k.shift) app.run(cmd::InsertSheet{}, pass.requests);
                break;
            case key::function_key(12):
                moved = false;
                app.save_as_dialog();
                break;
            case key::PageUp:
            case key::PageDown: {
                const bool down = k.key == key::PageDown;
                if (k.ctrl) {
                    moved = false;
                    const auto shown = app.visible_vizaza();
                    const auto at = std::find(shown.begin(), shown.end(), app.active_sheet);
                    // An active sheet absent from the list has no neighbours, so nothing switches.
                    // At either end of the list the key does nothing rather than wrap round.
                    if (at == shown.end()) break;
                    if (down && at + 1 != shown.end())
                        app.switch_sheet(*(at + 1));
                    else if (!down && at != shown.begin())
                        app.switch_sheet(*(at - 1));
                    break;
                }
                app.step(down ? page : -page, 0, extend);
                break;
            }
            case key::Home:
                app.cursor = k.ctrl ? Cell{0, 0} : Cell{app.cursor.row, 0};
                if (!extend) app.anchor = app.cursor;
                break;
            case key::End:
                if (k.ctrl) {
                    const auto [rows, cols] = app.book.used_range(app.active_sheet);
                    // The used range is given as counts, so the last cell is one less: 10 rows and
                    // 3 columns give row 9, column 2. An empty sheet gives the first cell instead
                    // of wrapping below zero.
                    app.cursor = {rows > 0 ? rows - 1 : 0, cols > 0 ? cols - 1 : 0};
                    if (!extend) app.anchor = app.cursor;
                } else {
                    // Uses the saved value because the member was already cleared above; a second
                    // End in a row therefore turns the mode off.
                    app.end_mode = !end_mode;
                    moved = false;
                }
                break;
            default:
                moved = false;
                break;
        }
        if (moved) app.reveal();
        pass.requests.repaint = true;
    }
}

}  // namespace

// The badges come before every early return, so they are drawn even while a dialog or a focused
// widget keeps the keys from being routed.
void route_keys(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    keytip_badges(app, pass);
    // The find bar takes its keys in the page-layout view too.
    if (app.page_layout_view && !app.find) {
        ia.text.clear();
        return;
    }
    if (ia.focused_id() || pass.modal || app.modal_open()) return;
    // Runs ahead of the receivers so that one Escape closes a pop-up without also cancelling the
    // edit or find bar beneath it.
    if (escape_for_popups(app, pass)) return;
    if (app.find)
        find_bar(app, pass);
    else if (app.name_box_editor)
        name_box(app, pass);
    else if (app.cell_editor)
        cell_editor(app, pass);
    else
        grid_keys(app, pass);
}

}  // namespace tavrinel_vizaza::app
