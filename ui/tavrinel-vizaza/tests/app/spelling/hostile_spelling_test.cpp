// The spelling dialog against what can go wrong outside it: a worker that
// dies, hangs or answers nonsense, user dictionaries the store refuses,
// cells no word list holds, a sheet of misspellings and a journal entry cut
// short. Each ends with its text while the window keeps drawing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/dialog_clicks.h"
#include "app/frame_harness.h"
#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sp = app::spelling;
namespace sw = tavrinel_vizaza::spelling_worker;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The script is started with a mode and the path of a file, from which the tests later read the
// process ids of the workers that ran.
const fs::path STAND_IN = fs::path(TAVRINEL_VIZAZA_TESTS_DIR) / "app/spelling/hostile_worker.py";
// A frame of the dialog under the sanitizers, with room: the window thread's
// own time, so a busy machine's waits for a core do not count. A frame that
// waits on the worker instead shows in its time on the clock.
constexpr auto FRAME_BOUND = 500ms;
constexpr auto FRAME_WAIT_BOUND = 5s;

// One small installed pair and an empty user folder.
struct Dictionaries {
    // `root` must stay declared first: members are initialised in order of declaration, and the
    // two paths below are built from it.
    fs::path root = scratch("-hostile-spelling");
    fs::path installed = root / "installed", user = root / "dictionaries";
    // Declare it before the app and the window. It is then destroyed after them, and the folders
    // outlast whatever still uses them.
    Dictionaries() {
        fs::create_directories(installed);
        fs::create_directories(user);
        std::ofstream(installed / "tiny.aff") << "SET UTF-8\nTRY acdgotw\n";
        // The first line is the word count. "qzx" is left out, which makes it the misspelling of
        // these tests, while "catalog" is a correct word that begins with the replacement "cat".
        std::ofstream(installed / "tiny.dic") << "5\ncat\ndog\ncatalog\nword\ndot\n";
        ::setenv("TAVRINEL_DICTIONARIES", installed.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is cleared before later tests could be
    // pointed at a deleted folder.
    ~Dictionaries() {
        ::unsetenv("TAVRINEL_DICTIONARIES");
        // The overload with an error code does not throw, so a failed removal cannot end the test
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Each tuple is a 0-based row, a 0-based column and the text, written to sheet 0.
App with_cells(std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells) {
    App a = blank_app();
    for (const auto& [row, col, text] : cells) EXPECT_TRUE(a.book.set_input(0, row, col, text));
    return a;
}

// Gives the app the real program as its worker, with ten seconds as the deadline, and the user
// folder of `d`. Call it before open_spelling, which needs both in place.
App real_worker(const Dictionaries& d, App a) {
    a.spell.folder = d.user;
    a.spell.command = sw::process::CommandSpec{TAVRINEL_VIZAZA_PROGRAM, {"--spelling-worker"}, {10, 0}};
    return a;
}

// `settled` stays false when the time limit ran out. `slowest` is processor time of this thread,
// `total` is time on the clock, so the two cannot be compared with each other.
struct Settled {
    bool settled = false;
    Clock::duration slowest{}, total{};
};

// Processor time of the calling thread: sleeping and waiting do not advance it. Only the
// difference of two readings on the same thread means anything.
Clock::duration thread_time() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Frames until the dialog shows a misspelling, a message, an error or the
// unfinished operations, timing each.
Settled settle(Window& w, Clock::duration limit = 30s) {
    Settled s;
    const auto began = Clock::now();
    // The limit is looked at between frames only, so the last frame may carry the total a little
    // past it.
    while (Clock::now() - began < limit) {
        w.wait(5);
        const auto at = Clock::now();
        // Read right before the frame, after the wait, so that only the drawing itself is
        // measured.
        const auto worked = thread_time();
        w.frame();
        s.slowest = std::max(s.slowest, thread_time() - worked);
        EXPECT_LT(Clock::now() - at, FRAME_WAIT_BOUND) << "a frame waited";
        const auto& d = w.app.spell_dialog;
        // A visible text is not enough while a request, a write or a bulk job is running: after
        // change all starts, the old misspelling is still there and would end the loop at once. A
        // closed dialog or an open panel also counts as settled, which is why callers check the
        // dialog themselves.
        if (!d || w.app.spell_panel ||
            (!w.app.spell.pending && !w.app.spell.write && !w.app.bulk_job && (d->miss || d->message || d->error))) {
            s.settled = true;
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    s.total = Clock::now() - began;
    return s;
}

// Rounds down to whole milliseconds; used for failure texts only, never for the comparison.
std::int64_t ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Reads the ids up to the end of the file. A file that was never written gives an empty list, and
// the callers' check for exactly one id then fails.
std::vector<pid_t> pids_in(const fs::path& file) {
    std::vector<pid_t> out;
    std::ifstream in(file);
    pid_t p;
    while (in >> p) out.push_back(p);
    return out;
}

// Signal 0 only asks whether the process exists. One that has exited but was not yet waited for
// still exists, so true means it was collected too. The wait is 200 × 5 ms, about a second.
bool gone(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        if (::kill(pid, 0) != 0) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(SpellingDialogHostile, AWorkerThatMisbehaves) {
    struct Case {
        const char* mode;
        sw::Failure failure;
        // Three seconds unless a case says otherwise. "hang" always uses up its deadline, so it
        // gets one second to keep the test short.
        sw::process::Deadline deadline = {3, 0};
    };
    const Case cases[] = {
        {"die", sw::Failure::Incomplete},
        {"hang", sw::Failure::TimedOut, {1, 0}},
        {"garbage", sw::Failure::Incomplete},
        {"oversized", sw::Failure::Incomplete},
        {"cut", sw::Failure::Incomplete},
        {"suggestions", sw::Failure::Incomplete},
        // Bytes before its first frame: the Load itself fails.
        {"chatter", sw::Failure::Incomplete},
    };
    for (const Case& c : cases) {
        const fs::path pids = scratch("-stand-in-pids");
        App a = with_cells({{0, 0, "qzx"}, {1, 0, "wqq"}});
        // Without a user folder, no user dictionary or journal can be the cause of the failure.
        a.spell.folder.reset();
        a.spell.command =
            sw::process::CommandSpec{"/usr/bin/python3", {STAND_IN.string(), c.mode, pids.string()}, c.deadline};
        ASSERT_TRUE(a.open_spelling()) << c.mode;
        Window w(std::move(a));
        const Settled s = settle(w);
        ASSERT_TRUE(s.settled) << c.mode;
        EXPECT_LT(s.slowest, FRAME_BOUND) << c.mode << ": " << ms(s.slowest) << " ms";
        // For "hang" the bound is 1 + 5 = 6 seconds, for the others 8. The five seconds leave room
        // for starting and ending the process.
        EXPECT_LT(s.total, std::chrono::seconds(c.deadline.seconds) + 5s) << c.mode << ": the deadline holds";
        ASSERT_TRUE(w.app.spell_dialog) << c.mode;
        EXPECT_FALSE(w.app.spell_dialog->miss) << c.mode;
        EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::failure_text(c.failure))) << c.mode;
        // A failed check must leave the cell as it was typed.
        EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "qzx") << c.mode;
        const auto started = pids_in(pids);
        // Exactly one id also shows that the failure did not quietly start a second worker.
        ASSERT_EQ(started.size(), 1u) << c.mode;
        EXPECT_TRUE(gone(started[0])) << c.mode << ": the worker in doubt is ended";
        // The dialog can still be closed from the keyboard while it shows the error.
        w.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.spell_dialog) << c.mode;
        fs::remove(pids);
    }
}

// Change all runs on a worker of its own: when that one misbehaves the job
// ends with its text and the workbook is as it was.
TEST(SpellingDialogHostile, ChangeAllOverAWorkerThatMisbehaves) {
    struct Case {
        const char* mode;
        sw::Failure failure;
        sw::process::Deadline deadline = {3, 0};
    };
    const Case cases[] = {
        {"die", sw::Failure::Incomplete},
        {"hang", sw::Failure::TimedOut, {1, 0}},
        {"garbage", sw::Failure::Incomplete},
        {"oversized", sw::Failure::Incomplete},
    };
    for (const Case& c : cases) {
        Dictionaries d;
        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells;
        // Each of the 600 cells has the misspelling twice around a correct word, so a change
        // applied in part would show in the text.
        for (std::uint32_t r = 0; r < 600; ++r) cells.emplace_back(r, 0, "qzx catalog qzx");
        App a = real_worker(d, with_cells(cells));
        ASSERT_TRUE(a.open_spelling()) << c.mode;
        Window w(std::move(a));
        ASSERT_TRUE(settle(w).settled) << c.mode;
        ASSERT_TRUE(w.app.spell_dialog->miss) << c.mode;
        // The replacement is put in by hand, so the test does not depend on what the real checker
        // suggests for "qzx".
        w.app.spell_dialog->miss->suggestions = {"cat"};
        const fs::path pids = scratch("-change-all-pids");
        // Swapped only after the real worker has found the misspelling: the walk needs sound
        // answers, and the job picks up the new command when it starts its own worker.
        w.app.spell.command =
            sw::process::CommandSpec{"/usr/bin/python3", {STAND_IN.string(), c.mode, pids.string()}, c.deadline};
        const std::size_t steps = w.app.undo.size();
        // False means that the job got under way; how it ends is seen only in the frames that
        // settle runs.
        ASSERT_FALSE(w.app.spell_change_all()) << c.mode;
        const Settled s = settle(w);
        ASSERT_TRUE(s.settled) << c.mode;
        EXPECT_LT(s.slowest, FRAME_BOUND) << c.mode << ": " << ms(s.slowest) << " ms";
        EXPECT_LT(s.total, std::chrono::seconds(c.deadline.seconds) + 5s) << c.mode;
        ASSERT_FALSE(w.app.bulk_job) << c.mode;
        ASSERT_TRUE(w.app.notice) << c.mode;
        // Two texts are expected: the notice names the worker's failure, and the dialog says that
        // the change was not applied.
        EXPECT_EQ(w.app.notice->text, sp::failure_text(c.failure)) << c.mode;
        EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::NOT_APPLIED_TEXT)) << c.mode;
        EXPECT_EQ(w.app.undo.size(), steps) << c.mode;
        EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "qzx catalog qzx") << c.mode;
        // The last row is checked as well as the first, to catch a change that stopped halfway.
        EXPECT_EQ(*w.app.book.input_bounded(0, 599, 0), "qzx catalog qzx") << c.mode;
        const auto started = pids_in(pids);
        ASSERT_EQ(started.size(), 1u) << c.mode;
        EXPECT_TRUE(gone(started[0])) << c.mode << ": the job's worker ends with it";
        fs::remove(pids);
    }
}

