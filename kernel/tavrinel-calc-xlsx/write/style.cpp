/*
 * Gathers cell formats and differential formats while the other parts are being written, and
 * renders the styles part from them. `index_of` and `add_dxf` return positions that are final at
 * once, because entries are only ever appended and equal ones share a position. `xml` walks the
 * formats in that order and pools their fonts, fills, borders and custom number formats. It
 * changes nothing in the table, so whatever is registered after it is missing from its text.
 */
#include "tavrinel-calc-xlsx/write/style.h"

#include <functional>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc-xlsx/xml_text.h"

namespace tavrinel_calc_xlsx::style {

namespace {

struct Builtin {
    std::uint32_t id;
    std::string_view code;
};
constexpr Builtin BUILTIN_FORMATS[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

// Indexed by the numeric value of LineStyle, so the order must follow that enum; the two alignment
// tables below depend on theirs in the same way.
constexpr std::string_view LINE_STYLES[] = {
    "none", "thin",         "medium",  "thick",         "dashed",     "dotted",           "double",
    "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot",
};
constexpr std::string_view HALIGNS[] = {"general", "left",    "center",           "right",
                                        "fill",    "justify", "centerContinuous", "distributed"};
constexpr std::string_view VALIGNS[] = {"bottom", "top", "center", "justify", "distributed"};

bool general(std::string_view code) {
    return code.empty() || tavrinel_base::ascii::equal_fold(code, "general");
}

// Writes six hex digits from the highest down after an opaque alpha of FF: 0x1A2B3C becomes
// "FF1A2B3C". Bits above the low 24 are ignored.
void append_color(std::string& out, std::string_view element, std::string_view attr, std::uint32_t rgb) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += '<';
    out += element;
    out += ' ';
    out += attr;
    out += "=\"FF";
    for (int shift = 20; shift >= 0; shift -= 4) out += HEX[(rgb >> shift) & 0xF];
    out += "\"/>";
}

// Font sizes are whole hundredths of a point, so 1100 means 11 points.
std::string size_text(std::uint32_t hundredths) {
    return xml_text::decimal(double(hundredths) / 100.0);
}

// Texts deduplicated by content, positions in first-use order.
class Pool {
  public:
    // The fixed texts take the first positions, which lets `xml` use 0 for "no fill" and "no
    // border" without a lookup.
    explicit Pool(std::vector<std::string> fixed) {
        for (std::string& t : fixed) add(std::move(t));
    }
    std::size_t add(std::string text) {
        // `index_` takes a copy, so `text` is still whole when it is moved into `items_`. For a
        // known text nothing is inserted and the earlier position comes back.
        auto [it, fresh] = index_.emplace(text, items_.size());
        if (fresh) items_.push_back(std::move(text));
        return it->second;
    }
    void append(std::string& out, std::string_view element) const {
        out += '<';
        out += element;
        out += " count=\"" + std::to_string(items_.size()) + "\">";
        for (const std::string& t : items_) out += t;
        out += "</";
        out += element;
        out += '>';
    }

