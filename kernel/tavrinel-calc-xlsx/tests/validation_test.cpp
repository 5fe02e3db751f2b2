/*
 * Takes a sheet's validation rules and hyperlinks through reading from worksheet XML, writing
 * back, following row and column edits, and a round trip through wire bytes. Written XML is
 * compared character for character, so attribute order and left-out defaults are part of what the
 * tests hold. Coordinates are zero-based, and an area lists first row, first column, last row,
 * last column. The closing test prints parsed formula trees in the spelling the file uses for
 * newer functions and lambda parameters.
 */
#include <gtest/gtest.h>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tavrinel-calc/formula/parser.h"

namespace validation = tavrinel_calc_xlsx::validation;
using validation::Hyperlink;
using validation::Merge;
using validation::Validation;
using validation::ValidationKind;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the fragment in a worksheet and parses it first, so a test supplies just the elements that
// matter to it.
std::vector<Validation> read(std::string_view inner) {
    return validation::read_validations(sheet_test::parse(sheet_test::worksheet(inner)));
}

// An entry needs at least one readable area to become a rule: of the five in the first block,
// those with an empty, absent or unreadable sqref are dropped. The second dataValidations block
// adds nothing, and the stated count of 9 plays no part.
TEST(ValidationRead, Table) {
    auto v = read(
        "<dataValidations count=\"9\">"
        "<dataValidation type=\"whole\" operator=\"greaterThan\" sqref=\"A1 ZZZ9 B2:C3\" allowBlank=\"true\" "
        "showDropDown=\"True\" errorStyle=\"warning\" prompt=\"p&#10;q\"><formula1>5</formula1></dataValidation>"
        "<dataValidation sqref=\"\"/><dataValidation/><dataValidation sqref=\"junk\"/>"
        "<dataValidation type=\"List\" sqref=\"D4\" showDropDown=\"1\" showInputMessage=\" 1\">"
        "<formula2>x</formula2></dataValidation>"
        "</dataValidations><dataValidations><dataValidation sqref=\"A1\"/></dataValidations>");
    ASSERT_EQ(v.size(), 2u);
    // Column ZZZ lies past XFD, the last one a sheet has, so ZZZ9 is skipped alone while its
    // neighbours A1 and B2:C3 stay.
    EXPECT_EQ(v[0].areas, (std::vector<Merge>{{0, 0, 0, 0}, {1, 1, 2, 2}}));
    EXPECT_EQ(v[0].kind, ValidationKind::Whole);
    EXPECT_EQ(v[0].op, validation::ValidationOperator::GreaterThan);
    EXPECT_EQ(v[0].formula1, "5");
    EXPECT_TRUE(v[0].allow_blank);
    // "True" with a capital reads as false, and so does " 1" with its leading space on the second
    // rule; "true" and "1" are accepted.
    EXPECT_FALSE(v[0].show_drop_down);
    EXPECT_EQ(v[0].error_style, validation::ErrorStyle::Warning);
    EXPECT_EQ(v[0].prompt, "p\nq");
    // Type names are matched by case: "List" is not the list kind, so the kind falls back to None
    // but the rule is kept.
    EXPECT_EQ(v[1].kind, ValidationKind::None);
    EXPECT_TRUE(v[1].show_drop_down);
    EXPECT_FALSE(v[1].show_input_message);
    EXPECT_EQ(v[1].formula2, "x");
}

