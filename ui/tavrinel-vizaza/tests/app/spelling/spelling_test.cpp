// The spelling dialog over a real worker: the walk through a sheet's texts,
// what is never sent, the answers to a misspelling, the workbook changed
// under it, and a word added to the user dictionary in its four stages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "app/dialog_clicks.h"
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sp = app::spelling;
namespace sw = tavrinel_vizaza::spelling_worker;

// A folder of one small installed pair and an empty user folder.
struct Dictionaries {
    // Declaration order matters here: installed and user are built from root, so root has to come
    // first. Keeping both under one root also lets the destructor clear everything with a single
    // remove_all.
    fs::path root = scratch("-spelling");
    fs::path installed = root / "installed", user = root / "dictionaries";
    Dictionaries() {
        fs::create_directories(installed);
        fs::create_directories(user);
        std::ofstream(installed / "tiny.aff") << "SET UTF-8\nTRY acdgotw\n";
        // In this format the first line is the word count and the words follow. Just these five
        // words are known, so an ordinary word such as "and" counts as a misspelling in the tests
        // below.
        std::ofstream(installed / "tiny.dic") << "5\ncat\ndog\ncatalog\nword\ndot\n";
        ::setenv("TAVRINEL_DICTIONARIES", installed.c_str(), 1);
    }
    ~Dictionaries() {
        ::unsetenv("TAVRINEL_DICTIONARIES");
        // With an error_code, remove_all reports a failure through ec instead of throwing, and a
        // throw out of a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Reads the whole user dictionary as raw bytes, so the tests can compare words and line ends
    // exactly. A file that does not exist reads as an empty string.
    std::string custom() const {
        std::ifstream in(user / "custom.dic");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The cells go straight into the workbook, as {row, column, text} on sheet 0 and counted from 0.
// Tests declare their Dictionaries before the window, so the folders are destroyed after it and
// still exist while the app may use them.
App spelling_app(const Dictionaries& d, std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells) {
    App a = blank_app();
    for (const auto& [row, col, text] : cells) EXPECT_TRUE(a.book.set_input(0, row, col, text));
    a.spell.folder = d.user;
    // The worker is the program's own binary started with another argument, so the tests run a
    // real child process against the two folders.
    a.spell.command = sw::process::CommandSpec{TAVRINEL_VIZAZA_PROGRAM, {"--spelling-worker"}, {10, 0}};
    return a;
}

// Frames until the dialog shows a misspelling, a message or an error.
bool settle(Window& w) {
    // Gives up after 2000 rounds, at least four seconds of real sleep, so a worker that does not
    // answer fails the test instead of hanging it.
    for (int i = 0; i < 2000; ++i) {
        w.wait(5);
        w.frame();
        const auto& d = w.app.spell_dialog;
        // A closed dialog also counts as settled, so a caller that needs the dialog has to check
        // it. The pending request and the dictionary write must both be over first: otherwise a
        // message or misspelling left from an earlier step could end the wait too early.
        if (!d || (!w.app.spell.pending && !w.app.spell.write && (d->miss || d->message || d->error))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Returns an empty string when the dialog is closed or shows no misspelling, so a comparison with
// the expected word fails cleanly instead of reading an empty optional.
std::string miss_word(const Window& w) {
    return w.app.spell_dialog && w.app.spell_dialog->miss ? std::string(w.app.spell_dialog->miss->word()) : "";
}

// The dialog is opened on the App before it moves into the Window, so the first frame already has
// a check to follow. Tests that need another cursor or command must set it before calling this.
Window opened(App a) {
    EXPECT_TRUE(a.open_spelling());
    Window w(std::move(a));
    EXPECT_TRUE(settle(w));
    return w;
}

TEST(SpellingDialog, AnEmptySheetHasNothingToCheck) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {}));
    ASSERT_TRUE(w.app.spell_dialog);
    EXPECT_EQ(w.app.spell_dialog->message, std::string(sp::NOTHING_TEXT));
}

TEST(SpellingDialog, TheWalkSkipsFormulasNumbersAndLogicals) {
    Dictionaries d;
    Window w = opened(spelling_app(
        d, {{0, 0, "cat qzx"}, {1, 0, "5"}, {2, 0, "=\"zzq\""}, {3, 0, "TRUE"}, {0, 1, "dog wqq"}, {4, 0, ""}}));
    // The walk goes along a row before going down: A1 gives qzx, then B1 gives wqq, though A2 to
    // A5 were listed before B1. The formula's result zzq is not in the dictionary either, so it
    // would show up as a third misspelling if it were checked.
    EXPECT_EQ(miss_word(w), "qzx");
    EXPECT_TRUE(node_named(w, "Нет в словаре: qzx"));
    w.app.spell_ignore();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(miss_word(w), "wqq") << "row by row: B1 after A1";
    w.app.spell_ignore();
    ASSERT_TRUE(settle(w));
    ASSERT_TRUE(w.app.spell_dialog->message);
    EXPECT_EQ(*w.app.spell_dialog->message, sp::DONE_TEXT) << "the formula's text was never sent";
}

TEST(SpellingDialog, AStartCellInsideTheSheetWrapsAround) {
    Dictionaries d;
    App a = spelling_app(d, {{0, 0, "qzx"}, {2, 0, "wqq"}});
    // The cursor stands on the empty A2, between the two texts. The walk goes down to A3 first,
    // wraps to A1, and then ends without offering A3 again.
    a.cursor = a.anchor = app::Cell{1, 0};
    Window w = opened(std::move(a));
    EXPECT_EQ(miss_word(w), "wqq");
    w.app.spell_ignore();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(miss_word(w), "qzx") << "wrapped to A1";
    w.app.spell_ignore();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w.app.spell_dialog->message, std::string(sp::DONE_TEXT));
}

TEST(SpellingDialog, AFinishedWalkWithoutMisspellings) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {{0, 0, "cat dog"}, {5, 3, "word"}}));
    // A walk that met no misspelling ends with its own text. The walks above, where misspellings
    // were found and ignored, end with DONE_TEXT instead.
    EXPECT_EQ(w.app.spell_dialog->message, std::string(sp::DONE_CLEAN_TEXT));
}

