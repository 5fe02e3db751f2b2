// Validation rules from the window's side: the bounds the dialog shows,
// the fields of each page, storing a rule as one step, and circling.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace v = tavrinel_vizaza::app::validation;

// The second snapshot of a step fails: the first is the kernel's own.
int snapshots_left = 0;
// With snapshots_left at 1, the first call sees 1 and makes a real snapshot, the second sees 0 and
// returns null. The counter goes on falling, so later calls fail too. It is a global because a
// plain function pointer carries no state.
TavrinelBookSnapshot* first_snapshot_only(const TavrinelBook* b) noexcept {
    if (snapshots_left-- > 0) return tavrinel_book_snapshot(b);
    return nullptr;
}

// Fills in only what decides the condition; messages and style keep their defaults. The second
// bound may be left out for operators and kinds that take one.
book::ValidationRule rule(std::uint8_t kind, std::uint8_t op, std::string f1, std::string f2 = {}) {
    book::ValidationRule r;
    r.formula1 = std::move(f1);
    r.formula2 = std::move(f2);
    r.kind = kind;
    r.op = op;
    return r;
}

// A date drops the fraction of its serial (45000,75 is still 15.03.2023) and a time drops whole
// days (1,25 is 6:00). "=10" loses its sign but "=A1" keeps it. A number too large for a date,
// 1e300, is shown as stored.
TEST(Validation, PlainBoundShowsWhatTheUserTypes) {
    struct Row {
        // Point and comma both work as the decimal mark: 0.5 and 0,5 are each 12:00.
        const char* stored;
        std::uint8_t kind;
        const char* shown;
    } rows[] = {
        {"", 4, ""},
        {"45000", 4, "15.03.2023"},
        {"45030", 4, "14.04.2023"},
        {"45000,75", 4, "15.03.2023"},
        {"0.5", 5, "12:00"},
        {"0,5", 5, "12:00"},
        {"0,378819444444444", 5, "9:05:30"},
        {"1,25", 5, "6:00"},
        {"=10", 1, "10"},
        {"=10", 6, "10"},
        {"=A1", 1, "=A1"},
        {"=A1", 4, "=A1"},
        {"Москва;Тверь", 3, "Москва;Тверь"},
        {"1e300", 4, "1e300"},
    };
    for (const Row& r : rows) EXPECT_EQ(v::plain_bound(r.stored, r.kind), r.shown) << r.stored;
}

// Each entry pairs an index into the dialog's fields with its label, in the order shown. The error
// page lists 5 before 2, because its title stands above its message although it comes later in the
// array.
TEST(Validation, EachPageShowsItsFields) {
    using Fields = std::vector<std::pair<std::size_t, std::string_view>>;
    struct Row {
        // The operator matters only on page 0 and only for kinds with a condition: 0 and 1 ask for
        // two bounds, the others for one. The list row passes operator 4 and still gets its single
        // source.
        std::uint8_t page, kind, op;
        Fields fields;
    } rows[] = {
        {0, 0, 0, {}},
        {0, 3, 4, {{0, "Источник: «Москва;Тверь» или «=$A$1:$A$5»"}}},
        {0, 4, 0, {{0, "Начальная дата"}, {1, "Конечная дата"}}},
        {0, 4, 1, {{0, "Начальная дата"}, {1, "Конечная дата"}}},
        {0, 4, 2, {{0, "Дата"}}},
        {0, 5, 1, {{0, "Время начала"}, {1, "Время окончания"}}},
        {0, 5, 7, {{0, "Время"}}},
        {0, 7, 0, {{0, "Формула: например, «=ДЛСТР(B2)<=10»"}}},
        {0, 1, 0, {{0, "Минимум"}, {1, "Максимум"}}},
        {0, 2, 1, {{0, "Минимум"}, {1, "Максимум"}}},
        {0, 6, 5, {{0, "Значение"}}},
        {1, 1, 0, {{3, "Заголовок"}, {4, "Сообщение"}}},
        {2, 0, 0, {{5, "Заголовок"}, {2, "Сообщение"}}},
    };
    for (const Row& r : rows) {
        v::ValidationDialog d;
        d.page = r.page;
        d.kind = r.kind;
        d.op = r.op;
        EXPECT_EQ(v::page_fields(d), r.fields) << int(r.page) << " " << int(r.kind) << " " << int(r.op);
    }
}