TEST(ValidationWrite, Table) {
    Validation list;
    list.areas = {{0, 0, 4, 0}};
    list.kind = ValidationKind::List;
    list.allow_blank = list.show_drop_down = true;
    list.formula1 = "\"a,b\"";
    Validation bare;
    bare.areas = {{2, 1, 2, 1}, {3, 3, 8, 4}};
    Validation second;
    second.areas = {{0, 0, 0, 0}};
    second.formula2 = "9";
    second.op = validation::ValidationOperator::LessThanOrEqual;
    Validation texts;
    texts.areas = {{0, 0, 0, 0}};
    texts.error_style = validation::ErrorStyle::Information;
    // A raw line break inside an attribute would come back from an XML reader as a space, so line
    // feed and carriage return must be written as character references. The apostrophe may stay,
    // because values stand in double quotes.
    texts.prompt = "line\nbreak <'\r";
    texts.error_title = "&";
    struct Case {
        std::vector<Validation> rules;
        const char* xml;
    } cases[] = {
        {{list},
         "<dataValidations count=\"1\"><dataValidation type=\"list\" allowBlank=\"1\" showDropDown=\"1\" "
         "sqref=\"A1:A5\"><formula1>&quot;a,b&quot;</formula1></dataValidation></dataValidations>"},
        {{bare}, "<dataValidations count=\"1\"><dataValidation sqref=\"B3 D4:E9\"/></dataValidations>"},
        {{second},
         "<dataValidations count=\"1\"><dataValidation operator=\"lessThanOrEqual\" sqref=\"A1\">"
         "<formula2>9</formula2></dataValidation></dataValidations>"},
        {{texts},
         "<dataValidations count=\"1\"><dataValidation errorStyle=\"information\" errorTitle=\"&amp;\" "
         "prompt=\"line&#10;break &lt;'&#13;\" sqref=\"A1\"/></dataValidations>"},
        {{}, ""},
    };
    // The case without rules expects an empty string, not a wrapper with a count of 0.
    for (const auto& c : cases) EXPECT_EQ(validation::validations_xml(c.rules), c.xml);
}

TEST(Hyperlinks, ReadAndWrite) {
    std::vector<std::pair<std::string, std::string>> rels = {{"rId1", "https://example.org/?a=1&b=2"}, {"rId2", ""}};
    auto links = validation::read_hyperlinks(
        sheet_test::parse(sheet_test::worksheet(
            "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" tooltip=\"t\"/><hyperlink ref=\"B2\" "
            "location=\"Sheet2!A1\" display=\"go\"/><hyperlink ref=\"C3\" r:id=\"rId2\"/>"
            "<hyperlink ref=\"D4\" location=\"\"/><hyperlink ref=\"E5\" r:id=\"rId9\"/>"
            "<hyperlink ref=\"F6\" r:id=\"rId9\" location=\"Here\"/><hyperlink location=\"x\"/></hyperlinks>")),
        rels);
    // Kept are A1, B2, C3 and F6. D4 has an empty location and no target, E5 names an unknown
    // relationship and has no location, and the last link has no ref.
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].target, "https://example.org/?a=1&b=2");
    EXPECT_EQ(links[0].tooltip, "t");
    EXPECT_EQ(links[1].location, "Sheet2!A1");
    // An empty target is still a target: rId2 exists with an empty address, which differs from the
    // nullopt of F6, whose rId9 is unknown.
    EXPECT_EQ(links[2].target, "");
    EXPECT_EQ(links[3].target, std::nullopt);
    EXPECT_EQ(links[3].location, "Here");
    links[3].tooltip = "";
    // Relationship ids are numbered afresh over the links that have a target, so A1 gets 1 and C3
    // gets 2 while B2 takes no number. A tooltip set to an empty string is written, an unset one
    // is not.
    EXPECT_EQ(validation::hyperlinks_xml(links),
              "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdKvLink1\" tooltip=\"t\"/><hyperlink ref=\"B2\" "
              "location=\"Sheet2!A1\" display=\"go\"/><hyperlink ref=\"C3\" r:id=\"rIdKvLink2\"/><hyperlink "
              "ref=\"F6\" location=\"Here\" tooltip=\"\"/></hyperlinks>");
    EXPECT_EQ(validation::hyperlinks_xml({}), "");
}

