// The autofilter drop-down through whole frames: its rows by the column's
// kind, the search, the tick boxes of values and date nodes, scrolling,
// the sub-pages, and the choices it runs.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/cells_support.h"
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using tavrinel_ui::ui::AccessNode;
namespace vz = tavrinel_vizaza::app;
namespace bf = book::filter;
using Texts = std::set<std::string>;

// Written as 0xRRGGBB. The menu names its colour rows by the same digits, and
// ChoicesRunAsOneStepAndClose clicks "#C6EFCE" and "#FFC7CE", so a value changed here has to
// change there too.
constexpr std::uint32_t FILL_PAID = 0xC6EFCE, FILL_WAITING = 0xFFEB9C, FILL_LATE = 0xFFC7CE;

// Город, Дата, Статус (filled by status) and a column with an empty header.
App invoices() {
    App a = blank_app();
    put(a, 0, 0,
        {{"Город", "Дата", "Статус", ""},
         {"Омск", "12.11.2025", "Оплачен", "1"},
         {"Тула", "05.12.2025", "Ожидает", "2"},
         {"Омск", "10.01.2026", "Просрочен", "3"},
         {"Орёл", "15.01.2026", "Оплачен", "4"},
         {"Тула", "20.02.2026", "Оплачен", "5"}});
    // Follows the Статус texts row by row: rows 1, 4 and 5 are paid, so a filter on that fill
    // hides rows 2 and 3.
    const std::uint32_t fills[] = {FILL_PAID, FILL_WAITING, FILL_LATE, FILL_PAID, FILL_PAID};
    for (std::uint32_t r = 1; r <= 5; ++r) {
        book::CellStyle s;
        s.fill = fills[r - 1];
        EXPECT_TRUE(a.book.set_style(0, r, 2, r, 2, s));
    }
    // One cell inside the table is enough: the filter spreads from it over the whole block.
    select(a, 1, 0, 1, 0);
    // A false result means success, here and in the other App edits below. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_FALSE(a.toggle_filter());
    return a;
}

// Число over 1..n.
App numbers(std::uint32_t n) {
    App a = blank_app();
    Rows rows{{"Число"}};
    for (std::uint32_t i = 1; i <= n; ++i) rows.push_back({std::to_string(i)});
    put(a, 0, 0, rows);
    select(a, 1, 0, 1, 0);
    EXPECT_FALSE(a.toggle_filter());
    return a;
}

// Drives an App through a real window: a test finds rows by their accessible name, clicks them,
// and then reads the App's state or the nodes of the next frame.
struct Drop {
    Window w;
    // A first frame is drawn at once, so that the header buttons exist as nodes before the first
    // click.
    explicit Drop(App a) : w(std::move(a), 1200, 800) { w.frame(); }
    App& app() { return w.app; }
    std::optional<AccessNode> node(std::string_view name) { return node_named(w, name); }
    // Clicks the middle of the node, then runs two frames, so callers can look up nodes or state
    // straight away.
    void click_at(const AccessNode& n) {
        w.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
        w.frame();
        w.frame();
    }
    // A failed ASSERT here leaves only this helper. The test goes on, so it checks the result
    // itself where that matters.
    void click(const std::string& name) {
        const auto n = node(name);
        ASSERT_TRUE(n) << name;
        click_at(*n);
    }
    // Presses the header's button, which toggles: a second call for the same header closes the
    // panel.
    void open(const std::string& header) { click("Фильтр: " + header); }
    void key(std::uint32_t code) {
        w.key(code);
        w.frame();
        w.frame();
    }
    bool open_now() const { return w.app.open_popup == vz::FILTER_POPUP; }
    // Gives an empty set both when the sheet has no filter and when the column has no hidden
    // texts. A column with nothing selected may be kept in none_selected instead, which this does
    // not show.
    Texts hidden(std::uint32_t col) {
        const auto& f = app().filters[0];
        if (!f || !f->hidden_texts.contains(col)) return {};
        return f->hidden_texts.at(col);
    }
};