TEST(SpellingDialog, ChangeWritesOneStepAndResumesAfterTheSuggestion) {
    Dictionaries d;
    // None of the three words is in the dictionary. Once cta becomes cat, the walk has to go on
    // behind the replacement, so and comes next, then dgo.
    Window w = opened(spelling_app(d, {{0, 0, "cta and dgo"}}));
    ASSERT_EQ(miss_word(w), "cta");
    ASSERT_FALSE(w.app.spell_dialog->miss->suggestions.empty());
    EXPECT_EQ(w.app.spell_dialog->miss->suggestions[0], "cat");
    ASSERT_TRUE(click_and_settle(w, "Заменить"));
    EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "cat and dgo");
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(miss_word(w), "and") << "its own change does not end the walk";
    w.app.spell_ignore();
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(miss_word(w), "dgo");
    w.app.close_spelling();
    // Two misspellings were met after the change and one of them ignored, yet a single undo
    // reaches the change, so walking and ignoring add no undo steps.
    ASSERT_TRUE(w.app.undo_step());
    EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "cta and dgo") << "one undo removes the change";
}

TEST(SpellingDialog, TheWorkbookChangedUnderTheDialog) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {{0, 0, "qzx"}, {1, 0, "zzq"}}));
    ASSERT_EQ(miss_word(w), "qzx");
    // The cell edited between the reply and Change.
    ASSERT_TRUE(w.app.book.set_input(0, 0, 0, "qzx!"));
    // The new text "qzx!" still begins with the misspelled word, so finding the word again in the
    // cell is not enough to keep the misspelling. The caller gets a retry text, while the dialog
    // drops the misspelling and shows a message of its own.
    EXPECT_EQ(w.app.validate_miss(), std::string(sp::RETRY_CHANGED_TEXT));
    w.frame();
    EXPECT_FALSE(w.app.spell_dialog->miss);
    EXPECT_EQ(w.app.spell_dialog->message, std::string(sp::BOOK_CHANGED_TEXT));
}

TEST(SpellingDialog, IgnoreAllSkipsTheWordEverywhereInAnyCase) {
    Dictionaries d;
    // The three spellings qzx, QZX and Qzx differ only in letter case. Ignoring the first must
    // pass over the other two, which leaves zzq in A3 as the next stop.
    Window w = opened(spelling_app(d, {{0, 0, "qzx"}, {1, 0, "QZX cat"}, {2, 0, "Qzx zzq"}}));
    ASSERT_EQ(miss_word(w), "qzx");
    ASSERT_TRUE(click_and_settle(w, "Пропустить все"));
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(miss_word(w), "zzq");
    // A full list still takes a word it holds.
    for (int i = 0; w.app.spell.ignored.size() < sp::MAX_IGNORED; ++i)
        w.app.spell.ignored.insert("w" + std::to_string(i));
    // The list is now at MAX_IGNORED and does not hold zzq, so taking the word would pass the
    // limit, and the call ends in an error.
    w.app.spell_ignore_all();
    EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::IGNORED_FULL_TEXT));
    // Inserted by hand past the limit, so the list is still full but already holds the word. The
    // second call has nothing to add, and the cleared misspelling shows that it was accepted.
    w.app.spell.ignored.insert("zzq");
    w.app.spell_dialog->error.reset();
    w.app.spell_ignore_all();
    EXPECT_FALSE(w.app.spell_dialog->miss);
}