// The edit starts at the zero-based index `at`; a positive count inserts and a negative one
// deletes. Deleting one row at 4 removes row 5, so A5 becomes #REF!. Text that does not parse,
// such as "=(", comes back unchanged.
TEST(ValidationRestructure, Formulas) {
    struct Case {
        const char* formula;
        bool rows;
        std::uint32_t at;
        std::int64_t count;
        const char* result;
    } cases[] = {
        {"A1", true, 0, 1, "A2"},
        {"Other!A1", true, 0, 1, "Other!A1"},
        // Changed: references that name the rule's own sheet follow it too.
        {"Sheet1!$A$1:$A$10", true, 0, 2, "Sheet1!$A$3:$A$12"},
        {"sheet1!A1", true, 0, 1, "sheet1!A2"},
        {"\"a,b\"", true, 0, 1, "\"a,b\""},
        {"=(", true, 0, 1, "=("},
        {"", true, 0, 1, ""},
        {"A5*2", true, 4, -1, "#REF!*2"},
        {"SUM(B1:B3)", false, 0, 1, "SUM(C1:C3)"},
        // Changed: printed in file form, so newer functions keep their prefix.
        {"_xlfn.XLOOKUP(A1,B1:B9,C1:C9)", false, 5, 1, "_xlfn.XLOOKUP(A1,B1:B9,C1:C9)"},
        {"_xlfn.XLOOKUP(A1,B1:B9,C1:C9)", true, 0, 1, "_xlfn.XLOOKUP(A2,B2:B10,C2:C10)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validation::restructure_formula(c.formula, "Sheet1", c.rows, c.at, c.count), c.result) << c.formula;
}

// One mover over the formulas of an edit, repeats among them, gives what a
// fresh rewrite of each gives.
TEST(ValidationRestructure, OneMoverForManyFormulas) {
    struct Edit {
        bool rows;
        std::uint32_t at;
        std::int64_t count;
    } edits[] = {{true, 0, 1}, {true, 4, -1}, {false, 1, 2}};
    // For the edit that inserts two columns at B, $B$2 becomes $D$2 at its first and its last
    // place in the list; what the mover handled in between must not change that.
    const char* formulas[] = {"$B$2>100", "A5*2",      "$B$2>100",        "\"x\"",    "",
                              "A5*2",     "Sheet1!B3", "SUM(A1:C9)>$B$2", "Other!A5", "$B$2>100"};
    for (const auto& e : edits) {
        validation::FormulaMover move("Sheet1", e.rows, e.at, e.count);
        for (const char* f : formulas)
            EXPECT_EQ(move(f), validation::restructure_formula(f, "Sheet1", e.rows, e.at, e.count))
                << f << " rows " << e.rows << " at " << e.at << " count " << e.count;
    }
}

TEST(ValidationRestructure, ListsFollowTheEdit) {
    Validation v;
    v.areas = {{1, 0, 3, 0}, {6, 0, 6, 0}};
    v.formula1 = "Sheet1!$A$1:$A$10";
    Validation gone;
    gone.areas = {{5, 0, 7, 0}};
    std::vector<Validation> rules = {v, gone};
    std::vector<Hyperlink> links = {{{5, 0, 5, 0}, "x", {}, {}, {}}, {{9, 0, 9, 0}, {}, "y", {}, {}}};
    // Deletes the zero-based rows 5 to 7. The area at row 6 vanishes from its rule, the rule
    // covering just 5 to 7 goes entirely, and A1:A10 loses three rows to become A1:A7. The link at
    // row 5 goes, and the one at 9 moves to 6.
    validation::restructure(rules, links, "Sheet1", true, 5, -3);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].areas, (std::vector<Merge>{{1, 0, 3, 0}}));
    EXPECT_EQ(rules[0].formula1, "Sheet1!$A$1:$A$7");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].area, (Merge{6, 0, 6, 0}));
}

TEST(ValidationHelpers, Table) {
    Validation v;
    v.formula1 = " \"a, \"\"b\"\" ,,c\" ";
    // Spaces around the literal and around an item are trimmed, a doubled quote stands for one,
    // and the empty item between two commas keeps its place.
    EXPECT_EQ(v.literal_items(), (std::vector<std::string>{"a", "\"b\"", "", "c"}));
    v.formula1 = "\"";
    EXPECT_EQ(v.literal_items(), std::nullopt);
    v.formula1 = "A1:A3";
    EXPECT_EQ(v.literal_items(), std::nullopt);
    EXPECT_EQ(v.origin(), std::nullopt);
    v.areas = {{4, 2, 5, 3}};
    EXPECT_EQ(v.origin(), (std::pair<std::uint32_t, std::uint32_t>{4, 2}));
    // The last row and column belong to the area, so (5, 3) is inside and row 6 is the first one
    // outside.
    EXPECT_TRUE(v.covers(5, 3));
    EXPECT_FALSE(v.covers(6, 3));
}

