// Numbers and texts rendered through number-format codes, as a cell or the
// TEXT function shows them. Rendering never fails.
//
// For callers that render many values: `code_for` parses a code once per
// thread and keeps it, and `Code::format_number` renders without parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/numfmt.h"

namespace tavrinel_calc::numfmt {

struct NumberLocale {
    char32_t decimal = U'.';
    char32_t group = U',';
    // Month and day names in Russian where a section carries no locale tag.
    bool russian_names = false;
};

// The conventions of the TEXT function and of English display.
inline constexpr NumberLocale ENGLISH{U'.', U',', false};

// A code parsed once, with the layout of each section worked out, for
// rendering many values.
class Code {
  public:
    explicit Code(std::string_view text);
    ~Code();
    Code(Code&&) noexcept;
    Code& operator=(Code&&) noexcept;

    const std::vector<Section>& sections() const { return sections_; }

    std::string format_number(double x, const NumberLocale& loc, date::DateSystem dates) const;
    void append_number(std::string& out, double x, const NumberLocale& loc, date::DateSystem dates) const;
    std::string format_text(std::string_view text) const;
    // The section the number takes shows a date or time of a negative
    // value, which the 1900 system cannot hold.
    bool negative_date(double x, date::DateSystem dates) const;

    struct Layout;

  private:
    static constexpr std::size_t GENERAL = std::size_t(-1);
    // The section a number takes (GENERAL when none does) and the value it
    // shows there.
    std::pair<std::size_t, double> pick(double x) const;

    std::vector<Section> sections_;
    std::vector<Layout> layouts_;
    std::vector<std::size_t> candidates_;  // sections that are not text-only
    bool any_condition_ = false;
    // Every section is text-only ("@", "@\" шт\""): numbers show as General.
    bool text_only_ = false;
};

// The parsed code, from a per-thread cache of recently used codes.
std::shared_ptr<const Code> code_for(std::string_view text);

std::string format_number_in(double x, std::string_view code, const NumberLocale& loc, date::DateSystem dates);
std::string format_text(std::string_view text, std::string_view code);
bool negative_date_in(double x, std::string_view code, date::DateSystem dates);

// One section with the number as the caller chose it (its absolute value
// where the section shows no sign).
std::string render(const Section& section, double x, const NumberLocale& loc, date::DateSystem dates);

// The General text: at most 10 significant digits, "." as decimal point.
std::string general(double x);
// Exponent form with at most 5 decimals: "1.23457E+11".
std::string sci(double x);
// Half away from zero after a cut to 15 significant digits.
double round_to(double x, std::int32_t decimals);

// What a number that is not finite shows.
inline constexpr std::string_view NOT_FINITE = "#NUM!";

}  // namespace tavrinel_calc::numfmt
