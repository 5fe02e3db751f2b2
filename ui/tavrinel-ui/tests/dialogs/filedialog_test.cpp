// The file dialog's state and operations against temporary folders.
#include "tavrinel-ui/dialogs/filedialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "dialogs/folder_fixture.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::filedialog;
using ui_test::EnvOverride;
using ui_test::FolderFixture;

// Drives the file dialog and its helpers with real folders, links and FIFOs made under a fresh
// temporary root. The early tables check pure text helpers; the later tests list folders with
// read_dir, then build a FileDialog from options, a start folder and a recent list, call its
// operations and compare the returned outcome with the public state left behind. An empty location
// stands for the recent list throughout. Places and start folders depend on HOME, USERPROFILE and
// XDG_CONFIG_HOME, so those tests override the variables first and build the object while the
// override is still in scope.
const Filter pdf = Filter::make("PDF (.pdf)", {"PDF"});
const Filter docx = Filter::make("Word (.docx)", {"docx"});
const Filter kzx = Filter::make("Quobrix (.kzx)", {"kzx"});

std::vector<std::string> names_of(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
}

// The text after the last dot decides, so "a.pdf.txt" is refused. A name that is nothing but a dot
// and letters, such as ".pdf", counts as having no extension, while a trailing slash is ignored
// and "dir.pdf/" passes.
TEST(Filter, AcceptsByLastExtensionIgnoringCase) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"a.pdf", true},    {"A.PDF", true},      {"pdf", false},
        {".pdf", false},    {"a.pdf.txt", false}, {"/x/y/report.pdf", true},
        {"dir.pdf/", true}, {"..", false},        {"", false},
        {"/", false},       {"a.", false},        {"б.Pdf", true},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf.accepts(c.name), c.accepted) << c.name;
    // A filter without extensions accepts nothing here, yet SavePathMessages shows that it still
    // lets a save go ahead under the name as typed.
    EXPECT_FALSE(Filter::make("Все", {}).accepts("a.pdf"));
    // make() lower-cases the extensions it is given, beyond ASCII too, which lets accepts()
    // compare in one case.
    EXPECT_EQ(Filter::make("x", {"ДОК"}).extensions, std::vector<std::string>{"док"});
}

// Halves round to the even neighbour: 1536 bytes is 1.5 and gives 2, while 2560 is 2.5 and gives 2
// as well. The unit is picked from the byte count before rounding, so 1048575 stays in the smaller
// unit and reads 1024 instead of moving up to 1,0. The largest value checks that nothing
// overflows: 2^64 / 2^30 is 2^34, or 17179869184.
TEST(SizeText, Table) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 Б"},
        {1023, "1023 Б"},
        {1024, "1 КБ"},
        {1536, "2 КБ"},
        {2560, "2 КБ"},
        {1048575, "1024 КБ"},
        {1048576, "1,0 МБ"},
        {1572864, "1,5 МБ"},
        {1073741823, "1024,0 МБ"},
        {1073741824, "1,0 ГБ"},
        {UINT64_MAX, "17179869184,0 ГБ"},
    };
    for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