TEST(SpellingDialogHostile, AUserDictionaryThatCannotBeLoaded) {
    // Writes w0, w1 and so on, one to a line. 4,097 of them take 23,472 bytes, far under 262,144,
    // so in that case the number of words is what fails and not the size.
    const auto words = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += "w" + std::to_string(i) + "\n";
        return text;
    };
    struct Case {
        const char* name;
        // Receives a path where nothing exists yet, as each case has a fresh user folder.
        std::function<void(const fs::path&)> make;  // custom.dic
        sw::Failure failure;
    };
    const Case cases[] = {
        {"a million words, far over 262,144 bytes",
         [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << words(1'000'000); }, sw::Failure::InvalidData},
        // Sound words, more than a reply carries.
        {"4,097 words", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << words(4097); },
         sw::Failure::Limit},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, sw::Failure::InvalidData},
        {"a link",
         [](const fs::path& p) {
             // The target is a sound word list, so the link itself is the only thing to refuse. If
             // it were followed, "qzx" would be a known word and the dialog would show no error.
             std::ofstream(p.string() + ".real") << "qzx\n";
             fs::create_symlink(p.string() + ".real", p);
         },
         sw::Failure::InvalidData},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, sw::Failure::InvalidData},
    };
    for (const Case& c : cases) {
        Dictionaries d;
        c.make(d.user / "custom.dic");
        // Looks at the entry itself without following a link or opening a FIFO, which could block.
        // It is needed because a failed ASSERT inside `make` leaves only that function.
        ASSERT_TRUE(fs::exists(fs::symlink_status(d.user / "custom.dic"))) << c.name;
        App a = real_worker(d, with_cells({{0, 0, "qzx"}}));
        ASSERT_TRUE(a.open_spelling()) << c.name;
        Window w(std::move(a));
        const Settled s = settle(w);
        ASSERT_TRUE(s.settled) << c.name;
        EXPECT_LT(s.slowest, FRAME_BOUND) << c.name << ": " << ms(s.slowest) << " ms";
        ASSERT_TRUE(w.app.spell_dialog) << c.name;
        EXPECT_FALSE(w.app.spell_dialog->miss) << c.name;
        EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::failure_text(c.failure))) << c.name;
        // The error must be drawn too, not just stored in the dialog.
        ASSERT_TRUE(node_named(w, std::string(sp::failure_text(c.failure)))) << c.name << ": the dialog says so";
    }
}