// A value row is named by its text and count, such as "Омск — 2", while dates are grouped under
// years, so their first row is "2025". The date column also gains a row of date filters and a
// longer footer.
TEST(FilterMenu, RowsByTheColumnsKind) {
    struct Case {
        std::string header;
        bool date_row;
        std::string footer;
        std::string first_row;
        float indent;  // of the first tree row's hit region, from the tick-all row's
    } cases[] = {
        {"Город", false, "Значений: 3", "Омск — 2", 0},
        {"Дата", true, "Значений: 5 · дерево: год → месяц → день", "2025", 20},
    };
    for (const Case& c : cases) {
        Drop d(invoices());
        d.open(c.header);
        ASSERT_TRUE(d.open_now()) << c.header;
        EXPECT_EQ(d.node("Фильтры по дате").has_value(), c.date_row) << c.header;
        EXPECT_TRUE(d.node(c.footer)) << c.header;
        const auto all = d.node("(Выделить всё)");
        const auto first = d.node(c.first_row);
        ASSERT_TRUE(all && first) << c.header;
        EXPECT_EQ(first->rect.x - all->rect.x, c.indent) << c.header;
        EXPECT_EQ(all->value, "отмечено") << c.header;
    }
}

// "(Выделить всё)" shows what the values below it hold: all ticked, some
// (the mixed state), or none; a click on the mixed box ticks them all.
TEST(FilterMenu, SelectAllShowsTheMixedState) {
    Drop d(invoices());
    d.open("Город");
    ASSERT_TRUE(d.open_now());
    EXPECT_EQ(d.node("(Выделить всё)")->value, "отмечено");
    // One of three cities unticked leaves two ticked, hence the mixed state.
    d.click("Омск — 2");
    EXPECT_EQ(d.node("(Выделить всё)")->value, "отмечено частично");
    d.click("(Выделить всё)");
    EXPECT_EQ(d.node("(Выделить всё)")->value, "отмечено");
    d.click("(Выделить всё)");
    EXPECT_EQ(d.node("(Выделить всё)")->value, "не отмечено");
}

TEST(FilterMenu, ColourRowsNeedThreeColoursTogether) {
    struct Case {
        std::string header;
        bool enabled;
    } cases[] = {{"Город", false}, {"Статус", true}};
    for (const Case& c : cases) {
        Drop d(invoices());
        d.open(c.header);
        for (const char* row : {"Сортировка по цвету", "Фильтр по цвету"}) {
            const auto n = d.node(row);
            ASSERT_TRUE(n) << c.header << " " << row;
            EXPECT_EQ(n->disabled, !c.enabled) << c.header << " " << row;
        }
        // A disabled row ignores clicks.
        d.click("Фильтр по цвету");
        // "Назад" stands only on a sub-page, so finding it tells whether the click went through.
        EXPECT_EQ(d.node("Назад").has_value(), c.enabled) << c.header;
    }
}

TEST(FilterMenu, ClearRowNamesTheHeaderOrLettersAndNeedsAFilter) {
    Drop d(invoices());
    // The fourth column's header is empty, so its letter names both the button and the clear row.
    d.open("D");
    EXPECT_TRUE(d.node("Снять фильтр с «D»"));
    // The second press closes this panel before another column's is opened.
    d.open("D");
    d.open("Город");
    ASSERT_TRUE(d.node("Снять фильтр с «Город»"));
    // Nothing is filtered yet, so there is nothing to clear. The tick below enables the row.
    EXPECT_TRUE(d.node("Снять фильтр с «Город»")->disabled);
    d.click("Омск — 2");
    EXPECT_EQ(d.hidden(0), (Texts{"Омск"}));
    EXPECT_TRUE(d.open_now()) << "a tick leaves the panel open";
    EXPECT_EQ(d.node("Омск — 2")->value, "не отмечено");
    EXPECT_FALSE(d.node("Снять фильтр с «Город»")->disabled);
    d.click("Снять фильтр с «Город»");
    EXPECT_FALSE(d.open_now());
    EXPECT_EQ(d.hidden(0), Texts{});
    EXPECT_FALSE(d.app().filters[0]->filtered(0));
}

