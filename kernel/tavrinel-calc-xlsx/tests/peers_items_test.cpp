// Filter conditions, validations and hyperlinks written by two other
// writers: read here to what their script set, written back by our writers
// into the same package, checked with xmllint and read again by openpyxl,
// which must see the same conditions, validations and links. The writers
// here hold at most two custom criteria and drop attributes the records do
// not model; neither of the scripts uses either.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tools.h"

namespace filter = tavrinel_calc_xlsx::filter;
namespace validation = tavrinel_calc_xlsx::validation;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// Both module checks sit in a function-local static, so they run once per process however many
// tests ask; xlsxwriter is not looked for when openpyxl is absent.
bool peers() {
    static const bool present =
        sheet_test::have_python_module("openpyxl") && sheet_test::have_python_module("xlsxwriter");
    return present;
}

// Runs the script's --make step on the first call and hands every later caller the same directory,
// so both tests share one set of files. Tests check peers() before anything that leads here,
// because the script needs the Python modules. A failed script is reported once, against the test
// that called first; the path is returned all the same.
const fs::path& made() {
    static const fs::path dir = [] {
        fs::path d = sheet_test::scratch() / "peer-items";
        fs::create_directories(d);
        if (!sheet_test::run("/usr/bin/python3 " + sheet_test::script("peer_items.py") + " --make " +
                             sheet_test::quote(d.string())))
            ADD_FAILURE() << sheet_test::last_stderr();
        return d;
    }();
    return dir;
}

// What one writer's sheet holds, in the form written_back needs to write it again. The conditions
// are keyed by colId, which counts columns from 0 at the left edge of the filter range, not from
// column A. The ordered map gives the columns back in ascending order.
struct Read {
    std::map<std::uint32_t, filter::ColumnCond> conditions;
    std::string filter_ref;
    std::vector<validation::Validation> validations;
    std::vector<validation::Hyperlink> links;
};

// Takes the writer's name as a file stem: "openpyxl" reads openpyxl-sheet.xml and
// openpyxl-rels.xml from made(). The relationships are gathered first because read_hyperlinks
// needs them to turn the ids in the sheet into targets.
Read read(const std::string& writer) {
    auto root = sheet_test::parse(sheet_test::read_file(made() / (writer + "-sheet.xml")));
    std::vector<std::pair<std::string, std::string>> targets;
    std::string rels = sheet_test::read_file(made() / (writer + "-rels.xml"));
    // Empty text here means a sheet without relationships, and it is not a document that could be
    // parsed.
    if (!rels.empty()) {
        auto rels_root = sheet_test::parse(rels);
        for (const auto& r : rels_root.elements()) {
            auto type = r.attr("Type").value_or("");
            // Comparing only the end of the type accepts the strict and the transitional
            // relationship namespaces alike. A relationship without TargetMode is internal by
            // default and is passed over, since an absent attribute does not equal "External".
            if (type.ends_with("/hyperlink") && r.attr("TargetMode") == "External")
                targets.emplace_back(r.attr("Id").value_or(""), r.attr("Target").value_or(""));
        }
    }
    Read out;
    if (const auto* af = root.child("x:autoFilter")) {
        out.filter_ref = af->attr("ref").value_or("");
        // A column whose condition cannot be read gets no entry, so a test asking for it with at()
        // fails by exception instead of comparing against a default.
        for (const auto& col : af->children_named("x:filterColumn"))
            if (auto c = filter::ColumnCond::read(col))
                out.conditions[std::stoul(std::string(*col.attr("colId")))] = *c;
    }
    out.validations = validation::read_validations(root);
    out.links = validation::read_hyperlinks(root, targets);
    return out;
}

// Has the script print its account of a package, as openpyxl sees it, into one scratch file that
// each call overwrites. The text is returned as a string, so an earlier account stays valid while
// the next is made.
std::string describe(const fs::path& package) {
    auto out = sheet_test::scratch() / "describe.txt";
    if (!sheet_test::run("/usr/bin/python3 " + sheet_test::script("peer_items.py") + " --describe " +
                         sheet_test::quote(package.string()) + " > " + sheet_test::quote(out.string())))
        ADD_FAILURE() << sheet_test::last_stderr();
    return sheet_test::read_file(out);
}

