// Saving: which save asks for a name, the two formats by extension, the
// tab after a save and after a failure, protected tabs, and two tabs of one
// file. Saved files are read back by python3-docx, zipfile and
// msoffcrypto-tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "app/files.h"
#include "tavrinel-write/app/files/save.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::FilePurpose;
namespace key = tavrinel_platform::key;

// The key press is handled by the frame that follows it, so the dialog is looked for only after
// the second frame. HOME is set before the Window exists, which makes the location check
// independent of the user who runs the test.
TEST(Save, CtrlSOnUntitledOpensTheDialogAtHome) {
    const fs::path dir = test_dir();
    ::setenv("HOME", dir.c_str(), 1);
    Window w;
    w.app.new_doc();
    w.frame();
    w.h.key('s', {.ctrl = true});
    w.frame();
    ASSERT_TRUE(w.app.save_dialog_shown());
    const auto& d = *w.app.file_dialog;
    EXPECT_EQ(d.options.title, "Сохранить документ как");
    EXPECT_EQ(d.name, "Документ 1");
    // A tab that was never saved starts on the native format, with kzx as the one extension
    // offered.
    EXPECT_EQ(d.options.filter.extensions, std::vector<std::string>{"kzx"});
    EXPECT_EQ(d.location, dir);
    // The purpose keeps the tab's serial and not its index, because an index can point at another
    // tab once one is closed while the dialog is open.
    EXPECT_EQ(w.app.file_purpose->serial, w.app.docs[0].serial);
}

TEST(Save, DialogForADocxSelectsWordAndDropsTheExtension) {
    Window w;
    const fs::path dir = test_dir();
    fs::copy_file(fixture("letter.docx"), dir / "letter.docx");
    ASSERT_TRUE(w.app.open_path(dir / "letter.docx").has_value());
    w.app.open_save_dialog_for(0);
    const auto& d = *w.app.file_dialog;
    EXPECT_EQ(d.name, "letter");
    EXPECT_EQ(d.options.filter.label, "Word (.docx)");
    // The expected folder has its links resolved, so the check also holds when the test folder is
    // itself reached through a link.
    EXPECT_EQ(d.location, fs::canonical(dir));
    // Out of range: nothing.
    w.app.file_dialog.reset();
    // One tab is open, so index 7 names none. The earlier dialog had to be cleared first, or the
    // next check would find that one.
    w.app.open_save_dialog_for(7);
    EXPECT_FALSE(w.app.file_dialog);
}

// One row of the table: the file name to save under, and whether its extension must give the
// native package (true) or a DOCX (false).
struct Target {
    const char* name;
    bool native;
};

class SaveTo : public testing::TestWithParam<Target> {};

TEST_P(SaveTo, WritesTheFormatOfTheExtension) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    type_into(w.app, "Отчёт за квартал");
    ASSERT_TRUE(w.app.docs[0].modified);
    // The dialog is opened first so that the checks below can show that a successful save closes
    // it and clears its purpose.
    w.app.open_save_dialog_for(0);
    // The last argument is the time of the save. 77 is an arbitrary value, found again in
    // last_edit_time.
    w.app.save_to(0, dir / GetParam().name, 77);
    const auto& d = w.app.docs[0];
    // The text after << is evaluated only when the assertion fails, which is when last_error holds
    // a value, so an empty optional is not dereferenced. The same form is used throughout this
    // file.
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    EXPECT_EQ(d.title, GetParam().name);
    EXPECT_EQ(d.path, dir / GetParam().name);
    EXPECT_FALSE(d.modified);
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.file_purpose);
    EXPECT_EQ(w.app.edit.last_edit_time, 77u);
    EXPECT_EQ(w.app.recent.front(), dir / GetParam().name);
    // The native package is a ZIP without a document part; a DOCX has one.
    const auto listed =
        python_lines("import sys, zipfile\nprint('word/document.xml' in zipfile.ZipFile(sys.argv[1]).namelist())\n",
                     {dir / GetParam().name}, dir);
    // Guards the index below: a script that printed nothing would leave no listed[0] to read.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], GetParam().native ? "False" : "True");
    // And it opens again with the text.
    Window again;
    // The second Window starts with no tabs, so the text can come only from the file.
    ASSERT_TRUE(again.app.open_path(dir / GetParam().name).has_value());
    EXPECT_EQ(joined(again.app, 0), "Отчёт за квартал");
}