TEST(FilterMenu, TypingThenBackspaceNarrowsAndResetsTheList) {
    Drop d(numbers(20));
    d.open("Число");
    // Set away from zero, so that the check below proves typing takes the list back to its top.
    d.app().filter_menu_state->scroll = 4;
    // Backspace leaves "2", which 2, 12 and 20 contain: three of twenty.
    d.w.type("20");
    d.key(tavrinel_platform::key::Backspace);
    ASSERT_TRUE(d.app().filter_menu_state);
    EXPECT_EQ(d.app().filter_menu_state->search, "2");
    EXPECT_EQ(d.app().filter_menu_state->scroll, 0u);
    EXPECT_TRUE(d.node("Поиск: 2"));
    EXPECT_TRUE(d.node("(Выделить все результаты поиска: 3)"));
    EXPECT_TRUE(d.node("Найдено 3 из 20"));
    EXPECT_FALSE(d.node("5 — 1"));
    // The selected cell still holds its own value, so the keys went to the panel's search and not
    // to the sheet.
    EXPECT_EQ(d.app().book.input(0, 1, 0), "1") << "typing reached no cell";
}

TEST(FilterMenu, AMegabyteSearchFindsNothingAndKeepsItsText) {
    Drop d(numbers(1000));
    d.open("Число");
    // 1,048,576 letters against a list of digits: no value can match, and the text has to be kept
    // whole.
    const std::string search(1 << 20, 'x');
    d.w.type(search);
    d.w.frame();
    d.w.frame();
    ASSERT_TRUE(d.app().filter_menu_state);
    EXPECT_EQ(d.app().filter_menu_state->search.size(), search.size());
    EXPECT_TRUE(d.node("Найдено 0 из 1000"));
    EXPECT_TRUE(d.node("(Выделить все результаты поиска: 0)"));
}

// Without a search, a click on the row ticks all values unless all are ticked already, and then it
// unticks them. With a search it makes the matches the only values shown, so it can hide as well
// as show.
TEST(FilterMenu, TickAllRow) {
    struct Case {
        const char* what;
        std::string search;
        Texts hidden_before;
        Texts hidden_after;  // of 1..12
        bool none_after;
    } cases[] = {
        {"all ticked: unticks every value", "", {}, {}, true},
        {"some hidden: ticks every value", "", {"3", "4"}, {}, false},
        {"a search shows exactly the matches", " 1 ", {"1", "5"}, {"2", "3", "4", "5", "6", "7", "8", "9"}, false},
    };
    for (const Case& c : cases) {
        Drop d(numbers(12));
        // Hidden through the App before the panel opens, so the panel has to read its ticks from
        // an existing filter.
        for (const auto& t : c.hidden_before) ASSERT_FALSE(d.app().set_filter_value(0, t, false)) << c.what;
        d.open("Число");
        d.w.type(c.search);
        d.w.frame();
        // The spaces around " 1 " are ignored, and the rest is looked for anywhere in the text,
        // which gives four matches.
        const std::string row =
            c.search.empty() ? "(Выделить всё)" : "(Выделить все результаты поиска: 4)";  // 1, 10, 11, 12
        const auto n = d.node(row);
        ASSERT_TRUE(n) << c.what;
        // Under a search the row is expected unticked although 10, 11 and 12 are still shown. The
        // click then brings back 1, keeps those three and hides 2 to 9.
        EXPECT_EQ(n->value, !c.search.empty()         ? "не отмечено"
                            : c.hidden_before.empty() ? "отмечено"
                                                      : "отмечено частично")
            << c.what;
        d.click_at(*n);
        const auto& f = *d.app().filters[0];
        // Nothing shown may be stored as the none_selected mark or as all twelve texts hidden.
        // Either is accepted, so hidden_after is compared only in the other cases.
        EXPECT_EQ(f.none_selected.contains(0) || d.hidden(0).size() == 12, c.none_after) << c.what;
        if (!c.none_after) EXPECT_EQ(d.hidden(0), c.hidden_after) << c.what;
        EXPECT_TRUE(d.open_now()) << c.what;
    }
}

