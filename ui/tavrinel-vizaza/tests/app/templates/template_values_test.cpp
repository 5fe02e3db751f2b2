// What the thirty built-in templates compute, cell by cell, as their
// worked examples promise; the dated ones on a fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tpl = tavrinel_vizaza::app::templates;
namespace tm_ = tavrinel_calc::functions::time;
using namespace app_test;

// Noon UTC of a day, so every time zone near ours keeps the date.
tm_::Instant noon(int year, int month, int day) {
    // tm counts years from 1900 and months from 0, so 15 November 2026 is stored as 126, 10 and
    // 15.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // timegm reads the fields as UTC, whereas mktime would take them in the machine's own zone and
    // move the instant.
    return {static_cast<std::int64_t>(::timegm(&t)), 0};
}

// Kept outside the class because the clock function captures nothing and has to find the date
// here. Two FixedToday objects alive together would share this one date.
tm_::Instant today_is;
class FixedToday {
  public:
    // The date is stored before the clock is exchanged, so the new clock has its day from the
    // first call. The clock that was in use is kept for the destructor.
    FixedToday(int y, int m, int d) {
        today_is = noon(y, m, d);
        previous_ = tm_::set_clock([] { return today_is; });
    }
    // Runs also when a failed ASSERT leaves the test early, so the fixed date doesn't reach the
    // tests that follow.
    ~FixedToday() { tm_::set_clock(previous_); }

  private:
    tm_::Clock previous_;
};

// Turns a name such as "B11" into zero-based row and column. A name that can't be read is recorded
// as a failure and gives a default position, so the caller goes on.
refs::CellPos at(std::string_view a1) {
    auto p = refs::parse_ref(a1);
    EXPECT_TRUE(p) << a1;
    return p.value_or(refs::CellPos{});
}

// A number, or the shown text when `text` is set.
struct Want {
    const char* cell;
    double number = 0;
    // Null means that the number counts. An empty string is not null, so {"E2", 0, ""} wants a
    // cell that shows nothing, while {"E19", 0} wants the number zero. With a text set, the 0
    // before it is a filler and is not compared.
    const char* text = nullptr;
};

// Reads sheet 0 of the book. The failed ASSERT below ends this helper but not the test that called
// it, so later checks still run.
void expect_cells(const App& a, std::string_view id, std::initializer_list<Want> wants) {
    for (const Want& w : wants) {
        const auto p = at(w.cell);
        if (w.text) {
            EXPECT_EQ(a.book.text(0, p.row, p.col), w.text) << id << " " << w.cell;
            continue;
        }
        const auto v = a.book.value(0, p.row, p.col);
        // Null when the cell holds something other than a number, such as a text; the message then
        // gives what the cell shows.
        const double* x = std::get_if<double>(&v);
        ASSERT_TRUE(x) << id << " " << w.cell << " shows " << a.book.text(0, p.row, p.col);
        // Half a hundredth is allowed, so an amount must be right to the hundredth while
        // floating-point noise passes.
        EXPECT_NEAR(*x, w.number, 0.005) << id << " " << w.cell;
    }
}

App made(std::string_view id) {
    App a = blank_app();
    auto r = tpl::apply(a, id);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the app.
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
    return a;
}

void type(App& a, std::string_view cell, std::string_view input) {
    const auto p = at(cell);
    // Writes straight to sheet 0 of the book, past the app and its undo list.
    ASSERT_TRUE(a.book.set_input(0, p.row, p.col, input)) << cell;
}

