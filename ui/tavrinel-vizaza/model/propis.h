#pragma once
// Numbers and amounts in Russian words, as invoices and payment orders spell
// them out: "Одна тысяча двести тридцать четыре рубля 56 копеек".
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::propis {

// Roubles, US dollars, euros, or a plain number with its hundredths.
enum class Currency : std::uint8_t { Roubles, Dollars, Euros, None };

// From here on a number has no scale word left (10^15 would be a quadrillion).
inline constexpr double MAX_AMOUNT = 1e15;

struct Error {
    enum class Kind : std::uint8_t { TooLarge };
    Kind kind = Kind::TooLarge;
    std::string text;
};

inline constexpr std::string_view TOO_LARGE_TEXT = "Число слишком большое для записи прописью";

// The words of 0 to 999 (hundreds, then tens and units or one word of 10 to
// 19); 0 gives none.
std::vector<std::string_view> triad(std::uint32_t n, bool feminine);
// Every scale group with its own gender, "ноль" only for 0.
std::string number_words(std::uint64_t n, bool feminine);
// The amount rounded to hundredths, halves away from zero, in words with the
// currency's units; the first letter upper case.
std::expected<std::string, Error> amount_words(double x, Currency currency, bool cents_in_words);

}  // namespace tavrinel_vizaza::propis
