/*
 * Draws the import dialog over the window and acts on this frame's input. The controls write into
 * a copy of the options, the preview shows the rows of the last parse, and only after everything
 * is drawn does dialog_frame decide whether to close, parse again or import. The state lives in
 * app.import_dialog, and an empty one means there is no dialog. Since the controls are laid out
 * and read in the same calls, the order of the calls sets both what is painted on top and which
 * input wins.
 */
#include "tavrinel-vizaza/app/import/dialog_frame.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/import/dialog.h"
#include "tavrinel-vizaza/model/grid.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::import {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_platform::Role;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

// The parts take their ids from this one through with(), which keeps them apart from each other
// and the same from frame to frame.
const Id DIALOG = Id::of("vizaza.import-dialog");

constexpr std::uint32_t DIM = 0x10182840;
constexpr std::uint32_t SHADOW = 0x10182808;
// Measured from the dialog's left edge. start_row writes its positions as numbers of their own,
// starting at the same 170, so moving this column means changing them too.
constexpr float CONTROLS_X = 170;
constexpr float BUTTON_H = 28;
constexpr float BUTTON_GAP = 6;
constexpr float GUTTER = 36;
constexpr float ROW_H = 22;
constexpr float NOTICE_H = 22;
constexpr float CELL_PAD = 5;
// A cell is drawn from at most this many bytes: a field may be a whole
// 100 MiB line, and the preview shapes its cells every frame.
constexpr std::size_t SHOWN_CELL_BYTES = 256;

const TextStyle LABEL{12};

// Open means that neither a button nor a key ended the dialog in this frame.
enum class Outcome : std::uint8_t { Open, Import, Cancel };

