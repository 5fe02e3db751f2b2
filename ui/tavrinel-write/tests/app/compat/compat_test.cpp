// The DOCX compatibility check: the scan thread, the in-place save that
// waits for it or asks first, the names of DOCX copies, and the failures
// that send a save to the dialog. Files on disk are compared before and
// after; saved files are read back by python3-docx.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/files.h"
#include "tavrinel-write/app/compat/compat.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace compat = tavrinel_write::app::compat;
namespace cc = codec_ooxml::compat;

// A DOCX file written by the program itself, so its rewrite loses nothing.
fs::path own_docx(const fs::path& dir, const std::string& name, const std::optional<std::string>& password = {}) {
    Window w;
    w.app.new_doc();
    type_into(w.app, "Своё содержание");
    // Set before saving, since the password is what makes the written file encrypted. Without one
    // the file is a plain DOCX.
    w.app.docs[0].password = password;
    w.app.save_to(0, dir / name, 1);
    EXPECT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    return dir / name;
}

// Every item gets the same amount, because these tests depend on the key and the outcome alone.
cc::Report report_of(std::vector<std::pair<const char*, cc::Outcome>> items) {
    cc::Report r;
    for (const auto& [key, outcome] : items) r.items.push_back({.key = key, .found = 2, .outcome = outcome});
    return r;
}

// A tab of `path` whose scan has ended with the given report.
void ready_with(Window& w, const fs::path& path, cc::Report report) {
    // Expects a path that gets a scan: without a record for the new tab there would be nowhere to
    // put the report, and the assertion below stops there.
    ASSERT_TRUE(w.app.open_path(path).has_value());
    settle_scans(w.app);
    auto* c = w.app.compat_record(w.app.docs.back().serial);
    ASSERT_TRUE(c);
    c->state = compat::Ready{std::move(report)};
}

TEST(CompatCheck, CtrlSDuringTheScanWaitsThenSavesInTheFirstFrameAfter) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "plan.docx");
    Window w;
    ASSERT_TRUE(w.app.open_path(file).has_value());
    // The record exists as soon as the file is open, before any frame is drawn.
    ASSERT_EQ(w.app.compat_docs.size(), 1u);
    type_into(w.app, "Новое. ");
    const std::string before = read_file(file);
    w.app.save(5);
    // While the scan runs, the save is only noted: the file keeps its bytes and the tab its edit.
    if (std::holds_alternative<compat::Pending>(w.app.compat_docs[0].state)) {
        ASSERT_TRUE(w.app.compat_waiting);
        EXPECT_EQ(read_file(file), before);
        EXPECT_TRUE(w.app.docs[0].modified);
    }
    auto& job = std::get_if<compat::Pending>(&w.app.compat_docs[0].state)->job;
    // Waits for the thread alone, with a limit so that a stuck scan fails the test instead of
    // hanging it. The record changes only when a frame collects the result.
    ASSERT_TRUE(job.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // This one frame has to do both: take in the report and carry out the save that was waiting
    // for it. The report is clean, so no question comes between.
    w.frame();
    ASSERT_TRUE(w.app.compat_report(0));
    EXPECT_TRUE(w.app.compat_report(0)->is_clean());
    EXPECT_FALSE(w.app.compat_waiting);
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_FALSE(w.app.docs[0].modified);
    const auto texts = python_lines(DOCX_TEXTS, {file}, dir);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Новое. ")) << texts[0];
}

TEST(CompatCheck, SimplifiedOnlySavesInPlaceAndKeepsTheItems) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "a.docx");
    Window w;
    // Neither outcome counts as a loss, so the save goes straight through.
    ready_with(w, file, report_of({{"chart", cc::Outcome::Simplified}, {"text", cc::Outcome::Unchanged}}));
    type_into(w.app, "x");
    w.app.save(2);
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_FALSE(w.app.docs[0].modified);
    ASSERT_TRUE(w.app.compat_report(0));
    // Simplified items survive the save, unlike lost ones, which a replace removes from the
    // report.
    EXPECT_EQ(w.app.compat_report(0)->items.size(), 2u);
}

// Ties the key of a lost item to how the save treats it: whether it counts as content, and which
// choice is selected when the question opens.
struct LossCase {
    const char* key;
    bool content;
    compat::SaveChoice choice;
};

