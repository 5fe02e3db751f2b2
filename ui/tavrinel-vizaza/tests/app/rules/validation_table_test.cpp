// Every kind of rule under every operator and alert style, stored through
// the dialog's record and then broken by a typed value: a stop keeps the
// editor with the message, a warning or information accepts the value
// with a notice of four seconds. openpyxl reads the same rules back.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/model/grid.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace v = tavrinel_vizaza::app::validation;

// Bounds low and high, and values below, inside and at the low bound.
struct Kind {
    const char* type;  // as SpreadsheetML names it
    const char* low;
    const char* high;
    const char* below;
    const char* inside;
    const char* at_low;
    const char* stored_low;  // as the file keeps it, numbers to nine digits
    const char* stored_high;
};

constexpr Kind KINDS[8] = {
    {"-", "", "", "", "5", "", "", ""},
    {"whole", "10", "20", "5", "15", "10", "10", "20"},
    {"decimal", "10", "20", "5,5", "15,5", "10", "10", "20"},
    {"list", "Москва;Тверь", "", "Омск", "Омск", "Омск", "\"Москва,Тверь\"", "-"},
    {"date", "01.03.2027", "01.04.2027", "15.02.2027", "15.03.2027", "01.03.2027", "46447", "46478"},
    {"time", "9:00", "17:00", "8:00", "12:00", "9:00", "0.375", "0.708333333"},
    {"textLength", "3", "5", "ab", "abcd", "abc", "3", "5"},
    {"custom", "", "", "5", "5", "5", "", "-"},
};

constexpr const char* OPERATORS[8] = {"-",        "notBetween",         "equal",          "notEqual", "greaterThan",
                                      "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
constexpr const char* STYLES[3] = {"-", "warning", "information"};

// The value that breaks a rule of this operator.
const char* breaking(const Kind& k, std::uint8_t op) {
    switch (op) {
        case 1:
        case 5:
        case 7:
            return k.inside;
        case 3:
            return k.at_low;
        default:
            return k.below;
    }
}

TEST(ValidationTable, EachKindOperatorAndStyleTypedAndSaved) {
    App a = blank_app();
    a.now = 1000;
    std::ostringstream expected;
    for (std::uint8_t kind = 0; kind < 8; ++kind)
        for (std::uint8_t op = 0; op < 8; ++op)
            for (std::uint8_t style = 0; style < 3; ++style) {
                const Kind& k = KINDS[kind];
                const std::uint32_t row = kind * 8u + op, col = style;
                const std::string cell = grid::cell_name(row, col);
                const std::string message =
                    "Ошибка " + std::to_string(kind) + "." + std::to_string(op) + "." + std::to_string(style);
                SCOPED_TRACE(cell + " " + message);
                // A custom rule refuses what its own cell would hold up to 100.
                const std::string custom = "=" + cell + ">100";
                v::ValidationDialog d;
                d.target = {row, col, row, col};
                d.kind = kind;
                d.op = op;
                d.style = style;
                d.fields[0].text = kind == 7 ? custom : k.low;
                d.fields[1].text = k.high;
                d.fields[2].text = message;
                ASSERT_FALSE(a.confirm_validation(d));
                const std::string value = kind == 0 ? k.inside : breaking(k, op);
                a.notice.reset();
                a.cell_editor = edit::Editor::typed({0, row, col}, value);
                const bool closed = a.commit_edit(0, 0);
                if (kind == 0) {
                    // No rule is stored, so nothing is refused or said.
                    EXPECT_TRUE(closed);
                    EXPECT_FALSE(a.notice);
                    EXPECT_EQ(a.book.input(0, row, col), value);
                    continue;
                }
                ASSERT_TRUE(a.notice);
                EXPECT_EQ(a.notice->text, message);
                if (style == 0) {
                    EXPECT_FALSE(closed);
                    ASSERT_TRUE(a.cell_editor);
                    EXPECT_EQ(a.cell_editor->text, value);
                    EXPECT_TRUE(a.notice->error);
                    EXPECT_EQ(a.notice->expires, app::NEVER);
                    EXPECT_EQ(a.book.input(0, row, col), "");
                    a.cell_editor.reset();
                } else {
                    EXPECT_TRUE(closed);
                    EXPECT_FALSE(a.cell_editor);
                    EXPECT_FALSE(a.notice->error);
                    EXPECT_EQ(a.notice->expires, 1000 + app::NOTICE_MS);
                    EXPECT_EQ(a.notice->expires - a.now, 4000u);
                    EXPECT_FALSE(a.book.input(0, row, col).empty());
                }
                // Lists and formulas have no operator and one formula;
                // one-bound operators drop the second.
                const bool no_op = kind == 3 || kind == 7;
                const std::string low = kind == 7 ? cell + ">100" : k.stored_low;
                const std::string high = no_op || op >= 2 ? "-" : k.stored_high;
                expected << cell << ' ' << k.type << ' ' << (no_op ? "-" : OPERATORS[op]) << ' ' << low << ' ' << high
                         << ' ' << STYLES[style] << ' ' << message << '\n';
            }
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out = script_output("app/read_validations.py", file);
    fs::remove(file);
    EXPECT_EQ(out, expected.str());
}

}  // namespace TAVRINEL_FILE_LOCAL
