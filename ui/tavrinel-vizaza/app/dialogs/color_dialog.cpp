// The colour dialog: a palette, the hexadecimal and component fields kept in
// step, the preview, and the chosen colour run as the text or fill command.
#include "tavrinel-vizaza/app/dialogs/color_dialog.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;

// Lets the user choose a colour from a palette of 84 swatches or by typing, and runs the result as
// a font or fill command. The four text fields are the only store of the choice: the frame parses
// them, and a valid edit or a swatch rewrites them through `set`. Opening the dialog fills them
// from the active cell's style. Each frame moves the dialog out of `app` and puts it back only
// while it stays open, so confirming and cancelling both end it.
const Id COLOR = Id::of("vizaza.color-dialog");
// The order matches `ColorDialog::fields`: index 0 is the hexadecimal text and 1 to 3 are the
// components.
constexpr std::array<std::string_view, 4> LABELS = {"HEX", "R", "G", "B"};

// Takes four bits at a time from the top, always giving six digits, so 0x0A1B2C becomes "#0A1B2C"
// with its leading zero kept.
std::string hex_text(std::uint32_t rgb) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += DIGITS[rgb >> shift & 0xF];
    return out;
}

tavrinel_ui::color::Color ink(std::uint32_t rgb) {
    // Moves the colour up one byte and fills the low byte with full opacity.
    return tavrinel_ui::widgets::rgba(rgb << 8 | 0xFF);
}

// The colour of the three component fields, when each is one.
std::optional<std::uint32_t> components(const ColorDialog& d) {
    const auto r = color_dialog::parse_component(d.fields[1].text);
    const auto g = color_dialog::parse_component(d.fields[2].text);
    const auto b = color_dialog::parse_component(d.fields[3].text);
    // This tests that each field parsed, not that it is nonzero, so 0, 0, 0 gives black. 255, 128
    // and 0 give 0xFF8000.
    if (r && g && b) return *r << 16 | *g << 8 | *b;
    return std::nullopt;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace color_dialog {

// Accepts exactly six digits in either case after trimming and after any number of leading "#", so
// "#ff8000" gives 0xFF8000 and the short form "#f80" gives nothing.
std::optional<std::uint32_t> parse_hex(std::string_view text) {
    std::string_view t = tavrinel_unicode::props::trim_white_space(text);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    if (t.size() != 6) return std::nullopt;
    std::uint32_t out = 0;
    for (const char c : t) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        out = out << 4 | static_cast<std::uint32_t>(d);
    }
    return out;
}

// Blanks around the number are allowed, as in the other fields.
std::optional<std::uint32_t> parse_component(std::string_view text) {
    text = tavrinel_unicode::props::trim_white_space(text);
    // A single plus sign is allowed: "+7" is 7, while "+" alone and "++7" are refused.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        out = out * 10 + static_cast<std::uint32_t>(c - '0');
        // Leading zeros are fine; past 255 it is never a component, so a
        // long field stops here instead of overflowing.
        if (out > 255) return std::nullopt;
    }
    return out;
}

// Rows 0 to 5 hold twelve hues from light to dark, and from row 6 on the columns run through
// greys, from white in column 0 to black in column 11.
std::uint32_t swatch(std::uint32_t row, std::uint32_t col) {
    const auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::round(v * 255), 0.0, 255.0));
    };
    if (row >= 6) {
        const std::uint32_t g = channel(1 - col / 11.0);
        return g << 16 | g << 8 | g;
    }
    // Converts hue, lightness and a fixed saturation of 0.75 to RGB. Columns are 30 degrees apart,
    // and lightness falls from 0.85 to 0.25 over the six rows. For row 0, column 0: c is 0.225, x
    // is 0 and m is 0.7375, so red is 0.9625 and the others 0.7375, which gives #F5BCBC.
    const double h = col * 30.0;
    const double l = 0.85 - 0.12 * row;
    const double c = (1 - std::fabs(2 * l - 1)) * 0.75;
    const double x = c * (1 - std::fabs(std::fmod(h / 60, 2) - 1));
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    // Each 60 degree sector decides which channels get the larger and middle share. The hue stops
    // at 330, so the default branch is the sector from 300.
    switch (static_cast<int>(h / 60)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return channel(m + r) << 16 | channel(m + g) << 8 | channel(m + b);
}

}  // namespace color_dialog

std::optional<std::uint32_t> ColorDialog::color() const {
    // The hexadecimal field wins, and the components are used when it does not parse. While a
    // hexadecimal value is half typed they still hold the last good colour, so the result is empty
    // only when both forms fail.
    if (auto hex = color_dialog::parse_hex(fields[0].text)) return hex;
    return components(*this);
}

void ColorDialog::set(std::uint32_t rgb) {
    const std::string texts[4] = {hex_text(rgb), std::to_string(rgb >> 16 & 0xFF), std::to_string(rgb >> 8 & 0xFF),
                                  std::to_string(rgb & 0xFF)};
    for (std::size_t i = 0; i < 4; ++i) {
        fields[i].set_text(texts[i]);
    }
}

void App::open_color_dialog(bool text) {
    // Any open cell edit is finished before the cell's style is read.
    commit_edit(0, 0);
    ribbon_popup.reset();
    ColorDialog d;
    d.text = text;
    const Cell at = active_cell();
    const book::CellStyle style = book::cell_style(book, active_sheet, at.row, at.col);
    d.current = text ? style.color : style.fill;
    // A cell without its own colour starts from black for text or white for fill. `current` stays
    // empty in that case, so the preview can show a dash for it.
    d.set(d.current.value_or(text ? 0x000000 : 0xFFFFFF));
    color_dialog = std::move(d);
}