// The upper and mixed case rows show that letter case in the extension does not matter: "B.KZX" is
// native and "D.DocX" is Word, while the title keeps the name as given. Tests are named by index
// because gtest allows only letters, digits and underscores in a test name, and the file names
// contain dots.
INSTANTIATE_TEST_SUITE_P(Table, SaveTo,
                         testing::Values(Target{"a.kzx", true}, Target{"B.KZX", true}, Target{"c.docx", false},
                                         Target{"D.DocX", false}),
                         [](const auto& info) { return std::to_string(info.index); });

// An ODF list ten levels deep saved as DOCX, which has nine: the notice
// after the save names the loss; a save that loses nothing shows none.
TEST(Save, DocxSaveNamesWhatItLoses) {
    Window w;
    const fs::path dir = test_dir();
    fs::copy_file(fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-render/tests/data/office/ten-levels.odt",
                  dir / "ten-levels.odt");
    ASSERT_TRUE(w.app.open_path(dir / "ten-levels.odt").has_value());
    // The indices below rest on this: the ODT is tab 0, and the later new_doc() becomes tab 1.
    ASSERT_EQ(w.app.docs.size(), 1u);
    // An ODT opens as a copy, with the notice that says so.
    ASSERT_TRUE(w.app.export_confirm);
    // A remark about levels here would mean that the tenth level was already lost on reading, and
    // the test could no longer blame the DOCX save for it.
    for (const std::string& line : w.app.export_confirm->lines)
        EXPECT_FALSE(line.contains("уровн")) << "ten levels read whole: " << line;
    // Cleared so that a notice found after the save can come only from the save.
    w.app.export_confirm.reset();
    w.app.save_to(0, dir / "ten-levels.docx", 5);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    ASSERT_TRUE(w.app.export_confirm);
    // The title is the fixed prefix followed by the bare file name, without its folder.
    EXPECT_EQ(w.app.export_confirm->title, std::string(tavrinel_write::app::saving::LOSSES_TITLE) + "ten-levels.docx");
    ASSERT_EQ(w.app.export_confirm->lines.size(), 1u);
    EXPECT_TRUE(w.app.export_confirm->lines[0].starts_with("Десятый уровень списков записан как девятый"))
        << w.app.export_confirm->lines[0];
    EXPECT_FALSE(w.app.export_confirm->request) << "a notice, nothing more to do";

    // The loss notice is dropped before the harmless save. Left in place, it would make the last
    // check fail for the wrong reason.
    w.app.export_confirm.reset();
    w.app.new_doc();
    type_into(w.app, "Текст");
    w.app.save_to(1, dir / "plain.docx", 6);
    EXPECT_FALSE(w.app.export_confirm);
}

TEST(Save, OtherExtensionIsRefusedAndChangesNothing) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    type_into(w.app, "x");
    // The names cover an ODF document, an ODF template, no extension, a lone trailing dot and a
    // foreign type. One tab serves all of them: a refused save leaves it modified and without a
    // path, so each round starts from the same tab state.
    for (const char* name : {"a.odt", "a.ott", "a", "a.", "a.pdf"}) {
        w.app.save_to(0, dir / name, 5);
        EXPECT_EQ(w.app.edit.last_error, std::string(tavrinel_write::app::saving::WRONG_TYPE_TEXT)) << name;
        EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_TRUE(w.app.docs[0].modified);
        EXPECT_FALSE(w.app.docs[0].path);
    }
}