TEST(HouseholdTemplates, TheWorkedExamplesCompute) {
    {
        App a = made("budget");
        expect_cells(a, "budget",
                     {{"B4", 97000},
                      {"C4", 93000},
                      {"D4", 107000},
                      {"E4", 297000},
                      {"B10", 69300},
                      {"C10", 66000},
                      {"D10", 71900},
                      {"E10", 207200},
                      {"B11", 27700},
                      {"C11", 27000},
                      {"D11", 35100},
                      {"E11", 89800},
                      {"B2", 0, "85\u00a0000 ₽"}});
        // C9 rises from 6,500 to 40,000, and the 33,500 more take the rest in C11 from 27,000 to
        // -6,500.
        type(a, "C9", "40000");
        expect_cells(a, "budget", {{"C11", -6500}});
    }
    {
        App a = made("expenses");
        expect_cells(a, "expenses",
                     {{"G2", 9460},
                      {"G3", 1850},
                      {"G4", 5600},
                      {"G5", 1750},
                      {"G6", 4200},
                      {"G7", 22860},
                      {"A2", 0, "01.11.2026"}});
        // Row 40 is the last one that the SUMIF formulas reach, so 5,600 + 100 = 5,700 arrives in
        // G4.
        type(a, "B40", "Дом");
        type(a, "C40", "100");
        expect_cells(a, "expenses", {{"G4", 5700}});
        // Row 41 lies past $B$40, so G4 stays at 5,700. G7 shows 22,960 because of row 40 alone:
        // 22,860 + 100.
        type(a, "B41", "Дом");
        type(a, "C41", "100");
        expect_cells(a, "expenses", {{"G4", 5700}, {"G7", 22960}});
    }
    {
        App a = made("loan");
        // At 12% a year a month costs 1%, so the first payment of 133,273.18 holds 15,000 of
        // interest and 118,273.18 of principal. After the twelfth payment, in row 19, the debt is
        // zero.
        expect_cells(a, "loan",
                     {{"B4", 133273.18},
                      {"B5", 99278.20},
                      {"C8", 15000},
                      {"D8", 118273.18},
                      {"E19", 0},
                      {"A19", 12},
                      {"B2", 0, "12,0%"}});
        // The payment is now spread over 24 months, but the table still ends at its twelfth row:
        // E19 keeps a debt and A20 stays empty.
        type(a, "B3", "24");
        const auto v = a.book.value(0, 18, 4);
        ASSERT_TRUE(std::holds_alternative<double>(v));
        EXPECT_GT(std::get<double>(v), 1.0);
        EXPECT_EQ(a.book.input(0, 19, 0), "");
    }
    {
        App a = made("payments");
        // Each balance continues the one before, so it may fall to -80,000 in E5 and recover. The
        // last row agrees with its totals: an opening 250,000 + 515,000 - 650,000 = 115,000.
        expect_cells(a, "payments",
                     {{"E3", 430000},
                      {"E4", 310000},
                      {"E5", -80000},
                      {"E6", 160000},
                      {"E7", 20000},
                      {"E8", 115000},
                      {"C9", 515000},
                      {"D9", 650000},
                      {"E9", 115000}});
    }
}

TEST(HouseholdTemplates, TheToDoListCountsDaysFromToday) {
    struct Case {
        int day, month;
        // Days left until the due date: 5 on 15 November becomes -5 on the 25th. E2 shows nothing
        // on either day, as the formula leaves finished tasks blank.
        std::vector<Want> wants;
    } cases[] = {
        {15, 11, {{"E2", 0, ""}, {"E3", 5}, {"E4", 15}, {"E5", 30}, {"E6", 56}}},
        {25, 11, {{"E2", 0, ""}, {"E3", -5}, {"E4", 5}}},
    };
    for (const auto& c : cases) {
        // Made before the app, so the template is filled in and computed on the fixed date, and
        // destroyed after it at the end of the turn.
        FixedToday today(2026, c.month, c.day);
        App a = made("todo");
        // expect_cells takes a braced list and the case holds a vector, so the cells are handed
        // over one at a time.
        for (const Want& w : c.wants) expect_cells(a, "todo", {w});
    }
}

// The cells a template's rule paints, over the whole example.
std::set<std::string> highlighted(const App& a) {
    std::set<std::string> out;
    // A1:K61, which also takes in cells outside the rules' ranges, so a stray highlight there
    // shows up too.
    const grid::Range view{0, 0, 60, 10};
    for (const auto& [key, paint] : a.cond_paints(view)) {
        // A paint with neither a fill nor a bar marks nothing that counts here.
        if (!paint.fill && !paint.bar) continue;
        // The key packs the row into the upper 32 bits and the column into the lower 32; for E5
        // both are 4.
        const auto row = static_cast<std::uint32_t>(key >> 32), col = static_cast<std::uint32_t>(key & 0xFFFFFFFF);
        out.insert(grid::cell_name(row, col));
    }
    return out;
}