// Times are in UTC and seconds are cut off, not rounded: 1715000000 is 12:53:20 and shows 12:53.
// The year 2000 has a 29 February and 2100 has none, so both century rules are covered.
TEST(DateText, Table) {
    struct Case {
        std::uint64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1 янв 1970, 00:00"},           {1715000000, "6 мая 2024, 12:53"},
        {951782400, "29 фев 2000, 00:00"},  {4107542399, "28 фев 2100, 23:59"},  // 2100 is no leap year
        {4133980799, "31 дек 2100, 23:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(date_text(c.seconds), c.text) << c.seconds;
}

// Sizes and dates over random values against python's datetime and its
// round-half-even formatting.
TEST(ListTexts, MatchPython) {
    // The probe runs python3 with an import of datetime, since an interpreter that starts but
    // lacks the module could not produce the reference either.
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import datetime' 2>/dev/null") == 0, "python3");
    std::mt19937_64 rng(20261219);
    std::vector<std::uint64_t> sizes, seconds;
    std::ostringstream input;
    for (int i = 0; i < 10000; ++i) {
        // Every band of the size table, with ties at half units likely.
        const int band = static_cast<int>(rng() % 5);
        // Bands 0 to 2 stay below 1 KiB, 1 MiB and 1 GiB. Band 3 clears the low 19 bits, leaving
        // multiples of 512 KiB, so exact ties turn up: 1.25 GiB lies halfway between 1,2 and 1,3.
        // The last band shifts a 64-bit value by 0 to 39 bits to spread the large magnitudes.
        std::uint64_t s = band == 0   ? rng() % 1024
                          : band == 1 ? rng() % (1u << 20)
                          : band == 2 ? rng() % (1u << 30)
                          : band == 3 ? (rng() % (1ull << 40)) & ~((1ull << 19) - 1)
                                      : rng() >> (rng() % 40);
        const std::uint64_t t = rng() % 253402300800ull;  // up to the year 9999, python's limit
        sizes.push_back(s);
        seconds.push_back(t);
        input << s << ' ' << t << '\n';
    }
    // The process id keeps test processes that run at the same time from overwriting each other's
    // input and output.
    const std::string in_path = testing::TempDir() + "list-texts-" + std::to_string(::getpid()) + ".txt";
    const std::string out_path = in_path + ".want";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(in_path) << input.str();
    const std::string cmd = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                            "/ui/tavrinel-ui/tests/dialogs/list_texts_reference.py < " + in_path + " > " + out_path;
    // A failed script must stop the test here, because the output file would then be missing or
    // cut short.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream want(out_path);
    int mismatches = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string size_line, date_line;
        // The script answers each input pair with two lines, the size and then the date, so both
        // are read in step with the index. Output that ends early fails here instead of comparing
        // against empty strings.
        ASSERT_TRUE(std::getline(want, size_line) && std::getline(want, date_line));
        // The counter goes up for each mismatch, but details are printed for the first ten, so a
        // systematic error does not flood the log. The total is checked after the loop.
        if ((size_text(sizes[i]) != size_line || date_text(seconds[i]) != date_line) && ++mismatches <= 10)
            ADD_FAILURE() << sizes[i] << " " << seconds[i] << ": got " << size_text(sizes[i]) << " / "
                          << date_text(seconds[i]) << ", want " << size_line << " / " << date_line;
    }
    EXPECT_EQ(mismatches, 0);
}

// The folder flag wins over the extension, as "folder.pdf" shows. Extensions compare without case,
// and a leading dot does not start one, so ".profile" gets the general file text just like "noext"
// and the unlisted "z.zip".
TEST(TypeName, ByExtension) {
    struct Case {
        const char* name;
        bool dir;
        const char* text;
    } cases[] = {
        {"a.DOCX", false, "Документ Word"}, {"a.kzx", false, "Документ Quobrix"},
        {"x.doc", false, "Word 97–2003"},   {"t.xlsx", false, "Таблица"},
        {"p.kjx", false, "Презентация"},    {"i.webp", false, "Изображение"},
        {".profile", false, "Файл"},        {"noext", false, "Файл"},
        {"z.zip", false, "Файл"},           {"folder.pdf", true, "Папка"},
    };
    for (const Case& c : cases) EXPECT_EQ(type_name({{}, c.name, c.name, 0, c.dir}), c.text) << c.name;
}

// A trailing slash adds no component: "/home/user/" has the parent "/home", where
// std::filesystem's parent_path() would give "/home/user". The root and a relative path of a
// single component have no parent, which is where going up has to stop.
TEST(PathTexts, LocationAndParent) {
    EXPECT_EQ(location_text("/"), "/");
    EXPECT_EQ(location_text("/home/user/Документы"), "/ › home › user › Документы");
    EXPECT_EQ(location_text("/home/user/"), "/ › home › user");
    struct Case {
        const char* path;
        std::optional<Path> parent;
    } cases[] = {
        {"/", std::nullopt},   {"/home", Path("/")}, {"/home/user/", Path("/home")},
        {"rel", std::nullopt}, {"a/b", Path("a")},
    };
    for (const Case& c : cases) EXPECT_EQ(parent_of(c.path), c.parent) << c.path;
    // The literal is split because a hex escape takes as many hex digits as follow; unsplit,
    // "\xffb" would be read as one escape that does not fit a char.
    EXPECT_EQ(lossy_utf8("a\xff"
                         "b"),
              "a\uFFFDb");
}

TEST(ReadDir, FoldersFirstByLowerCasedNameHiddenLeftOut) {
    FolderFixture fx;
    fx.file("b.txt", 3, 1715000000);
    fx.file("a.txt", 1024, 0);
    fx.folder("A");
    fx.folder(".git");
    fx.file(".hidden");
    fx.folder("Zeta");
    fx.file("B.txt");
    const auto listed = read_dir(fx.root);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_FALSE(listed->truncated);
    // "Zeta" comes before "a.txt" although z sorts after a, because folders are grouped ahead of
    // files before names are compared. Both dot names, the folder and the file, are gone.
    EXPECT_EQ(names_of(listed->entries), (std::vector<std::string>{"A", "Zeta", "a.txt", "b.txt", "B.txt"}));
    const Entry& a = listed->entries[2];
    EXPECT_EQ(a.size, 1024u);
    EXPECT_EQ(a.modified, 0u);
    EXPECT_EQ(a.path, fx.root / "a.txt");
    EXPECT_EQ(listed->entries[3].modified, 1715000000u);
    EXPECT_TRUE(listed->entries[0].is_dir);
}

// The quick path for ASCII and basic Cyrillic agrees with full lower-casing.
TEST(ReadDir, SortKeyIsUnicodeLowerCase) {
    std::vector<std::string> names = {"Ёлка", "ЯЩИК.PDF", "Ѣ", "ΣΑΣ", "İ", "Ａ", "Ǆ", "abc\xff", "\xd0", "\xd0\x41"};
    // Each code point up to U+04FF is placed between Cyrillic text and a final capital, so the key
    // must come out right both before and after the character, whichever path handles it.
    for (char32_t c = 1; c < 0x500; ++c) {
        std::string s = "Имя ";
        tavrinel_unicode::utf::append_utf8(s, c);
        names.push_back(s + "Ж");
    }
    for (const std::string& n : names) EXPECT_EQ(sort_key(n), tavrinel_unicode::casing::to_lower_utf8(n)) << n;
}

// The keys are "a", "ab", "ab" and "abc". A shorter name goes before one it begins, and since "ab"
// and "Ab" share a key, just the two outer positions are asserted.
TEST(ReadDir, PrefixFirstAndStable) {
    FolderFixture fx;
    for (const char* n : {"ab", "a", "abc", "Ab"}) fx.file(n);
    const auto listed = read_dir(fx.root);
    ASSERT_TRUE(listed);
    const auto names = names_of(listed->entries);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[3], "abc");
}

