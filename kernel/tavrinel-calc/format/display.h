// The two texts a cell has for the user: what the grid shows (display text)
// and what the formula bar shows when the cell is edited (edit text).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/format/render.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::display {

// The rendering conventions of a locale's display: comma-decimal locales
// group thousands with a no-break space.
numfmt::NumberLocale number_locale(const locale::Locale& loc);

std::string display_in(const value::Value& v, std::string_view code, const locale::Locale& loc, date::DateSystem dates);
std::string display(const value::Value& v, std::string_view code, const locale::Locale& loc);

// `formula`: the cell's canonical formula text, with or without its "=".
std::string edit_text_in(std::optional<std::string_view> formula, const value::Value& v, std::string_view code,
                         const locale::Locale& loc, date::DateSystem dates);

// A format code made ready once for the cells of a block that share it:
// the code is looked up and its sections parsed once, not per cell. Gives
// what display_in and edit_text_in give for the same code.
class CellFormat {
  public:
    CellFormat(std::string_view code, const locale::Locale& loc, date::DateSystem dates);

    std::string display(const value::Value& v) const;
    // `formula` as in edit_text_in.
    std::string edit_text(std::optional<std::string_view> formula, const value::Value& v) const;

  private:
    std::string code_;                              // as shown
    std::shared_ptr<const numfmt::Code> number_;    // what numbers are shown through, in the locale's form
    std::shared_ptr<const numfmt::Code> sections_;  // the code as shown, for the edit text of dates
    const locale::Locale* loc_;
    date::DateSystem dates_;
    bool general_ = false;
    bool percent_edit_ = false;
};

// Up to 15 significant digits, never an exponent between 1e-9 and 1e15.
std::string full_number(double x, char32_t decimal);

// A General number shortened to what `fits` accepts, as a narrow cell shows
// it: `full_number` when it fits, else fewer decimals (the last one shown
// rounded half away from zero, trailing zeros dropped) while a significant
// digit is left, else the exponent form with fewer mantissa decimals down to
// none ("1,23E+11", "1E-07"). Nothing when not even a bare exponent form
// fits; the cell then shows hashes.
std::optional<std::string> fit_general(double x, char32_t decimal, const std::function<bool(std::string_view)>& fits);

}  // namespace tavrinel_calc::display
