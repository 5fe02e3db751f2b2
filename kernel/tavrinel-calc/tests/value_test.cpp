/*
 * Checks that values compare by kind and then by content, and that error texts, codes and kinds
 * convert into one another. Values are built directly, with no workbook or recalculation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavrinel-calc/value.h"

using namespace tavrinel_calc::value;

namespace TAVRINEL_FILE_LOCAL {

Value arr(std::vector<Value> v, std::size_t r, std::size_t c) {
    return Value::array(Array(std::move(v), r, c));
}

TEST(Value, ArrayEquality) {
    Value a = arr({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2, 3);
    Value copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_TRUE(copy.shared_array() == a.shared_array());  // shared, not copied
    EXPECT_EQ(arr({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 2, 3), a);
    // Same elements in another shape: 2 by 3 is not 3 by 2.
    EXPECT_NE(arr({1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, 3, 2), a);
    double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN never equals itself, so arrays holding it differ even with identical contents.
    EXPECT_NE(arr({nan}, 1, 1), arr({nan}, 1, 1));
    EXPECT_EQ(Value(-0.0), Value(0.0));
}

TEST(Value, TextAndEmpty) {
    EXPECT_NE(Value::text("abc"), Value::text("ABC"));
    EXPECT_EQ(Value::text("abc"), Value::text(std::string("abc")));
    // Empty text is still of kind Text, so it differs from the empty value.
    EXPECT_NE(Value::text(""), Value());
    EXPECT_TRUE(Value::text("").is_text());
    EXPECT_NE(Value::boolean(true), Value(1.0));
    EXPECT_NE(Value(ErrorKind::NA), Value(ErrorKind::Ref));
}

struct ParseRow {
    const char* text;
    std::optional<ErrorKind> kind;
};

TEST(ErrorKindParse, Table) {
    const ParseRow rows[] = {
        {"#getting_data", ErrorKind::GettingData},
        {"#GETTING_DATA!", std::nullopt},
        {"", std::nullopt},
        {"#n/a", ErrorKind::NA},
        {"#N/A ", std::nullopt},
        {"#Div/0!", ErrorKind::Div0},
        {"#calc!", ErrorKind::Calc},
        {"#NULL", std::nullopt},
        {"#VALUE!", ErrorKind::Value},
    };
    for (const auto& r : rows) EXPECT_EQ(parse_error(r.text), r.kind) << r.text;
    // Round trip over codes 1 to 14: a text listed twice would parse as the earlier kind and fail
    // here.
    for (std::uint8_t c = 1; c <= ERROR_KINDS; ++c) {
        auto k = error_from_code(c);
        ASSERT_TRUE(k);
        EXPECT_EQ(parse_error(error_text(*k)), k);
    }
    EXPECT_EQ(error_text(ErrorKind::GettingData).size(), 13u);
    EXPECT_FALSE(error_from_code(0));
    // 15 is the first code past the last kind.
    EXPECT_FALSE(error_from_code(15));
}

}  // namespace TAVRINEL_FILE_LOCAL