TEST(Save, FailedSaveSuggestsACopyAndKeepsTheTab) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    type_into(w.app, "не потерять");
    const fs::path gone = dir / "gone";
    fs::create_directories(gone);
    w.app.open_save_dialog_for(0);
    // The folder disappears between opening the dialog and saving, so the write fails for want of
    // a parent folder. Unlike a permission bit, this also stops root.
    fs::remove(gone);
    w.app.save_to(0, gone / "Отчёт.docx", 9);
    ASSERT_TRUE(w.app.edit.last_error);
    ASSERT_TRUE(w.app.file_dialog);
    // The suggestion is built from the tab's title, "Документ 1", and not from the "Отчёт" of the
    // failed attempt.
    EXPECT_EQ(w.app.file_dialog->name, "Документ 1 (копия)");
    EXPECT_EQ(w.app.file_dialog->message, w.app.edit.last_error);
    EXPECT_TRUE(w.app.save_dialog_shown());
    EXPECT_EQ(w.app.docs[0].title, "Документ 1");
    EXPECT_FALSE(w.app.docs[0].path);
    EXPECT_TRUE(w.app.docs[0].modified);
    EXPECT_TRUE(w.app.recent.empty());
    // A failed save must not bring the missing folder back.
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_EQ(joined(w.app, 0), "не потерять");
}

TEST(Save, InPlaceByTheFilesKind) {
    Window w;
    const fs::path dir = test_dir();
    fs::copy_file(fixture("letter.docx"), dir / "letter.docx");
    ASSERT_TRUE(w.app.open_path(dir / "letter.docx").has_value());
    settle_scans(w.app);
    type_into(w.app, "Добавлено. ");
    // The tab already has a path ending in .docx, so save() writes back to that file without
    // opening a dialog.
    w.app.save(3);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.docs[0].modified);
    const auto texts = python_lines(DOCX_TEXTS, {dir / "letter.docx"}, dir);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], texts_of(w.app, 0));
    // Equality alone would also hold if the typed text had reached neither the tab nor the file,
    // so its presence is checked separately.
    EXPECT_TRUE(texts[0].starts_with("Добавлено. ")) << texts[0];
}

// Paragraph texts and style names, and the section count, of each file.
const char* DOCX_SHAPE = R"(import sys, docx
for path in sys.argv[1:]:
    d = docx.Document(path)
    print(len(d.sections), "|".join(p.style.name + ":" + p.text for p in d.paragraphs))
)";

TEST(Save, DocxRoundTripReadsBackEqual) {
    const fs::path dir = test_dir();
    {
        Window w;
        ASSERT_TRUE(w.app.open_path(fixture("letter.docx")).has_value());
        w.app.save_to(0, dir / "first.docx", 1);
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    }
    // The first Window is gone by now, so this one knows only what first.docx contains.
    Window w;
    ASSERT_TRUE(w.app.open_path(dir / "first.docx").has_value());
    w.app.save_to(0, dir / "second.docx", 1);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    const auto shapes =
        python_lines(DOCX_SHAPE, {fixture("letter.docx"), dir / "first.docx", dir / "second.docx"}, dir);
    // The script prints one line per path in argument order: 0 is the source, 1 the first save, 2
    // the second.
    ASSERT_EQ(shapes.size(), 3u);
    // Reading our own output and writing it again must change neither style names, texts nor
    // section count. The source is held to less, only its texts and section count, so a style name
    // may differ after the first save.
    EXPECT_EQ(shapes[1], shapes[2]);
    // The source's texts and sections survive the first save.
    const auto texts = python_lines(DOCX_TEXTS, {fixture("letter.docx"), dir / "first.docx"}, dir);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]);
    // Each shape line begins with the section count and a space. With a one-digit count the two
    // characters are, for example, "1 ", and the style names after them stay out of the
    // comparison.
    EXPECT_EQ(shapes[0].substr(0, 2), shapes[1].substr(0, 2));
}

// Each file is decrypted with each password; "ok" or the failure's class.
const char* DECRYPT = R"(import sys, io, msoffcrypto, docx
path = sys.argv[1]
for password in ("верный пароль", "неверный"):
    try:
        f = msoffcrypto.OfficeFile(open(path, "rb"))
        f.load_key(password=password)
        out = io.BytesIO()
        f.decrypt(out)
        print("ok", "|".join(p.text for p in docx.Document(out).paragraphs))
    except Exception as e:
        print("fail")
)";

