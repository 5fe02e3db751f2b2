// The dictionary write guard and the unfinished operations: paging through
// twelve items, what each kind of item allows, and Escape while the worker
// still writes.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sp = app::spelling;
namespace sw = tavrinel_vizaza::spelling_worker;
using Op = sw::journal::RecoveryItem::Operation;

// Item i gets the id "1-1-i" and the word "w" followed by i + 1, so the first row is w1. The 2 at
// the end is the number of words, which the row of a removal shows.
App listing(std::vector<Op> ops) {
    App a = blank_app();
    a.spell.folder = scratch("-unfinished");
    for (std::size_t i = 0; i < ops.size(); ++i)
        a.spell.unfinished.items.push_back({"1-1-" + std::to_string(i), {}, ops[i], "w" + std::to_string(i + 1), 2});
    // The list is tied to the same folder as the spelling state, and the panel is opened by its
    // flag, so no worker has to read a journal first.
    a.spell.unfinished.folder = a.spell.folder;
    a.spell_panel = true;
    return a;
}

// A missing button fails the test here and then counts as enabled, so a check for either state
// cannot pass unnoticed.
bool disabled(const Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    EXPECT_TRUE(n) << name;
    return n && n->disabled;
}

// Paging counts from the first visible row, not from the selection. From 5, «Далее» selects 10 and
// clamps the rows to 12 - 5 = 7; «Назад» then goes to 7 - 5 = 2, though item 10 was selected.
TEST(UnfinishedOperations, TwelveItemsPageByFiveAndTheLastPageStaysFull) {
    Window w(listing(std::vector<Op>(12, Op::Add)));
    w.frame();
    struct Step {
        const char* click;  // none: as opened
        std::size_t first, selected;
        bool back_off, next_off;
    } steps[] = {
        {nullptr, 0, 0, true, false},
        {"Далее", 5, 5, false, false},
        // Item 11 (0-based 10) selected, the rows clamped to the last five.
        {"Далее", 7, 10, false, true},
        {"Назад", 2, 2, false, false},
        {"Назад", 0, 0, true, false},
    };
    for (const auto& s : steps) {
        if (s.click) ASSERT_TRUE(click_and_settle(w, s.click));
        const auto& u = w.app.spell.unfinished;
        const char* at = s.click ? s.click : "opened";
        EXPECT_EQ(u.first_visible, s.first) << at;
        EXPECT_EQ(u.selected, s.selected) << at;
        EXPECT_EQ(disabled(w, "Назад"), s.back_off) << at;
        // «Далее» is off once the first row plus five reaches twelve, which happens at 7.
        EXPECT_EQ(disabled(w, "Далее"), s.next_off) << at;
        // Looks for all twelve items, so rows outside the page must be absent as well.
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(node_named(w, "Добавить: w" + std::to_string(i + 1)).has_value(), i >= s.first && i < s.first + 5)
                << at << ", item " << i + 1;
    }
}

// Only an addition can be repeated; cancelling is open to each kind, even to an entry that could
// not be decoded.
TEST(UnfinishedOperations, WhatEachItemAllows) {
    struct Case {
        Op op;
        const char* row;
        bool repeat;
    } cases[] = {
        {Op::Add, "Добавить: w1", true},
        {Op::Remove, "Удаление слов: 2. Доступна отмена", false},
        {Op::Undecoded, "Повреждённая операция. Доступна отмена", false},
    };
    for (const auto& c : cases) {
        Window w(listing({c.op}));
        w.frame();
        ASSERT_TRUE(node_named(w, c.row)) << c.row;
        EXPECT_EQ(disabled(w, "Повторить операцию"), !c.repeat) << c.row;
        EXPECT_FALSE(disabled(w, "Отменить операцию")) << c.row;
        // The enabled repeat of an addition is not clicked, since this part is about clicks that
        // must have no effect.
        if (c.repeat) continue;
        // A click on the disabled repeat starts nothing.
        ASSERT_TRUE(click_and_settle(w, "Повторить операцию"));
        EXPECT_FALSE(w.app.spell.write) << c.row;
        EXPECT_FALSE(w.app.spell.unfinished.error) << c.row;
    }
}

