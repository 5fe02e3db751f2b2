// Resolved paragraph and run properties of the ODT file LibreOffice wrote
// from a table of property values, against python-docx's reading of
// LibreOffice's own DOCX conversion of that file, with the style chain
// followed on both sides: sizes to the half-point, lengths to the twip.
//
// Differences the reading rules prescribe, each applied to python-docx's
// lines by `prescribed` below before they are compared:
// - widow control: fo:widows and fo:orphans turn it off only when one of them
//   is "0"; where the chain has neither, the flag stays unset and resolves to
//   the model's default, on. LibreOffice's own default is off, and its DOCX
//   conversion writes that out.
// - style:text-position with a percentage offset ("33% 80%", what HTML
//   <sup> and <sub> become) reads as the baseline at the full size, with the
//   warning that the offset was not carried over; only "super" and "sub"
//   set a position. The DOCX conversion raises the text and shrinks it to
//   80%.
// And one of the conversion's own: it moves a paragraph's fo:break-before=
// "page" to a page break at the end of the paragraph before; ours keeps it
// on the paragraph that carries it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace st = tavrinel_text_model::styles;
using tavrinel_text_model::Inline;

const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "libreoffice";

long twips(st::Length l) {
    return std::lround(static_cast<double>(l.emu) / 635.0);
}

std::string hex(std::uint32_t rgb) {
    char out[8];
    std::snprintf(out, sizeof out, "%06X", rgb & 0xFFFFFFu);
    return out;
}