TEST(SpellingDialogHostile, CellsOf32767CharactersWithoutSpaces) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string cyrillic;
    // Appended as a string, because the letter takes two bytes in UTF-8 and the repeating
    // constructor of std::string takes a single char.
    for (int i = 0; i < 32'767; ++i) cyrillic += "я";
    const Case cases[] = {
        {"latin", std::string(32'767, 'q')},
        {"cyrillic, 65,534 bytes", cyrillic},
        {"one address", "www." + std::string(32'763, 'q')},
    };
    for (const Case& c : cases) {
        Dictionaries d;
        // The second cell shows whether the walk got past the first one: its "qzx" is reached only
        // when the long cell raises no error.
        App a = real_worker(d, with_cells({{0, 0, c.text}, {1, 0, "qzx"}}));
        ASSERT_TRUE(a.open_spelling()) << c.name;
        Window w(std::move(a));
        const Settled s = settle(w);
        ASSERT_TRUE(s.settled) << c.name;
        EXPECT_LT(s.slowest, FRAME_BOUND) << c.name << ": " << ms(s.slowest) << " ms";
        ASSERT_TRUE(w.app.spell_dialog) << c.name;
        if (std::string_view(c.name) == "one address") {
            // Words inside an address are not language: the next cell's word is found.
            ASSERT_TRUE(w.app.spell_dialog->miss) << c.name;
            EXPECT_EQ(w.app.spell_dialog->miss->word(), "qzx") << c.name;
            continue;
        }
        // A word over 1,024 bytes is past the checker's limit.
        EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::failure_text(sw::Failure::Limit))) << c.name;
        // The long text must come back whole, not shortened to some limit.
        EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), c.text) << c.name;
    }
}

