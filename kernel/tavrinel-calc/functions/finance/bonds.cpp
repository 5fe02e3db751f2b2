// The coupon calendar, coupon bonds, discount securities and accrued interest.
#include <algorithm>
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/finance/finance.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/time/time.h"
#include "tavrinel-calc/functions/time/workdays.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::finance {

namespace {

// quasi_fraction gives up after this many periods, whatever the dates.
static constexpr int MAX_QUASI_PERIODS = 4002;

// Dates past 9999-12-31 (or before 1900) have no calendar to count on: the
// schedules and year fractions would walk without end.
bool in_calendar(std::int64_t d) {
    return d >= 0 && d <= time::LAST_SERIAL;
}

bool last_day(std::int64_t serial) {
    date::Ymd d = date::from_serial(serial);
    return d.day == time::days_in_month(d.year, d.month);
}

// Day 31 counts as 30 at either end, but the end of February is left alone: 31 January to 28
// February is 30 + 28 - 30 = 28 days.
std::int64_t european(std::int64_t a, std::int64_t b) {
    date::Ymd p = date::from_serial(a), q = date::from_serial(b);
    return 360 * (q.year - p.year) + 30 * (std::int64_t(q.month) - p.month) + std::min<std::int64_t>(q.day, 30) -
           std::min<std::int64_t>(p.day, 30);
}

// Checks the dates and the basis before the cast to unsigned, which would turn a negative basis
// into a huge one.
std::optional<double> year_frac(std::int64_t a, std::int64_t b, std::int64_t basis) {
    if (!in_calendar(a) || !in_calendar(b) || basis < 0 || basis > 4) return std::nullopt;
    return time::year_frac(a, b, std::uint64_t(basis));
}

// A, E and DSC of the coupon period around settlement.
struct Period {
    // Days from the previous coupon to settlement, the length of the coupon period, and days from
    // settlement to the next coupon.
    double a, e, dsc;
};

// Under basis 2 and 3 the elapsed and remaining days are real calendar days while the period
// length is nominal, so a + dsc need not equal e. Basis 1 takes all three from the calendar.
Period period_of(std::int64_t s, const Schedule& c, int f, int basis) {
    double e360 = 360.0 / f;
    switch (basis) {
        case 0: {
            double a = double(days360(c.pcd, s));
            // The remaining days are the complement of the elapsed ones, not a count of their own,
            // so the two add up to e.
            return {a, e360, e360 - a};
        }
        case 1:
            return {double(s - c.pcd), double(c.ncd - c.pcd), double(c.ncd - s)};
        case 2:
            return {double(s - c.pcd), e360, double(c.ncd - s)};
        case 3:
            return {double(s - c.pcd), 365.0 / f, double(c.ncd - s)};
        default:
            return {double(european(c.pcd, s)), e360, double(european(s, c.ncd))};
    }
}

}  // namespace

std::int64_t add_months(std::int64_t serial, std::int64_t months, bool end_of_month) {
    date::Ymd d = date::from_serial(serial);
    // Counts months from January of year 0, so that a step across a year end is plain addition.
    std::int64_t t = 12 * d.year + (std::int64_t(d.month) - 1) + months;
    // Rounds down for negative totals as well: t = -1 gives year -1 and, on the next line, month
    // 12.
    std::int64_t y = t >= 0 ? t / 12 : -((-t + 11) / 12);
    auto m = std::uint32_t(t - 12 * y + 1);
    std::uint32_t length = time::days_in_month(y, m);
    // A day the target month lacks is cut to its last day, so 31 January plus one month is the end
    // of February. With end_of_month the last day is forced: 28 February 2023 plus six months is
    // 31 August.
    std::uint32_t day = end_of_month || d.day > length ? length : d.day;
    return date::serial(y, m, day);
}

