// Opening documents: what each kind of file gives as a tab, the recent list,
// the open dialog's start folder, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "app/files.h"
#include "tavrinel-write/app/files/open.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// Tabs and broker paths may repeat, recent entries may not: opening one path twice gives two docs
// and two broker_paths, but a single recent entry.
TEST(Open, SameDocxTwiceGivesTwoTabsAndOneRecentEntry) {
    Window w;
    const fs::path path = fixture("letter.docx");
    ASSERT_TRUE(w.app.open_path(path).has_value());
    ASSERT_TRUE(w.app.open_path(path).has_value());
    ASSERT_EQ(w.app.docs.size(), 2u);
    const fs::path canonical = fs::canonical(path);
    for (const auto& d : w.app.docs) {
        EXPECT_EQ(d.title, "letter.docx");
        // Read without loss: the tab keeps its file.
        EXPECT_EQ(d.path, canonical);
        EXPECT_FALSE(d.modified);
    }
    EXPECT_EQ(w.app.recent, std::vector<fs::path>{canonical});
    EXPECT_EQ(w.app.broker_paths.size(), 2u);
    // The index counts from zero, so 1 is the second tab: the latest one opened becomes active.
    EXPECT_EQ(w.app.active, 1u);
}

TEST(Open, PathIsCanonicalisedAndComparedByBytes) {
    Window w;
    const fs::path dir = test_dir();
    fs::copy_file(fixture("letter.docx"), dir / "a.docx");
    // The path opened below has both a "." component and a symlink in it, so it equals the
    // canonical path only if both are resolved.
    fs::create_symlink(dir / "a.docx", dir / "link.docx");
    ASSERT_TRUE(w.app.open_path(dir / "." / "link.docx").has_value());
    EXPECT_EQ(w.app.docs[0].path, fs::canonical(dir / "a.docx"));
    // The title is the name as given after resolving: the file's own.
    EXPECT_EQ(w.app.docs[0].title, "a.docx");
    // A name differing only in case is another file here.
    w.app.recent_touch(dir / "A.docx");
    EXPECT_EQ(w.app.recent.size(), 2u);
    // Touching a path already listed moves it to the front instead of adding it, so the size stays
    // 2.
    w.app.recent_touch(fs::canonical(dir / "a.docx"));
    EXPECT_EQ(w.app.recent.size(), 2u);
    EXPECT_EQ(w.app.recent.front(), fs::canonical(dir / "a.docx"));
}

// One row per kind of file that opens as a copy; modified is the state expected of the fresh tab,
// false for .odt and true for .ott.
struct CopyCase {
    const char* name;
    bool modified;
};

class OpensAsCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(OpensAsCopy, NoPathNoticeAndModifiedByKind) {
    Window w;
    ASSERT_TRUE(w.app.open_path(fixture(GetParam().name)).has_value());
    ASSERT_EQ(w.app.docs.size(), 1u);
    const auto& d = w.app.docs[0];
    EXPECT_EQ(d.title, GetParam().name);
    // An empty path is what marks the tab as a copy: with no file to write back to, the save below
    // has to ask for a name.
    EXPECT_FALSE(d.path);
    EXPECT_EQ(d.modified, GetParam().modified);
    ASSERT_TRUE(w.app.export_confirm);
    EXPECT_EQ(w.app.export_confirm->title, "Открытие OpenDocument: " + std::string(GetParam().name));
    EXPECT_FALSE(w.app.export_confirm->lines.empty());
    // The notice is shown through export_confirm, the same member an export uses; an empty request
    // tells the two apart.
    EXPECT_FALSE(w.app.export_confirm->request);
    // The source file still enters the recent list, although the tab keeps no path to it.
    EXPECT_EQ(w.app.recent.front(), fs::canonical(fixture(GetParam().name)));
    // Saving a copy asks for a name.
    w.app.save(1);
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.save_dialog_shown());
    // Saving also takes the notice down, so it does not stay up along with the save dialog.
    EXPECT_FALSE(w.app.export_confirm);
}