std::string collapse(const std::string& text) {
    std::istringstream in(text);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string paragraph_line(const st::ResolvedPara& p) {
    using A = st::Alignment;
    std::string align = p.align == A::Center                       ? "center"
                        : p.align == A::Right || p.align == A::End ? "right"
                        : p.align == A::Justify                    ? "justify"
                                                                   : "left";
    std::string line = p.line.kind == st::LineRule::Kind::Auto    ? "auto:" + std::to_string(p.line.multiple)
                       : p.line.kind == st::LineRule::Kind::Exact ? "exact:" + std::to_string(twips(p.line.height))
                                                                  : "atleast:" + std::to_string(twips(p.line.height));
    std::string tabs;
    for (const st::TabStop& t : p.tabs) {
        using T = st::TabAlign;
        std::string kind = t.align == T::Center    ? "center"
                           : t.align == T::Right   ? "right"
                           : t.align == T::Decimal ? "decimal"
                                                   : "left";
        tabs += (tabs.empty() ? "" : ",") + kind + "@" + std::to_string(twips(t.pos));
    }
    std::string borders;
    auto side = [&](const char* name, const std::optional<st::Border>& b) {
        if (!b) return;
        long eighths = std::lround(static_cast<double>(b->width.emu) / 1587.5);
        borders +=
            std::string(borders.empty() ? "" : ",") + name + ":" + std::to_string(eighths) + "/8pt:" + hex(b->color);
    };
    side("top", p.borders.top);
    side("bottom", p.borders.bottom);
    side("left", p.borders.left);
    side("right", p.borders.right);
    std::ostringstream out;
    out << "align=" << align << " left=" << twips(p.indent_left) << " right=" << twips(p.indent_right)
        << " first=" << twips(p.indent_first) << " before=" << twips(p.space_before)
        << " after=" << twips(p.space_after) << " line=" << line << " keep_next=" << p.keep_next
        << " keep_lines=" << p.keep_lines << " break_before=" << p.page_break_before << " widows=" << p.widow_control
        << " tabs=" << tabs << " borders=" << borders;
    return out.str();
}

std::string run_line(const st::ResolvedChar& c) {
    using V = st::VertAlign;
    std::ostringstream out;
    out << "b=" << c.bold << " i=" << c.italic << " strike=" << c.strike << " caps=" << c.caps << " u=" << c.underline
        << " size=" << std::lround(static_cast<double>(c.size.emu) / 6350.0)
        << " color=" << (c.color ? hex(*c.color) : "auto") << " pos="
        << (c.vert_align == V::Superscript ? "superscript"
            : c.vert_align == V::Subscript ? "subscript"
                                           : "baseline")
        << " lang=" << c.lang.value_or("-") << " font=" << (c.font.empty() ? "-" : c.font);
    return out.str();
}

// Our lines in the reference's shape: stretches of text whose resolved run
// properties agree, blank stretches left out.
std::vector<std::string> ours(const read_support::Read& r) {
    const st::StyleSheet& sheet = r.doc.styles;
    std::vector<std::string> out;
    for (const auto* p : r.doc.paragraphs()) {
        st::StyleId style = p->style ? st::StyleId(*p->style) : std::nullopt;
        out.push_back("P\t" + paragraph_line(sheet.resolve_para(style, p->props)));
        std::vector<std::pair<std::string, std::string>> stretches;
        for (const Inline& i : p->inlines) {
            std::string text;
            const st::CharProps* props = nullptr;
            if (auto* t = i.as<Inline::Text>()) text = t->text, props = &t->props;
            if (auto* t = i.as<Inline::Tab>()) text = "\t", props = &t->props;
            if (!props) continue;
            std::string line = run_line(sheet.resolve_char(style, *props));
            if (!stretches.empty() && stretches.back().second == line) {
                stretches.back().first += text;
            } else {
                stretches.emplace_back(text, line);
            }
        }
        for (const auto& [text, line] : stretches) {
            if (!collapse(text).empty()) out.push_back("R\t" + collapse(text) + "\t" + line);
        }
    }
    return out;
}

std::vector<std::string> reference_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // A run's text may hold a break, which python-docx gives as a new line.
        if (!lines.empty() && !line.starts_with("P\t") && !line.starts_with("R\t")) {
            lines.back() += " " + line;
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

// Stretches that differ only in the properties of the spaces between them
// are one stretch on either side.
std::vector<std::string> normalise(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (!l.starts_with("R\t")) {
            out.push_back(l);
            continue;
        }
        auto tab = l.rfind('\t');
        std::string text = collapse(l.substr(2, tab - 2));
        if (text.empty()) continue;
        std::string props = l.substr(tab);
        if (!out.empty() && out.back().starts_with("R\t") && out.back().ends_with(props)) {
            std::string& last = out.back();
            last.insert(last.size() - props.size(), " " + text);
        } else {
            out.push_back("R\t" + text + props);
        }
    }
    return out;
}

void change(std::string& line, const std::string& from, const std::string& to) {
    auto at = line.find(from);
    if (at != std::string::npos) line.replace(at, from.size(), to);
}

// The reference's lines with the prescribed differences applied.
void prescribed(const std::string& name, std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& l = lines[i];
        if (name == "properties-html") {
            change(l, "widows=0", "widows=1");
            if (l.starts_with("R\tsup\t") || l.starts_with("R\tsub\t")) change(l, "size=19", "size=24");
        }
        if (name == "properties-docx" && i + 1 < lines.size() && lines[i + 1].starts_with("R\tTogether,")) {
            change(l, "break_before=0", "break_before=1");
        }
    }
}

TEST(LibreOfficePropertiesTest, ResolvedPropertiesMatchPythonDocx) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("docx"), "python-docx (python3-docx)");
    for (const std::string name : {"properties-docx", "properties-html"}) {
        auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("docx_resolved.py") + "' '" +
                                     (FOLDER / (name + ".lo.docx")).string() + "'");
        ASSERT_EQ(answer.status, 0) << answer.out;
        std::vector<std::string> expected = reference_lines(answer.out);
        prescribed(name, expected);
        expected = normalise(expected);
        auto got = read_support::drive_file(FOLDER / (name + ".odt"));
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        std::vector<std::string> actual = normalise(ours(*got));
        if (name == "properties-html") {
            EXPECT_TRUE(got->warned("Произвольное смещение текста относительно базовой линии не перенесено."));
        }
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << name << " line " << i;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
