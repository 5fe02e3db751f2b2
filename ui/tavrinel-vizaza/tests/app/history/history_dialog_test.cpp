/*
 * Saves a workbook several times into a scratch folder, so that earlier versions are kept, and
 * then restores one through the version dialog by key or click. `Saved` owns the folder and
 * removes it at the end, so it is declared before the window that works in it. The helpers fill
 * the folder and later find the copies a restore has put beside the file. The tests follow such a
 * copy into a new window or into a blank one, and check that the dialog stays open with a reason
 * when a restore fails.
 */
#include "tavrinel-vizaza/app/history/history_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../bars/bars_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace vh = tavrinel_vizaza::app::version_history;
namespace fh = tavrinel_ffi::file_history;

// Binary mode keeps the bytes as they are, so two workbooks can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder with "книга.xlsx" saved `saves` times, A1 naming each save.
struct Saved {
    fs::path dir = scratch("-versions");
    fs::path file = dir / "книга.xlsx";
    Saved() { fs::create_directories(dir); }
    ~Saved() {
        // With an error code a failed removal is reported here instead of thrown out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The first save finds nothing to keep, so n saves leave n - 1 earlier versions: 3 saves list 2.
// The returned app holds the last text and is bound to the file.
App saved_times(const Saved& s, int saves) {
    App a = blank_app();
    for (int i = 1; i <= saves; ++i) {
        EXPECT_TRUE(a.book.set_input(0, 0, 0, "версия " + std::to_string(i)));
        EXPECT_TRUE(a.save_at(s.file.string(), 0));
    }
    return a;
}

// An empty book saved over what is at the file.
App saved_empty(const Saved& s) {
    App a = blank_app();
    EXPECT_TRUE(a.save_at(s.file.string(), 0));
    return a;
}

// The restored copies beside the file.
std::vector<fs::path> copies(const Saved& s) {
    std::vector<fs::path> out;
    // Folders and names starting with a dot are not restored copies and are passed over. The order
    // of a directory walk is not fixed, so the tests check for a single copy before they use the
    // first.
    for (const auto& e : fs::directory_iterator(s.dir))
        if (e.is_regular_file() && e.path() != s.file && !e.path().filename().string().starts_with("."))
            out.push_back(e.path());
    return out;
}

TEST(VersionHistory, TheRowsAreTheKeptVersionsAndEnterRestoresTheSelectedOne) {
    Saved s;
    Window w(saved_times(s, 3));
    w.app.show_history();
    w.frame();
    ASSERT_TRUE(w.app.history_dialog);
    const auto listed = fh::list(s.file);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_TRUE(node_named(w, "История версий · книга.xlsx"));
    for (const auto& e : *listed)
        EXPECT_TRUE(node_named(w, tavrinel_vizaza::app::version_label(e))) << tavrinel_vizaza::app::version_label(e);
    // The second row, by the keyboard; the window holds a saved book, so the copy opens in a new one.
    w.key(key::Down);
    w.frame();
    w.key(key::Enter);
    const Requests r = w.frame();
    EXPECT_FALSE(w.app.history_dialog);
    const auto made = copies(s);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(r.new_window);
    EXPECT_EQ(r.new_window->path, made[0].string());
    // Restores the same entry directly to have bytes to compare with. It comes after `copies` was
    // called, so it does not change the count of 1.
    const auto expected = fh::restore_copy(s.file, (*listed)[1]);
    ASSERT_TRUE(expected);
    EXPECT_EQ(read_file(made[0]), read_file(*expected));
    EXPECT_FALSE(w.app.notice) << "the frame says nothing of its own";
    EXPECT_EQ(w.app.saved_path, s.file.string());
    EXPECT_EQ(w.app.book.input(0, 0, 0), "версия 3");
}

TEST(VersionHistory, ACopyOpensHereInABlankWindow) {
    Saved s;
    (void)saved_times(s, 2);
    // A blank window: the copy takes its place.
    Window w(blank_app());
    // The dialog's state is filled in by hand, because a window holding the saved book would not
    // be blank. The restore goes by `entries` and `path`; the label "одна" is only what the row
    // shows.
    tavrinel_vizaza::app::HistoryState state;
    state.path = s.file.string();
    auto listed = fh::list(s.file);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    state.entries = *listed;
    state.dialog.name = "книга.xlsx";
    state.dialog.entries = {"одна"};
    w.app.history_dialog = std::move(state);
    w.frame();
    ASSERT_TRUE(click_named(w, "Открыть копию"));
    EXPECT_FALSE(w.app.history_dialog);
    const auto made = copies(s);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(w.app.saved_path, made[0].string());
    EXPECT_EQ(w.app.book.input(0, 0, 0), "версия 1");
}

TEST(VersionHistory, AFailedRestoreKeepsTheDialogWithItsReason) {
    enum Kind { NotListed, CopyGone, CopyUnreadable };
    struct Case {
        std::string name;
        Kind kind;
    } cases[] = {{"an entry past the list", NotListed},
                 {"a kept copy removed since", CopyGone},
                 {"a copy that does not open", CopyUnreadable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saved s;
        // An earlier version that is not a workbook: its copy is written, then fails to open.
        if (c.kind == CopyUnreadable) std::ofstream(s.file, std::ios::binary) << "не книга";
        App a = c.kind == CopyUnreadable ? saved_empty(s) : saved_times(s, 2);
        a.show_history();
        ASSERT_TRUE(a.history_dialog);
        ASSERT_EQ(a.history_dialog->entries.size(), 1u);
        // The dialog still shows its row, but no version stands behind it any more when Enter is
        // pressed.
        if (c.kind == NotListed) a.history_dialog->entries.clear();
        // The kept copies go after the list was read, so the entry is still there and the restore
        // itself fails.
        if (c.kind == CopyGone) fs::remove_all(fh::directory(s.file));
        // Blank, so the copy would open here.
        a.saved_path.reset();
        a.dirty = false;
        Window w(std::move(a));
        w.frame();
        w.key(key::Enter);
        w.frame();
        if (c.kind == CopyUnreadable) {
            EXPECT_TRUE(w.app.import_failure);
            // The import failure lies over the history dialog and has to go before that one is
            // shown and gets the Escape below.
            w.app.import_failure.reset();
        }
        ASSERT_TRUE(w.app.history_dialog) << "kept open";
        // A reference into the dialog's state, valid only while the dialog is open, so its last
        // use comes before Escape.
        const auto& note = w.app.history_dialog->dialog.note;
        ASSERT_TRUE(note);
        const auto made = copies(s);
        if (c.kind == NotListed) {
            EXPECT_EQ(*note, vh::UNAVAILABLE_TEXT);
            EXPECT_TRUE(made.empty());
        } else if (c.kind == CopyGone) {
            EXPECT_FALSE(note->empty());
            EXPECT_TRUE(made.empty());
        } else {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_TRUE(note->starts_with(std::string(vh::COPY_SAVED_TEXT) + made[0].string() + ". ")) << *note;
            // The 2 stands for the ". " after the path: something must follow it, namely the
            // reason the copy did not open.
            EXPECT_GT(note->size(), vh::COPY_SAVED_TEXT.size() + made[0].string().size() + 2);
        }
        w.frame();
        EXPECT_TRUE(node_named(w, *note)) << "shown in the dialog";
        w.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.history_dialog);
    }
}

// The history dialog keeps its state while the import failure is shown and appears by itself in
// the first frame after that is cleared.
TEST(VersionHistory, UnderTheImportFailureItWaits) {
    Saved s;
    Window w(saved_times(s, 2));
    w.app.show_history();
    w.app.import_failure = App::ImportFailure{"x.xlsx", "не книга / not a workbook", "/nowhere/x.xlsx"};
    w.frame();
    EXPECT_FALSE(node_named(w, "История версий · книга.xlsx"));
    w.app.import_failure.reset();
    w.frame();
    EXPECT_TRUE(node_named(w, "История версий · книга.xlsx"));
}

}  // namespace TAVRINEL_FILE_LOCAL