std::int64_t days360(std::int64_t a, std::int64_t b) {
    date::Ymd p = date::from_serial(a), q = date::from_serial(b);
    std::int64_t d1 = p.day, d2 = q.day;
    auto feb_end = [](const date::Ymd& d) { return d.month == 2 && d.day == time::days_in_month(d.year, 2); };
    std::int64_t months = 360 * (q.year - p.year) + 30 * (std::int64_t(q.month) - p.month);
    // The last day of February counts as day 30. When both dates are such days only the whole
    // months remain, so 28 February 2023 to 29 February 2024 is 360.
    if (feb_end(p)) {
        if (feb_end(q)) return months;
        d1 = 30;
    } else if (d1 == 31) {
        d1 = 30;
    }
    // Has to follow the change to d1. An end on day 31 is cut only when the start stands at 30: 30
    // January to 31 March is 60 days, 15 January to 31 March is 76.
    if (d2 == 31 && d1 >= 30) d2 = 30;
    return months + d2 - d1;
}

std::int64_t days360_european(std::int64_t a, std::int64_t b) {
    return european(a, b);
}

// Gives calendar days for every basis but 4, including 0. Callers with basis 0 have to count
// through days360 themselves, as duration does.
std::int64_t day_count(std::int64_t a, std::int64_t b, int basis) {
    return basis == 4 ? european(a, b) : b - a;
}

// Reads settlement, maturity, frequency and basis, and checks them for all coupon functions. p is
// the position of the basis, with the frequency just before it: 3 for coup, 6 for price_fn.
std::expected<CoupArgs, ErrorKind> coup_args(Args args, std::size_t p) {
    std::int64_t v[4] = {0, 0, 0, 0};
    std::size_t at[4] = {0, 1, p - 1, p};
    for (int i = 0; i < 4; ++i) {
        // Without a basis the initial 0 stands.
        if (i == 3 && !given(args, at[3])) break;
        // A missing argument stays 0, which the checks below refuse for the frequency.
        if (at[i] >= args.size()) continue;
        TAVRINEL_LET(x, number_arg(args[at[i]]));
        v[i] = num::trunc_i64(x);
    }
    if (!(v[0] < v[1]) || (v[2] != 1 && v[2] != 2 && v[2] != 4) || v[3] < 0 || v[3] > 4 || v[0] < 0)
        return std::unexpected(ErrorKind::Num);
    // Testing maturity is enough, since settlement is already known to be earlier and not
    // negative.
    if (!in_calendar(v[1])) return std::unexpected(ErrorKind::Num);
    return CoupArgs{v[0], v[1], int(v[2]), int(v[3])};
}

// Walks back from maturity to find the coupon dates on either side of settlement and the number of
// coupons still to come. Needs s before m and f of 1, 2 or 4, so that the step is a whole number
// of months.
Schedule schedule(std::int64_t s, std::int64_t m, int f) {
    std::int64_t step = 12 / f;
    bool eom = last_day(m);
    // Each date is taken from maturity itself, not from its neighbour. Chained steps would carry a
    // day shortened by February into all earlier dates.
    auto coupon = [&](std::int64_t k) { return add_months(m, -k * step, eom); };
    date::Ymd a = date::from_serial(s), b = date::from_serial(m);
    std::int64_t months = 12 * (b.year - a.year) + (std::int64_t(b.month) - a.month);
    // Counted straight from the month difference, then mended by a step or two.
    std::int64_t k = std::max<std::int64_t>(1, months / step);
    while (k > 1 && coupon(k - 1) <= s) --k;
    while (coupon(k) > s) ++k;
    // k is the smallest step that lands on or before s, so a settlement on a coupon date has that
    // date as its previous coupon. With maturity 15 November 2027, two coupons a year and
    // settlement 1 March 2026, the month difference of 20 gives k = 3, mended to 4: previous
    // coupon 15 November 2025, next 15 May 2026, four left.
    return {coupon(k), coupon(k - 1), k};
}