TEST(Save, ProtectedTabWritesEncryptedFiles) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    type_into(w.app, "Секретный план");
    // The password is set directly on the tab, and both saves below pick it up from there,
    // whatever the format.
    w.app.docs[0].password = "верный пароль";
    w.app.save_to(0, dir / "p.docx", 1);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    const auto lines = python_lines(DECRYPT, {dir / "p.docx"}, dir);
    // The script tries the right password first and the wrong one second, so the order of the two
    // lines matters. The "fail" shows that the password is really needed to read the file.
    EXPECT_EQ(lines, (std::vector<std::string>{"ok Секретный план", "fail"}));
    w.app.save_to(0, dir / "p.kzx", 1);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    EXPECT_EQ(read_file(dir / "p.kzx").find("Секретный"), std::string::npos);
    // The kernel's own reader must agree for both formats: no password gives NeedsPassword, and
    // the right one opens the file.
    for (const char* name : {"p.docx", "p.kzx"}) {
        EXPECT_TRUE(
            std::holds_alternative<kernel::NeedsPassword>(kernel::KernelDoc::open_checked(dir / name, std::nullopt)))
            << name;
        auto right = kernel::KernelDoc::open_checked(dir / name, std::string("верный пароль"));
        ASSERT_TRUE(std::holds_alternative<kernel::Opened>(right)) << name;
    }
}

TEST(Save, TwoTabsOfOneFileTheSecondIsRefused) {
    Window w;
    const fs::path dir = test_dir();
    fs::copy_file(fixture("letter.docx"), dir / "one.docx");
    ASSERT_TRUE(w.app.open_path(dir / "one.docx").has_value());
    // Opening the same path again gives a second tab and does not switch to the first, which is
    // what makes the conflict possible.
    ASSERT_TRUE(w.app.open_path(dir / "one.docx").has_value());
    settle_scans(w.app);
    // type_into() and save() take no tab index and work on the active tab, so active is set before
    // each change of tab.
    w.app.active = 0;
    type_into(w.app, "Первая. ");
    w.app.active = 1;
    type_into(w.app, "Вторая. ");
    w.app.active = 0;
    w.app.save(1);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    w.app.active = 1;
    // This tab was read before the first one was saved. Writing it now would wipe out "Первая. ",
    // so the save has to notice that the file on disk is no longer the one it opened.
    w.app.save(2);
    ASSERT_TRUE(w.app.edit.last_error);
    EXPECT_NE(w.app.edit.last_error->find("File changed; use Save As."), std::string::npos) << *w.app.edit.last_error;
    EXPECT_TRUE(w.app.docs[1].modified);
    EXPECT_TRUE(joined(w.app, 1).starts_with("Вторая. "));
    // The refusal offers Save As; a new name takes the second tab's text.
    ASSERT_TRUE(w.app.save_dialog_shown());
    w.app.save_to(1, dir / "two.docx", 3);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    // Both edits must survive: the refused save left one.docx with the first tab's text, and the
    // second tab's text went to the new file.
    const auto texts = python_lines(DOCX_TEXTS, {dir / "one.docx", dir / "two.docx"}, dir);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("Первая. ")) << texts[0];
    EXPECT_TRUE(texts[1].starts_with("Вторая. ")) << texts[1];
}

