/*
 * Checks that counted puts the number before the Russian noun form its last two digits call for:
 * 21 and 101 take the form of 1, yet 11 and 111 take that of 5.
 */
#include "tavrinel-ui/text/plural.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

namespace plural = tavrinel_ui::text::plural;

TEST(Plural, RussianFormsByTheLastDigits) {
    constexpr plural::Forms STEPS{"шаг", "шага", "шагов"};
    const struct {
        std::uint64_t n;
        const char* want;
    } cases[] = {
        {0, "0 шагов"},   {1, "1 шаг"},     {2, "2 шага"},      {4, "4 шага"},      {5, "5 шагов"},
        {11, "11 шагов"}, {12, "12 шагов"}, {14, "14 шагов"},   {21, "21 шаг"},     {22, "22 шага"},
        {25, "25 шагов"}, {101, "101 шаг"}, {111, "111 шагов"}, {112, "112 шагов"}, {1001, "1001 шаг"},
    };
    for (const auto& c : cases) EXPECT_EQ(plural::counted(c.n, STEPS), c.want) << c.n;
}

}  // namespace TAVRINEL_FILE_LOCAL
