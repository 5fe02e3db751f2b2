// The support package dialog over the window: the package's files previewed,
// saved to a new ZIP the user names, and a save of unknown result verified.

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/dialogs/support_text.h"
#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::ui::Role;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// Runs the support package dialog one frame at a time: each pass lays it out, draws it, reads
// input and then starts at most one worker step. Opening the dialog creates the worker view on
// first use and asks for a snapshot; the frame pass reads that view's snapshot, pending and
// verify_required states to decide what is shown and which controls act. The scroll position,
// chosen entry, path and event toggle live in App between frames. Path input is screened for
// control characters and length, and the preview is cut into display lines.
enum Slot : std::size_t { BACKGROUND = 0, SURFACE = 1, BORDER = 5, TEXT = 7, SECONDARY = 8, BRAND = 20 };

constexpr float LINE_STEP = 17;
constexpr std::size_t WHEEL_LINES = 3;

}  // namespace

bool has_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // next_utf8 advances i past a whole character, so the test sees code points. Testing bytes
        // would refuse ordinary Cyrillic: "А" is D0 90, and 0x90 lies in the refused range.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, i);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

std::vector<std::string> display_lines(std::string_view content, std::size_t columns) {
    std::vector<std::string> out;
    // Stopping at empty content is what drops the line after a final line feed: "a\n" gives one
    // line, while "a\n\nb" gives "a", "" and "b".
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view raw = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        // A carriage return at the end of an unterminated last line stays, because no line feed
        // follows it.
        if (!raw.empty() && raw.back() == '\r' && end != std::string_view::npos) raw.remove_suffix(1);
        std::string line;
        for (char c : raw) {
            // Tabs are expanded before the cut, so each one counts as four columns below, wherever
            // it stands in the line.
            if (c == '\t')
                line.append(4, ' ');
            else
                line.push_back(c);
        }
        // The cutting loop yields nothing for an empty line, so it has to be added here.
        if (line.empty()) {
            out.emplace_back();
            continue;
        }
        std::size_t start = 0, count = 0;
        for (std::size_t i = 0; i < line.size();) {
            tavrinel_unicode::utf::next_utf8(line, i);
            // Cuts fall between characters, never inside one: with 4 columns, "abcdefghij" becomes
            // "abcd", "efgh" and "ij". A line of exactly 8 gives two pieces and no empty third, as
            // start then equals the size.
            if (++count == columns) {
                out.push_back(line.substr(start, i - start));
                start = i;
                count = 0;
            }
        }
        if (start < line.size()) out.push_back(line.substr(start));
    }
    return out;
}

// Creates the view once and returns the same one afterwards. The waker is passed on only at
// creation, so App's waker has to be set before the first call for it to reach the view here.
diagnostics_worker::DiagnosticsView& App::support_view_for_dialog() {
    if (!support_view) {
        support_view = std::make_unique<diagnostics_worker::DiagnosticsView>(support_command);
        if (waker) support_view->set_waker(waker);
    }
    return *support_view;
}

void App::open_support() {
    auto& view = support_view_for_dialog();
    support_open = true;
    support_scroll = 0;
    support_editing = false;
    search_focused = false;
    // A snapshot or a running step left from an earlier opening is kept, so reopening does not
    // start the work again.
    if (!view.snapshot() && !view.pending()) {
        view.journal() = diagnostics.journal;
        view.prepare();
    }
}

