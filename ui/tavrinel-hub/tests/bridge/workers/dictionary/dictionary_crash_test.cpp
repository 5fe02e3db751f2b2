// The page end to end while its worker is killed with SIGKILL after each
// step that writes to the disk, in each pass of a change and of a resolve:
// the page holds the change or lists it as unfinished, and retrying it or
// applying it from the list settles it to exactly the intended words.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "dictionary_folders.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::dictionary_worker;
namespace fs = std::filesystem;
namespace dj = ds::journal;

using hub_test::write_bytes;

enum class Change { Add, RemoveThree, Clear, Resolve };

struct CrashCase {
    const char* name;
    Change change;
    std::string before;
    std::string after;
};

std::string many_words() {
    std::string many;
    for (int i = 0; i < 4096; ++i) many += "w" + std::to_string(i) + "\n";
    return many;
}

// Settles the view: polls until nothing is in flight after a poll.
bool settle(DictionaryView& view) {
    auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
        view.poll();
        if (!view.busy()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

struct Run {
    tavrinel_testing::TempDir dir{"hub-dictionary-crash"};
    fs::path folder = dir.path() / "dictionaries";
    fs::path arm = dir.path() / "arm";
    tavrinel_hub::content_worker::WorkerCommand command{
        hub_test::self_exe(), {"--test-dictionary-kill:" + arm.string()}, hub_test::TEST_DEADLINE};

    explicit Run(const CrashCase& c) {
        fs::create_directory(folder);
        hub_test::copy_pairs(folder);
        write_bytes(folder / "custom.dic", c.before);
        write_bytes(folder / "other.txt", "untouched");
        // A recovered addition: the intent a stopped window left behind.
        if (c.change == Change::Resolve) {
            auto custom = ds::read_custom(folder).value();
            EXPECT_TRUE(dj::prepare_add_id(folder, *custom.source.folder, dj::new_id().value(), "ёжикоффф"));
        }
    }
    std::unique_ptr<DictionaryView> open() {
        auto view = std::make_unique<DictionaryView>(start_supervisor(command));
        view->activate(folder, true);
        EXPECT_TRUE(settle(*view));
        EXPECT_TRUE(view->dictionaries().has_value());
        return view;
    }
    // The user's change as the page's buttons make it.
    void ask(DictionaryView& view, const CrashCase& c) {
        switch (c.change) {
            case Change::Add:
                EXPECT_FALSE(view.add_word("ёжикоффф"));
                break;
            case Change::RemoveThree: {
                std::vector<std::string> gone;
                const auto& held = view.dictionaries()->custom.words;
                for (const char* w : {"d", "a", "b"})
                    if (std::ranges::find(held, std::string(w)) != held.end()) gone.push_back(w);
                EXPECT_FALSE(view.remove_selected(gone));
                break;
            }
            case Change::Clear:
                EXPECT_FALSE(view.clear());
                break;
            case Change::Resolve:
                ASSERT_EQ(view.recovered().size(), 1u);
                EXPECT_FALSE(view.resolve_recovery(view.recovered()[0], true));
                break;
        }
    }
    bool journal_left() {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with(".custom.dic.intent-")) return true;
        return false;
    }
};

// One kill after step `n` of `pass`; false once the pass has fewer steps.
bool killed_run(const CrashCase& c, const std::string& pass, int n, bool from_list) {
    SCOPED_TRACE(std::string(c.name) + ", " + pass + " pass, step " + std::to_string(n) +
                 (from_list ? ", from the list" : ", retried"));
    Run run(c);
    auto view = run.open();
    write_bytes(run.arm, pass + " " + std::to_string(n));
    run.ask(*view, c);
    EXPECT_TRUE(settle(*view));
    const bool spent = fs::exists(run.arm.string() + ".passed");
    const bool killed = !spent && !fs::exists(run.arm);
    if (killed) {
        // A failed exchange: the page holds the action with its text.
        EXPECT_TRUE(view->held());
        EXPECT_EQ(view->error(), std::string(TEXT_UNCONFIRMED));
        EXPECT_EQ(view->queue().size(), 1u);
        if (!from_list) {
            view->retry();
            EXPECT_TRUE(settle(*view));
        } else {
            // The window is gone; the next one lists what was left.
            view.reset();
            view = run.open();
            for (int round = 0; round < 3 && !view->recovered().empty(); ++round) {
                auto item = view->recovered()[0];
                EXPECT_FALSE(view->resolve_recovery(item, item.summary.kind != journal::Summary::Kind::Damaged));
                EXPECT_TRUE(settle(*view));
                EXPECT_TRUE(settle(*view));
            }
            EXPECT_TRUE(view->recovered().empty());
            // A change the kill cut off before its intent was kept is asked again.
            if (hub_test::read_file(run.folder / "custom.dic") != c.after) {
                run.ask(*view, c);
                EXPECT_TRUE(settle(*view));
            }
        }
        EXPECT_FALSE(view->held());
        EXPECT_FALSE(view->error()) << *view->error();
    }
    EXPECT_TRUE(view->queue().empty());
    EXPECT_TRUE(settle(*view));
    EXPECT_TRUE(view->recovered().empty());
    EXPECT_EQ(hub_test::read_file(run.folder / "custom.dic"), c.after);
    EXPECT_FALSE(run.journal_left());
    EXPECT_EQ(hub_test::read_file(run.folder / "other.txt"), "untouched");
    // The speller takes the list as its personal dictionary.
    EXPECT_EQ(hub_test::speller_knows(run.folder, run.dir.path(), "ёжикоффф"),
              c.after.find("ёжикоффф") != std::string::npos);
    return killed;
}

TEST(DictionaryCrash, KilledAfterEachStepOfBothPasses) {
    const std::vector<CrashCase> cases = {
        {"an addition", Change::Add, "a\nb\n", "a\nb\nёжикоффф\n"},
        {"a removal of three words", Change::RemoveThree, "a\nb\nc\nd\n", "c\n"},
        {"a clear of 4,096 words", Change::Clear, many_words(), ""},
        {"a resolve", Change::Resolve, "a\nb\n", "a\nb\nёжикоффф\n"},
    };
    std::vector<std::thread> threads;
    for (const auto& c : cases) {
        for (const char* pass : {"first", "second"}) {
            std::string name =
                c.change == Change::Resolve ? (pass == std::string("first") ? "apply" : "dismiss") : pass;
            for (bool from_list : {false, true}) {
                threads.emplace_back([&c, name, from_list] {
                    int steps = 0;
                    for (int n = 1; n < 200 && killed_run(c, name, n, from_list); ++n) ++steps;
                    // Every pass writes something; the kill landed after each of its steps.
                    EXPECT_GT(steps, 2) << c.name << " " << name;
                    std::printf("%s, %s pass: %d steps\n", c.name, name.c_str(), steps);
                });
            }
        }
    }
    for (auto& t : threads) t.join();
}

}  // namespace TAVRINEL_FILE_LOCAL