// Links, FIFOs and sockets are listed by their own metadata and never opened:
// a FIFO opened for its size would block the frame.
TEST(ReadDir, LinksAndSpecialFilesListedWithoutOpening) {
    FolderFixture fx;
    const auto target = fx.folder("real");
    std::filesystem::create_directory_symlink(target, fx.root / "link-to-folder");
    // The two links point at each other, so following either would fail with a loop error; both
    // must still appear in the list.
    std::filesystem::create_symlink(fx.root / "loop-b", fx.root / "loop-a");
    std::filesystem::create_symlink(fx.root / "loop-a", fx.root / "loop-b");
    std::filesystem::create_symlink(fx.root / "nowhere", fx.root / "dangling");
    // Nothing ever writes to this pipe, so an ordinary open for reading would hang the test.
    ASSERT_EQ(::mkfifo((fx.root / "pipe").c_str(), 0600), 0);
    fx.file("line\nfeed\x01.txt");
    const auto listed = read_dir(fx.root);
    ASSERT_TRUE(listed);
    // "real" leads as the one true folder. The link to it sorts among the files because the link
    // itself is examined, not its target, and control characters in a name are passed through
    // unchanged.
    EXPECT_EQ(names_of(listed->entries), (std::vector<std::string>{"real", "dangling", "line\nfeed\x01.txt",
                                                                   "link-to-folder", "loop-a", "loop-b", "pipe"}));
    // Index 0 is the real folder, so the check starts with the entry after it.
    for (std::size_t i = 1; i < listed->entries.size(); ++i) EXPECT_FALSE(listed->entries[i].is_dir) << i;
}

