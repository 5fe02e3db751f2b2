// Earlier versions of a file: the list as the kernel keeps it, opening one
// as a new tab, the messages of each failure, hostile history folders; and
// the OpenDocument import notice's lines.
#include "tavrinel-write/app/history/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "app/files.h"
#include "tavrinel-ui/dialogs/filedialog.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace hi = tavrinel_write::app::history;
namespace fh = tavrinel_ffi::file_history;
namespace key = tavrinel_platform::key;

// An entry here is a name, a time in milliseconds since 1970 and a size in bytes. The text takes
// day and minute from `date_text`, then adds the seconds itself: 7'000 ms gives ":07", padded to
// two digits, and the size follows after the dot.
TEST(History, EntryTextHasTheSecondsAndTheSize) {
    const std::string t = hi::entry_text(fh::Entry{"", 7'000, 12});
    EXPECT_EQ(t, tavrinel_ui::filedialog::date_text(0) + ":07 UTC · 12 Б");
    // The day carries no leading zero, so 1 January starts with "1 " and not "01".
    EXPECT_TRUE(t.starts_with("1 ")) << t;
    EXPECT_TRUE(t.find("1970, 00:00:07") != std::string::npos) << t;
    // Milliseconds never round up into the next second.
    EXPECT_TRUE(hi::entry_text(fh::Entry{"", 59'999, 0}).find("00:00:59 UTC") != std::string::npos);
}

// Two refusals: first with no tab at all, then with a tab that has no path. The same message is
// queued twice, so `notices` grows to 2 without merging repeats. A refused request also leaves the
// backstage on its page, whereas a successful one closes it.
TEST(History, AnUntitledTabAsksForASaveFirst) {
    Window w;
    w.app.backstage_page = 1;
    w.app.show_history();
    EXPECT_EQ(w.app.notices, std::vector<std::string>{"Сначала сохраните документ."});
    w.app.new_doc();
    w.app.show_history();
    EXPECT_EQ(w.app.notices.size(), 2u);
    EXPECT_FALSE(w.app.history_state);
    EXPECT_EQ(w.app.backstage_page, 1u);
}

// Five saves after the first keep five earlier versions; opening one gives
// a tab holding what that save wrote, as python3-docx reads the saves.
TEST(History, FiveSavesListFiveVersionsAndOneOpens) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    std::vector<fs::path> kept;
    // The first save has no earlier file to keep, so six saves leave five versions. The text is
    // typed on top of what is there, which makes save i hold the pieces 0 to i and no two saves
    // alike.
    for (int i = 0; i < 6; ++i) {
        type_into(w.app, " сохранение " + std::to_string(i));
        w.app.save_to(0, dir / "doc.docx", static_cast<std::uint64_t>(i));
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
        kept.push_back(dir / ("save" + std::to_string(i) + ".docx"));
        // The copy has to be taken inside the loop, because the next save overwrites doc.docx.
        // These copies are the reference that the opened version is compared with later.
        fs::copy_file(dir / "doc.docx", kept.back());
    }
    w.app.backstage_page = 2;
    w.app.show_history();
    EXPECT_FALSE(w.app.backstage_page);
    ASSERT_TRUE(w.app.history_state);
    // This refers into `history_state`, so it may be read only until Enter closes the dialog
    // below.
    const auto& h = *w.app.history_state;
    ASSERT_EQ(h.entries.size(), 5u);
    EXPECT_EQ(h.dialog.name, "doc.docx");
    EXPECT_FALSE(h.dialog.note);
    ASSERT_EQ(h.dialog.entries.size(), 5u);
    EXPECT_EQ(h.dialog.entries[0], hi::entry_text(h.entries[0]));
    // Newest first: the third entry is the third save from the last, save 2.
    w.frame();
    // Selection starts at row 0, which is save 4, as save 5 is the current file itself. Two steps
    // down, both handled in one frame, reach row 2.
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.history_state);
    ASSERT_EQ(w.app.docs.size(), 2u);
    // One text comes back per file, in the order of `kept`, so index 2 is save 2 whatever its row
    // in the dialog.
    const auto texts = python_lines(DOCX_TEXTS, kept, dir);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts_of(w.app, 1), texts[2]);
    // Neighbouring saves must differ, or the comparison above would also pass with the wrong
    // version open.
    EXPECT_NE(texts[2], texts[3]);
    // The opened version gets a path of its own beside the original. The folder is compared in
    // canonical form, since the temporary directory may be reached through a link.
    EXPECT_TRUE(w.app.docs[1].path && w.app.docs[1].path->parent_path() == fs::canonical(dir));
}

TEST(History, AVersionGoneFromTheListOrUnreadable) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    // Two saves give exactly one earlier version, so row 0 is the one Enter picks throughout this
    // test.
    for (int i = 0; i < 2; ++i) {
        type_into(w.app, "x");
        w.app.save_to(0, dir / "d.kzx", 1);
    }
    w.app.show_history();
    ASSERT_EQ(w.app.history_state->entries.size(), 1u);
    // The list shrank since the dialog was filled.
    w.app.history_state->entries.clear();
    // The dialog still shows its row while the entries behind it are gone. Enter then finds
    // nothing at index 0, and the dialog stays open with a note instead of closing.
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.history_state);
    EXPECT_EQ(w.app.history_state->dialog.note, "Версия недоступна");
    // A version whose bytes no longer match their name.
    w.app.show_history();
    // Calling `show_history` again has refilled the entries cleared above, so index 0 is valid
    // here. Permissions are set before writing, because an `ofstream` that cannot open its file
    // fails without a word and the old bytes would stay.
    const fs::path entry = fh::directory(dir / "d.kzx") / w.app.history_state->entries[0].name;
    ::chmod(entry.c_str(), 0600);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << "другое";
    // The listed size is brought into line with the new bytes. What remains wrong is the content
    // against its digest, so the note must be the checksum text and not some complaint about the
    // size.
    w.app.history_state->entries[0].size = fs::file_size(entry);
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.history_state);
    EXPECT_EQ(w.app.history_state->dialog.note, std::string(fh::CHECKSUM_TEXT));
    // Neither failure opened a tab.
    EXPECT_EQ(w.app.docs.size(), 1u);
    // Escape closes.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.history_state);
}