// Measures the span from one date to another in coupon periods, for stretches that do not fit the
// regular calendar. It lays regular periods end to end from anchor and adds the share of each that
// the span covers. Backwards, to must not lie after anchor; forwards, from must not lie before it,
// or that part goes uncounted.
double quasi_fraction(std::int64_t from, std::int64_t to, std::int64_t anchor, int f, int basis, bool forward) {
    if (from >= to) return 0;
    std::int64_t step = 12 / f;
    bool eom = last_day(anchor);
    double sum = 0;
    for (std::int64_t j = 0; j < MAX_QUASI_PERIODS; ++j) {
        std::int64_t a = forward ? add_months(anchor, j * step, eom) : add_months(anchor, -(j + 1) * step, eom);
        std::int64_t b = forward ? add_months(anchor, (j + 1) * step, eom) : add_months(anchor, -j * step, eom);
        // Clips the period to the span. Going back from 15 October with two coupons a year and
        // basis 0, a span starting 15 January covers 180/180 of the first period and 90/180 of the
        // second, 1.5 in all.
        std::int64_t lo = std::max(from, a), hi = std::min(to, b);
        if (lo < hi) {
            double days = basis == 0   ? double(days360(lo, hi))
                          : basis == 4 ? double(european(lo, hi))
                                       : double(hi - lo);
            // Only basis 1 divides by the period's real length; the others use a nominal one.
            double e = basis == 1 ? double(b - a) : basis == 3 ? 365.0 / f : 360.0 / f;
            sum += days / e;
        }
        // Stops at the period that reaches the far end of the span.
        if (forward ? b >= to : from >= a) break;
    }
    return sum;
}

Value coup(Args a, Coupon::Ask kind) {
    TAVRINEL_LET(c, coup_args(a, 3));
    Schedule sc = schedule(c.settlement, c.maturity, c.frequency);
    // Held as a double so that 365 / f keeps its fraction: 182.5 for two coupons a year.
    double f = c.frequency;
    std::int64_t s = c.settlement;
    switch (kind) {
        case 0:
            return Value(double(sc.pcd));
        case 1:
            return Value(double(sc.ncd));
        case 2:
            return Value(double(sc.count));
        case 3:
            return number_result(c.basis == 0   ? double(days360(sc.pcd, s))
                                 : c.basis == 4 ? double(european(sc.pcd, s))
                                                : double(s - sc.pcd));
        case 4:
            return number_result(c.basis == 1 ? double(sc.ncd - sc.pcd) : c.basis == 3 ? 365 / f : 360 / f);
        default:
            // Basis 0 takes the rest of the nominal period, as period_of does, so that days before
            // and after settlement add up to its length.
            return number_result(c.basis == 0   ? 360 / f - double(days360(sc.pcd, s))
                                 : c.basis == 4 ? double(european(s, sc.ncd))
                                                : double(sc.ncd - s));
    }
}

// --- coupon bonds ---

namespace {

// Discounts the remaining coupons and the redemption to settlement, then takes off the interest
// accrued since the previous coupon. The result is the price without accrued interest, in the
// units of redemption, with coupons figured on 100.
double price_on(std::int64_t s, const Schedule& sc, double rate, double yld, double redemption, int f, int basis) {
    Period p = period_of(s, sc, f, basis);
    // c is one coupon, v the growth over one period, and t the part of a period left until the
    // next coupon.
    double c = 100 * rate / f, v = 1 + yld / f, t = p.dsc / p.e;
    double n = double(sc.count);
    // With a single payment left, interest is simple instead of compounded. At settlement on the
    // previous coupon date, with rate and yield 0.06 and f = 2, this is 103 / 1.03 = 100.
    if (sc.count == 1) return (redemption + c) / (1 + t * yld / f) - c * p.a / p.e;
    double sum = redemption / std::pow(v, n - 1 + t);
    // The first coupon is t periods away and each later one a full period more. The redemption
    // above shares the exponent of the last coupon.
    for (std::int64_t k = 1; k <= sc.count; ++k) sum += c / std::pow(v, double(k) - 1 + t);
    return sum - c * p.a / p.e;
}

// The arguments after the coupon ones, read in order; the first error wins.
template <std::size_t N>
std::expected<std::array<double, N>, ErrorKind> rest(Args a, std::array<std::size_t, N> at) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        // An argument that was not passed leaves 0 in its place, for the caller's range checks to
        // judge.
        if (at[i] >= a.size()) continue;
        TAVRINEL_LET(x, number_arg(a[at[i]]));
        out[i] = x;
    }
    return out;
}

}  // namespace

