// The window put in the middle of its long operations: the texts the scenes
// build, the file the csv-import scene writes, and what each one starts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/bulk_scene.h"
#include "tavrinel-vizaza/main/open_initial.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_vizaza;
using app_test::blank_app;

// Checks the scenes that put a window in the middle of a long operation, by the texts they build,
// the files they write and the job or history they leave in the App. `start_bulk_scene` gives no
// answer on success and a message on refusal, so the tests expect an empty optional where a scene
// must start. Tests that look at a running job set `hold_jobs` first, or the job could finish
// before it is seen. Those that reach the runtime folder create a `Runtime` before anything else,
// which points the environment at a folder of their own.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

TEST(BulkScenes, TheNumberedTexts) {
    struct Case {
        const char* scene;
        std::string text;
        const char* first;
        const char* last;
    } cases[] = {
        {"bulk-paste", bulk_paste_text(), "1\t=SUM($A$1:$A$10000)", "10000\t=SUM($A$1:$A$10000)"},
        {"csv-import", csv_scene_text(), "1;=SUM($A$1:$A$10000)", "10000;=SUM($A$1:$A$10000)"},
    };
    for (const auto& c : cases) {
        const auto all = lines(c.text);
        ASSERT_EQ(all.size(), 10'000u) << c.scene;
        EXPECT_EQ(all.front(), c.first) << c.scene;
        EXPECT_EQ(all[4999], std::string("5000") + c.first[1] + "=SUM($A$1:$A$10000)") << c.scene;
        EXPECT_EQ(all.back(), c.last) << c.scene;
        // Looked at separately because `lines` gives the same 10,000 entries with or without a
        // final line break.
        EXPECT_NE(c.text.back(), '\n') << c.scene;
    }
}

// XDG_RUNTIME_DIR at a folder of the test's own.
class Runtime {
  public:
    Runtime() {
        char t[] = "/tmp/vizaza-bulk-XXXXXX";
        dir_ = ::mkdtemp(t);
        ::chmod(dir_.c_str(), 0700);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    ~Runtime() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }
    fs::path folder() const { return dir_ / "quobrix"; }

  private:
    fs::path dir_;
    // Empty when the variable was not set, so that the destructor removes it instead of setting it
    // to an empty string.
    std::optional<std::string> old_;
};

TEST(BulkScenes, EachCsvImportRunWritesAFileOfItsOwn) {
    Runtime rt;
    std::vector<fs::path> written;
    // Two runs in the same folder show that the second does not reuse or overwrite the first one's
    // file.
    for (int run = 0; run < 2; ++run) {
        app::App a = blank_app();
        // Held, so the job cannot end before its file is looked at.
        a.hold_jobs = true;
        auto answer = start_bulk_scene(a, "csv-import");
        EXPECT_FALSE(answer) << *answer;
        ASSERT_TRUE(a.bulk_job);
        EXPECT_EQ(a.bulk_job->name, "Импорт CSV");
        // The held job is cancelled before it is let go, since nothing here will let it finish.
        a.bulk_job->cancel->request();
        a.bulk_job.reset();
    }
    for (const auto& entry : fs::directory_iterator(rt.folder())) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0], written[1]);
    for (const fs::path& p : written) {
        const std::string name = p.filename().string();
        EXPECT_TRUE(name.starts_with("quobrix-csv-scene-")) << name;
        EXPECT_TRUE(name.ends_with(".csv")) << name;
        // The prefix has 18 characters and the extension 4, so with the 36 between them the name
        // is 58 long.
        EXPECT_EQ(name.size(), std::string("quobrix-csv-scene-").size() + 36 + 4) << name;
        struct stat st {};
        // lstat describes the entry itself, so a link would not pass with the mode of its target.
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        std::ifstream in(p, std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(body, csv_scene_text());
    }
}

TEST(BulkScenes, ACsvSceneFileThatCannotBeWrittenGivesTheSystemsText) {
    Runtime rt;
    // A child whose files may not grow: the write fails as on a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills a process that passes its file size limit. Ignored, it lets
        // the write fail with an error the code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is far below the text: 10,000 lines of at least 21 bytes come to over 210,000.
        // It is set in the child, so the test program itself keeps its own limit.
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string path;
        auto failed = write_csv_scene(path);
        const bool ok = failed && failed->find("File too large") != std::string::npos && path.empty();
        // _Exit runs no destructors, so the child does not remove the runtime folder the parent
        // inspects below.
        std::_Exit(ok ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(child, &st, 0), child);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // Nothing is left behind.
    std::size_t files = 0;
    // The folder may not exist at all, and iterating over a missing one would throw.
    if (fs::exists(rt.folder()))
        for (const auto& e : fs::directory_iterator(rt.folder())) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
}

TEST(BulkScenes, HistoryBudgetWaitsForARunningJob) {
    app::App a = blank_app();
    a.hold_jobs = true;
    ASSERT_FALSE(start_bulk_scene(a, "bulk-paste"));
    auto answer = start_bulk_scene(a, "history-budget");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("Дождитесь завершения текущей операции")) << *answer;
    // The refusal comes before any change: the limit is still the default, A1 is empty and no undo
    // step was made.
    EXPECT_EQ(a.history_step_limit, app::HISTORY_STEPS);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    EXPECT_TRUE(a.undo.empty());
}

TEST(BulkScenes, HistoryBudgetKeepsThreeOfEightSteps) {
    app::App a = blank_app();
    ASSERT_FALSE(start_bulk_scene(a, "history-budget"));
    EXPECT_FALSE(a.bulk_job);
    EXPECT_EQ(a.history_step_limit, 3u);
    EXPECT_EQ(a.history_byte_limit, 268'435'456u);
    EXPECT_EQ(a.undo.size(), 3u);
    // Eight steps less the three kept.
    EXPECT_EQ(a.dropped_steps, 5u);
    EXPECT_EQ(a.book.input(0, 7, 0), "Действие 8");
    // Dropping a step from the history does not take back its edit, so the first text is still in
    // its cell.
    EXPECT_EQ(a.book.input(0, 0, 0), "Действие 1");
}

TEST(BulkScenes, WhatEachSceneStarts) {
    struct Case {
        const char* name;
        const char* job;
    } cases[] = {
        {"bulk-paste", "Вставка"},
        {"something else", "Вставка"},
        {"bulk-fill", "Автозаполнение"},
        {"bulk-history", "Отмена действий"},
    };
    for (const auto& c : cases) {
        app::App a = blank_app();
        a.hold_jobs = true;
        auto answer = start_bulk_scene(a, c.name);
        ASSERT_FALSE(answer) << c.name << ": " << *answer;
        ASSERT_TRUE(a.bulk_job) << c.name;
        EXPECT_EQ(a.bulk_job->name, c.job) << c.name;
        if (std::string_view(c.name) == "bulk-fill") {
            // The input reads back in the workbook's language.
            EXPECT_TRUE(a.book.input(0, 0, 0).starts_with("=")) << a.book.input(0, 0, 0);
            // The function's name between these two ends depends on the language, so it is left
            // out of the comparison.
            EXPECT_TRUE(a.book.input(0, 0, 0).ends_with("($B$1:$B$10000)+1")) << a.book.input(0, 0, 0);
        }
        if (std::string_view(c.name) == "bulk-history") {
            EXPECT_EQ(a.book.sheet_name(0), "История");
            // Rows count from zero: index 99,999 is row 100,000, which holds its own number.
            EXPECT_EQ(a.book.input(0, 99'999, 0), "100000");
            EXPECT_EQ(a.undo.size(), 2u);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