  private:
    std::vector<std::string> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

// With no attributes set, the result must match the pool's fixed first font byte for byte. That is
// how an unstyled font lands on position 0 and `append_xf` leaves out applyFont.
std::string font_xml(const CellStyle& s, std::string_view default_name, std::uint32_t default_size) {
    std::string out = "<font>";
    if (s.bold) out += "<b/>";
    if (s.italic) out += "<i/>";
    if (s.strike) out += "<strike/>";
    // A bare element already means a single underline, so only the other kinds carry a value.
    if (s.underline == style::Underline::Single)
        out += "<u/>";
    else if (s.underline != style::Underline::None)
        out += "<u val=\"" + std::string(style::underline_name(s.underline)) + "\"/>";
    out += "<sz val=\"" + size_text(s.font_size.value_or(default_size)) + "\"/>";
    if (s.font_color) append_color(out, "color", "rgb", *s.font_color);
    out += "<name val=\"" + esc(s.font_name ? std::string_view(*s.font_name) : default_name) + "\"/>";
    out += "</font>";
    return out;
}

std::string fill_xml(std::uint32_t rgb) {
    std::string out = "<fill><patternFill patternType=\"solid\">";
    // In a solid pattern the foreground colour is the one that fills the cell.
    append_color(out, "fgColor", "rgb", rgb);
    out += "<bgColor indexed=\"64\"/></patternFill></fill>";
    return out;
}

std::string border_xml(const std::array<Line, 4>& lines) {
    // The order of `lines` as well as that of the elements in the file. A side without a line is
    // still written, as an empty element.
    static constexpr std::string_view SIDES[] = {"left", "right", "top", "bottom"};
    std::string out = "<border>";
    for (std::size_t i = 0; i < 4; ++i) {
        const Line& line = lines[i];
        if (line.style == LineStyle::None) {
            out += '<';
            out += SIDES[i];
            out += "/>";
            continue;
        }
        out += '<';
        out += SIDES[i];
        out += " style=\"";
        out += LINE_STYLES[std::size_t(line.style)];
        out += "\">";
        append_color(out, "color", "rgb", line.color);
        out += "</";
        out += SIDES[i];
        out += '>';
    }
    out += "<diagonal/></border>";
    return out;
}

// The ids are positions in the pools that `xml` fills. An apply flag is set only for a non-zero
// id, as 0 is the default in each case. Alignment is written before protection, the order the
// schema asks for.
void append_xf(std::string& out, std::uint32_t num_fmt, std::size_t font, std::size_t fill, std::size_t border,
               const CellStyle& s) {
    out += "<xf numFmtId=\"" + std::to_string(num_fmt) + "\" fontId=\"" + std::to_string(font) + "\" fillId=\"" +
           std::to_string(fill) + "\" borderId=\"" + std::to_string(border) + "\" xfId=\"0\"";
    if (num_fmt != 0) out += " applyNumberFormat=\"1\"";
    if (font != 0) out += " applyFont=\"1\"";
    if (fill != 0) out += " applyFill=\"1\"";
    if (border != 0) out += " applyBorder=\"1\"";
    bool alignment = s.halign != HAlign::General || s.valign != VAlign::Bottom || s.wrap || s.indent != 0;
    bool protection = s.unlocked || s.hidden;
    if (!alignment && !protection) {
        out += "/>";
        return;
    }
    if (protection) out += " applyProtection=\"1\"";
    if (alignment) out += " applyAlignment=\"1\"";
    out += '>';
    if (alignment) {
        out += "<alignment";
        if (s.halign != HAlign::General) xml_text::append_attr(out, "horizontal", HALIGNS[std::size_t(s.halign)]);
        if (s.valign != VAlign::Bottom) xml_text::append_attr(out, "vertical", VALIGNS[std::size_t(s.valign)]);
        if (s.wrap) out += " wrapText=\"1\"";
        if (s.indent != 0) xml_text::append_attr(out, "indent", std::to_string(s.indent));
        out += "/>";
    }
    if (protection) {
        out += "<protection";
        if (s.unlocked) out += " locked=\"0\"";
        if (s.hidden) out += " hidden=\"1\"";
        out += "/>";
    }
    out += "</xf>";
}

}  // namespace

// Mixes both halves of the format; formats whose hashes collide are still told apart by the map's
// comparison of the whole pair.
std::size_t FormatHash::operator()(const Format& f) const noexcept {
    return std::hash<std::string>{}(f.first) * 31 + std::hash<CellStyle>{}(f.second);
}

std::string esc(std::string_view text) {
    return xml_text::escaped_chars(text, "&<>\"");
}

std::optional<std::uint32_t> builtin_format_id(std::string_view code) {
    for (const Builtin& b : BUILTIN_FORMATS)
        if (b.code == code) return b.id;
    return std::nullopt;
}

StyleTable StyleTable::with_default_font(const std::optional<std::pair<std::string, std::uint32_t>>& font) {
    StyleTable t;
    t.font_name = font ? font->first : "Calibri";
    t.font_size = font ? font->second : 1100;
    return t;
}

std::size_t StyleTable::index_of(std::string_view code, const CellStyle& style) {
    // Every spelling of General is folded to the empty code, so "general" and "" with the same
    // style share one entry. With the default style as well, the answer is 0 and nothing is
    // stored.
    if (general(code)) {
        if (style.is_default()) return 0;
        code = {};
    }
    // Answers a repeat of the previous format without building a key or hashing it.
    if (last_ && last_->first.first == code && last_->first.second == style) return last_->second;
    Format key{std::string(code), style};
    // Positions start at 1 because `xml` writes the default format ahead of the list: the first
    // stored format gets 1, the second 2.
    auto [it, fresh] = index_.emplace(key, formats.size() + 1);
    if (fresh) formats.push_back(key);
    last_.emplace(std::move(key), it->second);
    return it->second;
}

// A differential format is either a style still to be rendered or finished text. Both are compared
// as text, so the two forms can share an entry. Unlike the result of `index_of`, the position
// counts from 0.
std::size_t StyleTable::add_dxf(const cond::Dxf& dxf) {
    std::string text;
    if (auto* style = std::get_if<const cond::DiffStyle*>(&dxf.v))
        text = cond::dxf_xml(**style);
    else
        text = std::string(std::get<std::string_view>(dxf.v));
    auto [it, fresh] = dxf_index_.emplace(text, dxfs.size());
    if (fresh) dxfs.push_back(std::move(text));
    return it->second;
}

// The returned function holds a pointer to this table, so the table must neither move nor be
// destroyed while it is in use.
cond::DxfRegistrar StyleTable::registrar() {
    return [this](const cond::Dxf& dxf) { return add_dxf(dxf); };
}

std::string StyleTable::xml() const {
    std::vector<std::uint32_t> num_ids;
    std::vector<std::pair<std::uint32_t, std::string_view>> customs;
    // The keys are views into the codes held by `formats`, which does not change while this runs.
    std::unordered_map<std::string_view, std::uint32_t> custom_ids;
    Pool fonts({"<font><sz val=\"" + size_text(font_size) + "\"/><name val=\"" + esc(font_name) + "\"/></font>"});
    // Spreadsheet programs reserve the first two fills for these patterns, so the first solid fill
    // gets position 2.
    Pool fills(
        {"<fill><patternFill patternType=\"none\"/></fill>", "<fill><patternFill patternType=\"gray125\"/></fill>"});
    Pool borders({"<border><left/><right/><top/><bottom/><diagonal/></border>"});
    std::string xfs;
    for (const auto& [code, s] : formats) {
        std::uint32_t id = 0;
        if (!code.empty()) {
            if (auto b = builtin_format_id(code)) {
                id = *b;
            } else {
                // Custom ids start at 164, above the built-in ones: the first new code gets 164,
                // the next 165, and a repeated code keeps its id.
                auto [it, fresh] = custom_ids.emplace(code, std::uint32_t(164 + customs.size()));
                if (fresh) customs.emplace_back(it->second, code);
                id = it->second;
            }
        }
        std::size_t font = fonts.add(font_xml(s, font_name, font_size));
        std::size_t fill = s.fill ? fills.add(fill_xml(*s.fill)) : 0;
        // A style with no line on any side uses border 0, which leaves out applyBorder.
        bool lines = false;
        for (const Line& l : s.borders) lines |= l.style != LineStyle::None;
        std::size_t border = lines ? borders.add(border_xml(s.borders)) : 0;
        append_xf(xfs, id, font, fill, border, s);
    }
    // The schema fixes the order of the elements below. The formats refer to pools that are
    // complete only after the loop, yet come after them in the file, hence the separate `xfs`
    // string.
    std::string out(write::names::DECLARATION);
    out += "<styleSheet xmlns=\"";
    out += write::names::MAIN_NS;
    out += "\">";
    if (!customs.empty()) {
        out += "<numFmts count=\"" + std::to_string(customs.size()) + "\">";
        for (const auto& [id, code] : customs)
            out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + esc(code) + "\"/>";
        out += "</numFmts>";
    }
    fonts.append(out, "fonts");
    fills.append(out, "fills");
    borders.append(out, "borders");
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    // One more than the stored formats, for the default written first; this is the 0 that
    // `index_of` returns.
    out += "<cellXfs count=\"" + std::to_string(formats.size() + 1) + "\">";
    out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    out += xfs;
    out += "</cellXfs>";
    out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    if (!dxfs.empty()) {
        out += "<dxfs count=\"" + std::to_string(dxfs.size()) + "\">";
        for (const std::string& d : dxfs) out += d;
        out += "</dxfs>";
    }
    out += table_styles;
    out += "</styleSheet>";
    return out;
}

}  // namespace tavrinel_calc_xlsx::style