TEST(TemplateRules, TheExamplesHighlightWhatTheRulesGive) {
    struct Case {
        const char* name;
        const char* id;
        int month, day;
        // Inputs typed over the example before the paints are read, to push a value across the
        // rule's limit.
        std::vector<std::pair<const char*, const char*>> typed;
        // The exact set of painted cells, so an empty one demands that nothing at all is
        // highlighted. In the cashbook the balance runs on, so one large payment in row 4 also
        // paints E5 and E6; the total in E7 lies outside the rule.
        std::set<std::string> painted;
    } cases[] = {
        {"budget as given", "budget", 11, 15, {}, {}},
        {"budget, January's housing raised", "budget", 11, 15, {{"B5", "60000"}}, {"B11"}},
        {"todo on 15.11.2026", "todo", 11, 15, {}, {}},
        {"todo on 25.11.2026", "todo", 11, 25, {}, {"E3"}},
        {"payments", "payments", 11, 15, {}, {"E5"}},
        {"cashbook as given", "cashbook", 11, 15, {}, {}},
        {"cashbook, a payment past the balance", "cashbook", 11, 15, {{"D4", "200000"}}, {"E4", "E5", "E6"}},
        {"stock", "stock", 11, 15, {}, {"E4", "E6"}},
        {"contracts on 15.10.2026", "contracts", 10, 15, {}, {"F4"}},
    };
    for (const auto& c : cases) {
        FixedToday today(2026, c.month, c.day);
        App a = made(c.id);
        for (const auto& [cell, input] : c.typed) type(a, cell, input);
        EXPECT_EQ(highlighted(a), c.painted) << c.name;
    }
}

TEST(TemplateRules, ScheduleBarsShowTheProgress) {
    App a = made("schedule");
    const auto paints = a.cond_paints({0, 0, 60, 10});
    // Bar lengths as shares from 0 to 1. A share of 0 still needs a bar in the paint, since the
    // loop demands one for all five rows.
    const float want[] = {1.0f, 0.8f, 0.35f, 0.0f, 0.0f};
    for (std::uint32_t k = 0; k < 5; ++k) {
        // Row k + 1 and column 5, both zero-based, make F2 for k = 0 and F6 for k = 4.
        const auto found = paints.find(tavrinel_vizaza::cond::cell_key(k + 1, 5));
        ASSERT_NE(found, paints.end()) << "F" << k + 2;
        ASSERT_TRUE(found->second.bar) << "F" << k + 2;
        EXPECT_NEAR(found->second.bar->first, want[k], 1e-6) << "F" << k + 2;
        EXPECT_EQ(found->second.bar->second, 0x70AD47u) << "F" << k + 2;
    }
}

TEST(TemplateRules, SalesFilteredToKazanLeavesItsFourRows) {
    App a = made("sales");
    // Column 1 is B, the city. The call returns an error on failure, so false means that the
    // filter was set.
    ASSERT_FALSE(a.set_filter_only(1, {"Казань"}));
    const auto hidden = book::hidden_lines(a.book, 0, true, 0, 20);
    EXPECT_EQ(hidden, (std::vector<std::uint32_t>{1, 3, 4, 6, 7, 9, 10, 12}));  // rows 2, 4, 5, ... 13
    for (const char* cell : {"B3", "B6", "B9", "B12"}) expect_cells(a, "sales", {{cell, 0, "Казань"}});
    expect_cells(a, "sales", {{"A14", 0, "Итого"}});
}