TEST(ValidationSnapshot, RoundTripAndErrors) {
    Validation v;
    v.areas = {{1, 2, 3, 4}};
    v.kind = ValidationKind::Custom;
    v.formula1 = "A1>0";
    v.show_error_message = true;
    v.error_style = validation::ErrorStyle::Information;
    v.error = "нет";
    EXPECT_EQ(tavrinel_wire::decode<Validation>(tavrinel_wire::encode(v)), v);
    Hyperlink h{{0, 0, 0, 0}, "", "A", std::nullopt, "d"};
    EXPECT_EQ(tavrinel_wire::decode<Hyperlink>(tavrinel_wire::encode(h)), h);
    using B = tavrinel_wire::Bytes;
    auto invalid = [](std::string_view w) { return tavrinel_wire::WireError::invalid(w); };
    // The leading 0 is an empty area list, so the 8 is read as the rule's kind and lies past the
    // last known one. The longer inputs below put zeros in front until the bad byte lands on a
    // flag, then on a later variant.
    EXPECT_EQ(tavrinel_wire::decode<Validation>(B{0, 8}).error(), invalid("variant"));
    EXPECT_EQ(tavrinel_wire::decode<Validation>(B{0, 0, 0, 0, 0, 2}).error(), invalid("bool"));
    EXPECT_EQ(tavrinel_wire::decode<Validation>(B{0, 0, 0, 0, 0, 0, 0, 0, 0, 3}).error(), invalid("variant"));
    // Four bytes make up the area; the fifth is the presence mark of the first optional field,
    // where 2 is neither absent nor present.
    EXPECT_EQ(tavrinel_wire::decode<Hyperlink>(B{0, 0, 0, 0, 2}).error(), invalid("option"));
}

// A dot in the name does not decide the prefix: STDEV.S takes it, ERROR.TYPE does not. Lambda
// parameters match in either case but keep their spelling, so X inside the body becomes _xlpm.X,
// while the X after the call and Sheet2!x are ordinary names.
TEST(FileForm, Table) {
    struct Case {
        const char* formula;
        const char* file;
    } cases[] = {
        {"XLOOKUP(1,A1:A2,B1:B2)&CONCAT(\"a\")&IFS(TRUE,1)",
         "_xlfn.XLOOKUP(1,A1:A2,B1:B2)&_xlfn.CONCAT(\"a\")&_xlfn.IFS(TRUE,1)"},
        {"SUM(1)+VLOOKUP(1,A1:B2,2)+IF(TRUE,1)", "SUM(1)+VLOOKUP(1,A1:B2,2)+IF(TRUE,1)"},
        {"STDEV.S(A1:A3)+NORM.DIST(1,0,1,TRUE)+ERROR.TYPE(A1)",
         "_xlfn.STDEV.S(A1:A3)+_xlfn.NORM.DIST(1,0,1,TRUE)+ERROR.TYPE(A1)"},
        {"SORT(A1:A3)+FILTER(A1:A3,B1:B3)+SORTBY(A1:A3,B1:B3)",
         "_xlfn._xlws.SORT(A1:A3)+_xlfn._xlws.FILTER(A1:A3,B1:B3)+_xlfn.SORTBY(A1:A3,B1:B3)"},
        {"SHEETS()", "_xlfn.SHEETS()"},
        {"LAMBDA(x,y,x+y)(1,2)", "_xlfn.LAMBDA(_xlpm.x,_xlpm.y,_xlpm.x+_xlpm.y)(1,2)"},
        {"LET(x,1,x*2)", "_xlfn.LET(_xlpm.x,1,_xlpm.x*2)"},
        {"LAMBDA(x,X+1)(2)+X", "_xlfn.LAMBDA(_xlpm.x,_xlpm.X+1)(2)+X"},
        {"LAMBDA(x,Sheet2!x)(2)", "_xlfn.LAMBDA(_xlpm.x,Sheet2!x)(2)"},
        {"1+A1*-2", "1+A1*-2"},
    };
    for (const auto& c : cases) {
        auto e = tavrinel_calc::parser::parse(c.formula);
        ASSERT_TRUE(e) << c.formula;
        EXPECT_EQ(tavrinel_calc_xlsx::write::file_text(*e), c.file) << c.formula;
        // The caller's tree stays as it was.
        EXPECT_EQ(*e, *tavrinel_calc::parser::parse(c.formula)) << c.formula;
    }
    // Function names are looked up in capitals, so a lower-case one passes through without a
    // prefix.
    EXPECT_EQ(tavrinel_calc_xlsx::write::file_function_name("xlookup"), "xlookup");
}

}  // namespace TAVRINEL_FILE_LOCAL
