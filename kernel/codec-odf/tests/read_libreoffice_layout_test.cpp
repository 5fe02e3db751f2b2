// Page set-ups and tables of ODT files odfpy wrote (tests/data/
// libreoffice-layout, made once by make.sh there), against python-docx's
// reading of LibreOffice's DOCX conversion of each: page sizes, margins,
// header and footer distances, columns and the header and footer texts
// serving each kind of page, to the twip; table grids, spans, vertical
// merges and cell texts.
//
// Differences, each applied to python-docx's lines by `prescribed` below
// before they are compared:
// - a section without a header or footer of a kind: the conversion writes an
//   empty one, so that the previous section's does not carry on, which
//   python-docx reads as one empty paragraph; ours has none.
// - a header's band is its fo:min-height plus its spacing, added to the
//   page's top margin; the conversion counts fo:min-height as the band with
//   its spacing and grows it to the header's laid-out text. So the top
//   margin of a section with a header is not compared (its header distance,
//   the page's own margin, is), nor the header distance of a section without
//   one (ours keeps the default, the conversion writes 0). Footers alike.
// - a row repeated by table:number-rows-repeated: the conversion keeps one
//   copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_text_model::Block;
using tavrinel_text_model::Section;
using tavrinel_text_model::Table;
using tavrinel_text_model::VMerge;

const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "libreoffice-layout";

std::string tw(tavrinel_text_model::Length l) {
    return std::to_string(std::lround(static_cast<double>(l.emu) / 635.0));
}

std::string story_text(const std::vector<Block>* blocks) {
    if (blocks == nullptr) return "(none)";
    std::string out;
    bool first = true;
    for (const Block& b : *blocks) {
        if (const auto* p = b.paragraph()) {
            out += (first ? "" : "|") + p->text();
            first = false;
        }
    }
    return out;
}

std::string cell_text(const tavrinel_text_model::TableCell& c) {
    std::string out;
    bool first = true;
    for (const Block& b : c.blocks) {
        if (const auto* p = b.paragraph()) {
            out += (first ? "" : "|") + p->text();
            first = false;
        }
    }
    return out;
}

// Tables in document order, each nested one right after the table holding
// it has been listed, as the XML walk of the python side meets them.
void tables_of(const std::vector<Block>& blocks, std::vector<const Table*>& out) {
    for (const Block& b : blocks) {
        const Table* t = b.table();
        if (t == nullptr) continue;
        out.push_back(t);
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells) tables_of(cell.blocks, out);
    }
}

std::vector<std::string> our_lines(const read_support::Read& r) {
    std::vector<std::string> lines;
    const auto& sections = r.doc.sections;
    bool even = false;
    for (const Section& s : sections) even = even || s.headers.even_page || s.footers.even_page;
    std::vector<const Table*> tables;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        const auto& p = s.props;
        const std::string n = std::to_string(i);
        lines.push_back("sec " + n + " page " + tw(p.page_width) + " " + tw(p.page_height) + " margins " +
                        tw(p.margin_top) + " " + tw(p.margin_right) + " " + tw(p.margin_bottom) + " " +
                        tw(p.margin_left) + " header " + tw(p.header_distance) + " footer " + tw(p.footer_distance) +
                        " cols " + std::to_string(p.columns) + " " + (p.columns > 1 ? tw(p.column_spacing) : "720") +
                        " " + (p.column_separator ? "1" : "0") + " landscape " + (p.landscape ? "1" : "0") + " title " +
                        (s.title_page ? "1" : "0"));
        auto stories = [&](const char* kind, const tavrinel_text_model::HeaderFooterSet& set) {
            lines.push_back("hdr " + n + " " + kind + " " + story_text(set.for_page(false, false, s.title_page)));
        };
        stories("header", s.headers);
        stories("footer", s.footers);
        if (s.title_page) {
            lines.push_back("hdr " + n + " first-header " + story_text(s.headers.for_page(true, false, true)));
            lines.push_back("hdr " + n + " first-footer " + story_text(s.footers.for_page(true, false, true)));
        }
        if (even) {
            lines.push_back("hdr " + n + " even-header " + story_text(s.headers.for_page(false, true, s.title_page)));
            lines.push_back("hdr " + n + " even-footer " + story_text(s.footers.for_page(false, true, s.title_page)));
        }
        tables_of(s.blocks, tables);
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string n = std::to_string(t);
        lines.push_back("tbl " + n + " bidi " + (tables[t]->bidi_visual.value_or(false) ? "1" : "0") + " grid " +
                        std::to_string(tables[t]->grid.size()));
        for (std::size_t r = 0; r < tables[t]->rows.size(); ++r) {
            std::string cells;
            for (const auto& c : tables[t]->rows[r].cells) {
                const char* merge = c.vmerge == VMerge::Restart    ? "restart"
                                    : c.vmerge == VMerge::Continue ? "continue"
                                                                   : "-";
                cells += (cells.empty() ? "" : ";") + std::to_string(c.span) + "/" + merge + "/" + cell_text(c);
            }
            lines.push_back("row " + n + "." + std::to_string(r) + " " + cells);
        }
    }
    return lines;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Both sides: where a section has a header, its top margin is not compared,