TEST(UnfinishedOperations, APendingWriteLocksTheList) {
    // Seven items are more than the five of one page, so without the write «Далее» would be
    // enabled. That it is off comes from the write alone.
    App a = listing({Op::Add, Op::Add, Op::Add, Op::Add, Op::Add, Op::Add, Op::Add});
    a.spell.write = sp::Write{sp::Intent{}, std::nullopt, false, 1};
    Window w(std::move(a));
    w.frame();
    for (const char* name : {"Далее", "Повторить операцию", "Отменить операцию"})
        EXPECT_TRUE(disabled(w, name)) << name;
    EXPECT_FALSE(disabled(w, "Позже"));
    ASSERT_TRUE(click_and_settle(w, "Добавить: w3"));
    // The row is drawn and takes the click, but the selection stays on the first item instead of
    // moving to index 2.
    EXPECT_EQ(w.app.spell.unfinished.selected, 0u) << "no selection while a write is pending";
    // «Позже» with the write idle hands it to the guard.
    ASSERT_TRUE(click_and_settle(w, "Позже"));
    EXPECT_FALSE(w.app.spell_panel);
    EXPECT_TRUE(w.app.spell_notice);
}

TEST(WriteGuard, EscapeWhileTheWorkerStillWrites) {
    App a = blank_app();
    sp::Intent intent{sw::Snapshot{}, scratch("-flight"), "qzx", "1-1-1", {}, 0, a.spell_stamp()};
    a.spell.write = sp::Write{intent, std::nullopt, true, 2};
    app::Requests asked;
    // Closing is asked for before the window exists, so its very first frame already shows the
    // guard. The write in flight is what holds back the quit.
    a.request_close(asked);
    ASSERT_FALSE(asked.quit);
    Window w(std::move(a));
    const auto first = w.frame();
    ASSERT_TRUE(node_named(w, "Добавляем слово в словарь. Дождитесь подтверждения записи."));
    ASSERT_TRUE(first.repaint_after);
    EXPECT_LE(*first.repaint_after, 50u) << "woken to see the confirmation";
    for (const char* name : {"Обновить операции", "Повторить", "Закрыть всё равно"})
        EXPECT_TRUE(disabled(w, name)) << name << " while in flight";
    EXPECT_FALSE(disabled(w, "Остаться"));
    // A click on a disabled button does nothing.
    ASSERT_TRUE(click_and_settle(w, "Закрыть всё равно"));
    EXPECT_TRUE(w.app.spell.write);
    EXPECT_FALSE(w.app.close_request);
    // Escape gives up the close and not the write: the notice and the waiting flag go, while the
    // addition stays in flight.
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.spell_notice);
    EXPECT_FALSE(w.app.spell_close_waits);
    ASSERT_TRUE(w.app.spell.write);
    EXPECT_TRUE(w.app.spell.write->in_flight) << "the write goes on";
    // A further frame, so the nodes checked next no longer include the notice.
    w.frame();
    EXPECT_FALSE(node_named(w, "Добавление в словарь"));
    EXPECT_FALSE(w.app.close_request);
    // Its confirmation now closes nothing: the close was given up.
    const sp::Pending p{intent.folder, sp::Purpose::Write, 2, 0, 1, 0, intent.stamp};
    // The reply carries the same 2 and the same "1-1-1" as the write above, so it is taken as that
    // write's confirmation and clears it.
    w.app.spell_write_reply(p, sw::reply::Settled{"1-1-1", {}, true}, false);
    w.frame();
    EXPECT_FALSE(w.app.spell.write);
    // Had the waiting flag survived Escape, this confirmation could have closed the window.
    EXPECT_FALSE(w.app.close_request);
}

}  // namespace TAVRINEL_FILE_LOCAL
