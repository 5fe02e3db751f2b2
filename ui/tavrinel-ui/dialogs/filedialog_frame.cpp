// The file dialog as a modal panel: one frame of input, then the drawing.
#include <algorithm>
#include <cmath>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::filedialog {

namespace {

namespace utf = tavrinel_unicode::utf;
using tavrinel_unicode::props::trim_white_space;
namespace key = tavrinel_platform::key;
using geom::Rect;
using text::TextStyle;
using text::Weight;
using ui::Id;
using widgets::ButtonStyle;
namespace slot = widgets::slot;

// All rows share this height, so frame() can turn a scroll offset into a row index by plain
// division and a row index back into a position by multiplication.
constexpr float row_height = 28;
constexpr color::Color white{255, 255, 255, 255};

// Texts longer than this are cut before measuring: a pasted megabyte shown
// in a box of a few hundred pixels must not be shaped in full every frame.
constexpr std::size_t max_shown_bytes = 4096;

TextStyle style(float size, Weight weight = Weight::Regular) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    return s;
}

// Back to the first byte of a character, so a cut never splits one.
std::size_t char_start(std::string_view s, std::size_t at) {
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

// The start and the end of an over-long text around an ellipsis, which is
// all that middle elision can show of it anyway.
std::string shown(std::string_view s) {
    // A text within the limit is returned whole. A 6000-byte one keeps its first 2048 bytes and
    // everything from byte 3952 on, each cut moved back to the start of a character.
    if (s.size() <= max_shown_bytes) return std::string(s);
    const std::size_t half = max_shown_bytes / 2;
    std::string out(s.substr(0, char_start(s, half)));
    out += "…";
    out += s.substr(char_start(s, s.size() - half));
    return out;
}

// Keeps only the beginning, with no ellipsis, for texts that are wrapped or read from the start,
// where the end matters less than in the paths and names that go through shown().
std::string head(std::string_view s) {
    return std::string(s.substr(0, s.size() <= max_shown_bytes ? s.size() : char_start(s, max_shown_bytes)));
}

// Covers the codes below the space and the run from 127 (DEL) to 159, the second block of control
// characters in Unicode.
bool is_control(char32_t c) {
    return c < 32 || (c >= 127 && c <= 159);
}

// The two hexadecimal values are the Cyrillic capital and small Es, which sit on the same physical
// key as C in the Russian layout, so Ctrl+C works without switching layouts.
bool is_copy(const ui::KeyPress& k) {
    return k.ctrl && (k.key == 'c' || k.key == 'C' || k.key == 0x0421 || k.key == 0x0441);
}

// "%XX" escapes of a copied URI; a malformed one leaves the text unchanged.
std::string percent_decoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the text, so "ab%4" comes back as it was. The untouched
        // input is returned rather than the part decoded so far.
        if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) return std::string(s);
        // For "a%20b" the digits give 2 * 16 + 0 = 32, a space. The index then skips both digits
        // and the loop goes on at "b".
        out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
        i += 2;
    }
    return out;
}

// A pasted text as a path: white space, then quotes, then "file://" off.
std::string pasted_path(std::string_view text) {
    std::string_view s = trim_white_space(text);
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    if (s.starts_with("file://")) s.remove_prefix(7);
    return percent_decoded(s);
}

}  // namespace

// Shares a list width D between the name, type and date columns, with a fixed 72 left at the right
// for the size. As D shrinks from 482 to 442 the type column gives up 40, then down to 412 the
// date column gives up 30. The name stays at 160 throughout and narrows only after that.
Columns columns(float D) {
    const float s1 = std::min(std::max(482 - D, 0.0f), 40.0f), s2 = std::min(std::max(442 - D, 0.0f), 30.0f);
    // With D = 460, s1 is 22 and s2 is 0, so the widths are 160, 98 and 130. Together with the 72
    // for the size they make 460 again.
    return {std::max(0.0f, D - 322 + s1 + s2), 120 - s1, 130 - s2};
}