std::string_view cell_head(std::string_view text) {
    if (text.size() <= SHOWN_CELL_BYTES) return text;
    // A cut inside a UTF-8 character would leave a broken tail, so the end steps back over
    // continuation bytes. If a two-byte character fills bytes 255 and 256, the end moves from 256
    // to 255 and the character is left out whole. Reading text[256] is in range because the text
    // is longer than that.
    std::size_t end = SHOWN_CELL_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string file_name(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return files::shown(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void shadow(Pass& pass, const Rect& r) {
    // Eight faint rectangles, each reaching 1.875 further out, up to 15, and all set 10 lower than
    // the dialog. They overlap, so the shadow is strongest near the middle and fades outwards. The
    // dialog's surface is painted afterwards and covers the inner part.
    for (int k = 1; k <= 8; ++k) {
        const float grow = 1.875f * static_cast<float>(k);
        pass.ui.painter.fill_rrect({r.x - grow, r.y + 10 - grow, r.w + 2 * grow, r.h + 2 * grow}, 10 + grow,
                                   rgba(SHADOW));
    }
}

void row_label(Pass& pass, const Rect& d, float y, std::string_view text) {
    pass.ui.painter.text_left({d.x + 20, y, CONTROLS_X - 20, BUTTON_H}, text, LABEL,
                              pass.ui.color(colour::text_secondary));
}

// A choice button as wide as its label + 20; true when clicked. `x` moves
// past it.
bool choice(Pass& pass, Id id, float& x, float y, std::string_view label, std::string_view name, bool selected) {
    auto& ui = pass.ui;
    // Measured with the same style and height that the button is drawn with, so a label's width
    // here agrees with the sums made in encodings.
    const float w = ui.button_size(label, false, 0, ButtonStyle::Outlined, BUTTON_H).w;
    const bool clicked = ui.button(id, {x, y, w, BUTTON_H}, label, {}, 0, ButtonStyle::Outlined, selected).clicked;
    ui.interaction.name(id, name);
    x += w + BUTTON_GAP;
    return clicked;
}

void encodings(Pass& pass, const Rect& d, const ImportDialog& dialog, text_import::Options& edited) {
    const float y = d.y + 52;
    row_label(pass, d, y, ENCODING_LABEL);
    float x = d.x + CONTROLS_X;
    // The detected mark goes where the line would run past the dialog's
    // edge with it: the note after the choices names the encoding too.
    float needed = 0;
    // A first pass that only measures, with the detected mark included. In a dialog 760 wide the
    // choices have 760 - 20 - 170 = 570 to fit in; if they need more, the second pass draws the
    // label without its mark but keeps it in the name.
    for (const EncodingChoice& c : ENCODINGS) {
        const std::string label =
            c.encoding == dialog.detected ? std::string(c.label) + std::string(DETECTED_MARK) : std::string(c.label);
        needed += pass.ui.button_size(label, false, 0, ButtonStyle::Outlined, BUTTON_H).w + BUTTON_GAP;
    }
    const bool marked = x + needed <= d.x + d.w - 20;
    for (const EncodingChoice& c : ENCODINGS) {
        const bool detected = c.encoding == dialog.detected;
        const std::string label =
            detected && marked ? std::string(c.label) + std::string(DETECTED_MARK) : std::string(c.label);
        const std::string name = detected ? std::string(c.name) + std::string(DETECTED_MARK) : std::string(c.name);
        // The id comes from the encoding's value, not its place in the table, so reordering the
        // choices does not change it.
        if (choice(pass, DIALOG.with("encoding").with(static_cast<long long>(c.encoding)), x, y, label, name,
                   edited.encoding == c.encoding))
            edited.encoding = c.encoding;
    }
    // At the dialog's narrowest the note is cut short rather than drawn
    // past its edge.
    const TextStyle note{11};
    // The choices may already reach the right margin even without the mark, and then the room is
    // 0, not negative.
    const float room = std::max(0.0f, d.x + d.w - 20 - x);
    pass.ui.painter.text_left({x, y, room, BUTTON_H},
                              pass.ui.painter.fonts.elide(dialog.detected_label(), note, room, false), note,
                              pass.ui.color(colour::text_muted));
}

void separators(Pass& pass, const Rect& d, text_import::Options& edited) {
    const float y = d.y + 90;
    row_label(pass, d, y, SEPARATOR_LABEL);
    float x = d.x + CONTROLS_X;
    // Ids here follow the position in the table. If the separator in force is not in the table, no
    // button shows as selected, and it stays in force until one is clicked.
    for (std::size_t i = 0; i < std::size(SEPARATORS); ++i) {
        const SeparatorChoice& c = SEPARATORS[i];
        if (choice(pass, DIALOG.with("separator").with(static_cast<long long>(i)), x, y, c.label, c.label,
                   edited.separator == c.separator))
            edited.separator = c.separator;
    }
}

void start_row(Pass& pass, const Rect& d, text_import::Options& edited) {
    auto& ui = pass.ui;
    const float y = d.y + 128;
    row_label(pass, d, y, START_LABEL);
    const Id earlier = DIALOG.with("earlier"), later = DIALOG.with("later"), point = DIALOG.with("point");
    // At zero the click does nothing, since the unsigned count would wrap round to a huge number.
    if (ui.button(earlier, {d.x + 170, y, 28, 28}, "−", {}, 0, ButtonStyle::Outlined, false).clicked &&
        edited.skip_rows > 0)
        --edited.skip_rows;
    ui.interaction.name(earlier, EARLIER_NAME);
    // skip_rows counts the rows left out, while the number shown is the first row taken: skipping
    // 0 shows 1. It is made after the minus button and before the plus, so a click on plus shows
    // no sooner than the next frame.
    const std::string shown = std::to_string(edited.skip_rows + 1);
    ui.painter.text_center({d.x + 202, y, 40, 28}, shown, TextStyle{12, Weight::Medium}, ui.color(colour::text));
    ui.interaction.label(DIALOG.with("start"), {d.x + 202, y, 40, 28}, START_LABEL);
    ui.interaction.set_value(DIALOG.with("start"), shown);
    // The count stops where a 64-bit start row would wrap.
    if (ui.button(later, {d.x + 246, y, 28, 28}, "+", {}, 0, ButtonStyle::Outlined, false).clicked &&
        edited.skip_rows < UINT64_MAX - 1)
        ++edited.skip_rows;
    ui.interaction.name(later, LATER_NAME);
    // The width is measured with the current checked state because the button carries an icon only
    // while it is checked.
    const float w = ui.button_size(POINT_TEXT, edited.point_decimal, 14, ButtonStyle::Outlined, BUTTON_H).w;
    if (ui.button(point, {d.x + 294, y, w, BUTTON_H}, POINT_TEXT, edited.point_decimal ? "check" : "", 14,
                  ButtonStyle::Outlined, edited.point_decimal)
            .clicked)
        edited.point_decimal = !edited.point_decimal;
}

// The lines a file of mixed encodings has read wrong in the encoding chosen,
// on a line of its own above the preview; the height it took.
float mixed_notice(Pass& pass, const Rect& d, const ImportDialog& dialog) {
    // The notice goes by the dialog's stored options, those its rows were parsed with, and not by
    // a choice clicked in this frame.
    const std::string notice = dialog.mixed_notice();
    if (notice.empty()) return 0;
    const TextStyle note{11};
    const Rect line{d.x + 20, d.y + 164, std::max(0.0f, d.w - 40), NOTICE_H};
    pass.ui.painter.text_left(line, pass.ui.painter.fonts.elide(notice, note, line.w, false), note,
                              pass.ui.color(colour::warning));
    // The label carries the whole notice, though the painted line may be cut short.
    pass.ui.interaction.label(DIALOG.with("mixed"), line, notice);
    return NOTICE_H;
}

// `below` is the height taken by the mixed notice and moves the preview down by that much, while
// its bottom edge stays 64 above the dialog's.
void preview(Pass& pass, const Rect& d, const ImportDialog& dialog, float below) {
    auto& ui = pass.ui;
    auto& p = ui.painter;
    const float top = 172 + below;
    const Rect area{d.x + 20, d.y + top, d.w - 40, std::max(0.0f, d.h - top - 64)};
    p.fill_rrect(area, 4, ui.color(colour::field));
    ui.interaction.passive(DIALOG.with("preview"), area, Role::DataGrid, PREVIEW_NAME);
    ui.push_clip(area);
    const std::uint64_t shown = std::min(dialog.columns, PREVIEW_COLUMNS);
    // With no columns the width is set to 0, which avoids a division by zero.
    const float column = shown ? (area.w - GUTTER) / static_cast<float>(shown) : 0;
    p.fill_rect({area.x, area.y, area.w, ROW_H}, ui.color(colour::surface_alt));
    const TextStyle small{11};
    for (std::uint64_t c = 0; c < shown; ++c)
        p.text_center({area.x + GUTTER + column * static_cast<float>(c), area.y, column, ROW_H},
                      grid::col_name(static_cast<std::uint32_t>(c)), small, ui.color(colour::text_secondary));
    // Counts only the rows that fit whole under the header band. At the full height of 560 the
    // area is 324 high and fits 13 rows; with the notice it is 302 and fits 12. The drawing cost
    // therefore follows the window and not the length of the file.
    const auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor((area.h - ROW_H) / ROW_H)));
    // Stands in for missing rows, so the frame and the header band are still drawn.
    static const Rows none;
    const Rows& rows = dialog.rows ? *dialog.rows : none;
    for (std::size_t r = 0; r < fit && r < rows.size(); ++r) {
        const float top = area.y + ROW_H * static_cast<float>(r + 1);
        p.fill_rect({area.x, top, area.w, 1}, ui.color(colour::border));
        // Numbers the parsed rows from 1, so it does not include the rows skipped at the start of
        // the file.
        p.text_center({area.x, top, GUTTER, ROW_H}, std::to_string(r + 1), small, ui.color(colour::text_muted));
        for (std::uint64_t c = 0; c < shown && c < rows[r].size(); ++c) {
            const std::string_view text = cell_head(rows[r][c]);
            // Must stay ahead of push_clip: skipping after it would leave a clip on the stack
            // without its pop.
            if (text.empty()) continue;
            const Rect cell{area.x + GUTTER + column * static_cast<float>(c) + CELL_PAD, top, column - 2 * CELL_PAD,
                            ROW_H};
            // Keeps a long text inside its own column, as the painter is given the text without
            // shortening it to the cell.
            ui.push_clip(cell);
            // Cells that read as numbers are set to the right. The test sees only the shortened
            // text from cell_head.
            if (fill::parse_number(text))
                p.text_right(cell, text, LABEL, ui.color(colour::text));
            else
                p.text_left(cell, text, LABEL, ui.color(colour::text));
            ui.pop_clip();
        }
    }
    ui.pop_clip();
    // Outlined last: the header band would cover the outline's top.
    p.stroke_rrect(area, 4, 1, ui.color(colour::border));
}

// Buttons first, then the keys: the last Enter or Escape in the queue wins.
Outcome buttons_and_keys(Pass& pass, const Rect& d) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    Outcome out = Outcome::Open;
    const Rect ok{d.x + d.w - 20 - 120, d.y + d.h - 50, 120, 32};
    // Leaves a gap of 8 between the two buttons: 104 less the width of 96.
    const Rect cancel{ok.x - 104, ok.y, 96, 32};
    if (ui.button(DIALOG.with("import"), ok, IMPORT_TEXT, {}, 0, ButtonStyle::Primary, false).clicked)
        out = Outcome::Import;
    if (ui.button(DIALOG.with("cancel"), cancel, CANCEL_TEXT, {}, 0, ButtonStyle::Outlined, false).clicked)
        out = Outcome::Cancel;
    // The dialog takes all input; what it does not use is dropped.
    for (const auto& k : std::exchange(ia.keys, {})) {
        if (k.key == key::Enter) out = Outcome::Import;
        if (k.key == key::Escape) out = Outcome::Cancel;
    }
    ia.text.clear();
    ia.clipboard.reset();
    return out;
}

}  // namespace