TEST(Validation, DialogOpensOnTheRuleOrOnAFreshList) {
    App a = blank_app();
    a.anchor = {1, 1};
    a.cursor = {3, 2};
    a.open_validation_dialog();
    ASSERT_TRUE(a.validation_dialog);
    EXPECT_EQ(a.validation_dialog->kind, 3);
    EXPECT_EQ(a.validation_dialog->op, 0);
    EXPECT_EQ(a.validation_dialog->style, 0);
    EXPECT_EQ(a.validation_dialog->page, 0);
    EXPECT_EQ(a.validation_dialog->focus, 0u);
    // Both corners are included and zero-based: the selection B2:C4 becomes the range the rule
    // will be stored on.
    EXPECT_EQ(a.validation_dialog->target, (grid::Range{1, 1, 3, 2}));
    for (const auto& f : a.validation_dialog->fields) EXPECT_TRUE(f.text.empty());

    auto r = rule(4, 0, "45000", "45030");
    r.prompt = "Введите дату";
    r.error = "Не та дата";
    ASSERT_TRUE(a.book.add_validation_rule(0, {0, 0, 4, 0}, r));
    // A3 lies in the middle of the rule on A1:A5, so the rule must be found from any of its cells
    // and not just the first.
    a.anchor = a.cursor = {2, 0};
    a.open_validation_dialog();
    const auto& d = *a.validation_dialog;
    EXPECT_EQ(d.kind, 4);
    EXPECT_EQ(d.fields[0].text, "15.03.2023");
    // The caret is a byte offset, and at the text's end, so that typing adds to the bound.
    EXPECT_EQ(d.fields[0].caret, d.fields[0].text.size());
    EXPECT_EQ(d.fields[1].text, "14.04.2023");
    EXPECT_EQ(d.fields[2].text, "Не та дата");
    EXPECT_EQ(d.fields[4].text, "Введите дату");
}

TEST(Validation, StoredBoundsAndDroppedFormulas) {
    struct Row {
        book::ValidationRule given;
        std::uint8_t op;
        std::optional<double> first;  // the stored bound read as a number
        std::string first_text;       // otherwise its text
        std::string second;
    } rows[] = {
        {rule(5, 0, "9:30", "17:00"), 0, 9.5 / 24, "", "17:00"},
        {rule(4, 0, "15.03.2023", "14.04.2023"), 0, 45000, "", "14.04.2023"},
        // No such day: handed on as typed, never as a serial.
        {rule(4, 2, "31.02.2024"), 2, std::nullopt, "", ""},
        {rule(3, 4, "да;нет", "лишнее"), 0, std::nullopt, "да;нет", ""},
        {rule(1, 6, "5", "9"), 6, 5, "", ""},
        {rule(1, 1, "5", "9"), 1, 5, "", "9"},
    };
    for (const Row& r : rows) {
        // A new book for each row, so the undo count of 1 below belongs to this store alone.
        App a = blank_app();
        const auto failed = a.set_validation_rule({0, 0, 2, 0}, r.given);
        if (!r.first && r.given.kind == 4) {
            // The workbook may refuse a bound that is no date; it never sees it turned.
            if (failed) continue;
        }
        ASSERT_FALSE(failed) << *failed;
        // The rule is set on A1:A3 and read back at A2, inside the range and not at its corner.
        const auto got = a.book.validation_at_cell(0, 1, 0);
        ASSERT_TRUE(got) << r.given.formula1;
        EXPECT_EQ(got->op, r.op) << r.given.formula1;
        if (r.first) {
            // The stored bound may start with "=", which the number parser is not given.
            const auto n = fill::parse_number(got->formula1.starts_with('=') ? got->formula1.substr(1) : got->formula1);
            ASSERT_TRUE(n) << got->formula1;
            EXPECT_NEAR(*n, *r.first, 1e-9) << r.given.formula1;
        } else if (!r.first_text.empty()) {
            EXPECT_EQ(got->formula1, r.first_text);
        } else {
            EXPECT_FALSE(fill::parse_number(got->formula1.substr(got->formula1.starts_with('=') ? 1 : 0)))
                << got->formula1;
        }
        // Only the presence of a second bound is compared. Operator 6 takes one bound and drops
        // the 9, while operator 1 takes two and keeps it.
        EXPECT_EQ(got->formula2.empty(), r.second.empty()) << got->formula2;
        EXPECT_EQ(a.undo.size(), 1u);
    }
}