// An entry carries two forms of its name: a text form with one U+FFFD for each bad byte, and a
// path with the bytes as they are on disk. Code that opens a file must use the path, since the
// text form names nothing that exists.
TEST(ReadDir, NonUtf8NameListsWithReplacementAndOpensByBytes) {
    FolderFixture fx;
    const std::string raw = "bad\xff\xfe.pdf";
    fx.file(raw, 5);
    const auto listed = read_dir(fx.root);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->entries.size(), 1u);
    EXPECT_EQ(listed->entries[0].name, "bad\uFFFD\uFFFD.pdf");
    EXPECT_EQ(listed->entries[0].path.filename().native(), raw);
    FileDialog d(Options::open("Открыть", "W", pdf), fx.root, {});
    const FileDialogOutcome o = d.activate(0);
    EXPECT_EQ(o.action, Action::Open);
    EXPECT_TRUE(std::ifstream(o.path).good());
}

// The message starts with the folder's path exactly as it was asked for, followed by the reason in
// both languages.
TEST(ReadDir, ErrorTexts) {
    FolderFixture fx;
    fx.file("plain.txt");
    struct Case {
        Path folder;
        std::string text;
    } cases[] = {
        {fx.root / "missing", ": нет такой папки / no such folder"},
        {fx.root / "plain.txt", ": это не папка / not a folder"},
    };
    for (const Case& c : cases) {
        const auto listed = read_dir(c.folder);
        ASSERT_FALSE(listed) << c.folder;
        EXPECT_EQ(listed.error(), c.folder.native() + c.text);
    }
}

TEST(ReadDir, FolderWithoutReadPermission) {
    FolderFixture fx;
    const auto closed = fx.folder("closed");
    // With a file inside, an empty list can be told from a folder that really is empty.
    fx.file("closed/inside.txt");
    ::chmod(fx.root.c_str(), 0755);
    ::chmod(closed.c_str(), 0700);
    // Only a string comes back from the child process, so the list state, the message and the
    // location are packed into one. The root was opened to 0755 beforehand because mkdtemp creates
    // it as 0700, which would stop the other user before reaching the folder under test.
    const std::string got = ui_test::as_ordinary_user([&] {
        FileDialog d(Options::open("Открыть", "W", pdf), closed, {});
        return (d.entries.empty() ? "empty|" : "listed|") + d.message.value_or("") + "|" +
               (d.location == closed ? "kept" : "lost");
    });
    EXPECT_EQ(got, "empty|" + closed.native() + ": нет доступа / permission denied|kept");
}