// Checks nothing itself: settlement must come before maturity, both within the calendar, with f
// and basis already in range.
double bond_price(std::int64_t s, std::int64_t m, double rate, double yld, double redemption, int f, int basis) {
    return price_on(s, schedule(s, m, f), rate, yld, redemption, f, basis);
}

Value price_fn(Args a) {
    // Read before the rate, yield and redemption, so an error in the dates, frequency or basis is
    // the one reported.
    TAVRINEL_LET(c, coup_args(a, 6));
    TAVRINEL_LET(r, rest<3>(a, {2, 3, 4}));
    auto [rate, yld, redemption] = r;
    if (!(redemption > 0) || rate < 0 || yld < 0) return Value(ErrorKind::Num);
    return number_result(bond_price(c.settlement, c.maturity, rate, yld, redemption, c.frequency, c.basis));
}

Value yield_fn(Args a) {
    TAVRINEL_LET(c, coup_args(a, 6));
    TAVRINEL_LET(r, rest<3>(a, {2, 3, 4}));
    auto [rate, pr, redemption] = r;
    if (rate < 0 || !(pr > 0) || !(redemption > 0)) return Value(ErrorKind::Num);
    int f = c.frequency;
    Schedule sc = schedule(c.settlement, c.maturity, f);
    // With one coupon left interest is simple, so the yield follows directly without a search.
    // Paying 100 at the start of the period for a 0.06 coupon and 100 back, with f = 2, gives 3 /
    // 100 * 2 = 0.06.
    if (sc.count == 1) {
        Period p = period_of(c.settlement, sc, f, c.basis);
        double cp = 100 * rate / f, dsr = p.e - p.a, paid = pr + cp * p.a / p.e;
        return number_result((redemption + cp - paid) / paid * f * p.e / dsr);
    }
    // Otherwise the yield is the root of price minus pr. The schedule does not depend on the
    // yield, so it is built once outside the function being solved.
    auto root = solve([&](double y) { return price_on(c.settlement, sc, rate, y, redemption, f, c.basis) - pr; },
                      std::max(rate, 0.05), 200);
    if (!root) return Value(ErrorKind::Num);
    return number_result(*root);
}

// Averages the payment times, weighting each by its present value. The total price cancels out, so
// neither price nor redemption is an argument and the face is taken as 100.
Value duration(Args a, Duration::Kind kind) {
    TAVRINEL_LET(c, coup_args(a, 5));
    TAVRINEL_LET(r, rest<2>(a, {2, 3}));
    auto [coupon, yld] = r;
    if (coupon < 0 || yld < 0) return Value(ErrorKind::Num);
    int f = c.frequency;
    std::int64_t s = c.settlement;
    Schedule sc = schedule(s, c.maturity, f);
    double e, dsc;
    switch (c.basis) {
        case 1:
            e = double(sc.ncd - sc.pcd), dsc = double(sc.ncd - s);
            break;
        case 3:
            e = 365.0 / f, dsc = double(sc.ncd - s);
            break;
        case 0:
            e = 360.0 / f, dsc = e - double(days360(sc.pcd, s));
            break;
        default:
            // Serves basis 2 and 4; day_count tells them apart.
            e = 360.0 / f, dsc = double(day_count(s, sc.ncd, c.basis));
            break;
    }
    double v = 1 + yld / f, weighted = 0, total = 0;
    for (std::int64_t k = 1; k <= sc.count; ++k) {
        double t = double(k) - 1 + dsc / e;
        // The last coupon comes together with the face value.
        double flow = 100 * coupon / f + (k == sc.count ? 100 : 0);
        double pv = flow / std::pow(v, t);
        weighted += t * pv;
        total += pv;
    }
    // Times are in coupon periods, so dividing by f gives years: a single payment one period away
    // with f = 2 has a duration of 0.5. The other kind divides once more by the growth per period.
    double d = weighted / total / f;
    return number_result(kind == 0 ? d : d / v);
}