TEST(FilterMenu, AYearRowPartlyTickedTicksThenUnticksAllItsDates) {
    Drop d(invoices());
    // 15.01.2026 stays ticked, so both January and its year become mixed while 2025 is untouched.
    ASSERT_FALSE(d.app().set_filter_value(1, "10.01.2026", false));
    d.open("Дата");
    ASSERT_TRUE(d.node("2026"));
    EXPECT_EQ(d.node("2026")->value, "отмечено частично");
    EXPECT_EQ(d.node("январь — 2 дн.")->value, "отмечено частично");
    EXPECT_EQ(d.node("2025")->value, "отмечено");
    // From the mixed state the first click only adds ticks. The second, from fully ticked, takes
    // away all three dates of the year.
    d.click("2026");
    EXPECT_EQ(d.hidden(1), Texts{});
    EXPECT_EQ(d.node("2026")->value, "отмечено");
    d.click("2026");
    EXPECT_EQ(d.hidden(1), (Texts{"10.01.2026", "15.01.2026", "20.02.2026"}));
    EXPECT_EQ(d.node("2026")->value, "не отмечено");
    EXPECT_EQ(d.node("2025")->value, "отмечено");
    // The ticks reach the sheet too: rows 3 to 5 hold the 2026 dates.
    EXPECT_EQ(book::hidden_lines(d.app().book, 0, true, 0, 10), (std::vector<std::uint32_t>{3, 4, 5}));
}

TEST(FilterMenu, OnlyTheNewestYearStartsExpandedAndTogglesLastWhileOpen) {
    Drop d(invoices());
    d.open("Дата");
    // The newest year is open down to its months, while 2025 shows only its own row.
    EXPECT_TRUE(d.node("январь — 2 дн."));
    EXPECT_FALSE(d.node("ноябрь — 1 дн."));
    EXPECT_TRUE(d.node("Свернуть 2026"));
    // An expand button is named by its action and its row's label, so the name changes once the
    // row is open.
    d.click("Развернуть 2025");
    EXPECT_TRUE(d.node("ноябрь — 1 дн."));
    EXPECT_TRUE(d.open_now());
    d.click("Развернуть ноябрь — 1 дн.");
    // The day row of 12.11.2025, which appears only when both its year and its month are open.
    EXPECT_TRUE(d.node("12"));
    d.click("Свернуть 2026");
    EXPECT_FALSE(d.node("январь — 2 дн."));
    // Opened again from its button, the panel starts fresh.
    d.open("Дата");
    // The button toggles, so the first press shuts the panel and the second opens it with fresh
    // state: 2025 is shut again and 2026 open.
    EXPECT_FALSE(d.open_now());
    d.open("Дата");
    EXPECT_TRUE(d.node("январь — 2 дн."));
    EXPECT_FALSE(d.node("ноябрь — 1 дн."));
}