void App::diagnostics_frame(Ui& ui, const Rect& window) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    auto& view = support_view_for_dialog();
    const float W = window.w, H = window.h;
    in.block(Id::of("support-block"), window);
    p.fill_rect(window, Color{0x10, 0x18, 0x28, 0x66});
    // The height leaves 48 free but does not go under 320 unless the window itself is lower: 900
    // gives 852, 340 gives 320, and 300 gives 300.
    const float w = std::min(W - 24, 820.0f), h = std::min(std::max(H - 48, 320.0f), H);
    const float x0 = window.x + (W - w) / 2, y0 = window.y + (H - h) / 2;
    p.fill_rrect({x0, y0, w, h}, 10, ui.color(SURFACE));
    p.stroke_rrect({x0, y0, w, h}, 10, 1, ui.color(BORDER));
    p.text(x0 + 20, y0 + 28 - 13, "Локальный диагностический пакет", TextStyle{13, Weight::SemiBold}, ui.color(TEXT));
    p.text(x0 + 20, y0 + 51 - 11, "Документы, пути и сырые журналы исключены. Отправки в сеть нет.", TextStyle{11},
           ui.color(SECONDARY));

    const bool running = view.pending();
    // A save awaiting verification locks the toggle, the path and the refresh button, but not the
    // save button, which then performs the verification.
    const bool busy = running || view.verify_required();

    const Id toggle_id = Id::of("support-events");
    const auto toggled = ui.toggle(toggle_id, x0 + 20, y0 + 63, "Включить коды событий этого сеанса Vav", "",
                                   TextStyle{12}, support_events, std::nullopt);
    in.set_value(toggle_id, support_events ? "Включено" : "Выключено");
    if (busy) in.disable_accessibility(toggle_id);
    if (!busy && toggled.hit.clicked) {
        support_events = !support_events;
        support_scroll = 0;
    }

    p.text(x0 + 20, y0 + 112 - 11, view.status(), TextStyle{11}, ui.color(SECONDARY));
    in.label(Id::of("support-status"), {x0 + 20, y0 + 95, w - 40, 24}, view.status());

    std::vector<diagnostics::PackageEntry> entries;
    // The list is rebuilt each frame with the current toggle. A missing snapshot or a failed
    // listing leaves it empty, which means no tabs and a blank preview.
    if (view.snapshot())
        if (auto listed = view.snapshot()->entries(support_events)) entries = std::move(*listed);
    // The toggle can shorten the list, so the choice is clamped: entry 3 of a list now holding 2
    // becomes 1. The empty case is split off because size() - 1 would wrap.
    support_entry = entries.empty() ? 0 : std::min(support_entry, entries.size() - 1);
    float tab_x = x0 + 20;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string label = entries[i].name + " · " + std::to_string(entries[i].data.size()) + " Б";
        const float tw = ui.button_size(label, false, 0, ButtonStyle::Outlined, 26).w;
        if (ui.button(Id::of("support-tab").with(i), {tab_x, y0 + 126, tw, 26}, label, {}, 0, ButtonStyle::Outlined,
                      i == support_entry)
                .clicked) {
            // The preview below already uses the new entry in this frame; the highlight of the
            // tabs follows on the next draw.
            support_entry = i;
            support_scroll = 0;
        }
        tab_x += tw + 10;
    }

    // Of the 294, 159 lie above the box and 135 below it for the path field and buttons. A height
    // of 600 gives a box of 306; the floor of 1 keeps it positive in a low window.
    const Rect box{x0 + 20, y0 + 159, w - 40, std::max(h - 294, 1.0f)};
    p.fill_rect(box, ui.color(BACKGROUND));
    const std::string content =
        entries.empty() ? std::string()
                        : std::string(entries[support_entry].data.begin(), entries[support_entry].data.end());
    const TextStyle mono{11};
    const float m = p.fonts.width("M", mono);
    // The text has 8 free on each side of the box. At w = 820 and an "M" of 7, 764 / 7 gives 109
    // columns. A zero width would divide by zero, so it falls back to one column.
    const auto columns = static_cast<std::size_t>(std::max(m > 0 ? std::floor((w - 40 - 16) / m) : 1.0f, 1.0f));
    const auto lines = display_lines(content, columns);
    const auto visible = static_cast<std::size_t>(std::max(std::floor(box.h / LINE_STEP), 1.0f));
    // The highest first line that still fills the box: 100 lines with 18 visible give 82.
    const std::size_t last_start = lines.size() > visible ? lines.size() - visible : 0;
    // The offset is unsigned, so going up compares before it subtracts. Going down may overshoot,
    // which the clamp to last_start further on corrects.
    if (in.wheel_dy < -0.5f) support_scroll = support_scroll > WHEEL_LINES ? support_scroll - WHEEL_LINES : 0;
    if (in.wheel_dy > 0.5f) support_scroll += WHEEL_LINES;
    // While the path is being edited, these keys are left in the queue for the field.
    if (!support_editing) {
        if (in.take_key([](const KeyPress& k) { return k.key == key::Down || k.key == key::PageDown; }))
            support_scroll += visible;
        if (in.take_key([](const KeyPress& k) { return k.key == key::Up || k.key == key::PageUp; }))
            support_scroll = support_scroll > visible ? support_scroll - visible : 0;
    }
    support_scroll = std::min(support_scroll, last_start);
    p.push_clip(box);
    for (std::size_t i = 0; i < visible && support_scroll + i < lines.size(); ++i)
        p.text(x0 + 28, box.y + 14 - 11 + LINE_STEP * static_cast<float>(i), lines[support_scroll + i], mono,
               ui.color(TEXT));
    p.pop_clip();
    // Accessibility gets the whole entry, not just the lines in view.
    in.passive(Id::of("support-preview"), box, Role::Text, content);

    p.text(x0 + 20, y0 + h - 108 - 11, "Полный путь к новому ZIP (существующие файлы сохраняются)", TextStyle{11},
           ui.color(SECONDARY));
    const Id field_id = Id::of("support-path");
    const Rect field{x0 + 20, y0 + h - 100, w - 40, 30};
    const TextStyle field_style{12};
    const Rect field_text{x0 + 28, field.y, w - 56, field.h};
    // Set from outside (the profile's default, a test): the field follows.
    if (support_field.text != support_path) support_field.set_text(support_path);
    const bool pressed_field = !busy && in.just_pressed && in.pressed == field_id;
    // Focus moving to another control ends editing; having no focus at all does not.
    if (in.focus && *in.focus != field_id) support_editing = false;
    const bool taking = !busy && (pressed_field || support_editing || in.focus == field_id);
    bool field_escape = false;
    if (taking) {
        // Typed or pasted text holding a control character, or past the limit, is dropped whole.
        if (in.text.size() > MAX_PATH_BYTES || has_control(in.text)) in.text.clear();
        // Cyrillic "м" sits on the key of Latin "v", so the shortcut is caught in a Russian layout
        // too.
        const auto paste = [](const KeyPress& k) {
            return k.ctrl && !k.alt && (k.key == U'v' || k.key == U'V' || k.key == U'м' || k.key == U'М');
        };
        // Refusing a paste means removing its key presses before the field's input sees them; the
        // loop takes repeats as well.
        if (in.clipboard && (in.clipboard->size() > MAX_PATH_BYTES || has_control(*in.clipboard)))
            while (in.take_key(paste)) {}
        // Input within the limit can still push the whole path past it. The copy then restores
        // text, caret and selection together.
        const tavrinel_ui::textfield::LineEdit before = support_field;
        auto typed = support_field.input(in);
        if (support_field.text.size() > MAX_PATH_BYTES) support_field = before;
        if (typed.copied) clipboard = std::move(typed.copied);
        // Escape in the field still cancels and closes the dialog.
        field_escape = typed.cancelled;
        // Written back so that the comparison above finds the two equal on the next frame and does
        // not reset the field.
        support_path = support_field.text;
    }
    const auto drawn = support_field.draw(ui, field_id, field, field_text, "Введите полный путь к новому файлу .zip",
                                          field_style, taking);
    in.name(field_id, "Полный путь к диагностическому ZIP");
    if (busy) in.disable_accessibility(field_id);
    if (!busy && drawn.hit.clicked) {
        // The first click takes the whole path, to be typed over.
        if (!support_editing) {
            support_field.anchor = 0;
            support_field.caret = support_field.text.size();
        }
        support_editing = true;
    }
    if (taking) text_area = drawn.caret;

    const float by = y0 + h - 48;
    const Id refresh_id = Id::of("support-refresh");
    const bool refresh =
        ui.button(refresh_id, {x0 + 20, by, 140, 32}, "Обновить состав", {}, 0, ButtonStyle::Outlined, false).clicked;
    if (busy) in.disable_accessibility(refresh_id);
    const Id save_id = Id::of("support-save");
    const bool verify = view.verify_required();
    const bool save = ui.button(save_id, {x0 + 172, by, 164, 32}, verify ? "Проверить файл" : "Сохранить ZIP", {}, 0,
                                ButtonStyle::Primary, false)
                          .clicked;
    // Verification needs no idle check of its own: the button is off only during a running step or
    // without a snapshot.
    const bool save_off = running || !view.snapshot();
    if (save_off) in.disable_accessibility(save_id);
    const bool close = ui.button(Id::of("support-close"), {x0 + w - 130, by, 110, 32}, running ? "Отменить" : "Закрыть",
                                 {}, 0, ButtonStyle::Outlined, false)
                           .clicked;
    // An Escape the field has already consumed is carried by field_escape, as it may no longer be
    // in the queue.
    const bool escape = field_escape || in.take_key([](const KeyPress& k) { return k.key == key::Escape; }).has_value();

    if (refresh && !busy) {
        view.journal() = diagnostics.journal;
        view.prepare();
    } else if (save && !save_off) {
        if (verify) {
            view.verify();
        } else {
            view.journal() = diagnostics.journal;
            view.export_package(std::filesystem::path(support_path), support_events);
        }
    }
    // Nothing beneath the dialog takes this frame's input.
    in.keys.clear();
    in.text.clear();
    in.wheel_dx = in.wheel_dy = 0;
    // The button during a running step only cancels it and leaves the dialog open; Escape cancels
    // and closes at once.
    if (close && running) {
        view.cancel();
    } else if (close || escape) {
        if (running) view.cancel();
        support_open = false;
        support_editing = false;
        // Focus left on a vanished control would make App::keyboard return early and ignore the
        // shortcuts.
        in.focus.reset();
        in.focus_visible = false;
    }
}

}  // namespace tavrinel_hub::app
