/*
 * Builds the style sheet of a new document in code. The document defaults are filled in first,
 * then each style is put together from paragraph and run properties by para_style and stored by
 * add under its own id. Properties that are not set stay absent, so a style records only the
 * values it sets itself. The headings come from a table, the other styles are written out one by
 * one.
 */
#include "tavrinel-text-model/builtin.h"

#include <string>

#include "tavrinel-text-model/builtin_table.h"

namespace tavrinel_text_model::builtin {

using styles::emu;
using styles::LineRule;

namespace {

constexpr std::string_view BODY = "Calibri";
constexpr std::string_view HEADING = "Calibri Light";
constexpr std::int64_t QUOTE_INDENT = 548640;  // 0.6 in
constexpr std::uint32_t ACCENT = 0x4472C4;

std::optional<std::string> text(std::optional<std::string_view> s) {
    return s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
}

void add(styles::StyleSheet& sheet, styles::Style style) {
    // Copied out first: the id is needed as the key while the whole style is moved into the map as
    // the value. A second style with the same id replaces the first.
    std::string key = style.id;
    sheet.styles.insert_or_assign(std::move(key), std::move(style));
}

// n must be 1 to 9: it indexes HEADINGS from zero and is turned into a single digit. For 3 this
// reads row 2, sets outline level 2 and makes the id Heading3.
styles::Style heading(int n) {
    const HeadingRow& row = HEADINGS[n - 1];
    styles::ParaProps p;
    p.space_before = emu(row.space_before);
    p.space_after = emu(0);
    p.keep_next = true;
    p.keep_lines = true;
    p.outline_level = static_cast<std::uint8_t>(n - 1);
    styles::CharProps c;
    c.fonts = font(HEADING);
    c.size = emu(row.size);
    c.color = row.color;
    // Set only when true, so an upright heading leaves italic absent instead of storing an
    // explicit false.
    if (row.italic) c.italic = true;
    std::string digit(1, static_cast<char>('0' + n));
    return para_style("Heading" + digit, "heading " + digit, "Normal", "Normal", std::move(p), std::move(c));
}

}  // namespace

styles::FontSet font(std::string_view name) {
    styles::FontSet set;
    set.ascii = std::string(name);
    set.high_ansi = std::string(name);
    set.complex = std::string(name);
    return set;
}

styles::Style para_style(std::string_view id, std::string_view name, std::optional<std::string_view> based_on,
                         std::optional<std::string_view> next, styles::ParaProps para, styles::CharProps chr) {
    styles::Style s;
    s.id = std::string(id);
    s.name = std::string(name);
    s.kind = styles::StyleKind::Paragraph;
    s.based_on = text(based_on);
    s.next = text(next);
    s.para_props = std::move(para);
    s.char_props = std::move(chr);
    // The id alone marks the default style; the display name plays no part.
    s.is_default = id == "Normal";
    return s;
}

styles::StyleSheet new_document_styles(std::optional<std::string_view> lang) {
    styles::StyleSheet sheet;
    sheet.para_defaults.space_after = emu(8 * POINT);
    sheet.para_defaults.line = LineRule::automatic(259);
    sheet.char_defaults.fonts = font(BODY);
    sheet.char_defaults.size = emu(11 * POINT);
    sheet.char_defaults.lang = text(lang);

    // Normal sets no properties itself, so its look comes from the document defaults above.
    add(sheet, para_style("Normal", "Normal", std::nullopt, std::nullopt, {}, {}));
    {
        // Based on no style, so changes to Normal do not reach it; the zero spacing here replaces
        // the 8 points of the defaults.
        styles::ParaProps p;
        p.space_after = emu(0);
        p.line = LineRule::automatic(240);
        add(sheet, para_style("NoSpacing", "No Spacing", std::nullopt, std::nullopt, std::move(p), {}));
    }
    for (int n = 1; n <= 9; ++n) add(sheet, heading(n));
    {
        styles::ParaProps p;
        p.space_after = emu(0);
        p.line = LineRule::automatic(240);
        p.contextual_spacing = true;
        styles::CharProps c;
        c.fonts = font(HEADING);
        c.size = emu(28 * POINT);
        add(sheet, para_style("Title", "Title", "Normal", "Normal", std::move(p), std::move(c)));
    }
    {
        styles::CharProps c;
        c.color = 0x5A5A5A;
        add(sheet, para_style("Subtitle", "Subtitle", "Normal", "Normal", {}, std::move(c)));
    }
    {
        styles::ParaProps p;
        p.align = styles::Alignment::Center;
        p.indent_left = emu(QUOTE_INDENT);
        p.indent_right = emu(QUOTE_INDENT);
        p.space_before = emu(10 * POINT);
        styles::CharProps c;
        c.italic = true;
        c.color = 0x404040;
        add(sheet, para_style("Quote", "Quote", "Normal", "Normal", std::move(p), std::move(c)));
    }
    {
        styles::ParaProps p;
        p.align = styles::Alignment::Center;
        p.indent_left = emu(QUOTE_INDENT);
        p.indent_right = emu(QUOTE_INDENT);
        p.space_before = emu(18 * POINT);
        p.space_after = emu(18 * POINT);
        // One border value serves two of the four sides; the other two stay absent. 6350 is half
        // of POINT, so half a point.
        styles::Border line{emu(6350), ACCENT, emu(10 * POINT)};
        p.borders = styles::ParaBorders{line, line, std::nullopt, std::nullopt};
        styles::CharProps c;
        c.italic = true;
        c.color = ACCENT;
        add(sheet, para_style("IntenseQuote", "Intense Quote", "Normal", "Normal", std::move(p), std::move(c)));
    }
    {
        styles::ParaProps p;
        // 457200 is 36 points, the same half inch as the default tab distance.
        p.indent_left = emu(457200);
        p.contextual_spacing = true;
        add(sheet, para_style("ListParagraph", "List Paragraph", "Normal", std::nullopt, std::move(p), {}));
    }
    {
        styles::ParaProps p;
        p.space_after = emu(10 * POINT);
        p.line = LineRule::automatic(240);
        styles::CharProps c;
        c.size = emu(9 * POINT);
        c.italic = true;
        c.color = 0x44546A;
        add(sheet, para_style("Caption", "caption", "Normal", "Normal", std::move(p), std::move(c)));
    }
    return sheet;
}

}  // namespace tavrinel_text_model::builtin