// A folder of more entries than are kept is listed in part, with the message,
// and the part listed stays usable.
TEST(ReadDir, HugeFolderIsCapped) {
    FolderFixture fx;
    const auto big = fx.folder("big");
    // The loop runs through max_entries itself, creating one file more than the cap, the smallest
    // number that must trigger the message.
    for (std::size_t i = 0; i <= max_entries; ++i) {
        const std::string p = (big / ("f" + std::to_string(i))).native();
        const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    FileDialog d(Options::open("Открыть", "W", pdf), big, {});
    EXPECT_EQ(d.entries.size(), max_entries);
    EXPECT_EQ(d.message, std::string(truncated_message));
    EXPECT_EQ(d.location, big);
}

// Spaces around the name are trimmed first, Unicode ones included, and the error quotes the
// trimmed name: " .. " is reported as "..". An extension is added unless the name already ends in
// one of the offered types. "..." is a legal name and becomes "....pdf", whereas "." and ".." are
// refused.
TEST(FileDialog, SavePathMessages) {
    FolderFixture fx;
    const Path F = fx.folder("F");
    struct Case {
        const char* name;
        bool recent;
        std::string want;  // a path under F, or the error text
    } cases[] = {
        {"report", false, "F/report.pdf"},
        {"report.PDF", false, "F/report.PDF"},
        {"  report  ", false, "F/report.pdf"},
        {"\u00A0отчёт\u3000", false, "F/отчёт.pdf"},
        {"report.docx", false, "F/report.docx"},  // one of the offered types
        {"  ", false, "Введите имя файла"},
        {"", false, "Введите имя файла"},
        {"a/b", false, "«a/b»: недопустимое имя файла"},
        {"a\\b", false, "«a\\b»: недопустимое имя файла"},
        {".", false, "«.»: недопустимое имя файла"},
        {" .. ", false, "«..»: недопустимое имя файла"},
        {"...", false, "F/....pdf"},
        {"report", true, "Выберите папку слева — в «Недавние» сохранить нельзя"},
    };
    for (const Case& c : cases) {
        Options o = Options::save_as("Сохранить", "W", pdf, c.name);
        o.types = {pdf, docx};
        FileDialog d(o, F, {});
        if (c.recent) d.go(std::nullopt);  // a save dialog opens on a folder, but the list is a click away
        const auto got = d.save_path();
        // Success is shown relative to the temporary root, so the table can hold fixed text; an
        // error is taken as it is.
        const std::string text = got ? std::filesystem::relative(*got, fx.root).native() : got.error();
        EXPECT_EQ(text, c.want) << c.name;
    }
    // The length is given explicitly because building the string from the bare literal would stop
    // at the NUL and test just "a".
    Options o = Options::save_as("Сохранить", "W", pdf, std::string("a\0b", 3));
    FileDialog d(o, F, {});
    EXPECT_EQ(d.save_path().error(), std::string("«a") + '\0' + "b»: недопустимое имя файла");
    // With no extensions in the filter there is nothing to append, so the name is kept as typed.
    FileDialog any(Options::save_as("Сохранить", "W", Filter::make("Все файлы", {}), "notes"), F, {});
    EXPECT_EQ(any.save_path(), F / "notes");
}

// A save dialog opens on a folder it can write: the one asked for, else
// Documents, else home; an open dialog may open on the recent list.
TEST(FileDialog, SaveOpensOnAWritableFolder) {
    FolderFixture fx;
    // "with" gets a Documents folder on the next line and "without" does not, which lets the table
    // tell the Documents fallback from the home fallback.
    const Path with = fx.folder("with"), without = fx.folder("without"), F = fx.folder("F");
    fx.folder("with/Documents");
    fx.file("F/a.pdf");
    ::chmod(fx.folder("locked").c_str(), 0555);
    // With both variables unset, the user's folders follow from HOME alone, not from the settings
    // of the machine running the tests.
    EnvOverride config("XDG_CONFIG_HOME", std::nullopt), profile("USERPROFILE", std::nullopt);
    struct Case {
        const char* what;
        Path home;
        std::optional<Path> start;
        bool save;
        std::optional<Path> want;
    } cases[] = {
        {"the folder asked for", with, F, true, F},
        {"nothing asked: Documents", with, std::nullopt, true, with / "Documents"},
        {"no Documents: home", without, std::nullopt, true, without},
        {"a folder that is gone", with, F / "gone", true, with / "Documents"},
        {"a file", without, F / "a.pdf", true, without},
        {"an open dialog keeps the list", with, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // HOME changes for one row and is restored at the end of the iteration, so the dialog has
        // to be built inside this scope.
        EnvOverride home("HOME", c.home.native());
        const Options o = c.save ? Options::save_as("Сохранить", "W", pdf, "a") : Options::open("Открыть", "W", pdf);
        EXPECT_EQ(FileDialog(o, c.start, {}).location, c.want) << c.what;
    }
    // A folder an ordinary user may not write to (root writes everywhere),
    // beside a home that user may.
    ::chmod(fx.root.c_str(), 0755);
    ::chmod(without.c_str(), 0777);
    EnvOverride home("HOME", without.native());
    // The child starts on "locked", which has no write bits. The home has no Documents folder, so
    // the fallback must end at the home itself.
    const std::string got = ui_test::as_ordinary_user([&] {
        const FileDialog d(Options::save_as("Сохранить", "W", pdf, "a"), fx.root / "locked", {});
        return d.location ? d.location->native() : std::string("recent");
    });
    EXPECT_EQ(got, without.native());
}

// The first save() stores the target in pending_replace and returns Pending; the second finds the
// same target there and goes through.
TEST(FileDialog, ReplacementAskedOnceThenSaved) {
    FolderFixture fx;
    const Path F = fx.folder("F");
    fx.file("F/report.pdf", 10);
    FileDialog d(Options::save_as("Сохранить", "W", pdf, "report"), F, {});
    EXPECT_EQ(d.save().action, Action::Pending);
    EXPECT_EQ(d.message, "«report.pdf» уже есть. Нажмите «Сохранить» ещё раз, чтобы заменить его");
    EXPECT_EQ(d.pending_replace, F / "report.pdf");
    EXPECT_EQ(d.save(), (FileDialogOutcome{Action::Save, F / "report.pdf"}));
    // A new target is saved at once; a dangling link counts as there.
    d.name = "fresh";
    EXPECT_EQ(d.save(), (FileDialogOutcome{Action::Save, F / "fresh.pdf"}));
    // The link's target does not exist, so a check that follows links would report the name as
    // free. The question has to be asked for the link itself.
    std::filesystem::create_symlink(F / "nowhere", F / "link.pdf");
    d.name = "link.pdf";
    EXPECT_EQ(d.save().action, Action::Pending);
}

// The last extension is swapped if it belongs to an offered type: "a.b.docx" becomes "a.b.kzx",
// but "Отчёт.txt" stays. A bare ".docx" has no stem and is left alone. Index 2 is past the two
// types offered, and then neither name nor filter changes.
TEST(FileDialog, SetTypeReplacesKnownExtensionOnly) {
    struct Case {
        const char* name;
        std::size_t index;
        const char* want;
    } cases[] = {
        {"Отчёт.docx", 1, "Отчёт.kzx"}, {"Отчёт.txt", 1, "Отчёт.txt"},  {"Отчёт", 1, "Отчёт"},
        {"a.b.docx", 1, "a.b.kzx"},     {"Отчёт.kzx", 0, "Отчёт.docx"}, {"Отчёт.docx", 2, "Отчёт.docx"},
        {".docx", 1, ".docx"},
    };
    for (const Case& c : cases) {
        Options o = Options::save_as("Сохранить", "W", docx, c.name);
        o.types = {docx, kzx};
        FileDialog d(o, std::nullopt, {});
        // These three are filled with stale values so that the test can see a valid type change
        // clear them: the list, the message and the replacement question all belonged to the old
        // type.
        d.selection = 0;
        d.message = "old";
        d.pending_replace = Path("/x");
        d.set_type(c.index);
        EXPECT_EQ(d.name, c.want) << c.name;
        if (c.index < 2) {
            EXPECT_EQ(d.options.filter, o.types[c.index]);
            EXPECT_FALSE(d.selection || d.message || d.pending_replace);
        } else {
            EXPECT_EQ(d.options.filter, docx);
            EXPECT_TRUE(d.message.has_value());
        }
    }
}

// go() pushes the place being left onto back, and go_back() returns to it with a fresh selection
// and scroll position instead of the earlier ones. It does not push the folder it leaves, so back
// ends up empty.
TEST(FileDialog, GoAndGoBack) {
    FolderFixture fx;
    const Path one = fx.folder("one");
    fx.file("one/x.pdf");
    const Path recent_file = fx.file("r.pdf");
    FileDialog d(Options::open("Открыть", "W", pdf), std::nullopt, {recent_file});
    d.go_back();  // nothing to go back to
    EXPECT_FALSE(d.location);
    EXPECT_EQ(names_of(d.entries), std::vector<std::string>{"r.pdf"});
    d.go(one);
    EXPECT_EQ(d.location, one);
    EXPECT_EQ(names_of(d.entries), std::vector<std::string>{"x.pdf"});
    d.selection = 0;
    d.scroll = 40;
    d.go_back();
    EXPECT_FALSE(d.location);
    EXPECT_EQ(names_of(d.entries), std::vector<std::string>{"r.pdf"});
    EXPECT_FALSE(d.selection);
    EXPECT_EQ(d.scroll, 0);
    EXPECT_TRUE(d.back.empty());
}

TEST(FileDialog, RecentLeavesOutVanishedFiles) {
    FolderFixture fx;
    const Path kept = fx.file("kept.pdf", 2048, 1715000000);
    const Path gone = fx.root / "gone.pdf";
    const Path folder = fx.folder("sub");
    // The missing file and "/" are dropped without an error. The folder stays in the list but is
    // not marked as one.
    FileDialog d(Options::open("Открыть", "W", pdf), std::nullopt, {gone, kept, Path("/"), folder});
    ASSERT_EQ(names_of(d.entries), (std::vector<std::string>{"kept.pdf", "sub"}));
    EXPECT_EQ(d.entries[0].size, 2048u);
    EXPECT_EQ(d.entries[0].modified, 1715000000u);
    EXPECT_FALSE(d.entries[1].is_dir);  // recent entries are files
}

TEST(FileDialog, Activate) {
    FolderFixture fx;
    fx.folder("sub");
    fx.file("a.pdf");
    fx.file("b.txt");
    FileDialog open(Options::open("Открыть", "W", pdf), fx.root, {});
    ASSERT_EQ(names_of(open.entries), (std::vector<std::string>{"sub", "a.pdf", "b.txt"}));
    // Index 3 is one past the last entry and must give the default outcome without touching the
    // list.
    EXPECT_EQ(open.activate(3), FileDialogOutcome{});
    EXPECT_EQ(open.activate(2), FileDialogOutcome{});
    EXPECT_EQ(open.message, "«b.txt»: этот формат здесь не открывается — нужен PDF (.pdf)");
    EXPECT_EQ(open.activate(1), (FileDialogOutcome{Action::Open, fx.root / "a.pdf"}));
    // Entering the folder comes last in this block because it replaces the entries and would make
    // the indexes above mean something else.
    EXPECT_EQ(open.activate(0), FileDialogOutcome{});
    EXPECT_EQ(open.location, fx.root / "sub");
    EXPECT_EQ(open.back.size(), 1u);

    // In a save dialog, activating a file copies its name and then behaves like save(), which
    // explains the question on the first activation and the Save outcome on the second.
    FileDialog save(Options::save_as("Сохранить", "W", pdf, ""), fx.root, {});
    EXPECT_EQ(save.activate(1).action, Action::Pending);  // exists: asks first
    EXPECT_EQ(save.name, "a.pdf");
    EXPECT_EQ(save.activate(1), (FileDialogOutcome{Action::Save, fx.root / "a.pdf"}));
}

TEST(Places, FromHomeAndUserDirs) {
    FolderFixture fx;
    const Path home = fx.folder("home");
    fx.folder("home/Documents");
    fx.folder("home/Документы");
    fx.folder("home/Загрузки");
    fx.file("home/Desktop");  // a file, not a folder
    // places() is called afresh each time, so a later call sees the changed variables and files.
    // An empty path means the recent list at index 0 and a folder that could not be found at the
    // others; the entry itself stays, keeping the count at six.
    auto folders = [] {
        std::vector<std::optional<Path>> out;
        for (const Place& p : places()) out.push_back(p.path);
        return out;
    };
    EnvOverride config("XDG_CONFIG_HOME", std::nullopt);
    {
        EnvOverride h("HOME", home.native()), u("USERPROFILE", std::nullopt);
        const auto got = places();
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[0].label, "Недавние");
        EXPECT_EQ(got[5].label, "Этот компьютер");
        EXPECT_EQ(folders(), (std::vector<std::optional<Path>>{std::nullopt, home, home / "Documents", std::nullopt,
                                                               std::nullopt, Path("/")}));
        // file() creates the .config folder as well; without it the stream below could not open
        // its file.
        fx.file("home/.config/user-dirs.dirs");
        std::ofstream(home / ".config/user-dirs.dirs")
            << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\nXDG_DOWNLOAD_DIR=\"" +
                   (home / "Загрузки").native() + "\"\n";
        // The configured documents folder wins although "Documents" also exists, and the absolute
        // download path works like one starting with $HOME. The desktop entry names a plain file,
        // so that place stays empty.
        EXPECT_EQ(folders(), (std::vector<std::optional<Path>>{std::nullopt, home, home / "Документы", std::nullopt,
                                                               home / "Загрузки", Path("/")}));
    }
    {
        // XDG_CONFIG_HOME moves the file; "$HOME" is expanded only at the start.
        const Path elsewhere = fx.folder("cfg");
        std::ofstream(elsewhere / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/x/$HOME/Документы\"\n";
        // With HOME unset, USERPROFILE supplies the home folder.
        EnvOverride c("XDG_CONFIG_HOME", elsewhere.native()), h("HOME", std::nullopt), u("USERPROFILE", home.native());
        EXPECT_EQ(folders()[1], home);
        EXPECT_EQ(folders()[2], home / "Documents");  // the named folder is not there
    }
    {
        // With no home at all, the recent list and the root are the places that still lead
        // somewhere.
        EnvOverride h("HOME", std::nullopt), u("USERPROFILE", std::nullopt);
        EXPECT_EQ(folders(), (std::vector<std::optional<Path>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                               std::nullopt, Path("/")}));
    }
}

// A user-dirs.dirs of random bytes, or one that is a FIFO, neither blocks
// nor breaks the places.
TEST(Places, HostileUserDirs) {
    FolderFixture fx;
    const Path home = fx.folder("home");
    fx.folder("home/Documents");
    fx.folder("home/.config");
    EnvOverride config("XDG_CONFIG_HOME", std::nullopt), h("HOME", home.native());
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 200000), '\0');
        // About one byte in eight is a newline, which breaks the data into many short lines
        // instead of one huge one.
        for (char& c : bytes) c = static_cast<char>(rng() % 8 == 0 ? '\n' : rng());
        // Odd rounds add a well-formed entry whose folder name holds an invalid byte and does not
        // exist, then a key cut off before its equals sign. Both must lead back to the default
        // folder.
        if (round % 2) bytes += "XDG_DOCUMENTS_DIR=\"$HOME\xff\"\nXDG_DOCUMENTS_DIR";
        std::ofstream(home / ".config/user-dirs.dirs", std::ios::binary) << bytes;
        const auto got = places();
        ASSERT_EQ(got.size(), 6u);
        EXPECT_EQ(got[2].path, home / "Documents") << round;
    }
    std::filesystem::remove(home / ".config/user-dirs.dirs");
    // mkfifo fails when the path exists, hence the removal just before. With no writer on the
    // pipe, a blocking open in places() would never return.
    ASSERT_EQ(::mkfifo((home / ".config/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(places()[2].path, home / "Documents");
}

}  // namespace TAVRINEL_FILE_LOCAL
