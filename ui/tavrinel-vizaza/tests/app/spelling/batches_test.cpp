// The spelling dialog's walk over more text than one request carries: the
// cells go to the real worker in several batches, one a frame, none over
// 262,144 bytes, and the misspelling in the last one is still found.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sp = app::spelling;
namespace sw = tavrinel_vizaza::spelling_worker;

struct TinyDictionary {
    fs::path root = scratch("-batches");
    fs::path installed = root / "installed", user = root / "dictionaries";
    TinyDictionary() {
        fs::create_directories(installed);
        fs::create_directories(user);
        std::ofstream(installed / "tiny.aff") << "SET UTF-8\nTRY acdgotw\n";
        std::ofstream(installed / "tiny.dic") << "3\ncat\ndog\nword\n";
        ::setenv("TAVRINEL_DICTIONARIES", installed.c_str(), 1);
    }
    ~TinyDictionary() {
        ::unsetenv("TAVRINEL_DICTIONARIES");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

TEST(SpellingBatches, MoreTextThanOneRequestGoesInSeveralBatches) {
    TinyDictionary d;
    App a = blank_app();
    // Ten cells of 30,000 bytes: at most eight fit under 262,144 bytes.
    std::string cats;
    while (cats.size() < 30'000) cats += "cat ";
    constexpr std::uint32_t CELLS = 10;
    for (std::uint32_t r = 0; r < CELLS; ++r)
        ASSERT_TRUE(a.book.set_input(0, r, 0, r + 1 == CELLS ? cats.substr(0, 29'996) + "qzx " : cats));
    a.spell.folder = d.user;
    a.spell.command = sw::process::CommandSpec{TAVRINEL_VIZAZA_PROGRAM, {"--spelling-worker"}, {10, 0}};
    ASSERT_TRUE(a.open_spelling());
    Window w(std::move(a));
    std::vector<std::uint64_t> batches;  // where each check request ends, in the order sent
    for (int i = 0; i < 3000 && !(w.app.spell_dialog && (w.app.spell_dialog->miss || w.app.spell_dialog->message ||
                                                         w.app.spell_dialog->error));
         ++i) {
        const std::size_t before = batches.size();
        w.wait(5);
        w.frame();
        const auto& p = w.app.spell.pending;
        if (p && p->purpose == sp::Purpose::Check && (batches.empty() || batches.back() != p->reached))
            batches.push_back(p->reached);
        EXPECT_LE(batches.size(), before + 1) << "one batch a frame";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(w.app.spell_dialog);
    ASSERT_FALSE(w.app.spell_dialog->error) << *w.app.spell_dialog->error;
    ASSERT_TRUE(w.app.spell_dialog->miss);
    EXPECT_EQ(w.app.spell_dialog->miss->word(), "qzx");
    EXPECT_EQ(w.app.spell_dialog->miss->row, CELLS - 1);
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches.back(), CELLS);
    std::uint64_t from = 0;
    for (const std::uint64_t to : batches) {
        EXPECT_GT(to, from);
        EXPECT_LE(to - from, 8u) << "a batch over 262,144 bytes";
        from = to;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
