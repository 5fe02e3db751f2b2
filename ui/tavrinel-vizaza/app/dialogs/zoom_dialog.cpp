/*
 * Opens the zoom form, draws it on each frame and turns the chosen line into the app's zoom
 * factor. The form lives in `app.zoom_dialog`: `open_zoom_dialog` fills it from the current zoom,
 * `zoom_frame` edits it, and `apply_zoom_choice` reads its row and text. Rows 0 to 4 are the fixed
 * zooms, 5 fits the selection and 6 takes the typed percentage, which goes through
 * `parse_typed_number`. A refusal comes back as a text, success as an empty optional.
 */
#include "tavrinel-vizaza/app/dialogs/zoom_dialog.h"

#include <charconv>
#include <cmath>
#include <string>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_unicode::props::trim_white_space;

// The blanks people put between thousands: space, no-break and narrow no-break.
std::size_t blank_at(std::string_view s, std::size_t i) {
    // The result is the blank's length in UTF-8 bytes, 0 for no blank, so the caller can step over
    // it whole.
    if (s[i] == ' ') return 1;
    if (s.substr(i, 2) == "\xC2\xA0") return 2;
    if (s.substr(i, 3) == "\xE2\x80\xAF") return 3;
    return 0;
}

const Id ZOOM = Id::of("vizaza.zoom");
namespace key = tavrinel_platform::key;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Rewrites the text into the plain form `from_chars` reads: "1 234,5" becomes "1234.5". The first
// comma or point is the decimal mark and a second one refuses the text, so "1,234.5" gives nothing
// and "1,234" is 1.234.
std::optional<double> parse_typed_number(std::string_view text) {
    const std::string_view t = trim_white_space(text);
    std::string plain;
    bool decimals = false;
    bool digits = false;
    for (std::size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (is_digit(c)) {
            plain += c;
            digits = true;
            ++i;
        } else if ((c == ',' || c == '.') && !decimals) {
            plain += '.';
            decimals = true;
            ++i;
        } else if ((c == '-' || c == '+') && i == 0) {
            // A plus is dropped because `from_chars` does not accept one.
            if (c == '-') plain += c;
            ++i;
        } else if (const std::size_t n = blank_at(t, i);
                   n != 0 && !decimals && i > 0 && is_digit(t[i - 1]) && i + n < t.size() && is_digit(t[i + n])) {
            i += n;  // a group separator stands between digits only
        } else {
            return std::nullopt;
        }
    }
    // Stops a lone sign or mark, such as "-" or ",".
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc{} || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void App::open_zoom_dialog() {
    // A zoom of 0.75 gives 75 and selects row 2; 1.1 gives 110, matches no fixed zoom and stays on
    // the custom row with "110" in the field.
    const double p = std::round(double{zoom} * 100);
    ZoomDialog d;
    d.row = ZOOM_CUSTOM_LINE;
    for (std::uint32_t i = 0; i < ZOOM_CHOICES.size(); ++i)
        if (std::fabs(p - double{ZOOM_CHOICES[i].zoom} * 100) <= 0.5) {
            d.row = i;
            break;
        }
    d.field.set_text(std::isfinite(p) ? std::to_string(static_cast<long long>(p)) : std::string("100"));
    zoom_dialog = std::move(d);
}

std::optional<std::string> App::apply_zoom_choice(std::uint32_t index, std::string_view text) {
    if (index < ZOOM_CHOICES.size()) {
        zoom = ZOOM_CHOICES[index].zoom;
        return {};
    }
    if (index == ZOOM_FIT_LINE) return zoom_to_selection();
    std::string_view t = trim_white_space(text);
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    // For "150 %" the sign is already cut off, and the parser trims the blank left behind.
    const auto number = parse_typed_number(t);
    if (!number) return std::string(ZOOM_NOT_NUMBER_TEXT);
    // The range is checked before rounding, so 24.6 is refused although it would round to 25.
    if (*number < ZOOM_MIN_PERCENT || *number > ZOOM_MAX_PERCENT) return std::string(ZOOM_RANGE_TEXT);
    // Whole percents only: 87.5 is stored as 0.88.
    zoom = static_cast<float>(std::round(*number) / 100);
    return {};
}

void zoom_frame(App& app, Pass& pass) {
    if (!app.zoom_dialog) return;
    // The form is moved out for the frame and put back at the end only while the modal stays open;
    // any other end leaves it closed.
    ZoomDialog d = std::move(*app.zoom_dialog);
    app.zoom_dialog.reset();
    auto& ui = pass.ui;
    using tavrinel_ui::text::TextStyle;
    std::size_t focus = 0;
    const ModalLook look{.title = "Масштаб", .width = 320, .height = 380};
    const ModalEnd end = modal_frame(
        app, pass, ZOOM, look, focus,
        [&](ModalKit& kit) {
            const Rect p = kit.panel;
            for (std::uint32_t i = 0; i <= ZOOM_CUSTOM_LINE; ++i) {
                const std::string_view label = i < ZOOM_CHOICES.size() ? ZOOM_CHOICES[i].label
                                               : i == ZOOM_FIT_LINE    ? ZOOM_FIT_LABEL
                                                                       : std::string_view("Произвольный:");
                if (dialog_radio(pass, ZOOM.with("row").with(i), {p.x + 20, p.y + 50 + 34.f * i, 160, 30}, label,
                                 d.row == i, 26))
                    d.row = i;
            }
            // Level with the custom row: 50 + 34 * 6 = 254.
            const Rect field{p.x + 180, p.y + 254, 80, 30};
            if (dialog_field(pass, ZOOM.with("field"), field, "Произвольный масштаб, %", d.field,
                             d.row == ZOOM_CUSTOM_LINE))
                d.row = ZOOM_CUSTOM_LINE;
            ui.painter.text(p.x + 266, p.y + 254 + (30 - 12 * 1.3f) / 2, "%", TextStyle{12},
                            ui.color(colour::text_secondary));
            // A refusal of the typed percentage stays readable under its field.
            if (app.notice && app.notice->error && app.notice->expires > app.now &&
                (app.notice->text == ZOOM_NOT_NUMBER_TEXT || app.notice->text == ZOOM_RANGE_TEXT))
                ui.painter.text(p.x + 20, p.y + 292, app.notice->text, TextStyle{11}, ui.color(colour::danger));
            if (auto typed = take_typed(pass)) {
                d.row = ZOOM_CUSTOM_LINE;
                d.field.insert(*typed);
            }
            for (const KeyPress& k : take_keys(pass)) {
                // The row moves first, so the Up that leaves the custom row no longer reaches the
                // field.
                if (k.key == key::Up && d.row > 0) --d.row;
                if (k.key == key::Down && d.row < ZOOM_CUSTOM_LINE) ++d.row;
                if (d.row == ZOOM_CUSTOM_LINE) edit_key(pass, d.field, k, true);
            }
        },
        [&]() -> std::optional<std::string> { return app.apply_zoom_choice(d.row, d.field.text); });
    if (end == ModalEnd::Open) app.zoom_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
