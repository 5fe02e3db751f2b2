/*
 * Turns the print settings among a worksheet's child elements into a PageSetup and back into
 * markup, and lays out header and footer texts for a given page. Reading is lenient: a missing
 * element or an unusable number falls back to a default instead of failing. The print area goes
 * its own way: PageSetup::read and tail_xml leave it out, and print_area_text and parse_print_area
 * carry it as formula text. The put and take pairs move the same records through wire bytes, so
 * the two field lists of a pair must stay in the same order.
 */
#include "tavrinel-calc-xlsx/sheet/print.h"

#include <charconv>
#include <cmath>

#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::print {

using tavrinel_xml::Element;
using xml_text::append_attr;

namespace {

// The value is compared exactly and without trimming, so "TRUE" or " 1" counts as false, as does a
// missing attribute.
bool flag(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "true" || *v == "1");
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A floating-point number as a whole (sign, digits, point, exponent, or the
// words for infinity and not-a-number), after trimming.
std::optional<double> number(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view s = *value;
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    // std::from_chars accepts no leading plus, so one is removed here. The second sign test keeps
    // "+-5" from being read as -5.
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-') || s.starts_with('+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing text refuses the whole value, so "12pt" gives nothing. This test can stand ahead of
    // the range case because from_chars moves its end pointer past a well-formed number even when
    // the value does not fit.
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: the sign says which infinity, and an
        // underflow is zero.
        bool negative = s.front() == '-';
        // A minus after the exponent letter marks an underflow: "1e-400" gives 0, while "-1e400"
        // has its only minus in front and gives negative infinity.
        bool tiny = s.find_first_of("eE") != std::string_view::npos &&
                    s.find('-', s.find_first_of("eE")) != std::string_view::npos;
        return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// Drops the fraction and saturates: 99.9 gives 99, -3 gives 0 and 5e9 gives 4294967295. Absent and
// NaN give 0, which paper_size and scale take as not given. The range tests must come before the
// cast, since casting a double outside the target's range is undefined.
std::uint32_t clamp_u32(std::optional<double> v) {
    if (!v || std::isnan(*v)) return 0;
    double t = std::trunc(*v);
    if (t <= 0) return 0;
    if (t >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(t);
}

// Looks at the given nodes only, not deeper, and the first match wins when an element is repeated.
// Names are compared with their prefix, hence the "x:" at the callers. The pointer leads into the
// caller's nodes and is null when nothing matches.
const Element* first_child(std::span<const tavrinel_xml::Node> children, std::string_view name) {
    for (const auto& n : children) {
        if (const Element* e = n.element(); e != nullptr && e->name == name) return e;
    }
    return nullptr;
}

// Expects the first byte of a character and validates nothing: 0x41 gives 1, 0xD0 gives 2, 0xE2
// gives 3 and 0xF0 gives 4. The result may reach past the end of a cut-off text, so callers must
// test the index again.
std::size_t utf8_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

PageSetup PageSetup::read(std::span<const tavrinel_xml::Node> children) {
    PageSetup p;
    // The switch for fitting sits in x:sheetPr while the page counts sit in x:pageSetup, so it has
    // to be known before the counts are read. Without it the counts are ignored and fit stays
    // absent.
    bool fit_to_page = false;
    if (const Element* pr = first_child(children, "x:sheetPr")) {
        if (const Element* up = pr->child("x:pageSetUpPr")) fit_to_page = flag(*up, "fitToPage");
    }
    if (const Element* ps = first_child(children, "x:pageSetup")) {
        p.landscape = ps->attr("orientation") == "landscape";
        p.paper_size = clamp_u32(number(ps->attr("paperSize")));
        p.scale = clamp_u32(number(ps->attr("scale")));
        if (fit_to_page) {
            // A missing or unreadable count means one page, but a written 0 stays 0: a width of
            // "1" with a height of "0" gives {1, 0}.
            auto pages = [&](std::string_view name) {
                auto v = number(ps->attr(name));
                return v ? clamp_u32(v) : 1u;
            };
            p.fit = std::pair{pages("fitToWidth"), pages("fitToHeight")};
        }
    } else if (fit_to_page) {
        // Fitting is switched on but no element gives counts, so both take the same default of one
        // page as above.
        p.fit = std::pair{1u, 1u};
    }
    if (const Element* po = first_child(children, "x:printOptions")) {
        p.grid_lines = flag(*po, "gridLines");
        p.headings = flag(*po, "headings");
        p.horizontal_centered = flag(*po, "horizontalCentered");
        p.vertical_centered = flag(*po, "verticalCentered");
    }
    if (const Element* hf = first_child(children, "x:headerFooter")) {
        HeaderFooter& h = p.header_footer;
        auto text = [&](std::string_view name) {
            const Element* e = hf->child(name);
            return e ? xml_text::x_decoded(e->text()) : std::string();
        };
        h.odd_header = text("x:oddHeader");
        h.odd_footer = text("x:oddFooter");
        h.even_header = text("x:evenHeader");
        h.even_footer = text("x:evenFooter");
        h.first_header = text("x:firstHeader");
        h.first_footer = text("x:firstFooter");
        h.different_first = flag(*hf, "differentFirst");
        h.different_odd_even = flag(*hf, "differentOddEven");
    }
    if (const Element* pm = first_child(children, "x:pageMargins")) {
        static constexpr std::string_view NAMES[] = {"left", "right", "top", "bottom", "header", "footer"};
        // Starting from the defaults lets each margin fall back by itself; one bad value does not
        // discard the other five.
        Margins m = DEFAULT_MARGINS;
        // A margin no page could take (NaN, negative, past half a metre) is
        // its default: kept, it would fail the workbook's snapshot or have
        // every print and setup change of the sheet refused.
        constexpr double MAX_MARGIN_INCHES = 500 / 25.4;
        for (std::size_t k = 0; k < m.size(); ++k) {
            // NaN fails the first comparison, and 20 is past the limit of about 19.69 inches, so
            // both leave the default in place.
            if (auto v = number(pm->attr(NAMES[k])); v && *v >= 0 && *v <= MAX_MARGIN_INCHES) m[k] = *v;
        }
        // Written-out defaults are stored as absent, so a sheet that spells them out compares
        // equal to one that has no margins element.
        if (m != DEFAULT_MARGINS) p.margins = m;
    }
    return p;
}

// The elements follow the order the worksheet schema prescribes, so the blocks must not be
// swapped. The fitToPage switch is not part of this text: fit yields the page counts only, and
// read ignores those unless x:sheetPr carries the switch.
std::string PageSetup::tail_xml() const {
    std::string out;
    if (headings || grid_lines || horizontal_centered || vertical_centered) {
        out += "<printOptions";
        if (headings) append_attr(out, "headings", "1");
        if (grid_lines) append_attr(out, "gridLines", "1");
        if (horizontal_centered) append_attr(out, "horizontalCentered", "1");
        if (vertical_centered) append_attr(out, "verticalCentered", "1");
        out += "/>";
    }
    static constexpr std::string_view MARGIN_NAMES[] = {"left", "right", "top", "bottom", "header", "footer"};
    // The margins element is written even when none are set; read turns a full set of defaults
    // back into absent.
    const Margins& m = margins ? *margins : DEFAULT_MARGINS;
    out += "<pageMargins";
    for (std::size_t k = 0; k < m.size(); ++k) append_attr(out, MARGIN_NAMES[k], xml_text::decimal(m[k]));
    out += "/>";
    // The attributes are gathered apart so that the element appears only if there is at least one.
    // The join below relies on append_attr putting a blank ahead of each attribute.
    std::string setup;
    if (paper_size != 0) append_attr(setup, "paperSize", std::to_string(paper_size));
    if (scale != 0) append_attr(setup, "scale", std::to_string(scale));
    if (fit) {
        append_attr(setup, "fitToWidth", std::to_string(fit->first));
        append_attr(setup, "fitToHeight", std::to_string(fit->second));
    }
    if (landscape) append_attr(setup, "orientation", "landscape");
    if (!setup.empty()) out += "<pageSetup" + setup + "/>";

    const HeaderFooter& h = header_footer;
    // Pointers into header_footer, listed in the schema's order of child elements; the same table
    // serves the emptiness test and the output.
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"oddHeader", &h.odd_header},   {"oddFooter", &h.odd_footer},     {"evenHeader", &h.even_header},
        {"evenFooter", &h.even_footer}, {"firstHeader", &h.first_header}, {"firstFooter", &h.first_footer},
    };
    bool any_text = false;
    for (const auto& [name, text] : texts) any_text = any_text || !text->empty();
    // A flag alone is reason enough to write the element: a different first page without texts is
    // a setting of its own and would otherwise be lost.
    if (h.different_first || h.different_odd_even || any_text) {
        out += "<headerFooter";
        if (h.different_odd_even) append_attr(out, "differentOddEven", "1");
        if (h.different_first) append_attr(out, "differentFirst", "1");
        out += '>';
        for (const auto& [name, text] : texts) {
            if (text->empty()) continue;
            out += '<';
            out += name;
            // Blanks at the ends of a header are part of its layout, and xml:space asks readers to
            // keep them.
            out += " xml:space=\"preserve\">";
            xml_text::append_escaped(out, *text, false);
            out += "</";
            out += name;
            out += '>';
        }
        out += "</headerFooter>";
    }
    return out;
}

// The sheet name is quoted whether it needs it or not, with inner apostrophes doubled. For a sheet
// named Q1's, rows 0 to 9 and columns 0 to 2 give 'Q1''s'!$A$1:$C$10.
std::optional<std::string> PageSetup::print_area_text(std::string_view sheet) const {
    if (!print_area) return std::nullopt;
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') out += c;
    }
    out += "'!";
    auto corner = [&](std::uint32_t row, std::uint32_t col) {
        out += '$';
        tavrinel_calc::ast::append_col_name(out, col);
        out += '$';
        // Rows are zero-based inside and one-based in the text. Widening before the addition keeps
        // the largest 32-bit row from wrapping to 0.
        out += std::to_string(std::uint64_t{row} + 1);
    };
    corner(print_area->first_row, print_area->first_col);
    out += ':';
    corner(print_area->last_row, print_area->last_col);
    return out;
}

// Yields a single area: of a union only the first item counts. The sheet qualifier is not compared
// with anything here; print_ranges::references is the strict reader that takes every item and
// checks its sheet.
std::optional<sheet_layout::Merge> PageSetup::parse_print_area(std::string_view text) {
    namespace ast = tavrinel_calc::ast;
    auto root = tavrinel_calc::parser::parse_root(text, true);
    if (!root) return std::nullopt;
    // Points into root, which has to stay alive for the whole walk; the result copies plain
    // numbers out of it.
    const ast::Expr* e = &*root;
    // Each turn goes one level down: "(A1:B2,D4:E5)" passes from the parentheses to the union to
    // its first reference. Anything else on the way, such as a function call, gives nothing.
    while (true) {
        if (const auto* u = e->as<ast::Expr::Union>()) {
            if (u->items.empty()) return std::nullopt;
            e = &u->items.front();
        } else if (const auto* p = e->as<ast::Expr::Paren>()) {
            e = p->operand.get();
        } else if (const auto* r = e->as<ast::Expr::Ref>()) {
            return sheet_layout::Merge{r->ref.row1.index, r->ref.col1.index, r->ref.row2.index, r->ref.col2.index};
        } else {
            return std::nullopt;
        }
    }
}

// Walks the text once, with `current` naming the part that receives output. For page 2 of 5 on a
// sheet named Plan, "&LPage &P of &N&R&A" gives "Page 2 of 5", an empty centre and "Plan".
std::array<std::string, 3> header_parts(std::string_view text, std::uint64_t page, std::uint64_t pages,
                                        std::string_view sheet, std::string_view file, std::string_view date,
                                        std::string_view time) {
    std::array<std::string, 3> parts;
    // Text ahead of the first section code belongs to the centre. A section code that comes again
    // appends to what its part already holds.
    std::size_t current = 1;
    std::size_t i = 0;
    // Counts characters, not bytes, so a multi-byte character is never cut in half.
    auto skip_chars = [&](std::size_t count) {
        for (std::size_t k = 0; k < count && i < text.size(); ++k)
            i += utf8_length(static_cast<unsigned char>(text[i]));
    };
    while (i < text.size()) {
        char c = text[i];
        if (c != '&') {
            // Copying byte by byte keeps UTF-8 intact, because no byte of a multi-byte character
            // can equal '&'.
            parts[current] += c;
            ++i;
            continue;
        }
        ++i;
        // A lone ampersand at the very end is dropped.
        if (i >= text.size()) break;
        char code = text[i];
        switch (code) {
            case 'L':
                current = 0;
                ++i;
                break;
            case 'C':
                current = 1;
                ++i;
                break;
            case 'R':
                current = 2;
                ++i;
                break;
            case '&':
                parts[current] += '&';
                ++i;
                break;
            case 'A':
                parts[current] += sheet;
                ++i;
                break;
            case 'P':
                parts[current] += std::to_string(page);
                ++i;
                break;
            case 'N':
                parts[current] += std::to_string(pages);
                ++i;
                break;
            case 'D':
                parts[current] += date;
                ++i;
                break;
            case 'T':
                parts[current] += time;
                ++i;
                break;
            case 'F':
                parts[current] += file;
                ++i;
                break;
            case '"': {
                // A quoted font name is skipped through its closing quote; without one, the rest
                // of the text is dropped.
                std::size_t close = text.find('"', i + 1);
                i = close == std::string_view::npos ? text.size() : close + 1;
                break;
            }
            case 'K':
                // The colour is the six characters after the K: "&KFF0000Total" leaves "Total".
                ++i;
                skip_chars(6);
                break;
            default:
                // A font size is a whole run of digits, so "&12Total" leaves "Total". A blank ends
                // the run, which is how a number meant as text can follow a size.
                if (code >= '0' && code <= '9') {
                    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
                } else {
                    // Any other code, such as "&B", vanishes as one whole character. Codes are
                    // case-sensitive, so "&p" ends up here too and prints no page number.
                    skip_chars(1);
                }
        }
    }
    return parts;
}

void HeaderFooter::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, odd_header, odd_footer, even_header, even_footer, first_header, first_footer,
                           different_first, different_odd_even);
}

tavrinel_wire::Result<HeaderFooter> HeaderFooter::take(tavrinel_wire::Reader& r) {
    HeaderFooter h;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, h.odd_header, h.odd_footer, h.even_header, h.even_footer, h.first_header,
                                         h.first_footer, h.different_first, h.different_odd_even));
    return h;
}

// Several neighbours share a type, so a swap in only one of the two lists would still compile and
// quietly exchange their values.
void PageSetup::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, landscape, paper_size, scale, fit, grid_lines, headings, horizontal_centered,
                           vertical_centered, margins, print_area, header_footer);
}

tavrinel_wire::Result<PageSetup> PageSetup::take(tavrinel_wire::Reader& r) {
    PageSetup p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.landscape, p.paper_size, p.scale, p.fit, p.grid_lines, p.headings,
                                         p.horizontal_centered, p.vertical_centered, p.margins, p.print_area,
                                         p.header_footer));
    // The reader gives no NaN margin, and one would never equal itself.
    if (p.margins)
        for (double m : *p.margins)
            if (std::isnan(m)) return std::unexpected(tavrinel_wire::WireError::invalid("margin"));
    return p;
}

}  // namespace tavrinel_calc_xlsx::print