// The test name is what follows the six characters of "notes.", so "notes.odt" gives "odt". A
// gtest name cannot hold a dot, and substr throws for a name shorter than six characters.
INSTANTIATE_TEST_SUITE_P(Table, OpensAsCopy, testing::Values(CopyCase{"notes.odt", false}, CopyCase{"notes.ott", true}),
                         [](const auto& info) { return std::string(info.param.name).substr(6); });

// An ODT this program wrote says only that it opened as a copy; one whose
// paragraphs hold a property the reader drops says so too.
TEST(Open, AnOdtWeWroteSaysNothingWasSimplified) {
    const fs::path dir = test_dir();
    {
        Window w;
        w.app.new_doc();
        type_into(w.app, "Текст, сохранённый в ODT");
        // The guard is declared after the window, so the lock is released before the window and
        // its document are destroyed at the end of this block.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->export_odt(dir / "ours.odt"));
    }
    const std::string copy =
        "ODT открыт как редактируемая копия. Сохраняйте в отдельный KZX/DOCX; для ODT используйте экспорт.";
    Window w;
    ASSERT_TRUE(w.app.open_path(dir / "ours.odt").has_value());
    ASSERT_TRUE(w.app.export_confirm);
    // Comparing the whole vector, not just its first line, proves that no line about
    // simplification was added.
    EXPECT_EQ(w.app.export_confirm->lines, std::vector<std::string>{copy});
    // The same file with a paragraph property no model field holds.
    const std::string marked = (dir / "marked.odt").string();
    // Unpacks the ODT, adds the attribute in styles.xml and packs it again in two steps: mimetype
    // goes first and uncompressed, as the ODF package format asks, then the rest without it. The
    // && chain makes a failed step show in the exit code, but sed returns 0 even when nothing
    // matched, so it is the checks on the notice below that show the attribute got in. The
    // directory must be fresh, since mkdir fails if m exists.
    ASSERT_EQ(
        std::system(
            ("cd '" + dir.string() +
             "' && mkdir m && cd m && unzip -q ../ours.odt && "
             "sed -i 's/<style:paragraph-properties/<style:paragraph-properties fo:hyphenation-ladder-count=\"2\"/' "
             "styles.xml && zip -q -X -0 '" +
             marked + "' mimetype && zip -q -X -r '" + marked + "' . -x mimetype")
                .c_str()),
        0);
    ASSERT_TRUE(w.app.open_path(marked).has_value());
    ASSERT_TRUE(w.app.export_confirm);
    const auto& lines = w.app.export_confirm->lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], copy + " Разметка требует сверки с оригиналом.");
    // Searched for anywhere in the list, because only the place of the first line is fixed.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Часть оформления абзацев упрощена. Проверьте отступы, интервалы, рамки и переносы."),
              lines.end());
}