namespace {

struct Odd {
    std::vector<double> x;  // the numbers, dates made whole
    std::int64_t d[4];
    int f, basis;
};

// Shared argument reading for the bonds with an irregular first or last period. The dates must
// come first in the list, and the frequency and basis take its last two places.
std::expected<Odd, ErrorKind> odd_args(Args a, std::size_t count, std::size_t date_count) {
    static constexpr double DEFAULTS[] = {0};
    TAVRINEL_LET(v, nums(a, count, DEFAULTS));
    Odd o;
    o.x = std::move(v);
    double f = trunc(o.x[count - 2]), basis = trunc(o.x[count - 1]);
    if ((f != 1 && f != 2 && f != 4) || !(basis >= 0 && basis <= 4)) return std::unexpected(ErrorKind::Num);
    o.f = int(f);
    o.basis = int(basis);
    for (std::size_t i = 0; i < date_count; ++i) {
        o.d[i] = num::trunc_i64(o.x[i]);
        // The period loops that follow step from date to date, so each date has to lie in the
        // calendar before they start.
        if (!in_calendar(o.d[i])) return std::unexpected(ErrorKind::Num);
    }
    return o;
}

struct OddFirst {
    // The first three are measured in coupon periods: issue to first coupon, issue to settlement,
    // and settlement to first coupon. nq is the number of regular coupons after the first.
    double dfc, a, dsc, nq;
};

OddFirst odd_first(std::int64_t s, std::int64_t m, std::int64_t issue, std::int64_t first, int f, int basis) {
    // All three spans are laid back from the first coupon date, so they share the same period
    // boundaries. An issue one and a half periods before it gives dfc = 1.5, and a first payment
    // of one and a half coupons.
    OddFirst o{quasi_fraction(issue, first, first, f, basis, false), quasi_fraction(issue, s, first, f, basis, false),
               quasi_fraction(s, first, first, f, basis, false), 0};
    // If the first coupon falls on a month end, the regular ones after it do too. Maturity itself
    // is included in the count: a first coupon on 15 October 2025 and maturity on 15 October 2027
    // with f = 2 gives nq = 4.
    bool eom = last_day(first);
    std::int64_t step = 12 / f;
    // Maturity lies within the calendar, so this stays below 40,000 steps.
    for (std::int64_t k = 1; add_months(first, k * step, eom) <= m; ++k) o.nq = double(k);
    return o;
}

double oddf_price(const OddFirst& o, double rate, double yld, double redemption, int f) {
    double c = 100 * rate / f, v = 1 + yld / f;
    // The irregular first coupon is scaled by its length and discounted over the time to its date.
    // The regular coupons follow one period apart, and the redemption is paid with the last of
    // them.
    double p = o.dfc * c / std::pow(v, o.dsc);
    for (double k = 1; k <= o.nq; ++k) p += c / std::pow(v, k + o.dsc);
    return p + redemption / std::pow(v, o.dsc + o.nq) - c * o.a;
}

}  // namespace

Value oddfprice(Args a) {
    TAVRINEL_LET(o, odd_args(a, 9, 4));
    auto [s, m, issue, first] = o.d;
    double rate = o.x[4], yld = o.x[5], redemption = o.x[6];
    // The dates have to run issue, settlement, first coupon, maturity; only the last two may
    // coincide.
    if (m < first || issue >= s || s >= first || rate < 0 || yld < 0 || !(redemption > 0)) return Value(ErrorKind::Num);
    return number_result(oddf_price(odd_first(s, m, issue, first, o.f, o.basis), rate, yld, redemption, o.f));
}