// Our items written into the writer's own package in place of its sheet.
fs::path written_back(const std::string& writer, const Read& r) {
    // No cells are written back, but the element itself is required in a worksheet.
    std::string inner = "<sheetData/>";
    if (!r.filter_ref.empty()) {
        inner += "<autoFilter ref=\"" + r.filter_ref + "\">";
        for (const auto& [col, cond] : r.conditions)
            inner += "<filterColumn colId=\"" + std::to_string(col) + "\">" + cond.xml() + "</filterColumn>";
        inner += "</autoFilter>";
    }
    // The schema fixes the order of a worksheet's children: sheetData, autoFilter,
    // dataValidations, hyperlinks. A new kind of item has to be put in at its own place in that
    // order.
    inner += validation::validations_xml(r.validations) + validation::hyperlinks_xml(r.links);
    std::string sheet = sheet_test::worksheet(inner);
    std::string errors;
    EXPECT_TRUE(sheet_test::well_formed(sheet, errors)) << errors;
    std::string rels;
    std::size_t n = 0;
    for (const auto& h : r.links) {
        // A link that only names a location inside the workbook has no relationship and uses up no
        // number. For external, internal, external the ids end in 1 and 2, and hyperlinks_xml has
        // to count the same way, or a link in the sheet would point to the wrong target.
        if (!h.target) continue;
        if (rels.empty())
            rels =
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        rels += "<Relationship Id=\"" + std::string(validation::LINK_ID_PREFIX) + std::to_string(++n) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"" +
                validation::esc(*h.target) + "\" TargetMode=\"External\"/>";
    }
    // The root element is opened at the first external link, so it is closed only if there was
    // one. Without any, the relationships file handed to --repack is empty.
    if (!rels.empty()) rels += "</Relationships>";
    auto dir = made();
    // The "-ours" in the names keeps the files made by the script as they are, for read() and for
    // the account of the source package.
    sheet_test::write_file(dir / (writer + "-ours-sheet.xml"), sheet);
    sheet_test::write_file(dir / (writer + "-ours-rels.xml"), rels);
    fs::path out = dir / (writer + "-ours.xlsx");
    if (!sheet_test::run("/usr/bin/python3 " + sheet_test::script("peer_items.py") + " --repack " +
                         sheet_test::quote((dir / (writer + ".xlsx")).string()) + " " +
                         sheet_test::quote((dir / (writer + "-ours-sheet.xml")).string()) + " " +
                         sheet_test::quote((dir / (writer + "-ours-rels.xml")).string()) + " " +
                         sheet_test::quote(out.string())))
        ADD_FAILURE() << sheet_test::last_stderr();
    return out;
}