// One office run converts every saved DOCX to PDF; each paragraph is found
// in its text. The office start takes seconds, so the files share it.
TEST(Save, SavedDocxConvertsInTheOffice) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v soffice pdftotext >/dev/null 2>&1") == 0, "soffice, pdftotext");
    const fs::path dir = test_dir();
    {
        Window w;
        ASSERT_TRUE(w.app.open_path(fixture("letter.docx")).has_value());
        w.app.save_to(0, dir / "letter-saved.docx", 1);
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
        w.app.new_doc();
        type_into(w.app, "Родной пакет, затем Word");
        // Saved here and opened in another Window below, so native-turned.docx is made from a
        // package read from disk and not from a freshly typed tab.
        w.app.save_to(1, dir / "native.kzx", 1);
        ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    }
    Window w;
    ASSERT_TRUE(w.app.open_path(dir / "native.kzx").has_value());
    w.app.save_to(0, dir / "native-turned.docx", 1);
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    // The private profile keeps soffice away from the user's settings and from an office that is
    // already running, which could otherwise take over the call. The commands are joined by &&, so
    // a failure at any step gives a nonzero result. pdftotext puts its .txt file next to the PDF.
    const std::string cmd =
        "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + dir.string() +
        "/profile --headless --convert-to pdf letter-saved.docx native-turned.docx >/dev/null 2>&1" +
        " && pdftotext letter-saved.pdf && pdftotext native-turned.pdf";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto texts = python_lines(DOCX_TEXTS, {dir / "letter-saved.docx", dir / "native-turned.docx"}, dir);
    ASSERT_EQ(texts.size(), 2u);
    const std::string pdf[] = {read_file(dir / "letter-saved.txt"), read_file(dir / "native-turned.txt")};
    for (std::size_t i = 0; i < 2; ++i) {
        std::size_t at = 0;
        // Paragraphs are separated by '|'. For "ab|c", of size 4, the loop takes 0 to 2, then 3 to
        // 4, and then at is 5 and it ends. Without std::min the last paragraph would end at npos,
        // and end + 1 would wrap to 0 and start over.
        while (at <= texts[i].size()) {
            const std::size_t end = std::min(texts[i].find('|', at), texts[i].size());
            const std::string para = texts[i].substr(at, end - at);
            // Words only: the office may break a line inside a paragraph.
            for (std::size_t w0 = 0; w0 < para.size();) {
                const std::size_t w1 = std::min(para.find(' ', w0), para.size());
                // Two spaces in a row give an empty word, which is skipped: in "a  b" the second
                // round has w0 and w1 both at 2.
                if (w1 > w0) EXPECT_NE(pdf[i].find(para.substr(w0, w1 - w0)), std::string::npos) << para;
                w0 = w1 + 1;
            }
            at = end + 1;
        }
    }
    // The word loop would pass on an empty text, so the sentence itself is looked for too.
    EXPECT_NE(texts[1].find("Родной пакет, затем Word"), std::string::npos) << texts[1];
}

