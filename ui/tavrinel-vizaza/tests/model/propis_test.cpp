/*
 * Checks how amounts and whole numbers are spelled in Russian, from the words of one group of
 * three digits up to a full sum with its currency. Fixed tables cover gender, plural forms,
 * rounding and sign, and amounts that are too large must come back as an error instead of words.
 * The last test compares number_words in both genders with the num2words Python module, sending
 * all numbers in one batch and reading one line back for each.
 */
#include "tavrinel-vizaza/model/propis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza;
using propis::Currency;

// With a currency, the cents flag chooses between words and two digits for the hundredths. Without
// one they are spelled out under either value of the flag, and a whole amount such as 2 drops them
// altogether. The sign follows the amount before rounding: -0.001 is still "Минус ноль", while
// -0.0 has no minus. 1.005 and 9.995 lie slightly below their decimal spelling as doubles, so they
// round down to 00 and 99 hundredths.
TEST(AmountWords, Table) {
    struct Case {
        double x;
        Currency currency;
        bool cents;
        const char* words;
    };
    const Case cases[] = {
        {1234.56, Currency::Roubles, false, "Одна тысяча двести тридцать четыре рубля 56 копеек"},
        {1234.56, Currency::Roubles, true, "Одна тысяча двести тридцать четыре рубля пятьдесят шесть копеек"},
        {21.01, Currency::Roubles, true, "Двадцать один рубль одна копейка"},
        {2.02, Currency::Dollars, true, "Два доллара США два цента"},
        {11, Currency::Roubles, false, "Одиннадцать рублей 00 копеек"},
        {111, Currency::Roubles, false, "Сто одиннадцать рублей 00 копеек"},
        {1001, Currency::Roubles, false, "Одна тысяча один рубль 00 копеек"},
        {2'000'000, Currency::Roubles, false, "Два миллиона рублей 00 копеек"},
        {0, Currency::Roubles, false, "Ноль рублей 00 копеек"},
        {-5, Currency::Roubles, false, "Минус пять рублей 00 копеек"},
        {1.5, Currency::Euros, false, "Один евро 50 центов"},
        {2, Currency::None, false, "Два"},
        {2.5, Currency::None, false, "Две целых пятьдесят сотых"},
        {1.01, Currency::None, false, "Одна целая одна сотая"},
        {0.11, Currency::None, false, "Ноль целых одиннадцать сотых"},
        {11.11, Currency::None, false, "Одиннадцать целых одиннадцать сотых"},
        {21.21, Currency::None, true, "Двадцать одна целая двадцать одна сотая"},
        // 0.5 hundredths rounds away from zero.
        {0.005, Currency::Roubles, false, "Ноль рублей 01 копейка"},
        {0.005, Currency::None, false, "Ноль целых одна сотая"},
        {-0.001, Currency::Roubles, false, "Минус ноль рублей 00 копеек"},
        {-0.0, Currency::Roubles, false, "Ноль рублей 00 копеек"},
        {0.05, Currency::Roubles, false, "Ноль рублей 05 копеек"},
        {0.05, Currency::Dollars, true, "Ноль долларов США пять центов"},
        {3.12, Currency::Roubles, true, "Три рубля двенадцать копеек"},
        {22, Currency::Euros, false, "Двадцать два евро 00 центов"},
        {1.005, Currency::Roubles, false, "Один рубль 00 копеек"},
        {9.995, Currency::None, false, "Девять целых девяносто девять сотых"},
        {123'456'789'012.34, Currency::Roubles, true,
         "Сто двадцать три миллиарда четыреста пятьдесят шесть миллионов семьсот восемьдесят девять тысяч "
         "двенадцать рублей тридцать четыре копейки"},
        {2000, Currency::Dollars, false, "Две тысячи долларов США 00 центов"},
        {1'000'000'000'000, Currency::Roubles, false, "Один триллион рублей 00 копеек"},
        // A hundred times it is past the doubles' exact integers: the whole
        // part is taken apart from the hundredths.
        {999'999'999'999'999, Currency::Roubles, false,
         "Девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот девяносто девять "
         "миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 00 копеек"},
    };
    for (const Case& c : cases) {
        auto got = propis::amount_words(c.x, c.currency, c.cents);
        // The result must be checked before it is dereferenced, and ASSERT leaves the test where
        // EXPECT would go on to read a missing value.
        ASSERT_TRUE(got) << c.x;
        EXPECT_EQ(*got, c.words) << c.x;
    }
}