TEST(SpellingDialog, KeysMoveTheSuggestionAndEnterChanges) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {{0, 0, "dat"}}));
    ASSERT_EQ(miss_word(w), "dat");
    const std::size_t n = w.app.spell_dialog->miss->suggestions.size();
    // The word dat is one letter away from both cat and dot, so at least two suggestions are
    // expected. With fewer, the Down keys below would have nowhere to move.
    ASSERT_GE(n, 2u);
    w.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.spell_dialog->selected, 0u) << "Up stops at the first";
    // Reaching the last suggestion takes n - 1 presses. The loop makes n + 2, so the three extra
    // ones would run past the end or wrap to the top if the selection were not held at the last
    // entry.
    for (std::size_t i = 0; i < n + 2; ++i) {
        w.key(key::Down);
        w.frame();
    }
    EXPECT_EQ(w.app.spell_dialog->selected, n - 1) << "Down stops at the last";
    // Copied before Enter, because the change moves the walk on and the misspelling with its
    // suggestions may be gone by the next frame.
    const std::string chosen = w.app.spell_dialog->miss->suggestions[n - 1];
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), chosen);
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.spell_dialog);
}

TEST(SpellingDialog, ChangeAllIsOneBackgroundStep) {
    Dictionaries d;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells;
    // Rows 0, 3, 6 and so on up to 597 hold dog, 200 in all. The other 400 hold qzx twice around
    // catalog, which gives 800 places to replace. Row 599 leaves a remainder of 2, so the last row
    // is one that changes.
    for (std::uint32_t r = 0; r < 600; ++r) cells.emplace_back(r, 0, r % 3 ? "qzx catalog qzx" : "dog");
    Window w = opened(spelling_app(d, cells));
    ASSERT_EQ(miss_word(w), "qzx");
    // The replacement is set by hand, so the result does not depend on what the dictionary
    // suggests for qzx. As cat is also the start of catalog, the expected text shows that the
    // longer word stays whole.
    w.app.spell_dialog->miss->suggestions = {"cat"};
    ASSERT_FALSE(w.app.spell_change_all());
    // The call above only starts the work. Frames have to keep running until bulk_job is cleared,
    // and the assertion after the loop tells a finished job from one that ran out of rounds.
    for (int i = 0; i < 3000 && w.app.bulk_job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        w.wait(5);
        w.frame();
    }
    ASSERT_FALSE(w.app.bulk_job);
    EXPECT_EQ(*w.app.book.input_bounded(0, 1, 0), "cat catalog cat");
    EXPECT_EQ(*w.app.book.input_bounded(0, 599, 0), "cat catalog cat");
    EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "dog");
    EXPECT_FALSE(w.app.spell_dialog->miss);
    EXPECT_FALSE(w.app.spell_dialog->error);
    w.app.close_spelling();
    ASSERT_TRUE(w.app.undo_step());
    EXPECT_EQ(*w.app.book.input_bounded(0, 599, 0), "qzx catalog qzx") << "one undo removes every change";
}

TEST(SpellingDialog, AddingAWordGoesThroughTheJournal) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {{0, 0, "qzx"}, {1, 0, "qzx zzq"}}));
    ASSERT_EQ(miss_word(w), "qzx");
    ASSERT_TRUE(click_and_settle(w, "Добавить в словарь"));
    ASSERT_TRUE(settle(w));
    EXPECT_FALSE(w.app.spell.write) << (w.app.spell.write && w.app.spell.write->error ? *w.app.spell.write->error : "");
    // The word stands once in the file, with its line end. The check that follows then passes over
    // qzx in both A1 and A2 and stops at zzq.
    EXPECT_EQ(d.custom(), "qzx\n");
    EXPECT_EQ(miss_word(w), "zzq") << "loaded again with the new word";
    // Searches the file names in the user folder for "intent". One left behind would mean that the
    // addition reached custom.dic but its journal entry was not closed.
    bool left = false;
    for (const auto& e : fs::directory_iterator(d.user))
        left |= e.path().filename().string().find("intent") != std::string::npos;
    EXPECT_FALSE(left) << "the journal entry is settled";
}