// Takes the whole key queue and applies it in order, so nothing later in the frame sees these
// keys. Escape returns at once and drops both the keys after it and an outcome already reached;
// otherwise the last Enter that acted decides the result.
FileDialogOutcome FileDialog::take_keys(widgets::Ui& ui) {
    FileDialogOutcome result;
    auto& ia = ui.interaction;
    std::vector<ui::KeyPress> keys = std::move(ia.keys);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    ia.keys.clear();
    for (const ui::KeyPress& k : keys) {
        if (is_copy(k)) {
            // A selected entry takes precedence over the folder being shown. With neither, an
            // earlier copy_request is left as it is.
            if (const Entry* e = selected())
                copy_request = path_text(e->path);
            else if (location)
                copy_request = path_text(*location);
            continue;
        }
        switch (k.key) {
            case key::Enter:
                if (options.save) {
                    const Entry* e = selected();
                    // When saving, Enter on a selected folder activates the folder instead of
                    // saving. With a file or nothing selected it saves under the current name.
                    result = e && e->is_dir ? activate(*selection) : save();
                } else if (selected()) {
                    result = activate(*selection);
                }
                break;
            case key::Escape:
                return {Action::Cancel, {}};
            case key::Backspace:
                if (options.save) {
                    // Removes one whole character, not one byte: for "Да", four bytes long, the
                    // search starts at byte 3, steps back to 2, and "Д" remains.
                    if (!name.empty()) name.erase(char_start(name, name.size() - 1));
                    clear_edit_state();
                } else if (location) {
                    if (auto up = parent_of(*location)) go(std::move(*up));
                }
                break;
            case key::Delete:
                if (options.save) {
                    name.clear();
                    clear_edit_state();
                }
                break;
            case key::Up:
                selection = selection ? (*selection > 0 ? *selection - 1 : 0) : 0;
                break;
            case key::Down:
                // The inner max keeps the subtraction from wrapping around when the list is empty.
                // With three entries, Down on index 2 gives min(3, 2) and stays there. An empty
                // list can still end up with selection 0, which is why other code asks selected()
                // before it uses the index.
                selection = selection ? std::min(*selection + 1, std::max<std::size_t>(entries.size(), 1) - 1) : 0;
                break;
            default:
                break;
        }
    }
    return result;
}

// Lets the text field work on this frame's input first and passes the rest on to take_keys() and
// take_paste(). It has to run before take_keys(), which empties the key queue.
void FileDialog::edit_name(ui::Interaction& ia) {
    // The dialog's name is the authority, and a paste, a key or a click on a row can change it
    // behind the field. The text is set only on a difference, so ordinary typing leaves the
    // field's state alone.
    if (name_edit.text != name) name_edit.set_text(name);
    // No control character belongs in a file name, a tab neither.
    std::string typed;
    // next_utf8 moves pos forward itself, hence no increment in the loop header.
    for (std::size_t pos = 0; pos < ia.text.size();) {
        const char32_t c = utf::next_utf8(ia.text, pos);
        if (!is_control(c)) utf::append_utf8(typed, c);
    }
    ia.text = std::move(typed);
    // Enter, Escape, Delete (which empties the name) and a copy with nothing
    // selected in the name (the chosen entry's path) stay the dialog's.
    std::vector<ui::KeyPress> own, offered;
    for (const ui::KeyPress& k : ia.keys) {
        const bool dialogs = k.key == key::Enter || k.key == key::Escape || k.key == key::Delete ||
                             (is_copy(k) && name_edit.selected_text().empty());
        (dialogs ? own : offered).push_back(k);
    }
    ia.keys = std::move(offered);
    // A paste is a path the dialog reads (a folder to go to), not text for the field.
    std::optional<std::string> clipboard = std::move(ia.clipboard);
    // Moving out of an optional leaves it engaged, so without the reset the field would still find
    // a clipboard value here.
    ia.clipboard.reset();
    const textfield::LineEditOutput out = ia.text_field(Id::of("filedialog.name"), {}, {}, name_edit, true);
    ia.clipboard = std::move(clipboard);
    // The dialog's own keys go behind whatever the field left in the queue, so an Enter is handled
    // after the edits made in the same frame.
    ia.keys.insert(ia.keys.end(), own.begin(), own.end());
    if (out.copied) copy_request = *out.copied;
    if (out.changed) {
        name = name_edit.text;
        clear_edit_state();
    }
}