TEST(Open, BodyTextEqualsOutsideReaders) {
    Window w;
    ASSERT_TRUE(w.app.open_path(fixture("letter.docx")).has_value());
    ASSERT_TRUE(w.app.open_path(fixture("notes.odt")).has_value());
    const fs::path dir = test_dir();
    const auto docx = python_lines(DOCX_TEXTS, {fixture("letter.docx")}, dir);
    ASSERT_EQ(docx.size(), 1u);
    EXPECT_EQ(texts_of(w.app, 0), docx[0]);
    // --wrap=none keeps a paragraph on one line, so that splitting the output at newlines below
    // splits it by paragraph.
    const std::string cmd =
        "pandoc -t plain --wrap=none '" + fixture("notes.odt").string() + "' > '" + (dir / "notes.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string plain = read_file(dir / "notes.txt");
    std::string joined;
    // Joins the non-empty lines with "|", the form texts_of is compared in: "A\n\nB\n" gives "A",
    // an empty line that is dropped, then "B", and so "A|B".
    for (std::size_t at = 0; at < plain.size();) {
        const std::size_t end = plain.find('\n', at);
        const std::string line = plain.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty()) joined += (joined.empty() ? "" : "|") + line;
        // A last line without a newline ends the loop here; otherwise npos + 1 would wrap to 0 and
        // the scan would start over.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    EXPECT_EQ(texts_of(w.app, 1), joined);
}

class Damaged : public testing::TestWithParam<const char*> {};

TEST_P(Damaged, GivesTheKernelsTextAndNoTab) {
    Window w;
    // An open tab with typed text is there first, so the checks below can show that a failed open
    // changes neither the tab count nor the text.
    w.app.new_doc();
    type_into(w.app, "держим");
    const auto opened = w.app.open_path(fixture(GetParam()));
    ASSERT_FALSE(opened.has_value());
    EXPECT_FALSE(opened.error().empty());
    EXPECT_EQ(w.app.docs.size(), 1u);
    EXPECT_TRUE(w.app.recent.empty());
    EXPECT_EQ(joined(w.app, 0), "держим");
    // Damage must be reported as an error, not taken for a file that needs a password.
    EXPECT_FALSE(w.app.password_prompt);
}

INSTANTIATE_TEST_SUITE_P(Table, Damaged,
                         testing::Values("../kernel/twenty-cut.docx", "../kernel/twenty-head.docx", "bomb.docx",
                                         "one-element.docx", "wrong-mimetype.odt", "missing.docx"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             // gtest allows only letters, digits and underscores in a name, so
                             // "bomb.docx" becomes "bomb_docx". Two values that differ only in
                             // punctuation would clash.
                             return n;
                         });

TEST(Open, NativePackageWithBadSealFails) {
    Window w;
    const fs::path dir = test_dir();
    w.app.new_doc();
    type_into(w.app, "печать");
    w.app.save_to(0, dir / "a.kzx", 1);
    // The message is evaluated only when the assertion fails, so last_error is dereferenced only
    // when it holds a value.
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    std::string bytes = read_file(dir / "a.kzx");
    ASSERT_GT(bytes.size(), 100u);
    // XOR with a non-zero mask changes the byte whatever its value was, so the copy is sure to
    // differ from the saved package.
    bytes[bytes.size() / 2] ^= 0x5A;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // open_path reads them.
    std::ofstream(dir / "b.kzx", std::ios::binary) << bytes;
    const auto opened = w.app.open_path(dir / "b.kzx");
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(w.app.docs.size(), 1u);
}

// Another program's file opens in that program: the path goes to the
// broker and no tab comes here.
TEST(Open, OtherProgramsFilesGoToTheBroker) {
    const fs::path dir = test_dir();
    std::ofstream(dir / "числа.csv") << "1;2\n";
    // The content is not a workbook and the extension is in capitals: the file is routed by its
    // extension, whatever the case, without being parsed.
    std::ofstream(dir / "Book.XLSX") << "not read here";
    struct Case {
        fs::path path;
        bool here;
    } cases[] = {
        {dir / "числа.csv", false},
        {dir / "Book.XLSX", false},
        {fixture("letter.docx"), true},
    };
    // A picture's program is not built: it is not handed on, and fails here.
    {
        Window w;
        std::ofstream(dir / "p.png") << "not a document";
        EXPECT_FALSE(w.app.open_path(dir / "p.png").has_value());
        EXPECT_TRUE(w.app.elsewhere_paths.empty());
    }
    for (const auto& c : cases) {
        Window w;
        // Handing a file on counts as success too, so the result alone does not tell whether a tab
        // was made; the next two checks do.
        ASSERT_TRUE(w.app.open_path(c.path).has_value()) << c.path;
        EXPECT_EQ(w.app.docs.size(), c.here ? 1u : 0u) << c.path;
        EXPECT_EQ(w.app.elsewhere_paths,
                  c.here ? std::vector<fs::path>{} : std::vector<fs::path>{fs::canonical(c.path)})
            << c.path;
    }
}

TEST(Open, NulInPathFails) {
    Window w;
    // The explicit length keeps the NUL and what follows it: 6 characters of "/tmp/a", the NUL,
    // and 6 of "b.docx" make 13. Without it the string would end at "/tmp/a".
    const auto opened = w.app.open_path(fs::path(std::string("/tmp/a\0b.docx", 13)));
    ASSERT_FALSE(opened.has_value());
    EXPECT_FALSE(opened.error().empty());
    EXPECT_TRUE(w.app.docs.empty());
}

// home and profile are suffixes added to the test directory, and null means the variable is unset;
// an empty want means the dialog has no start folder.
struct Start {
    const char* home;
    const char* profile;
    std::optional<std::string> want;
};

class DialogStart : public testing::TestWithParam<Start> {};

TEST_P(DialogStart, FolderFromTheEnvironment) {
    const fs::path dir = test_dir();
    // The environment is shared by the whole process, so each case sets or unsets both variables
    // and does not depend on what an earlier one left.
    const auto set = [&](const char* name, const char* value) {
        if (value)
            ::setenv(name, (dir.string() + value).c_str(), 1);
        else
            ::unsetenv(name);
    };
    set("HOME", GetParam().home);
    set("USERPROFILE", GetParam().profile);
    Window w;
    w.app.open_file_dialog();
    ASSERT_TRUE(w.app.file_dialog);
    ASSERT_TRUE(w.app.file_purpose);
    EXPECT_EQ(w.app.file_purpose->kind, tavrinel_write::app::FilePurpose::Kind::Open);
    const auto& d = *w.app.file_dialog;
    EXPECT_EQ(d.options.title, "Открыть документ");
    EXPECT_EQ(d.options.badge, "W");
    EXPECT_EQ(d.options.filter.label, "Документы, шаблоны и книги (.docx, .kzx, .odt, .ott, .xlsx, .xlsm, .csv)");
    EXPECT_EQ(d.options.filter.extensions,
              (std::vector<std::string>{"docx", "kzx", "odt", "ott", "xlsx", "xlsm", "csv"}));
    EXPECT_FALSE(d.options.save);
    if (GetParam().want)
        EXPECT_EQ(d.location, fs::path(dir.string() + *GetParam().want));
    else
        EXPECT_FALSE(d.location);
}

// HOME wins when both variables are set, USERPROFILE serves when HOME is missing, and with neither
// there is no folder.
INSTANTIATE_TEST_SUITE_P(Table, DialogStart,
                         testing::Values(Start{"/h", "/p", "/h"}, Start{nullptr, "/p", "/p"},
                                         Start{nullptr, nullptr, std::nullopt}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Open, DialogStartsBesideTheActiveFileOrOnItsPlaces) {
    Window w;
    ASSERT_TRUE(w.app.open_path(fixture("letter.docx")).has_value());
    w.app.open_file_dialog();
    EXPECT_EQ(w.app.file_dialog->location, fs::canonical(fixture("letter.docx")).parent_path());
    EXPECT_EQ(w.app.file_dialog->recent, w.app.recent);
    // An untitled tab with a recent list: the places, no folder.
    w.app.new_doc();
    w.app.open_file_dialog();
    EXPECT_FALSE(w.app.file_dialog->location);
}

TEST(Open, DialogChoiceOpensAndAnErrorStaysInside) {
    Window w;
    w.app.open_file_dialog();
    w.frame();
    // A pasted path is the dialog's choice.
    w.h.paste(fixture("../kernel/twenty-head.docx").string());
    w.frame();
    // A failed choice keeps the dialog open with the error in its message, so the second paste
    // below can try again in the same dialog.
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.docs.empty());
    ASSERT_TRUE(w.app.file_dialog->message);
    EXPECT_FALSE(w.app.file_dialog->message->empty());
    w.h.paste(fixture("letter.docx").string());
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    // The purpose goes together with the dialog once a choice succeeds.
    EXPECT_FALSE(w.app.file_purpose);
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_EQ(w.app.docs[0].title, "letter.docx");
}

struct Ext {
    const char* path;
    const char* want;
};

TEST(Open, ExtensionTable) {
    using tavrinel_write::app::opening::extension_of;
    // The extension is what follows the last dot of the last path component, in lower case:
    // "b.tar.KzX" gives "kzx", while the dot in "/d.x/file" belongs to a folder and does not
    // count. ".hidden" gives "hidden", unlike std::filesystem's extension(), which is empty there.
    for (const Ext& e : {Ext{"a.DOCX", "docx"}, Ext{"/x/b.tar.KzX", "kzx"}, Ext{"..", ""}, Ext{"noext", ""},
                         Ext{"dot.", ""}, Ext{".hidden", "hidden"}, Ext{"/d.x/file", ""}})
        EXPECT_EQ(extension_of(e.path), e.want) << e.path;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