// Fourteen rows of 26 fit. A turn of 80 moves three rows, a turn of 3 still moves one, and the
// result stays between zero and the rows left over: with 15 values even 80 stops at 1.
TEST(FilterMenu, TheWheelScrollsFromFifteenRowsAndNotTheSheet) {
    struct Case {
        std::uint32_t values;
        float wheel;
        std::size_t start, want;
    } cases[] = {
        // A positive dy is the wheel turned towards the user: down the list.
        {14, 26, 0, 0}, {15, 26, 0, 1}, {15, 80, 0, 1}, {40, 80, 0, 3}, {40, 3, 0, 1}, {40, -3, 2, 1}, {40, -26, 0, 0},
    };
    for (const Case& c : cases) {
        Drop d(numbers(c.values));
        d.open("Число");
        d.app().filter_menu_state->scroll = c.start;
        d.w.frame();
        // The second visible row, since the list starts at value scroll + 1. The pointer has to be
        // over the list for the wheel to reach it.
        const auto row = d.node(std::to_string(c.start + 2) + " — 1");
        ASSERT_TRUE(row) << c.values;
        // Kept to show that a turn over the panel does not move the sheet behind it, even when the
        // list itself cannot move.
        const auto sheet_scroll = d.app().scroll;
        d.w.move(row->rect.x + 20, row->rect.y + 10);
        d.w.wheel(c.wheel);
        d.w.frame();
        EXPECT_EQ(d.app().filter_menu_state->scroll, c.want) << c.values << " " << c.wheel;
        EXPECT_EQ(d.app().scroll, sheet_scroll) << c.values << " " << c.wheel;
        // With the list scrolled by want, its first visible value is want + 1.
        EXPECT_TRUE(d.node(std::to_string(c.want + 1) + " — 1")) << c.values << " " << c.wheel;
        // The bar, 7 in from the panel's right edge, stands only with 15 rows or more.
        const auto all = d.node("(Выделить всё)");
        ASSERT_TRUE(all);
        // The tick-all row starts 4 in from the panel's left edge and the panel is 260 wide, which
        // gives the right edge. The height falls in the list, below the 26 of the tick-all row.
        const float right = all->rect.x - 4 + 260, y = all->rect.y + 26 + 30;
        // 9 in from the edge lies on the bar and 30 in lies beside it, so the two pixels differ
        // only when a bar is drawn.
        EXPECT_EQ(d.w.pixel(right - 9, y) != d.w.pixel(right - 30, y), c.values >= 15) << c.values;
    }
}

// Each of these rows closes the panel and opens the custom dialog for the date column. They differ
// only in the first operator; the row that names no comparison leaves it at 0.
TEST(FilterMenu, DateRowsOfTheCustomDialogPresetItsFirstOperator) {
    struct Case {
        std::string row;
        std::uint32_t op;
    } cases[] = {{"До…", 4}, {"После…", 2}, {"Настраиваемый фильтр…", 0}};
    for (const Case& c : cases) {
        Drop d(invoices());
        d.open("Дата");
        d.click("Фильтры по дате");
        ASSERT_TRUE(d.node("Назад")) << c.row;
        d.click(c.row);
        EXPECT_FALSE(d.open_now()) << c.row;
        ASSERT_TRUE(d.app().custom_filter) << c.row;
        // The dialog's state also has a top-ten form, which these rows must not open.
        EXPECT_FALSE(d.app().custom_filter->top_ten) << c.row;
        EXPECT_EQ(d.app().custom_filter->column, 1u) << c.row;
        EXPECT_EQ(d.app().custom_filter->ops[0], c.op) << c.row;
    }
}

TEST(FilterMenu, EscapeOnASubPageReturnsThenClosesOnTheMain) {
    Drop d(invoices());
    d.open("Статус");
    d.click("Фильтр по цвету");
    // Page 0 is the main list and page 1 the fill colours.
    ASSERT_EQ(d.app().filter_menu_state->page, 1);
    d.key(tavrinel_platform::key::Escape);
    EXPECT_TRUE(d.open_now());
    EXPECT_EQ(d.app().filter_menu_state->page, 0);
    EXPECT_TRUE(d.node("Сортировка от А до Я"));
    d.key(tavrinel_platform::key::Escape);
    EXPECT_FALSE(d.open_now());
}