class CompatLosses : public testing::TestWithParam<LossCase> {};

TEST_P(CompatLosses, AskBeforeOverwritingWithTheChoicePreselected) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "b.docx");
    Window w;
    // The unchanged item must not influence the answer; the single lost one decides it.
    ready_with(w, file, report_of({{"text", cc::Outcome::Unchanged}, {GetParam().key, cc::Outcome::Lost}}));
    type_into(w.app, "y");
    const std::string before = read_file(file);
    w.app.save(2);
    ASSERT_TRUE(w.app.docx_confirm);
    EXPECT_EQ(w.app.docx_confirm->content_loss, GetParam().content);
    EXPECT_EQ(w.app.docx_confirm->choice, GetParam().choice);
    EXPECT_FALSE(w.app.docx_confirm->understood);
    EXPECT_EQ(w.app.docx_confirm->path, file);
    // Asking comes before any writing, so the file is intact and the edit unsaved while the
    // question is open.
    EXPECT_EQ(read_file(file), before);
    EXPECT_TRUE(w.app.docs[0].modified);
}

// Formatting losses preselect replacing; content losses preselect the native format. Document
// protection counts as content although it is not text.
INSTANTIATE_TEST_SUITE_P(Kinds, CompatLosses,
                         testing::Values(LossCase{"highlight", false, compat::SaveChoice::Replace},
                                         LossCase{"columns", false, compat::SaveChoice::Replace},
                                         LossCase{"tables", true, compat::SaveChoice::Native},
                                         LossCase{"protection", true, compat::SaveChoice::Native}));

TEST(CompatCheck, NoSecondQuestionAfterAReplace) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "c.docx");
    Window w;
    ready_with(w, file, report_of({{"text", cc::Outcome::Unchanged}, {"highlight", cc::Outcome::Lost}}));
    type_into(w.app, "z");
    w.app.save(2);
    ASSERT_TRUE(w.app.docx_confirm);
    // What the dialog's replace does.
    w.app.docx_confirm.reset();
    w.app.save_to(0, file, 3);
    // Saving alone is not the whole replace: this call brings the report in line with the file
    // just written. Of the two items only the unchanged one is left, so the next save finds no
    // loss.
    w.app.compat_after_docx_save(w.app.docs[0].serial, file);
    EXPECT_FALSE(w.app.docs[0].modified);
    ASSERT_TRUE(w.app.compat_report(0));
    EXPECT_EQ(w.app.compat_report(0)->lost_count(), 0u);
    EXPECT_EQ(w.app.compat_report(0)->items.size(), 1u);
    type_into(w.app, "again ");
    w.app.save(4);
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_FALSE(w.app.docs[0].modified);
    const auto texts = python_lines(DOCX_TEXTS, {file}, dir);
    ASSERT_EQ(texts.size(), 1u);
    // The caret stays behind the first letter across the save, so "z" and "again " join up.
    EXPECT_TRUE(texts[0].starts_with("zagain ")) << texts[0];
}

TEST(CompatCheck, FailedScanSendsTheSaveToTheDialog) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "d.docx");
    Window w;
    ASSERT_TRUE(w.app.open_path(file).has_value());
    settle_scans(w.app);
    // A failed scan means the losses are unknown, so the file cannot be overwritten in place and
    // the user is asked for a name instead.
    w.app.compat_docs[0].state = compat::Failed{"x"};
    type_into(w.app, "q");
    const std::string before = read_file(file);
    w.app.save(2);
    EXPECT_TRUE(w.app.save_dialog_shown());
    EXPECT_EQ(read_file(file), before);
    EXPECT_TRUE(w.app.docs[0].modified);
}

TEST(CompatCheck, ClosingTheTabMidScanDropsTheRecord) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "e.docx");
    Window w;
    ASSERT_TRUE(w.app.open_path(file).has_value());
    // Opening the same path twice gives two tabs, each with its own serial and its own record.
    ASSERT_TRUE(w.app.open_path(file).has_value());
    ASSERT_EQ(w.app.compat_docs.size(), 2u);
    // Taken before closing, because the second tab then moves to index 0.
    const auto second = w.app.docs[1].serial;
    w.app.close_doc(0, w.renderer);
    // Closing the tab is followed by a collecting pass, after which the record without a tab is
    // gone and the other one remains.
    w.app.compat_collect(1);
    ASSERT_EQ(w.app.compat_docs.size(), 1u);
    EXPECT_EQ(w.app.compat_docs[0].serial, second);
    // Not a DOCX name: no record at all.
    w.app.compat_start(99, dir / "f.kzx", std::nullopt);
    EXPECT_EQ(w.app.compat_docs.size(), 1u);
    // The remaining tab's scan may still be running; it is brought to its end before the window
    // goes.
    settle_scans(w.app);
}

