// Worksheets written by XlsxWriter and openpyxl (tests/data/make_sheets.py)
// read to the kinds and parameters the script set.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tools.h"

namespace cond = tavrinel_calc_xlsx::cond;
namespace print = tavrinel_calc_xlsx::print;
namespace raw = tavrinel_calc_xlsx::raw;
using cond::CondKind;
using cond::Point;

namespace TAVRINEL_FILE_LOCAL {

// Checks the conditional-format and page-setup readers against sheets that two independent
// libraries produced from one script. sheets() runs that script once and yields a null pointer
// when it cannot, so each test names it in its requirement line before anything reaches load().
// read_rules() reads the styles part and first sheet of one writer and sorts the result into
// modelled rules, rules kept as text and unsupported kinds. Two tests compare these with tables
// keyed by zero-based column; the third compares page setup, header texts and page breaks of two
// further sheets.
const cond::Palette PALETTE{};

// The script's output folder, made once per run.
const sheet_test::fs::path* sheets() {
    // The && chain starts the script only when both modules are present. The static keeps the
    // outcome, failure included, so a failed run is not tried again by the next test.
    static const bool made =
        sheet_test::have_python_module("xlsxwriter") && sheet_test::have_python_module("openpyxl") &&
        sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_sheets.py")) + " " +
                        sheet_test::quote((sheet_test::scratch() / "peers").string()));
    // Static because the function hands out its address.
    static const sheet_test::fs::path dir = sheet_test::scratch() / "peers";
    return made ? &dir : nullptr;
}

// One part in two forms: the raw functions cut pieces out of text by offset, while the cond and
// print readers walk tree. Both must come from the same string.
struct Sheet {
    std::string text;
    tavrinel_xml::Element tree;
};

// Dereferences sheets() without a check, so it may run only after a test has found that pointer
// non-null.
Sheet load(const std::string& name) {
    Sheet s;
    s.text = sheet_test::read_file(*sheets() / name);
    s.tree = sheet_test::parse(s.text);
    return s;
}

// Rules by the first column of their area, as the script placed them.
struct Rules {
    // Keyed by zero-based column: a rule on B1:B10 is found under 1.
    std::map<std::uint32_t, cond::CondFormat> modelled;
    std::vector<raw::RawCond> kept;
    // Pairs of kind label and area, such as J1:J10.
    std::vector<std::pair<std::string, std::string>> unsupported;
    // The sheet text is copied here because expect_kept_verbatim() cuts the original rules out of
    // it after the local Sheet is gone.
    std::string source;
};

// Styles are read before the sheet because read_sheet_rules() takes the differential formats as
// input, once parsed and once as raw text.
Rules read_rules(const std::string& writer) {
    Sheet styles = load(writer + "-styles.xml");
    auto dxfs = cond::read_dxfs(styles.tree, PALETTE);
    std::vector<std::string> dxf_texts;
    // A dxf cut out of the part loses the prefixes declared on the root element, so the root's
    // namespaces are put back on each fragment. Without a dxfs element the text list stays empty.
    auto ns = raw::root_namespaces(styles.text);
    if (auto list = raw::element(styles.text, "dxfs")) {
        for (const raw::Span& s : raw::children(*list))
            dxf_texts.push_back(raw::with_namespaces(list->substr(s.start, s.end - s.start), ns));
    }
    Sheet sheet = load(writer + "-sheet1.xml");
    auto read = cond::read_sheet_rules(sheet.tree, sheet.text, dxfs, dxf_texts, PALETTE);
    Rules out;
    // Only the first area decides the key, and at(0) throws if a rule has none. emplace keeps the
    // first rule of a column, so a second one there would show up as a smaller map in the size
    // check of the tests.
    for (auto& f : read.rules) out.modelled.emplace(f.areas.at(0).first_col, f);
    out.kept = read.kept;
    // Taken from the tree in a separate pass, not derived from read.kept, which lets a test hold
    // the two results against each other.
    out.unsupported = cond::unsupported_kinds(sheet.tree, PALETTE);
    out.source = sheet.text;
    return out;
}

Point pct(double v) {
    return Point{Point::Percent{v}};
}
Point min() {
    return Point{Point::Min{}};
}
Point max() {
    return Point{Point::Max{}};
}