// Each choice is made by clicking its rows in turn, through a sub-page where the path has two. It
// has to close the panel, add one undo step and leave no notice.
TEST(FilterMenu, ChoicesRunAsOneStepAndClose) {
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::string> path;
        std::function<void(App&)> check;
    } cases[] = {
        {"a fill colour",
         "Статус",
         {"Фильтр по цвету", "#C6EFCE"},
         [](App& a) {
             // Paid rows 1, 4 and 5 stay, so the waiting and the late rows are hidden.
             EXPECT_EQ(a.filters[0]->conds.at(2), book::FilterCond(bf::Color{FILL_PAID, true}));
             EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 10), (std::vector<std::uint32_t>{2, 3}));
         }},
        {"a date period",
         "Дата",
         {"Фильтры по дате", "В прошлом году"},
         [](App& a) { EXPECT_EQ(a.filters[0]->conds.at(1), book::FilterCond(bf::Dynamic{13})); }},
        {"sorting descending",
         "Город",
         {"Сортировка от Я до А"},
         [](App& a) {
             // Whole values move, repeats included: descending order puts both Тула first and both
             // Омск last.
             EXPECT_EQ(column(a, 0, 1, 5), (std::vector<std::string>{"Тула", "Тула", "Орёл", "Омск", "Омск"}));
             EXPECT_EQ(a.undo_names.back(), "Сортировка");
         }},
        {"sorting a fill colour on top",
         "Статус",
         {"Сортировка по цвету", "#FFC7CE"},
         [](App& a) {
             // The only row with the late fill comes up from row 3 to the top.
             EXPECT_EQ(a.book.text(0, 1, 2), "Просрочен");
             EXPECT_EQ(a.undo_names.back(), "Сортировка по цвету");
         }},
        {"above the average",
         "D",
         {"Выше среднего"},
         [](App& a) {
             // The average of 1 to 5 is 3, and a value equal to it is not above it, so only 4 and
             // 5 stay.
             EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 10), (std::vector<std::uint32_t>{1, 2, 3}));
         }},
    };
    for (const Case& c : cases) {
        Drop d(invoices());
        // Building the table may have left steps of its own, so only the difference is checked.
        const std::size_t steps = d.app().undo_names.size();
        d.open(c.header);
        for (const auto& row : c.path) d.click(row);
        EXPECT_FALSE(d.open_now()) << c.what;
        EXPECT_EQ(d.app().undo_names.size(), steps + 1) << c.what;
        EXPECT_EQ(notice_of(d.app()), "") << c.what;
        c.check(d.app());
    }
}

TEST(FilterMenu, HeightByPageAndColumn) {
    struct Case {
        const char* what;
        // A plain function pointer, so a lambda used here must capture nothing.
        App (*make)();
        std::uint32_t column;
        // Left empty, no menu state is made, and the height is that of the main page as it first
        // opens.
        std::optional<std::uint8_t> page;
        bool cond;
        // Written as the sum of its parts, 26 for each list row: three cities give 250 + 64 + 78 +
        // 30 = 422. A condition adds 24, a date column 26 more, and the list stops growing at
        // fourteen rows.
        float height;
    } cases[] = {
        {"three values", invoices, 0, {}, false, 250 + 64 + 3 * 26 + 30},
        {"a condition line", invoices, 0, {}, true, 250 + 24 + 64 + 3 * 26 + 30},
        {"dates: a year shut, the newest open with two months", invoices, 1, {}, false, 276 + 64 + 4 * 26 + 30},
        {"fourteen rows at most", [] { return numbers(20); }, 0, {}, false, 250 + 64 + 14 * 26 + 30},
        {"the fill colours' page", invoices, 2, 1, false, 42 + 22 + 3 * 26 + 8},
        {"the sort by colour page", invoices, 2, 2, false, 42 + 22 + 3 * 26 + 8},
        {"no colour groups", invoices, 0, 1, false, 42 + 8},
        {"the date page", invoices, 1, 3, false, 344},
    };
    for (const Case& c : cases) {
        App a = c.make();
        if (c.cond) ASSERT_FALSE(a.set_filter_cond(c.column, bf::Custom{.op1 = 2, .text1 = "1"}));
        if (c.page) {
            // The state is put in place by hand and the height asked for directly, so no window or
            // frame is needed.
            a.filter_menu_state = vz::filter::MenuState{};
            a.filter_menu_state->column = c.column;
            a.filter_menu_state->page = *c.page;
        }
        EXPECT_EQ(a.filter_menu_height(c.column), c.height) << c.what;
    }
}