// A sheet of misspellings: the walk stops at the first at once, and
// changing all of them is more than one change may hold.
TEST(SpellingDialogHostile, ASheetOfMisspellings) {
    constexpr std::uint32_t CELLS = 1'000'000;
    Dictionaries d;
    App a = real_worker(d, blank_app());
    // The cells go straight into the workbook before the window exists, so filling them does not
    // count towards any frame time.
    for (std::uint32_t r = 0; r < CELLS; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "qzx"));
    ASSERT_TRUE(a.open_spelling());
    Window w(std::move(a));
    Settled s = settle(w);
    ASSERT_TRUE(s.settled);
    EXPECT_LT(s.slowest, FRAME_BOUND) << ms(s.slowest) << " ms";
    ASSERT_TRUE(w.app.spell_dialog->miss);
    // Row 0 shows that the walk stopped at the first misspelling instead of collecting a million
    // of them.
    EXPECT_EQ(w.app.spell_dialog->miss->row, 0u);
    w.app.spell_dialog->miss->suggestions = {"cat"};
    // Change all takes the selected suggestion, so the selection is set to the one entry of the
    // list.
    w.app.spell_dialog->selected = 0;
    ASSERT_FALSE(w.app.spell_change_all());
    // Taken before settle runs the first frame of the job, so a step added by the job would show
    // as a difference.
    const std::size_t steps = w.app.undo.size();
    // The default of 30 seconds is raised because the job has a sheet of a million cells to go
    // through. The bound on a single frame stays the same.
    s = settle(w, 300s);
    ASSERT_TRUE(s.settled);
    EXPECT_LT(s.slowest, FRAME_BOUND) << ms(s.slowest) << " ms while the job ran";
    ASSERT_FALSE(w.app.bulk_job);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, sp::TOO_MUCH_TEXT);
    EXPECT_EQ(w.app.spell_dialog->error, std::string(sp::NOT_APPLIED_TEXT));
    EXPECT_EQ(w.app.undo.size(), steps) << "nothing was changed";
    EXPECT_EQ(*w.app.book.input_bounded(0, 0, 0), "qzx");
    // The last cell is looked at too, so a change that began at either end would be noticed.
    EXPECT_EQ(*w.app.book.input_bounded(0, CELLS - 1, 0), "qzx");
}