Value oddfyield(Args a) {
    TAVRINEL_LET(o, odd_args(a, 9, 4));
    auto [s, m, issue, first] = o.d;
    double rate = o.x[4], pr = o.x[5], redemption = o.x[6];
    if (m < first || issue >= s || s >= first || rate < 0 || !(pr > 0) || !(redemption > 0))
        return Value(ErrorKind::Num);
    // The spans do not depend on the yield, so they are worked out once and reused for each trial
    // value.
    OddFirst q = odd_first(s, m, issue, first, o.f, o.basis);
    auto root =
        solve([&](double y) { return oddf_price(q, rate, y, redemption, o.f) - pr; }, std::max(rate, 0.05), 200);
    if (!root) return Value(ErrorKind::Num);
    return number_result(*root);
}

namespace {

// Prices or solves a bond whose only remaining payment is at maturity, after an irregular last
// period. Interest is simple, so price and yield are each a direct formula and no search is
// needed.
Value odd_last(Args a, bool price) {
    TAVRINEL_LET(o, odd_args(a, 8, 3));
    auto [s, m, last, unused] = o.d;
    (void)unused;
    // x is the yield when a price is wanted and the price when a yield is wanted, so the check
    // below allows zero only in the first case.
    double rate = o.x[3], x = o.x[4], redemption = o.x[5];
    int f = o.f;
    if (s >= m || last >= s || rate < 0 || (price ? x < 0 : !(x > 0)) || !(redemption > 0))
        return Value(ErrorKind::Num);
    // The spans are laid forward from the last regular coupon: the whole odd period, the part
    // accrued by settlement, and the part still to run.
    double dc = quasi_fraction(last, m, last, f, o.basis, true);
    double acc = quasi_fraction(last, s, last, f, o.basis, true);
    double dsc = quasi_fraction(s, m, last, f, o.basis, true);
    double c = 100 * rate / f;
    if (price) return number_result((redemption + dc * c) / (1 + dsc * x / f) - c * acc);
    // Gain over the amount paid, accrued interest included, brought to a yearly rate. With dc = 1,
    // acc = dsc = 0.5, c = 3 and f = 2, a yield of 0.06 prices at about 99.978, and this formula
    // leads back to 0.06.
    return number_result(f * ((redemption + dc * c) - (x + acc * c)) / (x + acc * c) / dsc);
}

}  // namespace

Value oddlprice(Args a) {
    return odd_last(a, true);
}
Value oddlyield(Args a) {
    return odd_last(a, false);
}

// --- discount securities and accrued interest ---

Value tbill(Args a, Tbill::Ask kind) {
    TAVRINEL_LET(v, number_args<3>(a));
    double s = trunc(v[0]), m = trunc(v[1]), x = v[2];
    double dsm = m - s;
    // Allows up to 365 days. Equal dates pass here, so the branch that divides by the day count
    // has to refuse them itself.
    if (!(x > 0) || s > m || dsm > 365) return Value(ErrorKind::Num);
    // The price per 100 at discount rate x: 0.05 over 90 days gives 98.75. In case 1, x is already
    // a price and p is not used.
    double p = 100 * (1 - x * dsm / 360);
    switch (kind) {
        case 0:
            return p > 0 ? number_result(p) : Value(ErrorKind::Num);
        case 1:
            return dsm == 0 ? Value(ErrorKind::Num) : number_result((100 - x) / x * 360 / dsm);
        default: {
            // Up to 182 days the yield is simple interest on a 365-day year. Longer bills take the
            // positive root of a quadratic that compounds after half a year.
            if (dsm <= 182) return number_result(365 * x / (360 - x * dsm));
            double y = dsm / 365;
            // Here dsm is at least 183, so y is above one half and the divisor stays positive.
            return number_result((std::sqrt(y * y - (1 - 100 / p) * (2 * y - 1)) - y) / (y - 0.5));
        }
    }
}