TEST(BusinessTemplates, TheWorkedExamplesCompute) {
    {
        App a = made("sales");
        std::vector<Want> rows;
        const double amounts[] = {120000, 240000, 225000, 135000, 120000, 240000,
                                  150000, 135000, 120000, 165000, 150000, 135000};
        for (int k = 0; k < 12; ++k) {
            const auto p = refs::CellPos{static_cast<std::uint32_t>(k + 1), 3};
            const auto v = a.book.value(0, p.row, p.col);
            ASSERT_TRUE(std::holds_alternative<double>(v)) << k;
            // Compared exactly, as these are whole amounts. Together they make the 1,935,000 that
            // D14 must show.
            EXPECT_EQ(std::get<double>(v), amounts[k]) << "row " << k + 2;
        }
        expect_cells(a, "sales", {{"D14", 1935000}, {"B3", 0, "Казань"}, {"A14", 0, "Итого"}});
        // Each manager sells once a month.
        for (std::uint32_t r = 1; r < 13; r += 3) {
            std::set<std::string> names;
            // Three rows make a month, starting at rows 2, 5, 8 and 11. A name repeated within a
            // month would leave fewer than three in the set.
            for (std::uint32_t k = 0; k < 3; ++k) names.insert(a.book.input(0, r + k, 2));
            EXPECT_EQ(names.size(), 3u) << r;
        }
    }
    {
        // C2 holds the current date, so the clock is fixed before the template is made.
        FixedToday today(2026, 11, 15);
        App a = made("invoice");
        // The tax is already contained in the total: 7,000 + 12,000 + 2,500 = 21,500, and 21,500 *
        // 20 / 120 = 3,583.33.
        expect_cells(
            a, "invoice",
            {{"F7", 7000}, {"F8", 12000}, {"F9", 2500}, {"F10", 21500}, {"F11", 3583.33}, {"C2", 0, "15.11.2026"}});
        std::vector<grid::Range> merges = a.book.merges(0);
        std::vector<std::string> shown;
        for (const auto& m : merges) shown.push_back(m.a1());
        // Sorted by name, so the check doesn't depend on the order in which the book lists its
        // merges.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"A1:F1", "C2:F2", "C3:F3", "C4:F4"}));
        // The app keeps its own list of merges for each sheet, which has to agree with the book
        // after a template is applied. The size is checked first, as the next line reads entry 0.
        ASSERT_EQ(a.merges.size(), a.book.sheet_count());
        EXPECT_EQ(a.merges[0].size(), 4u);
    }
    {
        App a = made("reconciliation");
        expect_cells(a, "reconciliation", {{"C11", 106500}, {"D11", 83000}, {"C12", 38500}, {"D12", 0}});
        EXPECT_EQ(a.book.text(0, 13, 1), "Задолженность в пользу ООО «Альфа-Сервис»");
        EXPECT_NE(a.book.text(0, 1, 0).find("ООО «Альфа-Сервис»"), std::string::npos);
        // D7 rises by exactly the 38,500 still owed, so both closing balances are zero and the
        // sentence in B14 changes.
        type(a, "D7", "101500");
        expect_cells(a, "reconciliation", {{"C12", 0}, {"D12", 0}, {"B14", 0, "Задолженности нет"}});
        // Now the other side has paid too much, and B14 must name the other party.
        type(a, "D7", "200000");
        EXPECT_EQ(a.book.text(0, 13, 1), "Задолженность в пользу ИП Соколов А. В.");
    }
    {
        App a = made("salary");
        // Row 2 shows the chain: 100,000 accrued, 13% or 13,000 withheld, 87,000 paid out, and 30%
        // or 30,000 on top. G2 appears twice, once for its value and once for its format.
        expect_cells(a, "salary",
                     {{"D2", 100000},
                      {"D3", 80000},
                      {"D4", 64000},
                      {"D5", 64000},
                      {"E2", 13000},
                      {"E3", 10400},
                      {"E4", 8320},
                      {"E5", 8320},
                      {"F2", 87000},
                      {"F3", 69600},
                      {"F4", 55680},
                      {"F5", 55680},
                      {"G2", 30000},
                      {"G3", 24000},
                      {"G4", 19200},
                      {"G5", 19200},
                      {"B6", 279000},
                      {"C6", 29000},
                      {"D6", 308000},
                      {"E6", 40040},
                      {"F6", 267960},
                      {"G6", 92400},
                      {"G2", 0, "30\u00a0000,00 ₽"}});
    }
    {
        App a = made("timesheet");
        // The corner G6 must agree both ways: 39 + 41 + 30 + 32 down and 30 + 31 + 22 + 30 + 29
        // across give 142.
        expect_cells(a, "timesheet",
                     {{"G2", 39},
                      {"G3", 41},
                      {"G4", 30},
                      {"G5", 32},
                      {"B6", 30},
                      {"C6", 31},
                      {"D6", 22},
                      {"E6", 30},
                      {"F6", 29},
                      {"G6", 142}});
    }
    {
        App a = made("stock");
        expect_cells(a, "stock", {{"E2", 25}, {"E3", 160}, {"E4", 2}, {"E5", 28}, {"E6", 5}, {"E7", 38}, {"E8", 258}});
    }
    {
        App a = made("schedule");
        expect_cells(a, "schedule",
                     {{"E2", 7},
                      {"E3", 14},
                      {"E4", 40},
                      {"E5", 19},
                      {"E6", 1},
                      {"F2", 0, "100%"},
                      {"F3", 0, "80%"},
                      {"F4", 0, "35%"},
                      {"F5", 0, "0%"}});
    }
}