// Counts everything parsed, not just what the preview shows; the note in brackets appears only
// when columns were left out.
std::string summary_text(std::uint64_t rows, std::uint64_t columns) {
    std::string s = "Строк: " + std::to_string(rows) + ", столбцов: " + std::to_string(columns);
    if (columns > PREVIEW_COLUMNS) s += "  (показаны первые " + std::to_string(PREVIEW_COLUMNS) + ")";
    return s;
}

// Centred, with at least 16 free on each side, and rounded to whole units. A window of 1000 by 700
// gives 760 by 560 at (120, 70), and one 600 wide gives a width of 568. A window under 32 gives a
// size of 0, which is why the parts clamp their own widths.
Rect dialog_rect(const Rect& window) {
    const float w = std::max(0.0f, std::min(window.w - 32, 760.0f));
    const float h = std::max(0.0f, std::min(window.h - 32, 560.0f));
    return {std::round(window.x + (window.w - w) / 2), std::round(window.y + (window.h - h) / 2), w, h};
}

void dialog_frame(App& app, Pass& pass) {
    if (!app.import_dialog) return;
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // The backdrop covers the window and comes before the dialog in both the input regions and the
    // painting, so the dialog lies on top of it.
    ia.block(DIALOG.with("backdrop"), pass.window);
    ui.painter.fill_rect(pass.window, rgba(DIM));
    const Rect d = dialog_rect(pass.window);
    ia.block(DIALOG, d);
    shadow(pass, d);
    ui.painter.fill_rrect(d, 10, ui.color(colour::surface));

    // A reference into app.import_dialog: it is dead after a reset, so the branches below that
    // close the dialog do not touch it again.
    const ImportDialog& dialog = *app.import_dialog;
    const std::string title = std::string(TITLE_TEXT) + file_name(dialog.path);
    const TextStyle heading{13, Weight::SemiBold};
    ui.painter.text_left({d.x + 20, d.y + 10, std::max(0.0f, d.w - 40), 30},
                         ui.painter.fonts.elide(title, heading, std::max(0.0f, d.w - 40), false), heading,
                         ui.color(colour::text));
    ia.label(DIALOG.with("title"), {d.x + 20, d.y + 10, std::max(0.0f, d.w - 40), 30}, title);

    // The controls change only this copy. Comparing it with the stored options further down tells
    // whether anything was picked in this frame.
    text_import::Options edited = dialog.options;
    encodings(pass, d, dialog, edited);
    separators(pass, d, edited);
    start_row(pass, d, edited);
    preview(pass, d, dialog, mixed_notice(pass, d, dialog));
    const Rect summary{d.x + 20, d.y + d.h - 50, 360, 32};
    const std::string said = summary_text(dialog.rows ? dialog.rows->size() : 0, dialog.columns);
    ui.painter.text_left(summary, said, TextStyle{11}, ui.color(colour::text_secondary));
    ia.label(DIALOG.with("summary"), summary, said);
    const Outcome out = buttons_and_keys(pass, d);

    if (out != Outcome::Open) pass.requests.repaint = true;
    // Cancel is looked at first, so it also discards options changed in the same frame.
    if (out == Outcome::Cancel) {
        app.import_dialog.reset();
        return;
    }
    // A dialog that never read its file has nothing to parse or import:
    // either button closes it.
    if (!dialog.bytes || !dialog.rows) {
        if (out == Outcome::Import) app.import_dialog.reset();
        return;
    }
    // A changed option goes ahead of Import: if both come in one frame, the rows are parsed again
    // and the import is not carried out, so the user has to press it once more.
    if (edited != dialog.options) {
        pass.requests.repaint = true;
        // A copy, because the call works on the app that owns the dialog and may replace what the
        // reference points to.
        const ImportDialog current = dialog;
        if (auto refused = app.reparse_import_interactive(current, edited)) app.say(std::move(*refused), true);
        return;
    }
    if (out != Outcome::Import) return;
    // Runs while the dialog is still in place, since the reset comes after it. The dialog then
    // closes even when the import was refused, and the reason is passed to app.say.
    if (auto refused = app.confirm_import()) app.say(std::move(*refused), true);
    app.import_dialog.reset();
}

}  // namespace tavrinel_vizaza::app::import