Value discount(Args a, Discounted::Ask kind) {
    TAVRINEL_LET(v, number_args<4>(a));
    std::int64_t basis = 0;
    if (given(a, 4)) {
        TAVRINEL_LET(b, number_arg(a[4]));
        basis = num::trunc_i64(b);
    }
    std::int64_t s = num::trunc_i64(v[0]), m = num::trunc_i64(v[1]);
    double x = v[2], y = v[3];
    if (s >= m || !(x > 0) || !(y > 0) || basis < 0 || basis > 4) return Value(ErrorKind::Num);
    // Gives nothing for dates outside the calendar, which the checks above do not cover at the
    // upper end.
    auto yf = year_frac(s, m, basis);
    if (!yf) return Value(ErrorKind::Num);
    switch (kind) {
        case 0:
            // The gain is measured against the redemption y here and against the price x in the
            // next case. For 95 and 100 over half a year that is 0.1 and about 0.105.
            return number_result((y - x) / y / *yf);
        case 1:
        case 4:
            return number_result((y - x) / x / *yf);
        case 2: {
            // The share of the final amount left after the discount. At zero or less no final
            // amount could match the investment, hence Num.
            double q = 1 - y * *yf;
            return q > 0 ? number_result(x / q) : Value(ErrorKind::Num);
        }
        default:
            return number_result(y * (1 - x * *yf));
    }
}

Value at_maturity(Args a, AtMaturity::Ask kind) {
    static constexpr double DEFAULTS[] = {0};
    TAVRINEL_LET(v, nums(a, 6, DEFAULTS));
    std::int64_t s = num::trunc_i64(v[0]), m = num::trunc_i64(v[1]), issue = num::trunc_i64(v[2]),
                 basis = num::trunc_i64(v[5]);
    double rate = v[3], x = v[4];
    if (!(s < m) || !(rate >= 0) || !(x >= 0) || basis < 0 || basis > 4) return Value(ErrorKind::Num);
    // Three spans: the whole life for interest paid at maturity, issue to settlement for interest
    // accrued, and settlement to maturity for the investor's holding time.
    auto b = year_frac(issue, m, basis), acc = year_frac(issue, s, basis), d = year_frac(s, m, basis);
    if (!b || !acc || !d) return Value(ErrorKind::Num);
    // Principal and all interest arrive at maturity, are discounted with simple interest, and lose
    // what accrued before settlement. With rate and yield 0.06, one year of life and settlement
    // halfway, the price is 106 / 1.03 - 3, about 99.91.
    if (kind == 1) return number_result((100 + 100 * *b * rate) / (1 + *d * x) - 100 * *acc * rate);
    // The same relation solved for the yield, per 1 of face value, which is why the price is
    // divided by 100.
    return number_result(((1 + *b * rate) - (x / 100 + *acc * rate)) / (x / 100 + *acc * rate) / *d);
}

Value accrint(Args a) {
    static constexpr double DEFAULTS[] = {0};
    TAVRINEL_LET(v, nums(a, 7, DEFAULTS));
    std::int64_t issue = num::trunc_i64(v[0]), s = num::trunc_i64(v[2]), f = num::trunc_i64(v[5]),
                 basis = num::trunc_i64(v[6]);
    double rate = v[3], par = v[4];
    if (!(rate > 0) || !(par > 0) || (f != 1 && f != 2 && f != 4) || basis < 0 || basis > 4 || issue >= s)
        return Value(ErrorKind::Num);
    auto y = year_frac(issue, s, basis);
    if (!y) return Value(ErrorKind::Num);
    // Interest is simple over the whole span from issue: a rate of 0.1 on 1000 for half a year
    // gives 50.
    return number_result(rate * par * *y);
}

Value accrintm(Args a) {
    static constexpr double DEFAULTS[] = {1000, 0};
    TAVRINEL_LET(v, nums(a, 5, DEFAULTS));
    // Settlement is the second argument here, not the third as in accrint, and there is no
    // frequency.
    std::int64_t issue = num::trunc_i64(v[0]), s = num::trunc_i64(v[1]), basis = num::trunc_i64(v[4]);
    double rate = v[2], par = v[3];
    if (!(rate > 0) || !(par > 0) || basis < 0 || basis > 4 || issue >= s) return Value(ErrorKind::Num);
    auto y = year_frac(issue, s, basis);
    if (!y) return Value(ErrorKind::Num);
    return number_result(rate * par * *y);
}

}  // namespace tavrinel_calc::functions::finance