TEST(AccountingTemplates, TheWorkedExamplesCompute) {
    {
        App a = made("cashbook");
        // E7 repeats the closing balance of E6 and agrees with the totals: an opening 15,000 +
        // 84,500 - 53,000 = 46,500.
        expect_cells(
            a, "cashbook",
            {{"E3", 63000}, {"E4", 18000}, {"E5", 54500}, {"E6", 46500}, {"E7", 46500}, {"C7", 84500}, {"D7", 53000}});
    }
    {
        App a = made("vat");
        // A row with zero tax still carries its amount of 30,000 into the total: 187,000 + 30,200
        // = 217,200.
        expect_cells(a, "vat",
                     {{"D2", 20000},
                      {"D3", 9000},
                      {"D4", 1200},
                      {"D5", 0},
                      {"E5", 30000},
                      {"B6", 187000},
                      {"D6", 30200},
                      {"E6", 217200},
                      {"C4", 0, "10%"}});
    }
    {
        App a = made("depreciation");
        // The month is rounded before it is multiplied: 28,571.43 * 12 = 342,857.16, whereas an
        // unrounded month would give 342,857.14, which lies outside the tolerance.
        expect_cells(a, "depreciation",
                     {{"D3", 28571.43},
                      {"E3", 342857.16},
                      {"F3", 2057142.84},
                      {"D4", 9583.33},
                      {"E4", 114999.96},
                      {"F4", 1035000.04},
                      {"C3", 0, "84"}});
    }
    {
        App a = made("breakeven");
        expect_cells(a, "breakeven", {{"B5", 1200}, {"B6", 500}, {"B7", 1250000}, {"B9", 0, "23%"}});
        // With B8 at zero, B9 must give the number 0; an error value there would fail the check
        // for a number.
        type(a, "B8", "0");
        expect_cells(a, "breakeven", {{"B9", 0}});
        // One more in B4 lowers the margin from 1,200 to 1,199; 600,000 / 1,199 is about 500.4 and
        // is rounded up to 501, because 500 units would no longer cover the costs.
        type(a, "B4", "1301");
        expect_cells(a, "breakeven", {{"B6", 501}});
    }
    {
        App a = made("trips");
        expect_cells(a, "trips", {{"D6", 21550}, {"D7", 20000}, {"D8", 1550}});
        // The advance now exceeds the 21,550 spent, so the difference turns negative: -3,450.
        type(a, "D7", "25000");
        expect_cells(a, "trips", {{"D8", -3450}});
    }
    {
        App a = made("savings");
        expect_cells(a, "savings", {{"C6", 130000}, {"D6", 170000}, {"E6", 0, "43%"}, {"D7", 170000}});
        // A smaller goal in G1 reaches every row through the fixed reference $G$1: 130,000 saved
        // of 200,000 leaves 70,000 and makes 0.65.
        type(a, "G1", "200000");
        expect_cells(a, "savings", {{"D2", 175000}, {"D6", 70000}, {"E6", 0.65}});
    }
    {
        App a = made("subscriptions");
        expect_cells(a, "subscriptions", {{"B7", 2097}, {"C7", 25164}});
    }
}