// The height and the list of a frame share one build of the rows, and both
// colour lists come from one read of the column; later frames reuse them
// until the search, the expansion or the contents move.
TEST(FilterMenu, FramesReuseTheRowsAndColoursOfTheColumn) {
    Drop d(invoices());
    d.open("Статус");
    ASSERT_TRUE(d.open_now());
    const struct {
        const char* what;
        std::function<void(Drop&)> act;
        // Totals since the cache was made, not counts for the step. The steps run on one panel, so
        // their order matters.
        std::uint64_t color_reads, tree_builds;
    } steps[] = {
        {"opened", [](Drop&) {}, 1, 1},
        {"more frames", [](Drop& d) { d.w.frame(), d.w.frame(), d.w.frame(); }, 1, 1},
        {"a search typed",
         [](Drop& d) {
             // A new search rebuilds the rows but leaves the colours alone. Taking it back builds
             // a third time, although the empty search was built before: only the latest rows are
             // kept.
             d.w.type("О");
             d.w.frame();
             d.w.frame();
         },
         1, 2},
        {"the search taken back", [](Drop& d) { d.key(tavrinel_platform::key::Backspace); }, 1, 3},
        {"frames after", [](Drop& d) { d.w.frame(), d.w.frame(); }, 1, 3},
    };
    for (const auto& step : steps) {
        step.act(d);
        ASSERT_TRUE(d.open_now()) << step.what;
        ASSERT_TRUE(d.app().values_cache) << step.what;
        EXPECT_EQ(d.app().values_cache->column, 2u) << step.what;
        EXPECT_EQ(d.app().values_cache->color_reads, step.color_reads) << step.what;
        EXPECT_EQ(d.app().values_cache->tree_builds, step.tree_builds) << step.what;
    }
    // A tick is an edit: the next frames read the column once more.
    d.click("Просрочен — 1");
    ASSERT_TRUE(d.open_now());
    // Back to 1 and not one higher: the edit dropped the whole cache, and the new one counts from
    // the start.
    EXPECT_EQ(d.app().values_cache->color_reads, 1u);
    EXPECT_EQ(d.app().values_cache->tree_builds, 1u);
    EXPECT_TRUE(d.hidden(2).contains("Просрочен"));
}

TEST(FilterMenu, TheButtonTogglesAndAPressOutsideCloses) {
    Drop d(invoices());
    d.open("Город");
    ASSERT_TRUE(d.open_now());
    EXPECT_EQ(d.app().filter_popup_column, 0u);
    // The same button closes the panel, while another column's button below opens it for that
    // column.
    d.open("Город");
    EXPECT_FALSE(d.open_now());
    d.open("Статус");
    EXPECT_EQ(d.app().filter_popup_column, 2u);
    // A point near the bottom right corner of the 1200 by 800 window, away from the panel.
    d.w.click(1150, 760);
    d.w.frame();
    EXPECT_FALSE(d.open_now());
    // Without a filter the panel closes and the buttons go.
    d.open("Город");
    // The filter is taken away by the App while the panel is open, so the frames that follow have
    // to notice it and close the panel.
    ASSERT_FALSE(d.app().toggle_filter());
    d.w.frame();
    d.w.frame();
    EXPECT_FALSE(d.open_now());
    EXPECT_FALSE(d.node("Фильтр: Город"));
}

// The second sheet of filter-buttons.xlsx hides its Age column's button.
TEST(FilterMenu, NoButtonWhereTheFileHidesIt) {
    App a = blank_app();
    auto opened = book::Book::open(std::string(TAVRINEL_SOURCE_DIR) +
                                   "/kernel/tavrinel-calc-xlsx/tests/data/books/filter-buttons.xlsx");
    ASSERT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    // The view still belongs to the blank book until this reads it again from the opened one, its
    // filters included.
    a.reset_view();
    // Chosen before Drop draws its first frame, so the buttons are those of the second sheet.
    a.active_sheet = 1;
    Drop d(std::move(a));
    EXPECT_TRUE(d.node("Фильтр: Name"));
    // Its neighbours on both sides keep their buttons, so a single column is left out and not the
    // whole filter.
    EXPECT_FALSE(d.node("Фильтр: Age"));
    EXPECT_TRUE(d.node("Фильтр: Town"));
}

}  // namespace TAVRINEL_FILE_LOCAL