// Unlike a damaged version, this one passes the checksum and fails later, when its content is read
// as a document. By then the copy has been written beside the original, and the note has to say
// where it is.
TEST(History, ACopyThatCannotOpenStaysWithItsPath) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    w.app.save_to(0, dir / "d.kzx", 1);
    // A well-formed entry whose content is no document.
    const fs::path folder = fh::directory(dir / "d.kzx");
    // A single save may leave no history folder, so the test makes it; an existing one is no error
    // for this call.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const std::string junk = "не документ";
    // The name carries the time, an identifier and the digest. The digest is computed from the
    // very bytes written below, which is what lets the entry through the checksum.
    const std::string name =
        fh::entry_name(1'000, "0123456789abcdef0123456789abcdef",
                       fh::digest({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}));
    std::ofstream(folder / name, std::ios::binary) << junk;
    w.app.show_history();
    ASSERT_TRUE(w.app.history_state);
    ASSERT_EQ(w.app.history_state->entries.size(), 1u) << w.app.history_state->dialog.note.value_or("");
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.history_state);
    const std::string note = w.app.history_state->dialog.note.value_or("");
    // The note is the copy's full path, then ". " and the reason, so both the path and the
    // separator are checked.
    EXPECT_TRUE(note.starts_with("Копия сохранена: " + fs::canonical(dir).string() + "/")) << note;
    EXPECT_NE(note.find(". "), std::string::npos);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(History, AProtectedVersionOpensThroughThePrompt) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    // The password is set before the first save, so both saves are encrypted.
    w.app.docs[0].password = "секрет";
    for (int i = 0; i < 2; ++i) {
        type_into(w.app, "тайна");
        w.app.save_to(0, dir / "p.kzx", 1);
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    }
    w.app.show_history();
    ASSERT_TRUE(w.app.history_state);
    if (w.app.history_state->entries.empty()) GTEST_SKIP() << "no earlier version is kept of an encrypted file";
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    // The history dialog gives way to the password prompt, and no tab is added until a password
    // has been given.
    EXPECT_FALSE(w.app.history_state);
    EXPECT_TRUE(w.app.password_prompt);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

// One row of the table. `make` fills the history folder before it is listed. With `listed` set,
// the planted files are passed over one by one and the list comes out empty; without it, the
// dialog must carry a note that the history is unavailable.
struct Hostile {
    const char* name;
    void (*make)(const fs::path& folder);
    bool listed;  // entries listed rather than a message
};

