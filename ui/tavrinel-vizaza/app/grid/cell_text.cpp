/*
 * Draws the displayed text of the cells in view and works out how high rows must be to hold their
 * text. For each row, paint reads the value kinds of its visible cells, then takes each cell
 * through text, font, ink and alignment to one of the layouts: wrapped, centred across, repeated,
 * number or spilling text. Merged ranges are passed over in that walk and drawn in a second one,
 * from the style and value of their top-left cell. Every text ends in Pass::draw, which hands it
 * to the sink or to the painter. Row fitting shares text_style with painting but always measures
 * at zoom 1.
 */
#include "tavrinel-vizaza/app/grid/cell_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/format.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::cell_text {

using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;

namespace {

// The numbers are the alternative indexes of the variant that the book's value call returns, as
// kind_of casts nothing and only passes index() on. Reordering either side would misalign and
// misdraw cells without a compile error.
enum Kind : std::size_t { EMPTY = 0, NUMBER = 1, TEXT = 2, LOGICAL = 3, ERROR = 4 };

// Takes 0xRRGGBB; each cast keeps the low byte, so bits above the red byte are dropped and alpha
// is always 255.
Color opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

std::size_t kind_of(const App& app, std::uint32_t row, std::uint32_t col) {
    return app.book.value(app.active_sheet, row, col).index();
}

// Line feeds (and the CR before them) shown as spaces on one line.
std::string one_line(std::string text) {
    // Replaces byte by byte, so a CR LF pair becomes two spaces and the length stays the same.
    // Bytes of multi-byte UTF-8 characters never equal either code, so they are left whole.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// 1 left, 2 centre, 3 right, from the code and the value kind.
int side_of(std::uint8_t code, std::size_t kind) {
    switch (code) {
        case 0:
            // With no alignment set, numbers go right, logicals and errors go to the centre, and
            // text goes left.
            return kind == NUMBER ? 3 : (kind == LOGICAL || kind == ERROR) ? 2 : 1;
        case 2:
        case 7:
            return 2;
        case 3:
            return 3;
        default:
            return 1;
    }
}

// The start (or with `from_end` the end) of a text that can show in `room`
// pixels: every character but a zero-width one is at least a tenth of the
// em wide, so the rest lies past the room. Long texts are not shaped whole.
std::string showing(const std::string& text, float room, float size, bool from_end) {
    // The count is of characters, with 8 to spare. For a room of 100 px and size 13, a character
    // takes at least 1.3 px, so 77 + 8 = 85 are kept.
    const double most = std::ceil(std::max(0.f, room) / std::max(0.1f * size, 0.01f)) + 8;
    // Compares bytes with a limit in characters. A text never has more characters than bytes, so
    // one that passes here is surely short enough, and the longer ones are counted below.
    if (static_cast<double>(text.size()) <= most) return text;
    const auto keep = static_cast<std::size_t>(most);
    std::size_t chars = 0, pos = 0;
    if (!from_end) {
        while (pos < text.size() && chars < keep) {
            tavrinel_unicode::utf::next_utf8(text, pos);
            ++chars;
        }
        return text.substr(0, pos);
    }
    pos = text.size();
    // Walks back one character at a time: bytes of the form 10xxxxxx continue a UTF-8 character,
    // so the step goes on to its lead byte and the cut never splits a character.
    while (pos > 0 && chars < keep) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
        ++chars;
    }
    return text.substr(pos);
}

// The value of a number shown in the General format, which a narrow cell
// shortens instead of showing hashes.
std::optional<double> general_value(const App& app, std::uint32_t row, std::uint32_t col) {
    // An empty format code stands for General here; a number with any other code gives no value.
    if (!app.book.format(app.active_sheet, row, col).empty()) return std::nullopt;
    const auto v = app.book.value(app.active_sheet, row, col);
    if (const double* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

bool in_merge(const App& app, std::uint32_t row, std::uint32_t col) {
    return app.merge_at(row, col).has_value();
}

// Bundles what one paint call needs to draw. It holds references only, so it must not outlive that
// call or the sink and geometry passed to it.
struct Pass {
    const App& app;
    tavrinel_ui::widgets::Ui& ui;
    const sheet_view::Geometry& g;
    const Sink& sink;
    double zoom;
    bool dark;

    void draw(std::string text, float x, float y, Color colour, Rect clip, const TextStyle& style) const {
        if (text.empty()) return;
        Drawn d{std::move(text), x, y, colour, clip, style};
        // With a sink set, the text goes there alone and the painter is not touched. Without one,
        // the clip is pushed just for this text and popped again, so the clip stack is left as it
        // was.
        if (sink) {
            sink(d);
            return;
        }
        ui.push_clip(clip);
        ui.painter.text(d.x, d.y, d.text, d.style, d.colour);
        ui.pop_clip();
    }
};

}  // namespace

// Splits the code into sections, picks the one for the value's sign, and looks up the word in the
// bracket that opens it. With "[Red]0;[Blue]-0" and -5 the second section is picked, and the
// result is 0x0000FF.
std::optional<std::uint32_t> format_colour(std::string_view code, double value) {
    std::vector<std::string_view> sections;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"') quoted = !quoted;
        // A semicolon inside quotes is literal text, so it doesn't end a section.
        if (code[i] == ';' && !quoted) {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last section has no semicolon after it. This push also means there is at least one
    // section, even for an empty code, which sections[0] below relies on.
    sections.push_back(code.substr(start));
    // A condition such as [<100] replaces the choice by sign, so one in any section means no
    // colour is given for the whole code.
    for (auto s : sections)
        if (s.find("[<") != std::string_view::npos || s.find("[>") != std::string_view::npos ||
            s.find("[=") != std::string_view::npos)
            return std::nullopt;
    std::string_view section = sections[0];
    // A code with too few sections falls back to the first: a negative number needs two sections
    // to get its own, and a zero needs three.
    if (value < 0 && sections.size() >= 2) section = sections[1];
    if (value == 0 && sections.size() >= 3) section = sections[2];
    std::size_t pos = 0;
    while (pos < section.size()) {
        std::size_t next = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(section, next);
        if (!tavrinel_unicode::props::is_white_space(c)) break;
        pos = next;
    }
    if (pos >= section.size() || section[pos] != '[') return std::nullopt;
    const std::size_t close = section.find(']', pos);
    // If the closing bracket is missing, the rest of the section is taken as the word. Lowering
    // the case makes [Red] and [RED] match the same entry.
    const std::string word = tavrinel_unicode::casing::to_lower_utf8(
        section.substr(pos + 1, close == std::string_view::npos ? std::string_view::npos : close - pos - 1));
    static const std::array<std::pair<std::string_view, std::uint32_t>, 19> WORDS = {{
        {"red", 0xFF0000},     {"красный", 0xFF0000}, {"blue", 0x0000FF},       {"синий", 0x0000FF},
        {"cyan", 0x00FFFF},    {"голубой", 0x00FFFF}, {"green", 0x008000},      {"зеленый", 0x008000},
        {"зелёный", 0x008000}, {"black", 0x000000},   {"черный", 0x000000},     {"чёрный", 0x000000},
        {"white", 0xFFFFFF},   {"белый", 0xFFFFFF},   {"yellow", 0xFFFF00},     {"желтый", 0xFFFF00},
        {"жёлтый", 0xFFFF00},  {"magenta", 0xFF00FF}, {"фиолетовый", 0xFF00FF},
    }};
    for (const auto& [w, rgb] : WORDS)
        if (w == word) return rgb;
    return std::nullopt;
}

TextStyle text_style(const book::CellStyle& style, double zoom) {
    TextStyle t;
    // Sizes are held in hundredths of a point, and 0 means the default of 11. The factor 13/11
    // turns 11 points into 13 px at zoom 1, so a size of 1400 gives about 16.5 px.
    const double points = style.size == 0 ? 11.0 : style.size / 100.0;
    t.size = static_cast<float>(points * zoom * 13 / 11);
    t.family = format::mono_font(style.font) ? tavrinel_ui::text::Family::Mono : tavrinel_ui::text::Family::Document;
    t.weight = style.bold ? tavrinel_ui::text::Weight::SemiBold : tavrinel_ui::text::Weight::Regular;
    t.italic = style.italic;
    t.underline = style.underline;
    t.strike = style.strike;
    return t;
}

void paint(const App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g,
           const grid_paint::Styles& styles, const std::vector<grid_paint::MergeRect>& merges, const Sink& sink) {
    // A zoom that is zero, negative, NaN or infinite is replaced by 1, so the sizes and divisions
    // below get a usable number.
    const double zoom = std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0;
    const Pass pass{app, ui, g, sink, zoom, ui.look != tavrinel_ui::widgets::Look::Light};
    const auto& fonts = ui.painter.fonts;
    // The gap between a cell's side and its text: 4 px at zoom 1, shrinking with the zoom but
    // never below 2 px.
    const float inset = static_cast<float>(std::max(zoom, 0.5) * 4);
    const auto edited = [&](std::uint32_t row, std::uint32_t col) {
        return app.cell_editor && app.cell_editor->cell.sheet == app.active_sheet && app.cell_editor->cell.row == row &&
               app.cell_editor->cell.col == col;
    };
    // Asked once per pane, so that the per-row reads of waiting cells are skipped entirely when
    // nothing waits.
    const bool values_wait = !g.cols.empty() && app.values_wait();
    for (const auto& r : g.rows) {
        // The value kinds of the row's visible cells, read once for the
        // overflow walks too.
        std::vector<std::size_t> kinds(g.cols.size());
        for (std::size_t k = 0; k < g.cols.size(); ++k) kinds[k] = kind_of(app, r.index, g.cols[k].index);
        // Which of them show a value that waits for the recalculation.
        // No columns in view (a tiny window): nothing is drawn, nothing read.
        const std::uint32_t first_col = g.cols.empty() ? 0 : g.cols.front().index;
        const std::vector<std::uint8_t> waits =
            values_wait ? app.book.waiting_cells(app.active_sheet, r.index, first_col, r.index, g.cols.back().index)
                        : std::vector<std::uint8_t>{};
        const auto waiting = [&](std::uint32_t col) {
            // The subtraction is unsigned and wraps for a column left of the view. The test of col
            // against first_col comes before the index is used, so the wrapped number never
            // reaches the vector.
            const std::size_t at = col - first_col;
            return col >= first_col && at < waits.size() && waits[at] != 0;
        };
        for (std::size_t k = 0; k < g.cols.size(); ++k) {
            const auto& c = g.cols[k];
            std::size_t kind = kinds[k];
            // Merged cells are left to the second walk, and the cell under the open editor is
            // skipped so its old text isn't drawn there.
            if (kind == EMPTY || in_merge(app, r.index, c.index) || edited(r.index, c.index)) continue;
            const auto& style = styles.at(r.index, c.index);
            const cond::CondPaint* look = styles.cond(r.index, c.index);
            if (look && look->icon && look->hide_value) continue;
            std::string text;
            if (app.show_formulas) {
                std::string input = app.book.input(app.active_sheet, r.index, c.index);
                if (input.starts_with('=')) {
                    text = std::move(input);
                    // The formula is laid out as text: to the left by default, able to wrap or
                    // spill, and without the number format's colour. Only the local kind changes;
                    // kinds keeps the real one for the neighbours' walks.
                    kind = TEXT;
                }
            }
            // Still empty when formulas are off or the cell's input is not a formula; the
            // displayed value is used then.
            if (text.empty()) text = app.book.text(app.active_sheet, r.index, c.index);
            // A number stored as text: a small green corner before its text.
            if (kinds[k] == TEXT && !app.show_formulas && fill::parse_number(text))
                for (int i = 0; i < 5; ++i)
                    ui.painter.fill_rect(
                        {c.pos + 1, r.pos + 1 + static_cast<float>(i), 5.0f - static_cast<float>(i), 1},
                        Color{30, 142, 62, 255});
            TextStyle face = text_style(style, zoom);
            // The ink is settled in rising priority: the cell's own, then the number format's
            // colour, then the conditional font colour, then the muted ink of a waiting value.
            // Each later step overwrites the earlier, so their order matters.
            Color ink = format::cell_ink(style, kind == ERROR, ui.theme, pass.dark);
            if (kind == NUMBER) {
                const std::string code = app.book.format(app.active_sheet, r.index, c.index);
                // A colour needs a bracket, so codes without one skip the read of the value and
                // the parsing.
                if (code.find('[') != std::string::npos) {
                    const auto v = app.book.value(app.active_sheet, r.index, c.index);
                    if (const double* d = std::get_if<double>(&v))
                        if (auto rgb = format_colour(code, *d)) ink = opaque(*rgb);
                }
            }
            if (look) {
                if (look->bold) face.weight = tavrinel_ui::text::Weight::SemiBold;
                if (look->italic) face.italic = true;
                if (look->font) ink = opaque(*look->font);
            }
            // Grey italics: the value the book holds, not yet the computed one.
            if (waiting(c.index)) {
                face.italic = true;
                ink = ui.color(colour::text_muted);
            }
            const float lh = fonts.line_height(face);
            const float inner = c.size - 2 * inset;
            const float left = c.pos + inset;
            const float indent = static_cast<float>(style.indent * 9 * zoom);
            const int side = side_of(style.h_align, kind);
            const Rect cell{c.pos, r.pos, c.size, r.size};
            // Alignments 5 and 7 wrap even when the wrap flag is off. Numbers, logicals and errors
            // stay on one line here.
            const bool wraps = kind == TEXT && (style.wrap || style.h_align == 5 || style.h_align == 7);
            if (wraps) {
                // The lines that fit the row, and at least one. A row of 40 px with lines of 15 px
                // gives floor(38 / 15) = 2, so a long text is not wrapped past what can show.
                const unsigned budget = static_cast<unsigned>(std::max(1.f, std::floor((r.size - 2) / lh)));
                const auto lines = sheet_view::wrap_paragraphs(fonts, text, face, inner - indent, budget);
                const float block = lh * static_cast<float>(lines.size());
                float y = style.v_align == 1   ? r.pos + 1
                          : style.v_align == 2 ? r.pos + 0.5f * (r.size - 1 - block)
                                               : r.pos + r.size - 2 - block;
                // A block taller than the row starts at the top, whatever the vertical alignment,
                // so its first line stays in view.
                y = std::max(y, r.pos + 1);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const float w = fonts.width(lines[i], face);
                    const float x = side == 2   ? left + 0.5f * (inner - w)
                                    : side == 3 ? left + (inner - indent) - w
                                                : left + indent;
                    pass.draw(lines[i], x, y + static_cast<float>(i) * lh, ink, cell, face);
                }
                continue;
            }
            text = one_line(std::move(text));
            const float y = style.v_align == 1   ? r.pos + 1
                            : style.v_align == 2 ? r.pos + 0.5f * (r.size - 1 - lh)
                                                 : r.pos + r.size - 2 - lh;
            // Centres the text over this cell and the run of empty cells to its right that share
            // alignment 6. The run ends at the first cell with a value or another alignment, and
            // the clip is widened by the same span.
            if (style.h_align == 6) {
                float span = 0;
                for (std::size_t j = k + 1; j < g.cols.size(); ++j) {
                    if (kinds[j] != EMPTY || styles.at(r.index, g.cols[j].index).h_align != 6) break;
                    span += g.cols[j].size;
                }
                const float w = fonts.width(text, face);
                pass.draw(text, left + 0.5f * (span + inner - w), y, ink, {c.pos, r.pos, c.size + span, r.size}, face);
                continue;
            }
            if (style.h_align == 4) {
                // Cut before it is measured and repeated, so a long text costs no more than one
                // cell's width of characters.
                text = showing(text, c.size, face.size, false);
                const float w = fonts.width(text, face);
                // Whole copies only: 92 px of room and a text 20 px wide give floor(4.6) = 4. A
                // text of no width, or one wider than the room, is drawn once and clipped.
                const double room = w > 0 ? std::floor((inner - indent) / w) : 1;
                // Bounded by the cell's width over the text's.
                const std::size_t count = room >= 1 ? static_cast<std::size_t>(std::min(room, 4096.0)) : 1;
                std::string repeated;
                repeated.reserve(text.size() * count);
                for (std::size_t i = 0; i < count; ++i) repeated += text;
                pass.draw(std::move(repeated), left + indent, y, ink, cell, face);
                continue;
            }
            // Numbers never spill into neighbours. One that is too wide goes through fit_number,
            // which gets the value itself only under the General format, and the result is
            // measured again for its alignment.
            if (kind == NUMBER) {
                // The value and format are read only for a number that overflows.
                // A number that fits is measured once: each width is a shaping lookup.
                const float room = inner - indent;
                const float whole = fonts.width(text, face);
                const bool fits = room >= whole;
                const std::string shown =
                    fits ? text : fit_number(fonts, text, face, room, general_value(app, r.index, c.index));
                const float w = fits ? whole : fonts.width(shown, face);
                const float x = side == 1   ? left + indent
                                : side == 2 ? left + 0.5f * (inner - w)
                                            : left + (inner - indent) - w;
                pass.draw(shown, x, y, ink, cell, face);
                continue;
            }
            // Centred text is left out because it can overflow on both sides, so neither end can
            // be dropped. Right-aligned text keeps its end, since that is the part beside the
            // cell's right side.
            if (side != 2) {
                // At most the cell and every empty neighbour on its side show.
                float room = c.size;
                if (side == 1)
                    for (std::size_t j = k + 1; j < g.cols.size() && kinds[j] == EMPTY; ++j) room += g.cols[j].size;
                // The index is lowered inside the test, so the walk starts at the neighbour on the
                // left and stops after column 0 without wrapping.
                if (side == 3)
                    for (std::size_t j = k; j-- > 0 && kinds[j] == EMPTY;) room += g.cols[j].size;
                text = showing(text, room, face.size, side == 3);
            }
            const float w = fonts.width(text, face);
            float ext_left = 0, ext_right = 0;
            const float excess = indent + w - inner;
            if (excess > 0) {
                // Adds up the widths of the empty cells next to this one, up to the first that
                // holds a value or the end of the columns in view.
                const auto empty_run = [&](bool rightwards) {
                    float total = 0;
                    if (rightwards) {
                        for (std::size_t j = k + 1; j < g.cols.size() && kinds[j] == EMPTY; ++j)
                            total += g.cols[j].size;
                    } else {
                        for (std::size_t j = k; j-- > 0 && kinds[j] == EMPTY;) total += g.cols[j].size;
                    }
                    return total;
                };
                if (side == 1) ext_right = empty_run(true);
                if (side == 3) ext_left = empty_run(false);
                if (side == 2) {
                    // Centred text borrows at most half its excess from each side. With 92 px
                    // inside, a text of 150 px and no indent, the excess is 58, so it takes up to
                    // 29 px left and right.
                    const float half = 0.5f * excess;
                    ext_right = std::min(empty_run(true), half);
                    ext_left = std::min(empty_run(false), half);
                }
            }
            const Rect clip{c.pos - ext_left, r.pos, c.size + ext_left + ext_right, r.size};
            // Centred text is placed in the middle of the inner width plus what was borrowed. With
            // 29 px on both sides that is left - 29 + 0.5 * (150 - 150), so the text starts 29 px
            // before the inset.
            const float x = side == 1   ? left + indent
                            : side == 3 ? left + inner - indent - w
                                        : left - ext_left + 0.5f * (ext_left + inner + ext_right - w);
            pass.draw(std::move(text), x, y, ink, clip, face);
        }
    }
    for (const auto& m : merges) {
        const auto& top = m.range;
        const std::size_t kind = kind_of(app, top.first_row, top.first_col);
        if (kind == EMPTY || edited(top.first_row, top.first_col)) continue;
        const auto style = book::cell_style(app.book, app.active_sheet, top.first_row, top.first_col);
        const std::string text = app.book.text(app.active_sheet, top.first_row, top.first_col);
        const TextStyle face = text_style(style, zoom);
        const Color ink = format::cell_ink(style, kind == ERROR, ui.theme, pass.dark);
        const float lh = fonts.line_height(face);
        const auto& b = m.box;
        const float inner = b.width - 2 * inset;
        std::vector<std::string> lines;
        if (style.wrap) {
            lines = sheet_view::wrap_paragraphs(fonts, text, face, inner,
                                                static_cast<unsigned>(std::max(1.f, std::floor((b.height - 2) / lh))));
        } else if (kind == NUMBER) {
            lines.push_back(fit_number(fonts, text, face, inner, general_value(app, top.first_row, top.first_col)));
        } else {
            lines.push_back(one_line(text));
        }
        const float block = lh * static_cast<float>(lines.size());
        float y = style.v_align == 1   ? b.y + 1
                  : style.v_align == 2 ? b.y + 0.5f * (b.height - 1 - block)
                                       : b.y + b.height - 2 - block;
        y = std::max(y, b.y + 1);
        const int code = style.h_align;
        // The side comes from the value kind only for code 0. Codes 2, 6 and 7 centre in the
        // merged box, 3 goes right, and the rest go left.
        const int side = code == 0 ? side_of(0, kind) : (code == 2 || code == 6 || code == 7) ? 2 : code == 3 ? 3 : 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float w = fonts.width(lines[i], face);
            const float x = side == 1   ? b.x + inset
                            : side == 2 ? b.x + inset + 0.5f * (inner - w)
                                        : b.x + b.width - inset - w;
            pass.draw(lines[i], x, y + static_cast<float>(i) * lh, ink, {b.x, b.y, b.width, b.height}, face);
        }
    }
}

void fit_rows(App& app, const tavrinel_ui::text::Fonts& fonts, const FitRequest& request) {
    // A request made for a sheet that is no longer active is dropped, because the heights and
    // texts below are read from the active one.
    if (request.sheet != app.active_sheet) return;
    const auto& rows = sheet_view::rows_of(app);
    const auto& cols = sheet_view::cols_of(app);
    const std::uint32_t used_cols = std::min<std::uint32_t>(app.book.used_range(app.active_sheet).second, 1000);
    // One request covers at most 1000 rows: from row 10 it ends at row 1009 or sooner. Together
    // with the limit of 1000 columns this bounds the work when whole columns are selected.
    const std::uint32_t last = std::min({request.range.last_row, request.range.first_row + 999, LAST_ROW});
    for (std::uint32_t r = request.range.first_row; r <= last; ++r) {
        // Starts from the default height, so a row never ends below it, and a row without text
        // returns to it.
        float height = rows.default_size;
        if (used_cols > 0) {
            const auto styles = app.book.range_styles(app.active_sheet, r, 0, r, used_cols - 1);
            for (std::uint32_t c = 0; c < used_cols; ++c) {
                const std::string text = app.book.text(app.active_sheet, r, c);
                if (text.empty()) continue;
                float width = cols.size_of(c);
                if (auto m = app.merge_at(r, c)) {
                    // A merge over several rows sets no single row's height, so it is passed over.
                    // A merge within one row counts once, at its first column, with the widths of
                    // its columns added up.
                    if (m->first_row != m->last_row || m->first_col != c) continue;
                    width = 0;
                    for (std::uint32_t k = m->first_col; k <= m->last_col; ++k) width += cols.size_of(k);
                }
                const book::CellStyle style = c < styles.size() ? styles[c] : book::CellStyle{};
                const TextStyle face = text_style(style, 1.0);
                const float lh = fonts.line_height(face);
                float needed = lh;
                if (style.wrap) {
                    // The 8 px taken off are the 4 px inset on each side at zoom 1. The width
                    // never drops below 8 px, and the height never counts more than 200 lines.
                    const auto lines = sheet_view::wrap_paragraphs(fonts, text, face, std::max(8.f, width - 8), 200);
                    needed = lh * static_cast<float>(std::max<std::size_t>(1, lines.size()));
                }
                // The row takes the tallest need of its cells: three wrapped lines of 15 px ask
                // for 45 + 6 = 51 px.
                height = std::max(height, needed + 6);
            }
        }
        app.set_row_height(r, std::ceil(height));
    }
}

}  // namespace tavrinel_vizaza::app::cell_text
