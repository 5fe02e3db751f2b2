// CONVERT: units of one quantity, with decimal and binary prefixes.
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/engineering/engineering.h"
#include "tavrinel-calc/functions/number_args.h"

namespace tavrinel_calc::functions::engineering {

namespace {

// The quantity a unit measures. Conversion is allowed only within one quantity, and the value also
// decides how prefixes scale and whether the kelvin path is taken.
enum class Q {
    Mass,
    Distance,
    Time,
    Pressure,
    Force,
    Energy,
    Power,
    Magnetism,
    Temperature,
    Volume,
    Area,
    Information,
    Speed
};

// One row of the unit table: its accepted spellings and its size in the base unit of its quantity.
struct Unit {
    // Unused slots stay empty and have to be skipped when matching. The first name also identifies
    // the temperature scales in to_kelvin and from_kelvin, so its position matters there.
    std::array<std::string_view, 3> names;
    // Multiplying by this gives the base unit, as in 1 mi = 1609.344 m. The temperature rows with
    // 0 are converted by formula, and their factor is not read.
    double factor;
    Q q;
    // Whether a prefix may stand before the names. Where it is false, as for "ft", "kft" is not a
    // unit.
    bool prefixed;
};

// Table order is the order of the exact-name search.
constexpr Unit UNITS[] = {
    {{"g"}, 1, Q::Mass, true},
    {{"sg"}, 14593.90293720636, Q::Mass, false},
    {{"lbm"}, 453.59237, Q::Mass, false},
    {{"u"}, 1.66053904e-24, Q::Mass, true},
    {{"ozm"}, 28.349523125, Q::Mass, false},
    {{"grain"}, 0.06479891, Q::Mass, false},
    {{"cwt", "shweight"}, 45359.237, Q::Mass, false},
    {{"uk_cwt", "lcwt", "hweight"}, 50802.34544, Q::Mass, false},
    {{"stone"}, 6350.29318, Q::Mass, false},
    {{"ton"}, 907184.74, Q::Mass, false},
    {{"uk_ton", "LTON", "brton"}, 1016046.9088, Q::Mass, false},
    {{"m"}, 1, Q::Distance, true},
    {{"mi"}, 1609.344, Q::Distance, false},
    {{"Nmi"}, 1852, Q::Distance, false},
    {{"in"}, 0.0254, Q::Distance, false},
    {{"ft"}, 0.3048, Q::Distance, false},
    {{"yd"}, 0.9144, Q::Distance, false},
    {{"ang"}, 1e-10, Q::Distance, true},
    {{"ell"}, 1.143, Q::Distance, false},
    {{"ly"}, 9460730472580800, Q::Distance, true},
    {{"parsec", "pc"}, 3.08567758146719e16, Q::Distance, true},
    {{"Picapt", "Pica"}, 0.00035277777777777776, Q::Distance, false},
    {{"pica"}, 0.004233333333333333, Q::Distance, false},
    {{"survey_mi"}, 1609.3472186944373, Q::Distance, false},
    {{"yr"}, 31557600, Q::Time, false},
    {{"day", "d"}, 86400, Q::Time, false},
    {{"hr"}, 3600, Q::Time, false},
    {{"mn", "min"}, 60, Q::Time, false},
    {{"sec", "s"}, 1, Q::Time, true},
    {{"Pa", "p"}, 1, Q::Pressure, true},
    {{"atm", "at"}, 101325, Q::Pressure, true},
    {{"mmHg"}, 133.32236842105263, Q::Pressure, true},
    {{"psi"}, 6894.757293168361, Q::Pressure, false},
    {{"Torr"}, 133.32236842105263, Q::Pressure, false},
    {{"N"}, 1, Q::Force, true},
    {{"dyn", "dy"}, 1e-5, Q::Force, true},
    {{"lbf"}, 4.4482216152605, Q::Force, false},
    {{"pond"}, 0.00980665, Q::Force, true},
    {{"J"}, 1, Q::Energy, true},
    {{"e"}, 1e-7, Q::Energy, true},
    {{"c"}, 4.184, Q::Energy, true},
    {{"cal"}, 4.1868, Q::Energy, true},
    {{"eV", "ev"}, 1.602176634e-19, Q::Energy, true},
    {{"HPh", "hh"}, 2684519.5376961725, Q::Energy, false},
    {{"Wh", "wh"}, 3600, Q::Energy, true},
    {{"flb"}, 1.3558179483314003, Q::Energy, false},
    {{"BTU", "btu"}, 1055.05585262, Q::Energy, false},
    {{"HP", "h"}, 745.6998715822702, Q::Power, false},
    {{"PS"}, 735.49875, Q::Power, false},
    {{"W", "w"}, 1, Q::Power, true},
    {{"T"}, 1, Q::Magnetism, true},
    {{"ga"}, 0.0001, Q::Magnetism, true},
    {{"C", "cel"}, 0, Q::Temperature, false},
    {{"F", "fah"}, 0, Q::Temperature, false},
    {{"K", "kel"}, 1, Q::Temperature, true},
    {{"Rank"}, 0, Q::Temperature, false},
    {{"Reau"}, 0, Q::Temperature, false},
    {{"tsp"}, 4.92892159375e-6, Q::Volume, false},
    {{"tspm"}, 5e-6, Q::Volume, false},
    {{"tbs"}, 1.478676478125e-5, Q::Volume, false},
    {{"oz"}, 2.95735295625e-5, Q::Volume, false},
    {{"cup"}, 0.0002365882365, Q::Volume, false},
    {{"pt", "us_pt"}, 0.000473176473, Q::Volume, false},
    {{"uk_pt"}, 0.00056826125, Q::Volume, false},
    {{"qt"}, 0.000946352946, Q::Volume, false},
    {{"uk_qt"}, 0.0011365225, Q::Volume, false},
    {{"gal"}, 0.003785411784, Q::Volume, false},
    {{"uk_gal"}, 0.00454609, Q::Volume, false},
    {{"l", "L", "lt"}, 0.001, Q::Volume, true},
    {{"ang3", "ang^3"}, 1e-30, Q::Volume, true},
    {{"barrel"}, 0.158987294928, Q::Volume, false},
    {{"bushel"}, 0.03523907016688, Q::Volume, false},
    {{"ft3", "ft^3"}, 0.028316846592, Q::Volume, false},
    {{"in3", "in^3"}, 1.6387064e-5, Q::Volume, false},
    {{"m3", "m^3"}, 1, Q::Volume, true},
    {{"mi3", "mi^3"}, 4168181825.4405794, Q::Volume, false},
    {{"yd3", "yd^3"}, 0.764554857984, Q::Volume, false},
    {{"Nmi3", "Nmi^3"}, 6352182208, Q::Volume, false},
    {{"GRT", "regton"}, 2.8316846592, Q::Volume, false},
    {{"MTON"}, 1.13267386368, Q::Volume, false},
    {{"uk_acre"}, 4046.8564224, Q::Area, false},
    {{"us_acre"}, 4046.872609874252, Q::Area, false},
    {{"ang2", "ang^2"}, 1e-20, Q::Area, true},
    {{"ar"}, 100, Q::Area, true},
    {{"ft2", "ft^2"}, 0.09290304, Q::Area, false},
    {{"ha"}, 10000, Q::Area, false},
    {{"in2", "in^2"}, 0.00064516, Q::Area, false},
    {{"m2", "m^2"}, 1, Q::Area, true},
    {{"Morgen"}, 2500, Q::Area, false},
    {{"mi2", "mi^2"}, 2589988.110336, Q::Area, false},
    {{"Nmi2", "Nmi^2"}, 3429904, Q::Area, false},
    {{"yd2", "yd^2"}, 0.83612736, Q::Area, false},
    {{"bit"}, 1, Q::Information, true},
    {{"byte"}, 8, Q::Information, true},
    {{"admkn"}, 0.5147733333333333, Q::Speed, false},
    {{"kn"}, 0.5144444444444444, Q::Speed, false},
    {{"m/h", "m/hr"}, 0.0002777777777777778, Q::Speed, true},
    {{"m/s", "m/sec"}, 1, Q::Speed, true},
    {{"mph"}, 0.44704, Q::Speed, false},
};

struct Prefix {
    std::string_view text;
    double factor;
    // Marks the powers of two, which are accepted for information units only.
    bool binary;
};

// The order in which prefixes are tried.
constexpr Prefix PREFIXES[] = {
    {"Y", 1e24, false},   {"Z", 1e21, false},   {"E", 1e18, false},   {"P", 1e15, false},   {"T", 1e12, false},
    {"G", 1e9, false},    {"M", 1e6, false},    {"k", 1e3, false},    {"h", 1e2, false},    {"da", 1e1, false},
    {"e", 1e1, false},    {"d", 1e-1, false},   {"c", 1e-2, false},   {"m", 1e-3, false},   {"u", 1e-6, false},
    {"n", 1e-9, false},   {"p", 1e-12, false},  {"f", 1e-15, false},  {"a", 1e-18, false},  {"z", 1e-21, false},
    {"y", 1e-24, false},  {"Yi", 0x1p80, true}, {"Zi", 0x1p70, true}, {"Ei", 0x1p60, true}, {"Pi", 0x1p50, true},
    {"Ti", 0x1p40, true}, {"Gi", 0x1p30, true}, {"Mi", 0x1p20, true}, {"ki", 0x1p10, true},
};

// A unit name after lookup. The factor already includes any prefix, and row points into the
// constant table, so it stays valid after the text that was looked up is gone.
struct Resolved {
    double factor;
    const Unit* row;
};

bool named(const Unit& u, std::string_view s) {
    // Matching is case-sensitive, since "Pica" and "pica" are different units. The empty slots
    // must not match: for the name "k", the prefix "k" leaves an empty rest that would otherwise
    // equal the unused names of the first row.
    for (std::string_view n : u.names)
        if (!n.empty() && n == s) return true;
    return false;
}

// Resolves a unit name in two passes, first as a whole and then as prefix plus unit. The whole
// name has to win, or "min" could be taken for a prefix "m" before "in". Text that fits neither
// way gives nullopt.
std::optional<Resolved> unit(std::string_view name) {
    for (const Unit& u : UNITS)
        if (named(u, name)) return Resolved{u.factor, &u};
    // A prefix that leads nowhere does not end the search. "kibyte" first tries "k" with "ibyte",
    // which no row has, and later "ki" with "byte", giving 1024 * 8 = 8192 bits.
    for (const Prefix& p : PREFIXES) {
        if (!name.starts_with(p.text)) continue;
        std::string_view rest = name.substr(p.text.size());
        for (const Unit& u : UNITS) {
            if (!named(u, rest) || !u.prefixed) continue;
            if (p.binary) {
                // The break leaves only the unit loop, so the remaining prefixes are still tried.
                // "kim" is refused this way.
                if (u.q != Q::Information) break;
                return Resolved{p.factor * u.factor, &u};
            }
            // The prefix belongs to the length, so it is squared or cubed along with it: "km2" is
            // 1000² = 1e6 square metres and "cm3" is 1e-6 cubic metres. Units not written as a
            // power, such as "l" or "ar", take the prefix once, so "kl" is 1000 * 0.001 = 1.
            double f = p.factor;
            if (u.q == Q::Volume && rest.ends_with('3'))
                f = p.factor * p.factor * p.factor;
            else if (u.q == Q::Area && rest.ends_with('2'))
                f = p.factor * p.factor;
            return Resolved{f * u.factor, &u};
        }
    }
    return std::nullopt;
}

// Scales with their own zero point need an offset as well as a factor. 212 in "F" becomes 180 * 5
// / 9 + 273.15 = 373.15. Testing the row's first name covers the aliases too, so "fah" takes the
// same branch as "F".
double to_kelvin(double x, const Resolved& u) {
    std::string_view n = u.row->names[0];
    if (n == "C") return x + 273.15;
    if (n == "F") return ((x - 32) * 5) / 9 + 273.15;
    if (n == "Rank") return (x * 5) / 9;
    if (n == "Reau") return x * 1.25 + 273.15;
    // Only "K" gets this far. It is the one temperature that takes prefixes, so the factor may be
    // 0.001 for "mK".
    return x * u.factor;
}

// Undoes to_kelvin branch by branch, so a change to one scale has to be made in both functions:
// 373.15 gives 100 * 9 / 5 + 32 = 212 for "F".
double from_kelvin(double k, const Resolved& u) {
    std::string_view n = u.row->names[0];
    if (n == "C") return k - 273.15;
    if (n == "F") return ((k - 273.15) * 9) / 5 + 32;
    if (n == "Rank") return (k * 9) / 5;
    if (n == "Reau") return (k - 273.15) / 1.25;
    return k / u.factor;
}

}  // namespace

Value convert(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    TAVRINEL_LET(from, coerce::to_text(a[1]));
    TAVRINEL_LET(to, coerce::to_text(a[2]));
    auto f = unit(from.view()), t = unit(to.view());
    // An unknown name and two units of different quantities give the same NA error. This test also
    // has to come before f and t are used below.
    if (!f || !t || f->row->q != t->row->q) return Value(ErrorKind::NA);
    // Temperatures go through kelvin because a ratio of factors cannot express the offsets.
    if (f->row->q == Q::Temperature) return number_result(from_kelvin(to_kelvin(x, *f), *t));
    // Goes through the base unit: 1 "mi" to "km" is 1 * 1609.344 / 1000 = 1.609344.
    return number_result((x * f->factor) / t->factor);
}

}  // namespace tavrinel_calc::functions::engineering