// The limit of 1e15 is exclusive and applies to both signs. NaN needs care because every ordered
// comparison with it is false, so a lone test for "at or above the limit" would let it through.
TEST(AmountWords, RefusedMagnitudes) {
    const double refused[] = {1e15,
                              -1e15,
                              1e308,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double x : refused)
        for (auto currency : {Currency::Roubles, Currency::None}) {
            auto got = propis::amount_words(x, currency, true);
            ASSERT_FALSE(got) << x;
            EXPECT_EQ(got.error().kind, propis::Error::Kind::TooLarge);
            EXPECT_EQ(got.error().text, propis::TOO_LARGE_TEXT);
        }
    // The last double below the limit keeps every digit of its whole part.
    auto last = propis::amount_words(999'999'999'999'999.875, Currency::None, false);
    // Doubles of this size are 0.125 apart, so .875 is held exactly; its 87.5 hundredths round
    // away from zero to 88 without carrying into the whole part.
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->ends_with("девятьсот девяносто девять целых восемьдесят восемь сотых")) << *last;
}

// Gives the words for 0 to 999 without any scale word. Zero gives an empty list, so an empty group
// adds nothing to a longer number. Gender changes the words for a final 1 or 2 alone: 341 ends in
// "одна", but 3 and the teens, as in 112, read the same.
TEST(NumberWords, Triads) {
    struct Case {
        std::uint32_t n;
        bool feminine;
        std::vector<std::string_view> words;
    };
    const Case cases[] = {
        {0, false, {}},
        {1, true, {"одна"}},
        {2, true, {"две"}},
        {3, true, {"три"}},
        {10, false, {"десять"}},
        {19, false, {"девятнадцать"}},
        {20, false, {"двадцать"}},
        {100, false, {"сто"}},
        {112, true, {"сто", "двенадцать"}},
        {341, true, {"триста", "сорок", "одна"}},
        {905, false, {"девятьсот", "пять"}},
    };
    for (const Case& c : cases) EXPECT_EQ(propis::triad(c.n, c.feminine), c.words) << c.n;
}

// The flag governs the last three digits; thousands are feminine and millions masculine whatever
// it says. So 2001 with the flag set is "две тысячи одна", yet 1'000'000 stays "один миллион". A
// plain 0 is "ноль", a word that the triad itself does not supply.
TEST(NumberWords, ScalesKeepTheirOwnGender) {
    struct Case {
        std::uint64_t n;
        bool feminine;
        const char* words;
    };
    const Case cases[] = {
        {0, true, "ноль"},
        {1000, false, "одна тысяча"},
        {2001, true, "две тысячи одна"},
        {1'000'000, true, "один миллион"},
        {2'000'002'000, false, "два миллиарда две тысячи"},
        {11'014'000, false, "одиннадцать миллионов четырнадцать тысяч"},
        {1'000'000'000'001, false, "один триллион один"},
    };
    for (const Case& c : cases) EXPECT_EQ(propis::number_words(c.n, c.feminine), c.words) << c.n;
}

TEST(NumberWords, AgreesWithNum2words) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("num2words"), "num2words (python3-num2words)");
    std::vector<std::uint64_t> numbers;
    // The full run to 100'000 takes in every value of the last group and the joins with thousands;
    // the random numbers below reach up to the trillions.
    for (std::uint64_t n = 0; n <= 100'000; ++n) numbers.push_back(n);
    // The seed is fixed, so a failing number comes up again on the next run of the same build.
    std::mt19937_64 rng(113);
    std::uniform_int_distribution<std::uint64_t> below(0, 999'999'999'999'999ULL);
    for (int i = 0; i < 10'000; ++i) numbers.push_back(below(rng));
    std::string input;
    for (std::uint64_t n : numbers) input += std::to_string(n) + "\n";
    const auto lines = vizaza_test::run_reference("num2words_reference.py", input);
    // Answers are matched to numbers by position, so a missing or extra line has to stop the test
    // before the loop indexes them.
    ASSERT_EQ(lines.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::uint64_t n = numbers[i];
        // Each reference line holds the masculine and the feminine form with a tab between them.
        const std::string both = propis::number_words(n, false) + "\t" + propis::number_words(n, true);
        ASSERT_EQ(both, lines[i]) << n;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