TEST(Validation, ClearAllAndAnyValue) {
    // "Очистить всё" on a cell without a rule still records its step.
    App a = blank_app();
    v::ValidationDialog d;
    d.kind = 0;
    d.target = {0, 0, 0, 0};
    EXPECT_FALSE(a.confirm_validation(d));
    EXPECT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, v::REMOVED_TEXT);

    // Any value over part of a larger rule removes the whole rule.
    App b = blank_app();
    ASSERT_TRUE(b.book.add_validation_rule(0, {0, 0, 9, 3}, rule(1, 0, "1", "5")));
    // B5:C6 lies inside the rule on A1:D10. The corners A1 and D10, both outside the target, lose
    // the rule too.
    EXPECT_FALSE(b.set_validation_rule({4, 1, 5, 1}, rule(0, 0, "")));
    EXPECT_FALSE(b.book.validation_at_cell(0, 0, 0));
    EXPECT_FALSE(b.book.validation_at_cell(0, 9, 3));
    ASSERT_TRUE(b.undo_step());
    // One undo brings the rule back over its full range, seen at the far corner D10.
    EXPECT_TRUE(b.book.validation_at_cell(0, 9, 3));

    v::ValidationDialog set;
    set.kind = 1;
    set.op = 4;
    set.fields[0].text = "  3 ";
    set.target = {0, 0, 1, 1};
    EXPECT_FALSE(b.confirm_validation(set));
    EXPECT_EQ(b.notice->text, std::string(v::SET_TEXT) + "A1:B2");
}

TEST(Validation, AFailedSecondSnapshotLeavesNoRule) {
    KernelGuard guard;
    App a = blank_app();
    // The budget is set after the blank book is made, so nothing done while building it can use up
    // the one good snapshot.
    snapshots_left = 1;
    book::kernel().snapshot = first_snapshot_only;
    EXPECT_EQ(a.set_validation_rule({0, 0, 1, 1}, rule(1, 0, "1", "2")), std::string(app::NO_COPY_TEXT));
    // Puts the real functions back in mid-test, because the next refusal must come from the
    // workbook and not from a failing snapshot.
    book::kernel() = book::Kernel{};
    EXPECT_FALSE(a.book.validation_at_cell(0, 0, 0));
    // The step that failed halfway leaves no undo entry, which would otherwise undo a change that
    // was never made.
    EXPECT_TRUE(a.undo.empty());
    // And one the workbook refuses changes nothing either.
    EXPECT_TRUE(a.set_validation_rule({0, 0, 1, 1}, rule(9, 0, "1")));
    EXPECT_FALSE(a.book.validation_at_cell(0, 0, 0));
    EXPECT_TRUE(a.undo.empty());
}