void color_frame(App& app, Pass& pass) {
    if (!app.color_dialog) return;
    ColorDialog d = std::move(*app.color_dialog);
    app.color_dialog.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // Handed to the modal routine and then forgotten; the field in use is kept in `d.focus`, which
    // the body moves itself on Tab.
    std::size_t focus = 0;
    const ModalLook look{.title = d.text ? "Цвет текста" : "Цвет заливки", .width = 540, .height = 380};
    const ModalEnd end = modal_frame(
        app, pass, COLOR, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            std::array<std::string, 4> before;
            for (std::size_t i = 0; i < 4; ++i) before[i] = d.fields[i].text;
            if (auto typed = take_typed(pass)) d.fields[d.focus].insert(*typed);
            for (const KeyPress& k : take_keys(pass)) {
                if (k.key == key::Tab) {
                    // Adding 3 modulo 4 steps back by one without going below zero, so Shift+Tab
                    // from field 0 lands on field 3.
                    d.focus = k.shift ? (d.focus + 3) % 4 : (d.focus + 1) % 4;
                    continue;
                }
                edit_key(pass, d.fields[d.focus], k, false);
            }
            if (d.fields[d.focus].text != before[d.focus]) {
                const std::string typed = d.fields[d.focus].text;
                std::optional<std::uint32_t> used;
                if (d.focus == 0) {
                    used = color_dialog::parse_hex(typed);
                } else {
                    used = components(d);
                }
                if (used) {
                    d.set(*used);
                    // `set` rewrites all four fields in their standard form, so the typed text is
                    // put back in the one being edited. Otherwise "ff8000" would turn into
                    // "#FF8000" under the user's hands, and "007" into "7".
                    d.fields[d.focus].set_text(typed);
                }
            }
            // Read once before the palette, so the outline marks the colour held when drawing
            // began; the preview below asks again and already shows a swatch pressed in this
            // frame.
            const auto now = d.color();
            for (std::uint32_t row = 0; row < 7; ++row)
                for (std::uint32_t col = 0; col < 12; ++col) {
                    const std::uint32_t rgb = color_dialog::swatch(row, col);
                    const Rect r{p.x + 20 + 25.f * col, p.y + 52 + 25.f * row, 22, 22};
                    const Id sid = COLOR.with("swatch").with(row * 12 + col);
                    const auto hit = ia.hit_focusable(sid, r, tavrinel_ui::ui::Cursor::Hand);
                    ia.name(sid, hex_text(rgb));
                    ui.painter.fill_rect(r, ink(rgb));
                    if (now == rgb || hit.hovered)
                        ui.painter.stroke_rrect({r.x - 1, r.y - 1, 24, 24}, 0, 2, ui.color(colour::text));
                    if (hit.clicked) d.set(rgb);
                }
            const float y = p.y + 241;
            constexpr float LABEL_X[4] = {20, 170, 250, 330};
            for (std::size_t i = 0; i < 4; ++i) {
                ui.painter.text(p.x + LABEL_X[i], y + 8, LABELS[i], TextStyle{11}, ui.color(colour::text_secondary));
                const Rect f{p.x + (i == 0 ? 54 : LABEL_X[i] + 18), y, i == 0 ? 110.f : 52.f, 30};
                if (dialog_field(pass, COLOR.with("field").with(i), f, LABELS[i], d.fields[i], d.focus == i))
                    d.focus = i;
            }
            const Rect fresh{p.x + 430, p.y + 70, 90, 50};
            const Rect old{p.x + 430, p.y + 120, 90, 50};
            ui.painter.text_center({p.x + 430, p.y + 52, 90, 16}, "Новый", TextStyle{11},
                                   ui.color(colour::text_secondary));
            if (const auto c = d.color())
                ui.painter.fill_rect(fresh, ink(*c));
            else
                ui.painter.text_center(fresh, "?", TextStyle{13}, ui.color(colour::danger));
            if (d.current)
                ui.painter.fill_rect(old, ink(*d.current));
            else
                ui.painter.text_center(old, "—", TextStyle{13}, ui.color(colour::text_muted));
            ui.painter.stroke_rrect({p.x + 430, p.y + 70, 90, 100}, 0, 1, ui.color(colour::border));
            ui.painter.text_center({p.x + 430, p.y + 172, 90, 16}, "Текущий", TextStyle{11},
                                   ui.color(colour::text_secondary));
        },
        [&]() -> std::optional<std::string> {
            // Refuses to confirm without a colour; the dereference after the modal call depends on
            // this.
            if (!d.color()) return std::string(BAD_COLOR_TEXT);
            return std::nullopt;
        });
    if (end == ModalEnd::Open) {
        app.color_dialog = std::move(d);
        return;
    }
    if (end != ModalEnd::Confirmed) return;
    const std::uint32_t rgb = *d.color();
    // Removing the colour before putting it in front keeps the recent list free of repeats and
    // ordered by last use. The oldest entry drops off once the limit is passed.
    std::erase(app.recent_colors, rgb);
    app.recent_colors.insert(app.recent_colors.begin(), rgb);
    if (app.recent_colors.size() > RECENT_COLORS) app.recent_colors.resize(RECENT_COLORS);
    if (d.text)
        app.run(cmd::FontColor{rgb}, pass.requests);
    else
        app.run(cmd::FillColor{rgb}, pass.requests);
}

}  // namespace tavrinel_vizaza::app