TEST(CompatScan, ReportForFileFailures) {
    const fs::path dir = test_dir();
    const fs::path locked = own_docx(dir, "locked.docx", std::string("пароль"));
    // A missing password and a wrong one are told apart, each with its own error text. With the
    // right one the file scans like any other.
    EXPECT_EQ(compat::report_for_file(locked, std::nullopt).error(), compat::ENCRYPTED_TEXT);
    EXPECT_EQ(compat::report_for_file(locked, std::string("другой")).error(), "WrongPassword");
    const auto opened = compat::report_for_file(locked, std::string("пароль"));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_TRUE(opened->is_clean());

    EXPECT_FALSE(compat::report_for_file(dir / "missing.docx", std::nullopt).error().empty());
    // Opening a pipe that nobody writes to can block for good, so a path that is not a regular
    // file has to end in an error, not in a read.
    ASSERT_EQ(::mkfifo((dir / "fifo.docx").c_str(), 0600), 0);
    EXPECT_EQ(compat::report_for_file(dir / "fifo.docx", std::nullopt).error(), compat::NOT_REGULAR_TEXT);
    // A ZIP keeps its directory at the end, so the first 40 bytes are not a readable package. Only
    // the failure is checked, not its wording.
    std::ofstream(dir / "cut.docx", std::ios::binary) << read_file(fixture("letter.docx")).substr(0, 40);
    EXPECT_FALSE(compat::report_for_file(dir / "cut.docx", std::nullopt).has_value());
    EXPECT_FALSE(compat::report_for_file(fixture("bomb.docx"), std::nullopt).has_value());
}

TEST(CompatCopy, NamesBesideTheFile) {
    const fs::path dir = test_dir();
    // The first copy carries no number; the next names count from 2. Existing files are skipped,
    // even empty ones.
    EXPECT_EQ(compat::docx_copy_path(dir / "plan.docx"), dir / "plan (Quobrix).docx");
    std::ofstream(dir / "plan (Quobrix).docx") << "";
    EXPECT_EQ(compat::docx_copy_path(dir / "plan.docx"), dir / "plan (Quobrix 2).docx");
    std::ofstream(dir / "plan (Quobrix 2).docx") << "";
    // Asking for a name does not take it: 3 is still free afterwards, and the reservation below
    // gets it.
    EXPECT_EQ(compat::docx_copy_path(dir / "plan.docx"), dir / "plan (Quobrix 3).docx");
    // A name that is only a dot and letters has no extension by the filesystem library's rules, so
    // all of it is kept as the stem.
    EXPECT_EQ(compat::docx_copy_path(dir / ".docx"), dir / ".docx (Quobrix).docx");
    // A bare file name has no parent directory, so the current one is put in its place.
    EXPECT_EQ(compat::docx_copy_path("plan.docx"), fs::path(".") / "plan (Quobrix).docx");

    // Taking a name creates it, so the next call gets the next one.
    EXPECT_EQ(compat::reserve_docx_copy(dir / "plan.docx"), dir / "plan (Quobrix 3).docx");
    EXPECT_EQ(compat::reserve_docx_copy(dir / "plan.docx"), dir / "plan (Quobrix 4).docx");
    EXPECT_TRUE(fs::exists(dir / "plan (Quobrix 4).docx"));
    // A dangling link takes a name too: it is never followed.
    fs::create_symlink(dir / "nowhere", dir / "memo (Quobrix).docx");
    // An existence check that follows links would call this name free, and writing there would
    // create the link's target. The reservation passes on to 2, and the target must not appear.
    EXPECT_EQ(compat::reserve_docx_copy(dir / "memo.docx"), dir / "memo (Quobrix 2).docx");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    const fs::path full = dir / "full";
    fs::create_directory(full);
    std::ofstream(full / "x (Quobrix).docx") << "";
    // The unnumbered copy counts as the first, so filling starts at 2 and runs up to and including
    // the limit. With no name left, the call returns an error and does not reuse one.
    for (int n = 2; n <= compat::MAX_COPY_NUMBER; ++n)
        std::ofstream(full / ("x (Quobrix " + std::to_string(n) + ").docx")) << "";
    EXPECT_EQ(compat::reserve_docx_copy(full / "x.docx").error(), compat::NO_COPY_NAME_TEXT);
}

