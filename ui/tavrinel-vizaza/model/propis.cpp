// Russian number words: one table per word class, the plural form by the
// last two digits, each scale group in its scale's gender.
#include "tavrinel-vizaza/model/propis.h"

#include <array>
#include <cmath>

#include "tavrinel-unicode/casing.h"

namespace tavrinel_vizaza::propis {

namespace {

// Masculine and feminine units differ only at 1 and 2. Index 0 is a placeholder that `triad` does
// not push.
constexpr std::array<std::string_view, 10> UNITS_M = {"",     "один",  "два",  "три",    "четыре",
                                                      "пять", "шесть", "семь", "восемь", "девять"};
constexpr std::array<std::string_view, 10> UNITS_F = {"",     "одна",  "две",  "три",    "четыре",
                                                      "пять", "шесть", "семь", "восемь", "девять"};
constexpr std::array<std::string_view, 10> TEENS = {"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                                                    "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                                                    "восемнадцать", "девятнадцать"};
// The first two entries stay empty because 10 to 19 come whole from `TEENS`.
constexpr std::array<std::string_view, 10> TENS = {"",          "",           "двадцать",  "тридцать",    "сорок",
                                                   "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::array<std::string_view, 10> HUNDREDS = {"",        "сто",      "двести",  "триста",    "четыреста",
                                                       "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// One, two to four, many.
using Forms = std::array<std::string_view, 3>;

// One named power of a thousand; `feminine` selects the unit words of the count before it, as in
// "две тысячи" but "два миллиона".
struct Scale {
    std::uint64_t size;
    Forms forms;
    bool feminine;
};

// Must run from largest to smallest: `number_words` takes each group off the front and passes the
// remainder on.
constexpr std::array<Scale, 4> SCALES = {{
    {1'000'000'000'000ULL, {"триллион", "триллиона", "триллионов"}, false},
    {1'000'000'000ULL, {"миллиард", "миллиарда", "миллиардов"}, false},
    {1'000'000ULL, {"миллион", "миллиона", "миллионов"}, false},
    {1'000ULL, {"тысяча", "тысячи", "тысяч"}, true},
}};

// Names of the whole and hundredth parts. Only the fraction stores a gender; `amount_words`
// chooses that of the whole part itself.
struct Units {
    Forms whole;
    Forms fraction;
    bool fraction_feminine;
};

// Indexed by the numeric value of `Currency`, so the order of entries has to follow that
// enumeration.
constexpr std::array<Units, 4> CURRENCY_UNITS = {{
    {{"рубль", "рубля", "рублей"}, {"копейка", "копейки", "копеек"}, true},
    {{"доллар США", "доллара США", "долларов США"}, {"цент", "цента", "центов"}, false},
    {{"евро", "евро", "евро"}, {"цент", "цента", "центов"}, false},
    // A plain number has only two forms: one, and every other count.
    {{"целая", "целых", "целых"}, {"сотая", "сотых", "сотых"}, true},
}};

// The teens are tested first, since 11 to 14 take the last form despite their final digit: 1 and
// 21 give "рубль", 3 gives "рубля", 12, 111 and 0 give "рублей".
std::string_view form(std::uint64_t n, const Forms& forms) {
    const std::uint64_t last2 = n % 100;
    if (last2 >= 11 && last2 <= 14) return forms[2];
    const std::uint64_t last = n % 10;
    if (last == 1) return forms[0];
    if (last >= 2 && last <= 4) return forms[1];
    return forms[2];
}

// The space goes in only between words, so callers can join groups without leading or trailing
// blanks.
void append(std::string& out, std::string_view word) {
    if (word.empty()) return;
    if (!out.empty()) out += ' ';
    out += word;
}

// Byte length of a UTF-8 character from its first byte; a continuation byte must not be passed, as
// it would read as a two-byte lead.
std::size_t lead_length(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    return 2;
}

}  // namespace

// Words for the last three digits of `n`, without a scale name: 215 gives "двести пятнадцать", 342
// in the feminine "триста сорок две". Zero gives an empty list, which lets `number_words` leave
// out empty groups.
std::vector<std::string_view> triad(std::uint32_t n, bool feminine) {
    std::vector<std::string_view> words;
    n %= 1000;
    if (n >= 100) words.push_back(HUNDREDS[n / 100]);
    const std::uint32_t rest = n % 100;
    if (rest >= 10 && rest <= 19) {
        words.push_back(TEENS[rest - 10]);
        return words;
    }
    if (rest >= 20) words.push_back(TENS[rest / 10]);
    if (rest % 10 != 0) words.push_back((feminine ? UNITS_F : UNITS_M)[rest % 10]);
    return words;
}

// 21,002,000 takes 21 as "двадцать один миллион", then 2 as "две тысячи", and the zero remainder
// adds nothing. `feminine` affects only that last group; the scales bring their own gender.
std::string number_words(std::uint64_t n, bool feminine) {
    // Needs its own answer, because every group of zero is silent and the result would be empty.
    if (n == 0) return "ноль";
    std::string out;
    for (const Scale& s : SCALES) {
        if (n < s.size) continue;
        const std::uint64_t g = (n / s.size) % 1000;
        if (g != 0) {
            for (std::string_view w : triad(static_cast<std::uint32_t>(g), s.feminine)) append(out, w);
            append(out, form(g, s.forms));
        }
        n %= s.size;
    }
    for (std::string_view w : triad(static_cast<std::uint32_t>(n), feminine)) append(out, w);
    return out;
}

std::expected<std::string, Error> amount_words(double x, Currency currency, bool cents_in_words) {
    // The magnitude is tested, so the limit is the same for both signs; NaN and the infinities end
    // in the same error.
    const double a = std::fabs(x);
    if (!std::isfinite(a) || a >= MAX_AMOUNT)
        return std::unexpected(Error{Error::Kind::TooLarge, std::string(TOO_LARGE_TEXT)});
    // a × 100 is past the doubles' exact integers from 2^53 / 100 on, so the
    // whole part (exact below MAX_AMOUNT) is taken apart first.
    const double floor_a = std::floor(a);
    std::uint64_t whole = static_cast<std::uint64_t>(floor_a);
    auto frac = static_cast<std::uint64_t>(std::round((a - floor_a) * 100));
    // Rounding can fill the hundredths: 1.999 gives 100 of them, which becomes 2 whole and 0
    // hundredths.
    if (frac == 100) {
        ++whole;
        frac = 0;
    }
    // The remainder keeps the index inside the table for a value outside the enumeration.
    const Units& u = CURRENCY_UNITS[static_cast<std::size_t>(currency) % CURRENCY_UNITS.size()];
    // Negative zero gets no "минус", as it compares equal to 0.
    std::string out = std::signbit(x) && x != 0 ? "минус " : "";
    if (currency == Currency::None) {
        // The feminine agrees with "целая", which is written only with a fraction: 1.5 gives "Одна
        // целая пятьдесят сотых", while 1 gives just "Один".
        out += number_words(whole, frac != 0);
        if (frac != 0) {
            out += ' ';
            out += form(whole, u.whole);
            out += ' ';
            out += number_words(frac, true);
            out += ' ';
            out += form(frac, u.fraction);
        }
    } else {
        out += number_words(whole, false);
        out += ' ';
        out += form(whole, u.whole);
        out += ' ';
        if (cents_in_words) {
            out += number_words(frac, u.fraction_feminine);
        } else {
            // Both digits are written, so 5 shows as "05"; `frac` is at most 99 after the carry
            // above.
            out += static_cast<char>('0' + frac / 10);
            out += static_cast<char>('0' + frac % 10);
        }
        out += ' ';
        out += form(frac, u.fraction);
    }
    // Only the first character is raised, and a Cyrillic letter takes two bytes, so the split goes
    // by its length. `out` is not empty here because `number_words` gives at least "ноль".
    const std::size_t first = lead_length(static_cast<unsigned char>(out[0]));
    return tavrinel_unicode::casing::to_upper_utf8(std::string_view(out).substr(0, first)) + out.substr(first);
}

}  // namespace tavrinel_vizaza::propis