// In a child dropped to an ordinary user: another user's file, read-only to
// us, and a link of ours to it are refused and keep their bytes.
TEST(Save, AnotherUsersFileIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
    const fs::path dir = test_dir();
    // Anyone may create files here, but the sticky bit lets only the owner of a file, or of the
    // folder, rename or delete it. Without it, the child could replace root.docx by renaming a new
    // file over it, although it cannot write to the old one.
    fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    std::ofstream(dir / "root.docx") << "keep";
    // The mode is set explicitly to 0644, so the umask has no say in it.
    fs::permissions(dir / "root.docx",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    Window w;
    w.app.new_doc();
    type_into(w.app, "чужое");
    // Dropping from root with setuid cannot be undone in the same process, so it is done in a
    // child and the remaining tests keep their rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. 90
        // cannot be confused with the results 0 to 3. _exit skips the exit handlers and stream
        // buffers copied from the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        // Bit 1 stands for the refused file and bit 2 for the refused link, so the parent expects
        // 1 | 2 = 3.
        int failed = 0;
        w.app.save_to(0, dir / "root.docx", 1);
        failed |= w.app.edit.last_error ? 1 : 0;
        fs::create_symlink(dir / "root.docx", dir / "mine.docx");
        w.app.save_to(0, dir / "mine.docx", 1);
        failed |= w.app.edit.last_error ? 2 : 0;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(read_file(dir / "root.docx"), "keep");
    // The link must still be a link: a save that put a regular file in its place would leave
    // root.docx intact and pass the check above.
    EXPECT_TRUE(fs::is_symlink(dir / "mine.docx"));
}

// A full disk: the save fails with the system's text, the old file keeps
// its bytes and the tab stays modified.
TEST(Save, FullDiskKeepsTheOldFile) {
    const fs::path dir = test_dir();
    const fs::path mnt = dir / "mnt";
    fs::create_directories(mnt);
    const std::string mount = "mount -t tmpfs -o size=1m tmpfs '" + mnt.string() + "' 2>/dev/null";
    // The mount is tried only as root, since || stops at the first true condition.
    if (::getuid() != 0 || std::system(mount.c_str()) != 0) GTEST_SKIP() << "needs to mount a 1 MiB tmpfs";
    Window w;
    w.app.new_doc();
    type_into(w.app, "старая версия");
    w.app.save_to(0, mnt / "doc.kzx", 1);
    // From the mount to the umount only EXPECT is used. A failed ASSERT returns from the test at
    // once and would leave the tmpfs mounted.
    EXPECT_FALSE(w.app.edit.last_error);
    const std::string old = read_file(mnt / "doc.kzx");
    {
        // The stream lives in its own block, so its buffer is flushed and the file closed before
        // the save is tried.
        std::ofstream fill(mnt / "fill", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        // 32 blocks of 64 KiB are 2 MiB, twice the size of the tmpfs. The stream fails when the
        // space runs out, and that ends the loop early.
        for (int i = 0; i < 32 && fill; ++i) fill << block;
    }
    type_into(w.app, std::string(200 * 1024, 'n'));
    w.app.save(2);
    // The error and the bytes are taken before the umount, after which doc.kzx can no longer be
    // read.
    const std::optional<std::string> error = w.app.edit.last_error;
    const std::string after = read_file(mnt / "doc.kzx");
    EXPECT_EQ(std::system(("umount '" + mnt.string() + "'").c_str()), 0);
    EXPECT_EQ(after, old);
    // Two empty strings would also compare equal, so the old content must be shown to exist.
    EXPECT_FALSE(old.empty());
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("No space left on device"), std::string::npos) << *error;
    EXPECT_TRUE(w.app.docs[0].modified);
    EXPECT_TRUE(w.app.save_dialog_shown());
}

TEST(Save, DialogResultSavesTheTabByItsSerial) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    // The second tab is there to show that the dialog's result reaches tab 0 and leaves its
    // neighbour without a path.
    w.app.new_doc();
    w.app.open_save_dialog_for(0);
    w.app.file_dialog->go(dir);
    w.app.file_dialog->name = "первый";
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    // The name was typed without an extension, and ".kzx" is added for the native format.
    EXPECT_EQ(w.app.docs[0].path, dir / "первый.kzx");
    EXPECT_FALSE(w.app.docs[1].path);
    // The tab closed while its dialog was open.
    w.app.open_save_dialog_for(1);
    w.app.file_dialog->go(dir);
    w.app.file_dialog->name = "второй";
    // The purpose still holds the serial of the closed tab. The dialog must report this and stay
    // open, and not save whichever tab is left.
    w.app.close_doc(1, w.renderer);
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_EQ(w.app.file_dialog->message, std::string(tavrinel_write::app::saving::TAB_CLOSED_TEXT));
    // A save path while no save was asked for.
    w.app.file_purpose.reset();
    // The dialog is still open after the refusal, so the same Enter now meets a missing purpose
    // and the message has to change.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.file_dialog->message, std::string(tavrinel_write::app::saving::NOT_ASKED_TEXT));
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    // Neither of the two refused presses may have written a file.
    EXPECT_FALSE(fs::exists(dir / "второй.kzx"));
}

TEST(Save, PoisonedLockFailsWithItsText) {
    Window w;
    w.app.new_doc();
    {
        // The guard is released at the end of this block, so the save meets a lock that is free
        // but poisoned, not one that is still held.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard.has_value());
        guard->poison();
    }
    w.app.save_to(0, test_dir() / "x.kzx", 1);
    EXPECT_EQ(w.app.edit.last_error, std::string(kernel::POISONED_TEXT));
    EXPECT_TRUE(w.app.save_dialog_shown());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