// An addition's journal entry cut in half by a crash: listed as damaged,
// it can be cancelled, and the walk goes on.
TEST(SpellingDialogHostile, AJournalEntryLeftHalfWritten) {
    Dictionaries d;
    {
        // Preparing an addition needs no installed dictionaries, so the list is empty. The inner
        // block ends the engine before its file is cut.
        sw::Engine engine(std::vector<fs::path>{});
        const auto custom = tavrinel_core::dictionary_store::read_custom(d.user);
        ASSERT_TRUE(custom && custom->source.folder);
        // Only the first step of an addition is run: it leaves the journal entry, while the word
        // is not yet in custom.dic.
        ASSERT_TRUE(engine.run(sw::request::Prepare{d.user, *custom->source.folder, "1-1-1", "qzx"}));
    }
    fs::path intent;
    for (const auto& e : fs::directory_iterator(d.user))
        if (e.path().filename().string().find("intent") != std::string::npos) intent = e.path();
    // Without an entry found by its name, the resize below would have no file to work on.
    ASSERT_FALSE(intent.empty());
    fs::resize_file(intent, fs::file_size(intent) / 2);
    App a = real_worker(d, with_cells({{0, 0, "qzx"}}));
    ASSERT_TRUE(a.open_spelling());
    Window w(std::move(a));
    Settled s = settle(w);
    ASSERT_TRUE(s.settled);
    EXPECT_LT(s.slowest, FRAME_BOUND) << ms(s.slowest) << " ms";
    // The panel comes before the misspelling in the cell: settle stops here because unfinished
    // operations are listed.
    ASSERT_TRUE(w.app.spell_panel);
    ASSERT_EQ(w.app.spell.unfinished.items.size(), 1u);
    ASSERT_TRUE(node_named(w, "Повреждённая операция. Доступна отмена"));
    EXPECT_TRUE(node_named(w, "Повторить операцию").value().disabled);
    ASSERT_TRUE(click_and_settle(w, "Отменить операцию"));
    // settle cannot be used here, as it returns at once while the panel is open. This loop waits
    // until the write is done and the panel has closed, for at most 2,000 frames.
    for (int i = 0; i < 2000 && (w.app.spell.write || w.app.spell_panel); ++i) {
        std::this_thread::sleep_for(2ms);
        w.wait(5);
        w.frame();
    }
    EXPECT_FALSE(w.app.spell_panel);
    EXPECT_FALSE(fs::exists(intent)) << "the entry is settled";
    // An absent custom.dic and an empty one both pass, since neither holds the word.
    EXPECT_FALSE(fs::exists(d.user / "custom.dic") && !fs::is_empty(d.user / "custom.dic"))
        << "the word was never added";
}

}  // namespace TAVRINEL_FILE_LOCAL