// The names are well formed and differ only in their time, which steps by 1000 ms from 0 to
// 9'999'000. Multiplying by 1000 puts every file in its own second.
void many(const fs::path& folder) {
    for (int i = 0; i < 10'000; ++i)
        std::ofstream(folder / fh::entry_name(static_cast<std::uint64_t>(i) * 1000, "0123456789abcdef0123456789abcdef",
                                              std::string(64, 'a')));
}
void broken_names(const fs::path& folder) {
    for (const char* n : {"x", "00000000000000000001-zz-ff", "\xff\xfe", "-"}) std::ofstream(folder / n);
}
// The name is valid but belongs to a named pipe. Opening a pipe for reading normally waits for a
// writer, and none comes here, so the listing must not open it that way.
void fifo(const fs::path& folder) {
    ::mkfifo((folder / fh::entry_name(5'000, "0123456789abcdef0123456789abcdef", std::string(64, 'b'))).c_str(), 0600);
}

class HostileFolder : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFolder, ListsWithinTheLimitsWithoutBlocking) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    w.app.save_to(0, dir / "d.kzx", 1);
    const fs::path folder = fh::directory(dir / "d.kzx");
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    GetParam().make(folder);
    // The time covers both the listing and the first frame that shows it.
    const auto start = std::chrono::steady_clock::now();
    w.app.show_history();
    w.frame();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    ASSERT_TRUE(w.app.history_state);
    const auto& h = *w.app.history_state;
    EXPECT_LE(h.entries.size(), fh::MAX_ENTRIES);
    // One dialog row stands for one entry, even when the list is cut at the limit.
    EXPECT_EQ(h.dialog.entries.size(), h.entries.size());
    // What is no entry of ours is passed over.
    if (GetParam().listed) EXPECT_TRUE(h.entries.empty());
    if (!GetParam().listed) {
        ASSERT_TRUE(h.dialog.note);
        EXPECT_TRUE(h.dialog.note->starts_with("История недоступна: ")) << *h.dialog.note;
    }
}

// The row's name becomes part of the test's name, where GoogleTest takes only ASCII letters,
// digits and underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Table, HostileFolder,
                         testing::Values(Hostile{"many", many, false}, Hostile{"broken", broken_names, true},
                                         Hostile{"fifo", fifo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(History, AFileInPlaceOfTheFolderIsNoHistory) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    w.app.save_to(0, dir / "d.kzx", 1);
    // This relies on the first save leaving no history folder; otherwise the plain file could not
    // be created under that name.
    std::ofstream(fh::directory(dir / "d.kzx")) << "x";
    w.app.show_history();
    ASSERT_TRUE(w.app.history_state);
    EXPECT_EQ(w.app.history_state->dialog.note, "История недоступна: " + std::string(fh::NOT_DIRECTORY_TEXT));
    EXPECT_TRUE(w.app.history_state->entries.empty());
}

struct NoticeCase {
    const char* warnings;
    std::vector<std::string> lines;
};

class Notice : public testing::TestWithParam<NoticeCase> {};

// The warnings are one text with a line per warning. A line that starts with a known prefix is
// replaced whole by the shown text, and repeats are then dropped, keeping the order of first
// appearance.
TEST_P(Notice, ReplacesEachLineAndListsEachTextOnce) {
    EXPECT_EQ(hi::notice_lines(GetParam().warnings), GetParam().lines);
}

// Rows are picked by position, so reordering `REPLACEMENTS` breaks these cases while rewording a
// shown text does not.
const std::string PARA(hi::REPLACEMENTS[0].shown), CHARS(hi::REPLACEMENTS[1].shown), BLOCK(hi::REPLACEMENTS[7].shown);

// In the first case three paragraph lines collapse into one and the unknown line stays as it is. A
// final newline adds no empty line, an empty line in the middle is kept, and "\r\n" ends a line
// like "\n".
INSTANTIATE_TEST_SUITE_P(
    Table, Notice,
    testing::Values(NoticeCase{"Свойство абзаца: отступ\nСвойство абзаца: рамка\nчто-то иное\nСвойство абзаца: перенос",
                               {PARA, "что-то иное"}},
                    NoticeCase{"Свойство символов a\n", {CHARS}}, NoticeCase{"a\n\nb", {"a", "", "b"}},
                    NoticeCase{"a\r\nНеподдержанный блок x\r\n", {"a", BLOCK}}, NoticeCase{"", {}},
                    // The prefix counts only at the start, byte for byte.
                    NoticeCase{" Свойство абзаца", {" Свойство абзаца"}},
                    NoticeCase{"свойство абзаца", {"свойство абзаца"}}));

TEST(History, ImportNoticeIsAPanelWithoutARequest) {
    Window w;
    w.app.show_import_notice("n.odt", "Свойство ячейки x\nСвойство ячейки y\n");
    ASSERT_TRUE(w.app.export_confirm);
    EXPECT_EQ(w.app.export_confirm->title, "Открытие OpenDocument: n.odt");
    // Both warnings share a prefix, so one line is left of the two.
    EXPECT_EQ(w.app.export_confirm->lines, std::vector<std::string>{std::string(hi::REPLACEMENTS[2].shown)});
    // Either key closes the panel, so the notice is shown afresh on each turn.
    for (const std::uint32_t k : {key::Enter, key::Escape}) {
        w.app.show_import_notice("n.odt", "a");
        w.frame();
        w.h.key(k);
        w.frame();
        EXPECT_FALSE(w.app.export_confirm);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