// Reads the pasted text as a path, in order of preference: an existing folder is entered; when
// saving, the text supplies the file name and, if its parent exists, the folder; when opening, an
// existing file is the answer. Anything else becomes a message.
FileDialogOutcome FileDialog::take_paste(std::string_view text) {
    const std::string typed = pasted_path(text);
    const Path path(typed);
    if (!typed.empty() && is_folder(path)) {
        go(path);
        return {};
    }
    if (options.save) {
        // A bare file name may have no parent or an empty one, and then the current folder stays.
        if (auto up = parent_of(path); up && !up->empty() && is_folder(*up)) go(std::move(*up));
        std::string_view last = path.native();
        while (last.size() > 1 && last.back() == '/') last.remove_suffix(1);
        // "/tmp/report.txt" gives "report.txt", and so does the same path with a trailing slash,
        // since those are stripped first. A text without any slash is used whole.
        const auto slash = last.rfind('/');
        const std::string_view component = slash == std::string_view::npos ? last : last.substr(slash + 1);
        name = component.empty() ? typed : std::string(component);
        clear_edit_state();
        return {};
    }
    // metadata() follows symbolic links, so a link to a file opens too. The filter is not
    // consulted for a pasted path.
    if (const auto meta = metadata(path); !typed.empty() && meta && !meta->is_dir) return {Action::Open, path};
    message = "Нет такой папки или файла: " + typed;
    return {};
}