TEST(PeerItems, Openpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(peers() && sheet_test::have_xmllint(), "python3-openpyxl, python3-xlsxwriter, xmllint");
    auto r = read("openpyxl");
    using F = filter::FilterOp;
    // The file format has no operators for "begins with" or "does not contain": they are stored as
    // equal and notEqual with wildcards around the text. The expected values are the operator and
    // the bare text recovered from that.
    EXPECT_EQ(r.conditions.at(0),
              (filter::ColumnCond{filter::CustomCond{true, {{F::NotContains, "ab*c"}, {F::BeginsWith, "x"}}}}));
    EXPECT_EQ(r.conditions.at(1), (filter::ColumnCond{filter::Top10Cond{true, true, 5}}));
    EXPECT_EQ(r.conditions.at(2), (filter::ColumnCond{filter::Top10Cond{false, false, 3}}));
    EXPECT_EQ(r.conditions.at(3), (filter::ColumnCond{filter::DynamicCond{{3}}}));
    EXPECT_EQ(r.conditions.at(4), (filter::ColumnCond{filter::ColorCond{false, {}, 0, {}}}));
    // Forty from the loop below and five single ones after them. The assertion stops the test
    // before an index could run past the end.
    ASSERT_EQ(r.validations.size(), 45u);
    // Five kinds with eight operators each, the operator changing fastest. For i = 17, 17 / 8 = 2
    // picks kind 4 and 17 % 8 = 1 is the operator. Comparing by number ties the order of both
    // enums to the order in which the script writes them.
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(std::size_t(r.validations[i].kind), std::size_t(std::array{1, 2, 4, 5, 6}[i / 8])) << i;
        EXPECT_EQ(std::size_t(r.validations[i].op), i % 8) << i;
    }
    const auto& list = r.validations[41];
    EXPECT_EQ(list.kind, validation::ValidationKind::List);
    EXPECT_EQ(list.literal_items(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.error_style, validation::ErrorStyle::Warning);
    // The line break, the ampersand and the angle brackets make the way back harder: they must be
    // escaped in attributes, and a bare line break there would be read as a space.
    EXPECT_EQ(list.prompt, "строка\nвторая");
    EXPECT_EQ(list.error, "нельзя & <так>");
    EXPECT_EQ(list.areas.size(), 2u);
    EXPECT_EQ(r.validations[43].formula1, "$H$1:$H$3");
    EXPECT_TRUE(r.validations[43].show_drop_down);
    ASSERT_EQ(r.links.size(), 3u);
    // The target is held unescaped, with a plain ampersand; written_back escapes it again through
    // esc.
    EXPECT_EQ(r.links[0].target, "https://example.org/a?b=1&c=2");
    EXPECT_EQ(r.links[1].location, "Sheet1!B5");
    EXPECT_EQ(r.links[1].display, "disp");
    EXPECT_EQ(r.links[2].tooltip, "mail");
    auto source = describe(made() / "openpyxl.xlsx");
    // Shows that the account has real content before it is compared. Two empty accounts would be
    // equal and prove nothing.
    EXPECT_NE(source.find("link A3 'mailto:"), std::string::npos) << source;
    EXPECT_EQ(describe(written_back("openpyxl", r)), source);
}

TEST(PeerItems, Xlsxwriter) {
    TAVRINEL_REQUIRE_REFERENCE(peers() && sheet_test::have_xmllint(), "python3-openpyxl, python3-xlsxwriter, xmllint");
    auto r = read("xlsxwriter");
    using F = filter::FilterOp;
    EXPECT_EQ(r.conditions.at(0), (filter::ColumnCond{filter::CustomCond{false, {{F::BeginsWith, "b"}}}}));
    // Criteria values stay text even when they look like numbers: "5", not 5.
    EXPECT_EQ(r.conditions.at(1),
              (filter::ColumnCond{filter::CustomCond{true, {{F::GreaterThan, "5"}, {F::LessThan, "10"}}}}));
    EXPECT_EQ(r.conditions.at(2),
              (filter::ColumnCond{filter::CustomCond{false, {{F::EndsWith, "end"}, {F::NotContains, "mid"}}}}));
    ASSERT_EQ(r.validations.size(), 5u);
    EXPECT_EQ(r.validations[0].error_style, validation::ErrorStyle::Information);
    EXPECT_EQ(r.validations[0].prompt_title, "Title");
    EXPECT_EQ(r.validations[1].literal_items(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(r.validations[2].op, validation::ValidationOperator::GreaterThanOrEqual);
    // Formulas are held without a leading equals sign, as the file stores them.
    EXPECT_EQ(r.validations[4].formula1, "ISTEXT(A36)");
    ASSERT_EQ(r.links.size(), 2u);
    EXPECT_EQ(r.links[0].target, "https://example.org/x");
    EXPECT_EQ(r.links[1].location, "Sheet1!B5");
    auto source = describe(made() / "xlsxwriter.xlsx");
    // Looks for a known line first, so that the comparison below cannot pass on two empty
    // accounts.
    EXPECT_NE(source.find("validation A36 custom"), std::string::npos) << source;
    EXPECT_EQ(describe(written_back("xlsxwriter", r)), source);
}

}  // namespace TAVRINEL_FILE_LOCAL