// Removes the attributes the reader changes, so a kept rule compares with its source.
std::string without_changes(const std::string& rule) {
    // The leading space belongs to the match, so the whole attribute goes and a longer name that
    // merely ends in priority is left alone. A start tag reading cfRule type="top10" dxfId="4"
    // priority="7" becomes cfRule type="top10". Static, so the pattern is compiled once.
    static const std::regex changed(R"( (priority|dxfId|xmlns:[A-Za-z0-9]+)="[^"]*")");
    return std::regex_replace(rule, changed, "");
}

// Matches by content, not position: each kept rule has to equal some rule of the source sheet once
// both have passed through without_changes().
void expect_kept_verbatim(const Rules& r) {
    std::vector<std::string> sources;
    for (const raw::Span& s : raw::children(r.source)) {
        if (s.name != "conditionalFormatting") continue;
        // The spans of the inner loop count from the start of cf, not from the start of the sheet,
        // so they must be applied to this view.
        std::string_view cf = std::string_view(r.source).substr(s.start, s.end - s.start);
        for (const raw::Span& rule : raw::children(cf))
            sources.emplace_back(cf.substr(rule.start, rule.end - rule.start));
    }
    for (const raw::RawCond& c : r.kept) {
        for (const raw::RawRule& k : c.rules) {
            // Priorities are given out anew on writing, so a fragment must not carry its old one.
            EXPECT_EQ(k.xml.find("priority="), std::string::npos) << k.xml;
            bool found = false;
            for (const std::string& src : sources) found = found || without_changes(src) == without_changes(k.xml);
            EXPECT_TRUE(found) << k.xml;
            // A kept rule carries its own dxf text, so its reference no longer is an index into
            // the source's styles and reads 0. Rules without a dxfId are exempt.
            if (raw::attr(k.xml, "dxfId")) EXPECT_EQ(raw::attr(k.xml, "dxfId"), "0");
            // Self-contained: the fragment parses on its own.
            std::string errors;
            EXPECT_TRUE(sheet_test::well_formed(k.xml, errors)) << errors << k.xml;
        }
    }
}

TEST(PeersRead, XlsxWriterConditionalFormats) {
    TAVRINEL_REQUIRE_REFERENCE(sheets() && sheet_test::have_xmllint(), "python3-xlsxwriter, python3-openpyxl, xmllint");
    Rules r = read_rules("xlsxwriter");
    // Font colour, fill colour, bold, italic: the one format behind every rule of this sheet that
    // takes a format.
    const cond::DiffStyle red{0x9C0006, 0xFFC7CE, true, false};
    using Op = cond::CellOp;
    // The 26 keys leave out 9 to 11 (J to L) and stop at 28 (AC). The missing columns and AD to AG
    // hold the seven rules expected as unsupported below.
    std::map<std::uint32_t, CondKind> want{
        {0, CondKind{CondKind::CellIs{Op::Between, "1", "10"}}},
        {1, CondKind{CondKind::CellIs{Op::NotBetween, "1", "10"}}},
        {2, CondKind{CondKind::CellIs{Op::Equal, "5", std::nullopt}}},
        {3, CondKind{CondKind::CellIs{Op::NotEqual, "5", std::nullopt}}},
        {4, CondKind{CondKind::CellIs{Op::GreaterThan, "5", std::nullopt}}},
        {5, CondKind{CondKind::CellIs{Op::LessThan, "5", std::nullopt}}},
        {6, CondKind{CondKind::CellIs{Op::GreaterThanOrEqual, "5", std::nullopt}}},
        {7, CondKind{CondKind::CellIs{Op::LessThanOrEqual, "5", std::nullopt}}},
        {8, CondKind{CondKind::ContainsText{"a\"b"}}},
        {12, CondKind{CondKind::DuplicateValues{}}},
        {13, CondKind{CondKind::UniqueValues{}}},
        {14, CondKind{CondKind::ColorScale{{{min(), 0xFF0000}, {max(), 0x00FF00}}}}},
        {15, CondKind{CondKind::ColorScale{
                 {{min(), 0xF8696B}, {Point{Point::Percentile{50}}, 0xFFEB84}, {max(), 0x63BE7B}}}}},
        {16, CondKind{CondKind::DataBar{min(), max(), 0x638EC6, {}}}},
        {17, CondKind{CondKind::DataBar{Point{Point::Num{2}}, pct(80), 0xFF0000, {}}}},
        {18, CondKind{CondKind::Top10{false, false, 5}}},
        {19, CondKind{CondKind::Top10{true, true, 15}}},
        {20, CondKind{CondKind::AboveAverage{false, false, 0}}},
        {21, CondKind{CondKind::AboveAverage{true, false, 0}}},
        {22, CondKind{CondKind::AboveAverage{false, true, 0}}},
        {23, CondKind{CondKind::AboveAverage{true, false, 2}}},
        {24, CondKind{CondKind::Expression{"$A1>5"}}},
        {25, CondKind{CondKind::IconSet{"3Arrows", {pct(0), pct(33), pct(67)}, false, false}}},
        {26, CondKind{CondKind::IconSet{"5Rating", {pct(0), pct(20), pct(40), pct(60), pct(80)}, true, true}}},
        {27, CondKind{CondKind::TimePeriod{"yesterday"}}},
        {28, CondKind{CondKind::TimePeriod{"lastWeek"}}},
    };
    // Equal sizes plus every wanted key present means there is no extra column either. ASSERT is
    // needed here and in the loop, since at() would throw on a missing key.
    ASSERT_EQ(r.modelled.size(), want.size());
    for (const auto& [col, kind] : want) {
        ASSERT_TRUE(r.modelled.count(col)) << col;
        const cond::CondFormat& f = r.modelled.at(col);
        EXPECT_EQ(f.kind, kind) << col;
        // Colour scales, data bars and icon sets draw from their own parameters and have no
        // differential format, so column 14 expects an empty style where column 12 expects red.
        bool has_dxf = !std::holds_alternative<CondKind::ColorScale>(kind.v) &&
                       !std::holds_alternative<CondKind::DataBar>(kind.v) &&
                       !std::holds_alternative<CondKind::IconSet>(kind.v);
        EXPECT_EQ(f.style, has_dxf ? red : cond::DiffStyle{}) << col;
    }
    // The 2010 data bar keeps its extension, made self-contained.
    ASSERT_TRUE(r.modelled.at(16).ext);
    EXPECT_NE(r.modelled.at(16).ext->find("<x14:id>"), std::string::npos);
    EXPECT_NE(r.modelled.at(16).ext->find("xmlns:x14="), std::string::npos);
    std::string errors;
    EXPECT_TRUE(sheet_test::well_formed(*r.modelled.at(16).ext, errors)) << errors;
    // This is the extension list of the whole sheet, a separate piece from the single rule's
    // extension above, and it too has to parse alone.
    raw::RawSheet pieces = raw::read(r.source);
    ASSERT_TRUE(pieces.ext_list);
    EXPECT_TRUE(sheet_test::well_formed(*pieces.ext_list, errors)) << errors << *pieces.ext_list;

    std::vector<std::pair<std::string, std::string>> unsupported{
        {"текст", "J1:J10"},           {"текст", "K1:K10"},    {"текст", "L1:L10"},    {"пустые ячейки", "AD1:AD10"},
        {"пустые ячейки", "AE1:AE10"}, {"ошибки", "AF1:AF10"}, {"ошибки", "AG1:AG10"},
    };
    // Sorting both sides by label, then area, takes the order of reporting out of the comparison.
    std::sort(r.unsupported.begin(), r.unsupported.end());
    std::sort(unsupported.begin(), unsupported.end());
    EXPECT_EQ(r.unsupported, unsupported);
    // One kept block can hold several rules, so the rules are summed, not the blocks; the total
    // has to be the seven reported above.
    std::size_t kept = 0;
    for (const auto& c : r.kept) kept += c.rules.size();
    EXPECT_EQ(kept, unsupported.size());
    expect_kept_verbatim(r);
}

TEST(PeersRead, OpenpyxlConditionalFormats) {
    TAVRINEL_REQUIRE_REFERENCE(sheets() && sheet_test::have_xmllint(), "python3-xlsxwriter, python3-openpyxl, xmllint");
    Rules r = read_rules("openpyxl");
    using Op = cond::CellOp;
    // Styles differ from rule to rule here, so each kind is paired with its own; {} stands for a
    // rule without a format.
    std::map<std::uint32_t, std::pair<CondKind, cond::DiffStyle>> want{
        {0, {CondKind{CondKind::CellIs{Op::Between, "1", "10"}}, {0x9C0006, std::nullopt, false, false}}},
        {1, {CondKind{CondKind::CellIs{Op::LessThan, "$B$1", std::nullopt}}, {std::nullopt, 0xFFC7CE, false, false}}},
        {2, {CondKind{CondKind::ColorScale{{{min(), 0xFF0000}, {max(), 0x00FF00}}}}, {}}},
        {3,
         {CondKind{CondKind::ColorScale{
              {{Point{Point::Num{1}}, 0xF8696B}, {Point{Point::Percentile{50}}, 0xFFEB84}, {pct(90), 0x63BE7B}}}},
          {}}},
        {4, {CondKind{CondKind::Expression{"ISBLANK(A1)"}}, {std::nullopt, 0xFFC7CE, false, false}}},
        {5, {CondKind{CondKind::DataBar{min(), max(), 0x638EC6, {}}}, {}}},
        {6, {CondKind{CondKind::IconSet{"4Arrows", {pct(0), pct(25), pct(50), pct(75)}, true, true}}, {}}},
        {7, {CondKind{CondKind::TimePeriod{"thisMonth"}}, {0x9C0006, 0xFFC7CE, false, true}}},
        {8, {CondKind{CondKind::ContainsText{"ok"}}, {0x9C0006, 0xFFC7CE, false, true}}},
        {9, {CondKind{CondKind::DuplicateValues{}}, {0x9C0006, 0xFFC7CE, false, true}}},
        {10, {CondKind{CondKind::UniqueValues{}}, {0x9C0006, 0xFFC7CE, false, true}}},
        {11, {CondKind{CondKind::Top10{false, true, 3}}, {0x9C0006, 0xFFC7CE, false, true}}},
        {12, {CondKind{CondKind::AboveAverage{true, true, 1}}, {0x9C0006, 0xFFC7CE, false, true}}},
    };
    ASSERT_EQ(r.modelled.size(), want.size());
    for (const auto& [col, kind_style] : want) {
        ASSERT_TRUE(r.modelled.count(col)) << col;
        EXPECT_EQ(r.modelled.at(col).kind, kind_style.first) << col;
        EXPECT_EQ(r.modelled.at(col).style, kind_style.second) << col;
    }
    // The stop flag lies outside both kind and style, so the loop does not cover it.
    EXPECT_TRUE(r.modelled.at(4).stop_if_true);
    // Compared without sorting, so the order of the report counts here: N before O.
    std::vector<std::pair<std::string, std::string>> unsupported{{"ошибки", "N1:N10"}, {"пустые ячейки", "O1:O10"}};
    EXPECT_EQ(r.unsupported, unsupported);
    expect_kept_verbatim(r);
}

TEST(PeersRead, XlsxWriterPageSetup) {
    TAVRINEL_REQUIRE_REFERENCE(sheets(), "python3-xlsxwriter and python3-openpyxl");
    Sheet fit = load("xlsxwriter-sheet2.xml");
    print::PageSetup p = print::PageSetup::read(fit.tree.children);
    // Starts from the defaults; only what the script set is changed.
    print::PageSetup want;
    want.landscape = true;
    want.paper_size = 9;
    want.fit = std::pair{2u, 3u};
    want.grid_lines = want.headings = want.horizontal_centered = want.vertical_centered = true;
    want.margins = print::Margins{0.5, 0.6, 1.1, 1.2, 0.4, 0.3};
    // Held with XML entities already decoded but field codes intact. &L, &C and &R open the three
    // sections; the font code and &12 leave no text. For page 1 of 4, Page &P of &N gives Page 1
    // of 4, and &D &T gives the passed D T.
    want.header_footer.odd_header = "&L&\"Arial,Bold\"Left & <b>&C&12Page &P of &N&R&D &T";
    want.header_footer.odd_footer = "&CSheet &A &KFF0000red";
    EXPECT_EQ(p, want);
    // "& " is a code of its own: both characters are dropped.
    EXPECT_EQ(print::header_parts(p.header_footer.odd_header, 1, 4, "Fit", "", "D", "T"),
              (std::array<std::string, 3>{"Left <b>", "Page 1 of 4", "D T"}));
    // &A becomes the sheet name Fit. &K takes exactly six hex digits, so FF0000 vanishes and red
    // stays as text. With no &L or &R the outer parts are empty.
    EXPECT_EQ(print::header_parts(p.header_footer.odd_footer, 1, 4, "Fit", "", "D", "T"),
              (std::array<std::string, 3>{"", "Sheet Fit red", ""}));

    raw::RawSheet kept = raw::read(fit.text);
    EXPECT_EQ(kept.tab_color, "<tabColor rgb=\"FFFF0000\"/>");
    // The leading space is part of the value.
    EXPECT_EQ(kept.view_attrs, " rightToLeft=\"1\" zoomScale=\"150\" zoomScaleNormal=\"150\"");

    auto rows = raw::breaks(fit.text, "rowBreaks");
    auto cols = raw::breaks(fit.text, "colBreaks");
    EXPECT_EQ(rows, (std::set<std::uint32_t>{20, 40}));
    EXPECT_EQ(cols, (std::set<std::uint32_t>{5}));
    // Round trip: writing the two sets, rows first, has to give back the source elements character
    // for character.
    EXPECT_EQ(raw::breaks_xml(rows, cols),
              std::string(*raw::element(fit.text, "rowBreaks")) + std::string(*raw::element(fit.text, "colBreaks")));

    // The counterpart to the first sheet: a percentage scale in place of fitting to pages, with
    // everything else at its default.
    Sheet scaled = load("xlsxwriter-sheet3.xml");
    print::PageSetup s = print::PageSetup::read(scaled.tree.children);
    print::PageSetup want_scaled;
    want_scaled.paper_size = 1;
    want_scaled.scale = 75;
    EXPECT_EQ(s, want_scaled);
}

}  // namespace TAVRINEL_FILE_LOCAL