TEST(PlanningTemplates, TheWorkedExamplesCompute) {
    {
        App a = made("project-budget");
        expect_cells(a, "project-budget",
                     {{"D2", -120000},
                      {"D3", 40000},
                      {"D4", -70000},
                      {"D5", 20000},
                      {"D6", -120000},
                      {"D7", -250000},
                      {"E7", 0, "90%"},
                      {"E6", 0, "0%"}});
        // Without a plan there is nothing to divide by, and E6 must still hold the number 0, not
        // an error.
        type(a, "B6", "0");
        expect_cells(a, "project-budget", {{"E6", 0}});
    }
    {
        App a = made("sales-plan");
        expect_cells(a, "sales-plan", {{"E3", -220000}, {"E5", -90000}, {"E6", -145000}, {"D6", 0, "97%"}});
    }
    {
        App a = made("kpi");
        expect_cells(a, "kpi",
                     {{"E2", 0, "110%"},
                      {"E3", 0, "85%"},
                      {"E4", 0, "103%"},
                      {"E5", 0, "112%"},
                      {"F6", 0, "103%"},
                      {"B6", 0, "100%"},
                      {"A6", 0, "Итог"}});
    }
    {
        App a = made("events");
        expect_cells(a, "events", {{"C6", 0, "4 мероприятия"}, {"D6", 1675000}, {"E6", 0.7}});
    }
    {
        App a = made("hours-log");
        expect_cells(a, "hours-log", {{"D5", 7.5}, {"D7", 30.5}, {"F7", 68600}});
    }
    {
        App a = made("vacations");
        // Days taken and days left make 28 in each row, as in 21 + 7, and the totals 63 + 49 make
        // 112 for the four people.
        expect_cells(a, "vacations",
                     {{"D2", 14},
                      {"D3", 21},
                      {"D4", 14},
                      {"D5", 14},
                      {"E2", 14},
                      {"E3", 7},
                      {"E4", 14},
                      {"E5", 14},
                      {"D6", 63},
                      {"E6", 49}});
    }
    {
        App a = made("purchases");
        expect_cells(a, "purchases", {{"B7", 95}, {"D7", 872800}, {"A3", 0, "Монитор 27″"}});
    }
    {
        App a = made("suppliers");
        // C6 is checked twice: as the number 7.7 and as the text "7,70", which proves the two
        // decimal places.
        expect_cells(a, "suppliers", {{"C6", 7.7}, {"D6", 7.3}, {"E6", 7.3}, {"B6", 0, "100%"}, {"C6", 0, "7,70"}});
    }
    {
        App a = made("assets");
        expect_cells(a, "assets", {{"C7", 0, "5 ед."}, {"E7", 240400}});
    }
}

TEST(PlanningTemplates, ContractsAndRequestsFollowToday) {
    {
        FixedToday today(2026, 10, 15);
        App a = made("contracts");
        expect_cells(a, "contracts",
                     {{"F2", 0, "Действует"},
                      {"F3", 0, "Действует"},
                      {"F4", 0, "Истёк"},
                      {"F5", 0, "Действует"},
                      {"F6", 0, "3 действуют"},
                      {"D6", 2060000}});
        // A second app on the same fixed day; both are destroyed before the clock is put back.
        App r = made("requests");
        expect_cells(r, "requests",
                     {{"C6", 0, "4 заявки"}, {"E6", 0, "3 открыты"}, {"F2", 0, ""}, {"F3", 10}, {"F4", 6}, {"F5", 3}});
    }
    {
        // The end date itself is still valid; the day after is not.
        FixedToday today(2026, 12, 31);
        App a = made("contracts");
        expect_cells(a, "contracts", {{"F2", 0, "Действует"}, {"F6", 0, "3 действуют"}});
    }
    {
        // One day later F2 expires, and the count in F6 falls from 3 to 2, since it counts the
        // words in the column above it.
        FixedToday today(2027, 1, 1);
        App a = made("contracts");
        expect_cells(a, "contracts", {{"F2", 0, "Истёк"}, {"F6", 0, "2 действуют"}});
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