// where it has none, its header distance is not; the same for footers and
// the bottom margin.
std::vector<std::string> comparable(std::vector<std::string> lines) {
    std::map<std::string, bool> has_header, has_footer;
    for (const std::string& l : lines) {
        auto w = split(l);
        if (w.size() < 3 || w[0] != "hdr") continue;
        const bool some = !l.ends_with(" (none)");
        (w[2].ends_with("header") ? has_header : has_footer)[w[1]] |= some;
    }
    for (std::string& l : lines) {
        auto w = split(l);
        if (w.size() < 14 || w[0] != "sec") continue;
        (has_header[w[1]] ? w[6] : w[11]) = "-";
        (has_footer[w[1]] ? w[8] : w[13]) = "-";
        l.clear();
        for (const std::string& word : w) l += (l.empty() ? "" : " ") + word;
    }
    return lines;
}

std::vector<std::string> prescribed(const std::string& name, std::vector<std::string> lines) {
    std::vector<std::string> out;
    for (std::string l : lines) {
        if (l.starts_with("hdr ") && (l.back() == ' ' || l.starts_with("hdr 0 ") && l.ends_with(" (linked)"))) {
            l = l.substr(0, l.rfind(' ') + 1) + "(none)";
        }
        out.push_back(l);
    }
    if (name == "tables") {
        // The conversion keeps one copy of a repeated row.
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!out[i].starts_with("row 0.3 ")) continue;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, out[i]);
            for (std::size_t j = i + 1; j < out.size() && out[j].starts_with("row 0."); ++j) {
                std::size_t dot = out[j].find(' ', 6);
                out[j] = "row 0." + std::to_string(j - i + 3) + out[j].substr(dot);
            }
            break;
        }
    }
    return comparable(out);
}

TEST(LibreOfficeLayoutTest, PagesAndTablesMatchPythonDocx) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("docx"), "python-docx (python3-docx)");
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("docx_layout.py") + "' '" +
                                 FOLDER.string() + "'/*.lo.docx");
    ASSERT_EQ(answer.status, 0) << answer.out;
    auto expected = reference::by_name(answer.out);
    ASSERT_FALSE(expected.contains("")) << answer.out;
    ASSERT_EQ(expected.size(), 4u) << answer.out;
    for (const auto& [name, lines] : expected) {
        auto got = read_support::drive_file(FOLDER / (name + ".odt"));
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        const std::vector<std::string> ours = comparable(our_lines(*got)), theirs = prescribed(name, lines);
        for (std::size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i)
            EXPECT_EQ(i < ours.size() ? ours[i] : "(nothing)", i < theirs.size() ? theirs[i] : "(nothing)") << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