// With 300 invalid cells, both the returned count and the list of circles stop at the cap, so the
// count tells what was marked and not what was found.
TEST(Validation, CirclingMarksAtMostTheCap) {
    struct Row {
        std::uint32_t invalid;
        std::size_t marked;
    } rows[] = {{0, 0}, {3, 3}, {300, v::CIRCLE_MARKS}};
    for (const Row& r : rows) {
        App a = blank_app();
        ASSERT_TRUE(a.book.add_validation_rule(0, {0, 0, 399, 0}, rule(1, 0, "1", "10")));
        // 50 breaks the rule of 1 to 10 and 5 meets it, so the first r.invalid cells of column A
        // are the bad ones.
        for (std::uint32_t i = 0; i < 400; ++i) ASSERT_TRUE(a.book.set_input(0, i, 0, i < r.invalid ? "50" : "5"));
        const auto marked = a.circle_invalid();
        ASSERT_TRUE(marked);
        EXPECT_EQ(*marked, r.marked);
        EXPECT_EQ(a.invalid_circles.size(), r.marked);
    }
    // No rules: nothing, whatever the cells hold.
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "x"));
    // The fallback 99 keeps a failed call from passing as "nothing marked".
    EXPECT_EQ(a.circle_invalid().value_or(99), 0u);
}

TEST(Validation, CirclingJudgesAFormulaByWhatItShows) {
    App a = blank_app();
    ASSERT_TRUE(a.book.add_validation_rule(0, {0, 0, 0, 0}, rule(1, 0, "1", "10")));
    // Typed, the formula is not refused; circled, its 50 is.
    a.cell_editor = edit::Editor::typed({0, 0, 0}, "=25*2");
    EXPECT_TRUE(a.commit_edit(0, 0));
    EXPECT_EQ(a.book.input(0, 0, 0), "=25*2");
    // The formula shows 50, outside 1 to 10. A failed call would give 0 here and not pass.
    EXPECT_EQ(a.circle_invalid().value_or(0), 1u);
}

// Text breaks a whole-number rule, an empty cell does not, and a formula is judged by its result:
// 50 breaks it, 5 does not.
TEST(Validation, CirclingMarksOnlyCellsUnderARule) {
    // Column A under the rule, column B beside it holding the same entries.
    struct Row {
        const char* input;
        bool breaks;
    } rows[] = {{"5", false}, {"50", true}, {"=25*2", true}, {"=2+3", false}, {"текст", true}, {"", false}};
    App a = blank_app();
    ASSERT_TRUE(a.book.add_validation_rule(0, {0, 0, 5, 0}, rule(1, 0, "1", "10")));
    for (std::uint32_t i = 0; i < std::size(rows); ++i)
        for (std::uint32_t c : {0u, 1u}) ASSERT_TRUE(a.book.set_input(0, i, c, rows[i].input));
    ASSERT_TRUE(a.circle_invalid());
    std::vector<std::uint32_t> marked;
    for (const auto& m : a.invalid_circles) {
        EXPECT_EQ(m.col, 0u) << "row " << m.row;
        marked.push_back(m.row);
    }
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < std::size(rows); ++i)
        if (rows[i].breaks) expected.push_back(i);
    // Compares order as well as content: the circles must come in row order, here rows 1, 2 and 4.
    EXPECT_EQ(marked, expected);
}

// The entry in column 1999 makes the used range 2,000 columns wide. Counted row by row, the bad
// cell in row 99 comes after 198,000 cells and the one in row 150 after 300,000, and only the
// first is reached.
TEST(Validation, CirclingReadsOnlyTheFirstCellsOfAHugeSheet) {
    App a = blank_app();
    ASSERT_TRUE(a.book.add_validation_rule(0, {0, 0, 1'048'575, 0}, rule(1, 0, "1", "10")));
    // One bad cell past the reading limit, with a wide used range.
    ASSERT_TRUE(a.book.set_input(0, 0, 1999, "1"));
    ASSERT_TRUE(a.book.set_input(0, 150, 0, "50"));
    ASSERT_TRUE(a.book.set_input(0, 99, 0, "50"));
    EXPECT_EQ(a.circle_invalid().value_or(0), 1u);
    ASSERT_EQ(a.invalid_circles.size(), 1u);
    EXPECT_EQ(a.invalid_circles[0].row, 99u);
}

}  // namespace TAVRINEL_FILE_LOCAL