TEST(CompatCopy, SaveDocxCopyLeavesTheSourceAndTheTab) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "plan.docx");
    Window w;
    ASSERT_TRUE(w.app.open_path(file).has_value());
    settle_scans(w.app);
    type_into(w.app, "Копия. ");
    const std::string before = read_file(file);
    // Takes the path only to derive the copy's name from it; the tab stays bound to the source and
    // stays modified.
    w.app.save_docx_copy(0, file);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(w.app.docs[0].path, file);
    EXPECT_TRUE(w.app.docs[0].modified);
    ASSERT_FALSE(w.app.notices.empty());
    EXPECT_EQ(w.app.notices.back(), "Копия «plan (Quobrix).docx» сохранена, исходный файл не изменён");
    // The copy goes to the front of the recent files although no tab was opened for it.
    EXPECT_EQ(w.app.recent.front(), dir / "plan (Quobrix).docx");
    const auto texts = python_lines(DOCX_TEXTS, {dir / "plan (Quobrix).docx"}, dir);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Копия. ")) << texts[0];
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// A scan body that fails unexpectedly marks the record failed; the tab goes on.
TEST(CompatScan, APanickingScanMarksTheRecordFailed) {
    Window w;
    w.app.new_doc();
    // The exception must not leave the thread, where it would end the whole process. The job still
    // counts as finished, so the wait below succeeds.
    auto job = compat::ScanJob::start_body([]() -> compat::ScanResult { throw std::runtime_error("boom"); });
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(job->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // A new document has no scan of its own, so the job is moved into a record by hand under the
    // tab's serial. The next frame collects it like any other.
    w.app.compat_docs.push_back({.state = compat::Pending{std::move(*job)}, .serial = w.app.docs[0].serial});
    w.frame();
    ASSERT_EQ(w.app.compat_docs.size(), 1u);
    const auto* failed = std::get_if<compat::Failed>(&w.app.compat_docs[0].state);
    ASSERT_TRUE(failed);
    // The record gets a fixed text, not the message of the exception.
    EXPECT_EQ(failed->text, compat::PANIC_TEXT);
    type_into(w.app, "дальше");
    EXPECT_EQ(joined(w.app, 0), "дальше");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// The scan runs on a thread of its own name, and the window never waits for it.
TEST(CompatScan, RunsOnItsNamedThread) {
    // Declared before the job, because the body holds references to these and locals are destroyed
    // in reverse order.
    std::mutex lock;
    std::condition_variable changed;
    bool release = false, started = false;
    auto job = compat::ScanJob::start_body([&]() -> compat::ScanResult {
        std::unique_lock guard(lock);
        started = true;
        changed.notify_all();
        // Holds the body until the test lets go. The wait gives up the lock meanwhile, and its
        // condition makes an early or spurious wake-up harmless.
        changed.wait(guard, [&] { return release; });
        return std::unexpected(std::string("done"));
    });
    ASSERT_TRUE(job.has_value());
    {
        std::unique_lock guard(lock);
        // Checks the flag before sleeping, so a thread that started before this line is not
        // missed.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return started; }));
    }
    // Certain at this point, since the body is still waiting for release.
    EXPECT_FALSE(job->finished());
    bool named = false;
    // Linux lists each living thread as a directory here, with its name in comm. The thread has to
    // be alive while it is read, which is why the body is held. The kernel keeps at most 15 bytes
    // of a name, so a longer THREAD_NAME would never match.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        named = named || comm == compat::THREAD_NAME;
    }
    EXPECT_TRUE(named);
    {
        // Set under the lock so that the change cannot slip in between the body's check and its
        // sleep. The scope ends before the notification, so the woken thread does not run into a
        // held lock.
        const std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(job->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // An error the body returns comes through join unchanged, unlike a thrown exception, which
    // becomes a fixed text.
    EXPECT_EQ(job->join().error(), "done");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