TEST(SpellingDialog, AnUnconfirmedStageWaitsForAnExplicitRepeat) {
    Dictionaries d;
    Window w = opened(spelling_app(d, {{0, 0, "qzx"}}));
    ASSERT_EQ(miss_word(w), "qzx");
    // The addition is built by hand in the middle of its stages. It carries the open dialog's
    // generation and the current stamp, so it counts as this dialog's own until the generation is
    // set to 0 further down.
    sp::Intent intent{sw::Snapshot{}, d.user, "qzx", "1-1-1", {}, w.app.spell_dialog->generation, w.app.spell_stamp()};
    w.app.spell.write = sp::Write{intent, std::nullopt, true, 1};
    const sp::Pending p{d.user, sp::Purpose::Write, 1, 0, 7, intent.generation, intent.stamp};
    sw::Snapshot applied;
    // Setting attempt makes this snapshot differ from the default one in the intent. The later
    // comparison with intent.prepared can then succeed only if the reply's record was stored.
    applied.attempt.emplace();
    // The reply goes straight to the handler, with no worker involved. It names the same
    // operation, 1-1-1, but leaves it unconfirmed: the stage stays at 1, nothing is in flight, and
    // the write waits with an error for the user to repeat it.
    w.app.spell_write_reply(p, sw::reply::Committed{"1-1-1", applied, {}, false, {"qzx"}}, true);
    ASSERT_TRUE(w.app.spell.write);
    EXPECT_EQ(w.app.spell.write->stage, 1);
    EXPECT_FALSE(w.app.spell.write->in_flight);
    EXPECT_EQ(w.app.spell.write->error, "Добавление слова не подтверждено. Повторите явно.");
    EXPECT_EQ(w.app.spell_dialog->error, w.app.spell.write->error);
    EXPECT_EQ(w.app.spell.write->intent.prepared, applied) << "the record is kept for the repeat";
    // Another dialog's addition is not repeated from here.
    w.app.spell.write->intent.generation = 0;
    EXPECT_EQ(w.app.spell_add(), std::string(sp::OLD_ADD_TEXT));
    w.app.close_spelling();
    EXPECT_TRUE(w.app.spell_notice);
    // A new dialog does open while the old addition is unsettled, but it shows the waiting message
    // instead of starting a walk.
    ASSERT_TRUE(w.app.open_spelling());
    EXPECT_EQ(w.app.spell_dialog->message, std::string(sp::WAIT_WRITE_TEXT));
}

// A window the worker wakes draws when the answer comes, not every 10 ms
// while the worker checks: a loaded machine made that dozens of frames.
TEST(SpellingDialog, AWindowTheWorkerWakesDoesNotPollIt) {
    Dictionaries d;
    App a = spelling_app(d, {{0, 0, "qzx"}});
    // The counter is shared with the callback, so it lives as long as either holds it, and it is
    // atomic because the wake may come from another thread.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    a.set_spelling_waker(std::make_shared<const std::function<void()>>([wakes] { ++*wakes; }));
    ASSERT_TRUE(a.open_spelling());
    Window w(std::move(a));
    // Frames drawn for other reasons while the worker checks.
    bool polled = false;
    for (int i = 0; i < 10000 && !(w.app.spell_dialog && w.app.spell_dialog->miss); ++i) {
        const Requests r = w.frame();
        // A frame counts as polling when a request is pending and the frame asks to be drawn again
        // within 10 ms. Once seen, the flag stays set, so one such frame anywhere in the loop
        // fails the test.
        polled = polled || (w.app.spell.pending && r.repaint_after && *r.repaint_after <= 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(polled);
    EXPECT_GT(wakes->load(), 0);
    EXPECT_EQ(miss_word(w), "qzx");
}

TEST(SpellingDialog, AWorkerThatCannotBeStarted) {
    Dictionaries d;
    App a = spelling_app(d, {{0, 0, "qzx"}});
    // Replaces the command that spelling_app set, before the dialog opens. No program exists at
    // this path, so settle ends through its error branch and not through a misspelling or a
    // message.
    a.spell.command = sw::process::CommandSpec{"/nonexistent/tavrinel-vizaza", {"--spelling-worker"}, {3, 0}};
    Window w = opened(std::move(a));
    EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::UNAVAILABLE_TEXT));
}