// Runs one frame: input is applied first, so the drawing shows its effect, then each part is drawn
// and its clicks are collected. Cancel returns at once. Other outcomes are held in result, where a
// later one other than Pending replaces an earlier one.
FileDialogOutcome FileDialog::frame(widgets::Ui& ui, Rect area) {
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    const auto& fonts = p.fonts;
    const bool saving = options.save;

    // Input first: the name's editing, the dialog's keys, a paste.
    if (saving) edit_name(ia);
    FileDialogOutcome result = take_keys(ui);
    if (result.action == Action::Cancel) return result;
    if (ia.clipboard) {
        const std::string pasted = std::move(*ia.clipboard);
        // Consumes the paste, so that it is not handled again by whatever reads the input next.
        ia.clipboard.reset();
        if (const FileDialogOutcome o = take_paste(pasted); o.action != Action::Pending) result = o;
    }

    // The panel keeps a margin of at least 24 on each side and stops growing at 1080 by 600. In an
    // area of 1280 by 720 it takes that full size and starts at (100, 60).
    const float W = std::min(area.w - 48, 1080.0f), H = std::min(area.h - 48, 600.0f);
    const float X = std::round((area.w - W) / 2), Y = std::round((area.h - H) / 2);
    const Rect box{X, Y, W, H};

    ia.block(Id::of("filedialog.backdrop"), area);
    ia.block(Id::of("filedialog.box"), box);
    p.under_rrect(box, 14, ui.color(slot::surface), [&] {
        p.fill_rect(area, ui.color(slot::backdrop));
        // The shadow is eight nearly transparent shapes, each 1.5 larger on every side than the
        // one before and shifted 8 down. They overlap most near the panel, so the shadow fades
        // outwards up to 12 away.
        for (int k = 1; k <= 8; ++k) {
            const float d = 1.5f * static_cast<float>(k);
            p.fill_rrect({X - d, Y + 8 - d, W + 2 * d, H + 2 * d}, 14 + d, {0, 0, 0, 6});
        }
    });
    p.stroke_rrect(box, 14, 1, ui.color(slot::border));

    // Header.
    p.fill_rrect({X + 16, Y + 12, 20, 20}, 4, ui.color(slot::accent));
    p.text_center({X + 16, Y + 12, 20, 20}, options.badge, style(12, Weight::SemiBold), white);
    const TextStyle title_style = style(15, Weight::SemiBold);
    p.text(X + 46, Y + (44 - fonts.line_height(title_style)) / 2, options.title, title_style, ui.color(slot::text));
    const bool close_clicked =
        ui.button(Id::of("filedialog.close"), {X + W - 34, Y + 10, 24, 24}, {}, "close", 14, ButtonStyle::Icon, false)
            .clicked;
    ia.name(Id::of("filedialog.close"), "Закрыть");
    if (close_clicked) return {Action::Cancel, {}};
    p.fill_rect({X, Y + 44, W, 1}, ui.color(slot::border));

    // Sidebar.
    p.fill_rect({X, Y + 45, 200, H - 101}, ui.color(slot::field));
    p.fill_rect({X + 199, Y + 45, 1, H - 101}, ui.color(slot::border));
    p.text(X + 16, Y + 57, "МЕСТА", style(11, Weight::SemiBold), ui.color(slot::muted_text));
    // places() reads the user-dirs file and checks folders on each call, so the result is kept for
    // the rest of the frame. The index in chosen_place refers to this same vector.
    const std::vector<Place> sidebar = places();
    std::optional<std::size_t> chosen_place;
    const TextStyle place_style = style(13);
    const Id place_list = Id::of("filedialog.places");
    const color::Color muted_place = ui.color(slot::muted_text);
    for (std::size_t i = 0; i < sidebar.size(); ++i) {
        const Place& place = sidebar[i];
        const Rect r{X + 8, Y + 79 + 32 * static_cast<float>(i), 184, 30};
        const Id id = place_list.with(i);
        // A place with no folder on this machine (no Documents in the home
        // folder) is shown disabled instead of answering a click with nothing.
        if (i != 0 && !place.path) {
            ia.passive(id, r, ui::Role::Button, place.label);
            ia.disable_accessibility(id);
            p.icon(place.icon, X + 24, r.y + 15, 16, muted_place);
            p.text(X + 40, r.y + (30 - fonts.line_height(place_style)) / 2, place.label, place_style, muted_place);
            continue;
        }
        const ui::Hit h = ia.hit_focusable(id, r, ui::Cursor::Hand);
        ia.name(id, place.label);
        const bool current = i == 0 ? !location : (place.path && location && *place.path == *location);
        if (current)
            p.fill_rrect(r, 6, ui.color(slot::selection));
        else if (h.hovered)
            p.fill_rrect(r, 6, ui.color(slot::hover));
        p.icon(place.icon, X + 24, r.y + 15, 16, ui.color(current ? slot::accent : slot::secondary_text));
        p.text(X + 40, r.y + (30 - fonts.line_height(place_style)) / 2, place.label, place_style,
               ui.color(current ? slot::strong_accent : slot::text));
        if (h.clicked) chosen_place = i;
    }

    // Toolbar.
    const float C = W - 420;
    // The button call stands left of the && because it also draws: with the test first, the button
    // would vanish whenever there is no history. The up button below follows the same rule.
    if (ui.button(Id::of("filedialog.back"), {X + 207, Y + 54, 26, 26}, {}, "arrow-left", 14, ButtonStyle::Icon, false)
            .clicked &&
        !back.empty())
        go_back();
    ia.name(Id::of("filedialog.back"), "Назад");
    if (ui.button(Id::of("filedialog.up"), {X + 237, Y + 54, 26, 26}, {}, "chevron-up", 14, ButtonStyle::Icon, false)
            .clicked &&
        location)
        if (auto up = parent_of(*location)) go(std::move(*up));
    ia.name(Id::of("filedialog.up"), "На уровень вверх");
    const TextStyle small = style(12);
    // Read after the toolbar buttons have acted, so the text names the folder they led to.
    const std::string where = location ? location_text(*location) : "Недавние";
    p.text(X + 280, Y + 45 + (44 - fonts.line_height(small)) / 2, fonts.elide(shown(where), small, C - 92, true), small,
           ui.color(slot::secondary_text));
    p.fill_rect({X + 200, Y + 88, C, 1}, ui.color(slot::border));

    // Column headings.
    const float T = X + 216, D = C - 32;
    const Columns col = columns(D);
    const TextStyle heading = style(11, Weight::SemiBold);
    const float heading_y = Y + 89 + (28 - fonts.line_height(heading)) / 2;
    const color::Color muted = ui.color(slot::muted_text);
    const float name_w = p.text(T, heading_y, "Имя", heading, muted);
    p.icon("chevron-up", T + name_w + 8 + 5, Y + 103, 10, muted);
    p.text(T + col.name, heading_y, "Тип", heading, muted);
    p.text(T + col.name + col.type, heading_y, "Изменён", heading, muted);
    p.text(T + D - 72, heading_y, "Размер", heading, muted);

    // The list.
    const Rect list{X + 208, Y + 117, C - 16, H - 181};
    const float total = row_height * static_cast<float>(entries.size());
    // How far the list can scroll: 20 entries make 560, and in a list 419 high that leaves 141. A
    // list that fits gives 0.
    const float largest = std::max(total - list.h, 0.0f);
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy))
        scroll = std::clamp(scroll + ia.wheel_dy, 0.0f, largest);
    // A scroll value that is not finite could not be converted to a row index below.
    if (!std::isfinite(scroll)) scroll = 0;
    // Brings the selected row fully into view with the smallest move. For index 15 the row ends at
    // 448, so a list 419 high scrolls to 29. This runs on every frame, after the wheel, so the
    // selected row cannot be scrolled away.
    if (const Entry* e = selected(); e) {
        const float top = row_height * static_cast<float>(*selection);
        if (scroll > top)
            scroll = top;
        else if (top + row_height > scroll + list.h)
            scroll = std::min(top + row_height - list.h, largest);
    }
    ui.push_clip(list);
    const Id list_id = Id::of("filedialog.list");
    // Only noted inside the loop, because activating an entry may replace entries while the loop
    // still holds a reference into it.
    std::optional<std::size_t> double_clicked;
    const TextStyle row_style = style(13);
    const float row_text_y = (row_height - fonts.line_height(row_style)) / 2;
    const float small_y = (row_height - fonts.line_height(small)) / 2;
    // Starts at the first row that is at least partly visible: scroll 29 gives index 1, drawn 1
    // above the list's top and clipped. The break below ends the loop at the bottom edge, so a
    // huge folder costs no more than a screenful.
    for (auto i = static_cast<std::size_t>(scroll / row_height); i < entries.size(); ++i) {
        const float y = list.y + row_height * static_cast<float>(i) - scroll;
        if (y >= list.y + list.h) break;
        const Entry& e = entries[i];
        const Rect r{list.x, y, list.w, row_height};
        const Id id = list_id.with(i);
        const ui::Hit h = ia.hit_focusable(id, r, ui::Cursor::Hand);
        ia.name(id, e.name);
        ia.set_role(id, ui::Role::ListItem);
        const bool is_selected = selection == i;
        if (is_selected)
            p.fill_rrect(r, 6, ui.color(slot::selection));
        else if (h.hovered)
            p.fill_rrect(r, 6, ui.color(slot::hover));
        // Folders never count as accepted, though their names keep the normal text colour. A file
        // the filter rejects is drawn muted and can still be selected, but when saving it does not
        // lend its name.
        const bool accepted = !e.is_dir && options.filter.accepts(e.name);
        p.icon(e.is_dir ? "open" : "new", X + 224, y + 14, 16, accepted ? ui.color(slot::accent) : muted);
        p.text(X + 240, y + row_text_y, fonts.elide(shown(e.name), row_style, col.name - 30, true), row_style,
               e.is_dir || accepted ? ui.color(slot::text) : muted);
        const color::Color secondary = ui.color(slot::secondary_text);
        p.text(T + col.name, y + small_y, type_name(e), small, secondary);
        if (e.modified) p.text(T + col.name + col.type, y + small_y, date_text(*e.modified), small, secondary);
        if (!e.is_dir) p.text_right({T, y, D, row_height}, size_text(e.size), small, secondary);
        if (h.clicked) {
            selection = i;
            if (saving && accepted) {
                name = e.name;
                pending_replace.reset();
            }
        }
        if (h.double_clicked) double_clicked = i;
    }
    ui.pop_clip();
    if (double_clicked) {
        selection = *double_clicked;
        if (const FileDialogOutcome o = activate(*double_clicked); o.action != Action::Pending) result = o;
    }
    // An empty list shows the message if there is one, and the footer then leaves it out, so it
    // appears only once.
    if (entries.empty()) {
        const std::string line = message ? head(*message) : !location ? "Недавних документов пока нет" : "Папка пуста";
        const Rect r{X + 208, Y + 157, C - 16, 24};
        const std::string fitted = fonts.elide(line, row_style, r.w, false);
        p.text_center(r, fitted, row_style, ui.color(slot::secondary_text));
        ia.passive(Id::of("filedialog.empty"), r, ui::Role::Text, line);
    }

    // Details of the selection.
    p.fill_rect({X + W - 220, Y + 45, 1, H - 101}, ui.color(slot::border));
    if (const Entry* e = selected()) {
        const float dx = X + W - 204;
        const TextStyle title = style(13, Weight::SemiBold);
        const auto lines = fonts.wrap(head(e->name), title, 188, 3);
        float y = Y + 65;
        for (const std::string& line : lines) {
            p.text(dx, y, line, title, ui.color(slot::text));
            y += 18;
        }
        y += 10;
        // Draws a label with its value below and moves y down by 40, so a skipped pair leaves no
        // gap.
        auto pair = [&](std::string_view label, const std::string& value) {
            p.text(dx, y, label, style(11), muted);
            p.text(dx, y + 15, value, small, ui.color(slot::text));
            y += 40;
        };
        pair("Тип", type_name(*e));
        if (!e->is_dir) pair("Размер", size_text(e->size));
        if (e->modified) pair("Изменён", date_text(*e->modified));
    }

    // Footer.
    p.fill_rect({X, Y + H - 56, W, 1}, ui.color(slot::border));
    const float M = Y + H - 28;
    const float B = std::min(0.4f * W, 380.0f);
    const Rect name_box{X + 16, M - 14, B, 28};
    // A name past the shown limit (a pasted flood) is drawn cut, as other
    // long texts are, not measured whole in the field every frame.
    const bool editable = saving && name.size() <= max_shown_bytes;
    if (!editable) {
        p.fill_rrect(name_box, 6, ui.color(slot::field));
        p.stroke_rrect(name_box, 6, 1, ui.color(saving ? slot::accent : slot::border));
    }
    const Entry* sel = selected();
    const std::string box_text = saving ? name : sel ? sel->name : std::string();
    const Id name_id = Id::of("filedialog.name");
    if (editable) {
        // Synchronised a second time because keys, a paste or a click on a row may have changed
        // the name since edit_name() ran.
        if (name_edit.text != name) name_edit.set_text(name);
        name_edit.draw(ui, name_id, name_box, {X + 24, M - 10, B - 18, 20}, {}, small, true, name_selection);
        ia.name(name_id, "Имя файла");
    } else if (saving) {
        const std::string fitted_name = fonts.elide(shown(box_text), small, B - 18, true);
        p.text(X + 24, M - fonts.line_height(small) / 2, fitted_name, small, ui.color(slot::text));
        ia.text_field(name_id, name_box, "Имя файла", head(name));
    } else {
        const std::string fitted_name = fonts.elide(shown(box_text), small, B - 18, true);
        p.text(X + 24, M - fonts.line_height(small) / 2, fitted_name, small, ui.color(slot::text));
        ia.passive(name_id, name_box, ui::Role::Text, "Имя файла: " + box_text);
    }
    const float x0 = X + B + 28;
    std::optional<std::size_t> chosen_type;
    if (message && !entries.empty()) {
        const TextStyle note = style(11);
        const auto lines = fonts.wrap(head(*message), note, 300, 2);
        const float n = static_cast<float>(lines.size());
        // Centres the block of lines on M, 15 per line: two lines start at M - 15 and M, a single
        // one at M - 7.5.
        for (std::size_t j = 0; j < lines.size(); ++j)
            p.text(x0, M - 7.5f * n + 15 * static_cast<float>(j), lines[j], note, ui.color(slot::error));
        ia.passive(Id::of("filedialog.message"), {x0, Y + H - 56, 300, 56}, ui::Role::Text, *message);
    } else if (saving && options.types.size() > 1) {
        float x = x0;
        const Id type_list = Id::of("filedialog.types");
        for (std::size_t i = 0; i < options.types.size(); ++i) {
            const Filter& t = options.types[i];
            const float w = t.label.empty() ? 8 : ui.text_width(t.label, small) + 20;
            if (ui.button(type_list.with(i), {x, M - 14, w, 28}, t.label, {}, 0, ButtonStyle::Outlined,
                          t == options.filter)
                    .clicked)
                chosen_type = i;
            x += w + 6;
        }
    } else {
        p.text(x0, M - fonts.line_height(small) / 2, options.filter.label, small, ui.color(slot::secondary_text));
    }
    // Saving needs a name that is not blank and a folder to put it in; the recent documents are
    // not one. Opening needs a selected folder or a file the filter accepts.
    const bool available = saving ? !trim_white_space(name).empty() && location.has_value()
                                  : sel && (sel->is_dir || options.filter.accepts(sel->name));
    const ButtonStyle action_style = available ? ButtonStyle::Primary : ButtonStyle::Outlined;
    const std::string_view action_label = saving ? "Сохранить" : "Открыть";
    // The footer's buttons are laid out from the right edge, so the action button has to be
    // measured before Cancel can be placed 8 to its left.
    const float action_w = ui.button_size(action_label, false, 0, action_style, 30).w;
    const float action_x = X + W - 16 - action_w;
    const bool action_clicked = ui.button(Id::of("filedialog.action"), {action_x, M - 15, action_w, 30}, action_label,
                                          {}, 0, action_style, false)
                                    .clicked;
    const float cancel_w = ui.button_size("Отмена", false, 0, ButtonStyle::Outlined, 30).w;
    const bool cancel_clicked = ui.button(Id::of("filedialog.cancel"), {action_x - 8 - cancel_w, M - 15, cancel_w, 30},
                                          "Отмена", {}, 0, ButtonStyle::Outlined, false)
                                    .clicked;
    if (chosen_type) set_type(*chosen_type);
    // The button stays clickable while it is drawn as outlined, so the click is checked against
    // available here.
    if (action_clicked && available) {
        const FileDialogOutcome o = saving ? save() : activate(*selection);
        if (o.action != Action::Pending) result = o;
    }
    if (cancel_clicked) return {Action::Cancel, {}};
    // Done last, so the sidebar and list above were drawn for the old folder. For the recent
    // documents the path is empty, which go() receives as such.
    if (chosen_place) go(sidebar[*chosen_place].path);
    return result;
}

}  // namespace tavrinel_ui::filedialog