TEST(DictionaryCards, TwelveUnfinishedOperationsPageByFive) {
    App a = blank_app();
    a.spell.folder = scratch("-cards");
    // Twelve items at five a page start at 0 and 5, and a third page would start at 10. It is
    // pulled back to 12 - 5 = 7, so it shows w7 to w11 while the selection still moves on to 10.
    for (int i = 0; i < 12; ++i)
        a.spell.unfinished.items.push_back(
            {"1-1-" + std::to_string(i), {}, sw::journal::RecoveryItem::Operation::Add, "w" + std::to_string(i), 0});
    a.spell.unfinished.folder = a.spell.folder;
    a.spell_panel = true;
    Window w(std::move(a));
    w.frame();
    EXPECT_TRUE(node_named(w, "Добавить: w0"));
    EXPECT_TRUE(node_named(w, "Назад").value().disabled) << "at the first page";
    ASSERT_TRUE(click_and_settle(w, "Далее"));
    EXPECT_TRUE(node_named(w, "Добавить: w5"));
    EXPECT_TRUE(node_named(w, "Добавить: w9"));
    EXPECT_FALSE(node_named(w, "Добавить: w10"));
    ASSERT_TRUE(click_and_settle(w, "Далее"));
    EXPECT_TRUE(node_named(w, "Добавить: w7")) << "the last page ends at the last item";
    EXPECT_TRUE(node_named(w, "Добавить: w11"));
    EXPECT_TRUE(node_named(w, "Далее").value().disabled);
    EXPECT_EQ(w.app.spell.unfinished.selected, 10u) << "item 11 stays selected on the clamped page";
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.spell_panel) << "Escape is «Позже»";
}

TEST(DictionaryCards, ACloseWaitsForTheWriteAndHappensWhenItIsConfirmed) {
    App a = blank_app();
    sp::Intent intent{sw::Snapshot{}, scratch("-guard"), "qzx", "1-1-1", {}, 0, a.spell_stamp()};
    // A write in flight at its second stage, with no dialog open. It is what holds back the close
    // requested below.
    a.spell.write = sp::Write{intent, std::nullopt, true, 2};
    app::Requests asked;
    a.request_close(asked);
    EXPECT_FALSE(asked.quit) << "the window stays while the write is unconfirmed";
    EXPECT_TRUE(a.spell_notice);
    EXPECT_TRUE(a.spell_close_waits);
    Window w(std::move(a));
    w.frame();
    EXPECT_TRUE(node_named(w, "Добавление в словарь"));
    EXPECT_TRUE(node_named(w, "Закрыть всё равно").value().disabled) << "in flight";
    const sp::Pending p{intent.folder, sp::Purpose::Write, 2, 0, 1, 0, intent.stamp};
    w.app.spell_write_reply(p, sw::reply::Settled{"1-1-1", {}, true}, false);
    EXPECT_FALSE(w.app.spell.write);
    // The reply clears the write, and the close that was waiting is taken up by the next frame,
    // without a key or a click.
    w.frame();
    EXPECT_TRUE(w.app.close_request) << "the close goes on without input";
}

TEST(DictionaryCards, EscapeKeepsTheWindowAndTheWrite) {
    App a = blank_app();
    sp::Intent intent{sw::Snapshot{}, scratch("-stay"), "qzx", "1-1-1", {}, 0, a.spell_stamp()};
    // Unlike the write in the test before, this one is no longer in flight and carries an error,
    // so it waits for the user's choice and not for a reply.
    a.spell.write = sp::Write{
        intent, std::string("Слово добавлено; завершение операции не подтверждено. Повторите явно."), false, 2};
    app::Requests asked;
    a.request_close(asked);
    Window w(std::move(a));
    w.frame();
    EXPECT_TRUE(node_named(w, "Слово добавлено; завершение операции не подтверждено. Повторите явно."));
    w.key(key::Escape);
    w.frame();
    // Escape drops both the notice and the waiting close. If spell_close_waits stayed set, a later
    // confirmation of the write could close a window the user chose to keep.
    EXPECT_FALSE(w.app.spell_notice);
    EXPECT_FALSE(w.app.spell_close_waits);
    EXPECT_TRUE(w.app.spell.write) << "the write is kept";
    EXPECT_FALSE(w.app.close_request);
}

}  // namespace TAVRINEL_FILE_LOCAL
