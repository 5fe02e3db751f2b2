// Opening and saving through the C functions where the test needs a hook:
// a file changed inside the save's own check, a fixed clock for the PDF
// date, a damaged picture, recovery copies in a test profile, snapshots
// written on another thread, concurrent saves, the document properties and
// the answers to misuse.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "doc/documents.h"
#include "support.h"
#include "tavrinel-ffi/doc/open_save.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/tavrinel.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace fs = std::filesystem;
namespace sf = tavrinel_ffi::saved_file;
using ffi_test::read_file;
using ffi_test::TempDir;
using ffi_test::write_file;

#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

const fs::path FIXTURES = TAVRINEL_OPEN_FIXTURES;
constexpr char NULL_PATH[] = "путь NULL / null path";
constexpr char NOT_UTF8_PATH[] = "путь не UTF-8 / path is not UTF-8";
constexpr char NULL_OUT[] = "out NULL / null out";
constexpr char NULL_DOC[] = "документ NULL / null document";

// The commit hook and the clock are global, and the tests install lambdas that refer to their own
// locals. Clearing both in the destructor keeps them from reaching a later test, even when an
// ASSERT leaves the test early.
struct Hooks {
    ~Hooks() {
        sf::testing::set_commit_hook(nullptr);
        tavrinel_ffi::doc::testing::set_clock(nullptr);
    }
};

// The result is wrapped whatever the status, so a caller tests get() to see whether the open
// worked. The status itself is handed over when asked for.
Doc open(const fs::path& path, int* status = nullptr) {
    TavrinelDoc* out = nullptr;
    const int s = tavrinel_doc_open(path.c_str(), &out);
    if (status) *status = s;
    return Doc(out);
}

std::vector<std::string> texts(TavrinelDoc* d) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < tavrinel_doc_para_count(d); ++i) out.push_back(para_text(d, i));
    return out;
}

std::string warnings(TavrinelDoc* d) {
    return read_text(
        [&](char* dst, std::size_t c, std::size_t* n) { return tavrinel_doc_import_warnings(d, dst, c, n); });
}

// A profile of its own for the recovery copies, restored afterwards.
class Profile {
  public:
    // The old value is saved before it is overwritten. An empty before_ means the variable was not
    // set at all, which the destructor must tell apart from a value in order to unset it again.
    // The environment belongs to the whole process, so the object has to outlive every open and
    // save that should see this profile.
    Profile() {
        const char* before = std::getenv("QUOBRIX_PROFILE");
        if (before) before_ = before;
        // The recovery folder is created up front, so that a test can write a copy into it at
        // once.
        fs::create_directories(dir_ / "recovery");
        ::setenv("QUOBRIX_PROFILE", dir_.path().c_str(), 1);
    }
    ~Profile() {
        if (before_)
            ::setenv("QUOBRIX_PROFILE", before_->c_str(), 1);
        else
            ::unsetenv("QUOBRIX_PROFILE");
    }
    fs::path recovery() const { return dir_ / "recovery"; }

  private:
    // Members are destroyed after the destructor's body has run, so the variable is put back while
    // this folder object still exists.
    TempDir dir_;
    std::optional<std::string> before_;
};

TEST(DocLocale, PageOfTheLocale) {
    // The four margins go clockwise from the top, in EMU like the page size.
    struct Case {
        const char* locale;
        std::int64_t width, height, top, right, bottom, left;
    };
    // One inch in EMU. Letter is 8.5 by 11 inches: 8.5 * 914400 = 7772400 and 11 * 914400 =
    // 10058400.
    constexpr std::int64_t I = 914400;
    // The A4 sizes are whole twips of 635 EMU: 11906 * 635 = 7560310 and 16838 * 635 = 10692130.
    // The region picks the paper and the language the margins, so "ru_US" gets Letter with inch
    // margins. Without a region the language decides, which gives "en" Letter and "de" A4. Either
    // separator and either letter case will do, and "es-419-co" shows that a numeric subtag is
    // passed over in favour of the next one.
    const Case cases[] = {
        {"ru-RU", 7560310, 10692130, 720090, 539750, 720090, 1080135},
        {"ru", 7560310, 10692130, 720090, 539750, 720090, 1080135},
        {"ru_US", 7772400, 10058400, I, I, I, I},  // Letter keeps its margins
        {"en", 7772400, 10058400, I, I, I, I},
        {"en_GB", 7560310, 10692130, I, I, I, I},
        {"de-DE", 7560310, 10692130, I, I, I, I},
        {"de", 7560310, 10692130, I, I, I, I},
        {"pt_BR", 7560310, 10692130, I, I, I, I},
        {"es-MX", 7772400, 10058400, I, I, I, I},
        {"sr-Latn-RS", 7560310, 10692130, I, I, I, I},  // the first two-letter subtag
        {"zh-Hant-tw", 7560310, 10692130, I, I, I, I},
        {"es-419-co", 7772400, 10058400, I, I, I, I},
        {"EN-ca", 7772400, 10058400, I, I, I, I},
    };
    for (const Case& c : cases) {
        const auto page = tavrinel_ffi::doc::page_for_locale(c.locale);
        EXPECT_EQ(page.page_width.emu, c.width) << c.locale;
        EXPECT_EQ(page.page_height.emu, c.height) << c.locale;
        EXPECT_EQ(page.margin_top.emu, c.top) << c.locale;
        EXPECT_EQ(page.margin_right.emu, c.right) << c.locale;
        EXPECT_EQ(page.margin_bottom.emu, c.bottom) << c.locale;
        EXPECT_EQ(page.margin_left.emu, c.left) << c.locale;
        // The header distance of half an inch and the gutter of zero are the same for each locale
        // in the table.
        EXPECT_EQ(page.header_distance.emu, 457200) << c.locale;
        EXPECT_EQ(page.gutter.emu, 0) << c.locale;
    }
}

TEST(DocLocale, TheHandleLaysOutThatPage) {
    REQUIRE_FONTS();
    // An empty locale and a null one are both accepted and give the Letter width.
    for (const auto& [locale, width] : std::vector<std::pair<const char*, std::int64_t>>{
             {"ru-RU", 7560310}, {"en", 7772400}, {"", 7772400}, {nullptr, 7772400}}) {
        TavrinelDoc* out = nullptr;
        ASSERT_EQ(tavrinel_doc_new_locale(locale, &out), 0) << last_error();
        Doc d(out);
        std::int64_t w = 0, h = 0;
        // The width is asked of page 0 of the layout and not of the section's properties, so it
        // shows that the locale's page really reached the laid-out document.
        ASSERT_EQ(tavrinel_doc_page_size(d.get(), 0, &w, &h), 0);
        EXPECT_EQ(w, width) << (locale ? locale : "NULL");
        EXPECT_EQ(d->editor.doc.sections.size(), 1u);
    }
}

// Saved while tracking, a file of each kind says so when opened again; the
// window then turns tracking on in its user's name. Saved after tracking
// was switched off, it does not.
TEST(DocSave, AFileSavedTrackingReopensTracking) {
    REQUIRE_FONTS();
    TempDir dir;
    using Save = int (*)(const TavrinelDoc*, const char*);
    // The native save takes a third argument, the password, so a lambda without captures brings it
    // to the common signature. Such a lambda converts to the plain function pointer that Save is.
    const std::pair<const char*, Save> kinds[] = {
        {"a.docx", tavrinel_doc_save_docx},
        {"a.odt", tavrinel_doc_save_odt},
        {"a.kzx", [](const TavrinelDoc* d, const char* p) { return tavrinel_doc_save_kzx(d, p, nullptr); }},
    };
    for (const auto& [name, save] : kinds) {
        for (const bool on : {true, false}) {
            Doc d = blank();
            ASSERT_TRUE(d.get());
            // The 3 is the length of the name "Ann".
            ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), "Ann", 3), 0);
            // A null name with length 0 switches tracking off again. The second round thus saves a
            // document that was tracking earlier but is not at the moment of the save.
            if (!on) ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), nullptr, 0), 0);
            // Both rounds use the same path. The second save comes from a new document that never
            // opened the file, and it must still replace it with status 0.
            const fs::path path = dir / name;
            ASSERT_EQ(save(d.get(), path.c_str()), 0) << name;
            Doc again = open(path);
            ASSERT_TRUE(again.get()) << name;
            // The two questions have separate answers. The saved flag reports what the file said,
            // while the reopened document itself does not track until somebody turns tracking on.
            EXPECT_EQ(tavrinel_doc_saved_tracking(again.get()), on) << name;
            EXPECT_FALSE(tavrinel_doc_tracking(again.get())) << name;
        }
    }
    EXPECT_FALSE(tavrinel_doc_saved_tracking(nullptr));
}

TEST(DocSave, AFileChangedInsideTheSaveIsAConflict) {
    REQUIRE_FONTS();
    Hooks hooks;
    TempDir dir;
    const fs::path path = dir / "a.kzx";
    fs::copy_file(FIXTURES / "plain.kzx", path);
    Doc d = open(path);
    ASSERT_TRUE(d.get()) << last_error();
    // The hook runs inside the save, after the document was opened, and plays another program
    // writing to the same path. A check made before the save began would miss this change.
    sf::testing::set_commit_hook([&] { write_file(path, "someone else"); });
    EXPECT_EQ(tavrinel_doc_save_kzx(d.get(), path.c_str(), nullptr), -7);
    EXPECT_EQ(last_error(), sf::FILE_CHANGED_TEXT);
    // The refused save must leave the other writer's content in place and not replace it with its
    // own.
    EXPECT_EQ(read_file(path), "someone else");
}

TEST(DocSave, TwoSavesOfOneFileStartedTogether) {
    REQUIRE_FONTS();
    TempDir dir;
    const fs::path path = dir / "a.kzx";
    fs::copy_file(FIXTURES / "plain.kzx", path);
    // Both handles are opened before either saves, so they start from the same version of the
    // file. Whichever save comes second finds a version it does not know.
    Doc one = open(path), two = open(path);
    ASSERT_TRUE(one.get() && two.get());
    type(one.get(), "one ");
    type(two.get(), "two ");
    // A meeting point: each thread counts itself in and waits until the count is 2, so that the
    // saves start as close together as possible.
    std::atomic<int> ready{0};
    int a = 0, b = 0;
    auto save = [&](TavrinelDoc* d, int& status) {
        ++ready;
        while (ready < 2) std::this_thread::yield();
        status = tavrinel_doc_save_kzx(d, path.c_str(), nullptr);
    };
    // std::thread copies its arguments, so the status variables need std::ref for the results to
    // arrive in a and b.
    std::thread x(save, one.get(), std::ref(a)), y(save, two.get(), std::ref(b));
    x.join();
    y.join();
    // Either thread may win, so the statuses are compared without order. There must be one success
    // and one conflict: two zeros would mean that one save silently overwrote the other.
    EXPECT_EQ(std::multiset<int>({a, b}), std::multiset<int>({0, -7}));
    Doc back = open(path);
    // The file must hold the text of the save that reported success. The caret of an opened
    // document is at its start, so the typed word comes first.
    EXPECT_TRUE(texts(back.get()).front().starts_with(a == 0 ? "one " : "two "));
}

TEST(DocPdf, DateOfTheClock) {
    REQUIRE_FONTS();
    Hooks hooks;
    TempDir dir;
    struct Case {
        std::int64_t seconds;
        const char* date;
    };
    // The dates are in UTC. A time before 1970 is held at the first day of 1970: -86400 * 400 lies
    // 400 days before it. The last row is the leap day of 2000, a century year that does have one.
    const Case cases[] = {
        {1'700'000'000, "2023-11-14"},
        {0, "1970-01-01"},
        {-86'400 * 400, "1970-01-01"},
        {951'782'400, "2000-02-29"},
    };
    Doc d = blank();
    type(d.get(), "Dated");
    for (const Case& c : cases) {
        // The clock reads the current case by reference and is set anew in each round. The Hooks
        // object clears it when the test ends.
        tavrinel_ffi::doc::testing::set_clock([&] { return c.seconds; });
        const fs::path path = dir / "dated.pdf";
        ASSERT_EQ(tavrinel_doc_export_pdf(d.get(), path.c_str()), 0) << last_error();
        // The date is looked for in the raw bytes of the PDF, so it has to stand there as plain
        // text in this form.
        EXPECT_NE(read_file(path).find(c.date), std::string::npos) << c.date;
    }
}

TEST(DocPdf, ADamagedPictureIsLeftOutAndNamed) {
    REQUIRE_FONTS();
    TempDir dir;
    tm::Paragraph pictured = para("Before ");
    // The name in the inline is the key under which the media are looked up, so it must equal the
    // one used for document.media below.
    pictured.inlines.push_back(tm::Inline::Picture{"media/broken.png",
                                                   tavrinel_core::units::Length{INCH},
                                                   tavrinel_core::units::Length{INCH / 2},
                                                   {},
                                                   "broken",
                                                   face(),
                                                   {}});
    tm::Document document = document_of({tm::Block(std::move(pictured))});
    tm::Bytes damaged = png(8, 8, 0xFF0000);
    // Half of the image is cut away, while the media entry goes on calling it image/png. The type
    // alone does not reveal the damage.
    damaged.resize(damaged.size() / 2);
    document.media["media/broken.png"] = tm::Media{"image/png", damaged};
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    const fs::path path = dir / "out.pdf";
    // A picture that cannot be drawn does not fail the export: the status is 0 and the loss is
    // reported as a warning.
    ASSERT_EQ(tavrinel_doc_export_pdf(d.get(), path.c_str()), 0) << last_error();
    EXPECT_TRUE(fs::file_size(path) > 0);
    // The export adds its notice to the same list that the import warnings are read from, followed
    // by the picture's name.
    EXPECT_EQ(warnings(d.get()), std::string(tavrinel_ffi::doc::LEFT_OUT_TEXT) + "media/broken.png");
    // Named once, however often the document is exported.
    ASSERT_EQ(tavrinel_doc_export_pdf(d.get(), path.c_str()), 0) << last_error();
    // The whole text is compared, so a second copy of the notice would fail the test.
    EXPECT_EQ(warnings(d.get()), std::string(tavrinel_ffi::doc::LEFT_OUT_TEXT) + "media/broken.png");
}

// Pictures of formats no decoder draws are named, in the media's order, and
// a DOCX save keeps them.
TEST(DocOpen, UndrawnPicturesAreNamedAndKept) {
    REQUIRE_FONTS();
    TempDir dir;
    tm::Bytes vector_emf(88, 0);
    vector_emf[0] = 1, vector_emf[4] = 88;
    vector_emf[40] = 0x20, vector_emf[41] = 0x45, vector_emf[42] = 0x4D, vector_emf[43] = 0x46;
    for (const std::uint8_t b : {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0})
        vector_emf.push_back(b);
    tm::Bytes pict(512, 0);
    for (const std::uint8_t b : {0, 0, 0, 0, 0, 0, 0, 40, 0, 60, 0, 0x11, 2, 0xFF, 0, 0xFF}) pict.push_back(b);
    struct Picture {
        const char* name;
        const char* type;
        tm::Bytes bytes;
    } pictures[] = {
        {"word/media/a.png", "image/png", png(4, 4, 0x00FF00)},
        {"word/media/b.emf", "image/x-emf", vector_emf},
        {"word/media/c.pict", "image/x-pict", pict},
        {"word/media/d.bmp", "image/bmp", {'B', 'M', 0, 0}},
    };
    tm::Paragraph p = para("Pictures ");
    // This document serves to collect the media map. The one under test is built by document_of
    // from the finished paragraph and then takes the map over.
    tm::Document document;
    for (const auto& picture : pictures) {
        p.inlines.push_back(tm::Inline::Picture{
            picture.name, tavrinel_core::units::Length{INCH}, tavrinel_core::units::Length{INCH}, {}, "", face(), {}});
        document.media[picture.name] = tm::Media{picture.type, picture.bytes};
    }
    tm::Document whole = document_of({tm::Block(std::move(p))});
    whole.media = document.media;
    Doc d = make(std::move(whole));
    ASSERT_TRUE(d.get()) << last_error();
    auto undrawn = [](TavrinelDoc* doc) {
        return read_text(
            [&](char* dst, std::size_t c, std::size_t* n) { return tavrinel_doc_undrawn_pictures(doc, dst, c, n); });
    };
    // Names are joined by line breaks, with none behind the last.
    const std::string expected = "word/media/b.emf\nword/media/c.pict\nword/media/d.bmp";
    EXPECT_EQ(undrawn(d.get()), expected);
    const fs::path saved = dir / "pictures.docx";
    ASSERT_EQ(tavrinel_doc_save_docx(d.get(), saved.c_str()), 0) << last_error();
    Doc again = open(saved);
    ASSERT_TRUE(again.get()) << last_error();
    // The reopened package may name its media differently, so the test compares the number of
    // names and their endings. Two line breaks mean three names, and the order by extension stays
    // emf, pict, bmp.
    const std::string reread = undrawn(again.get());
    EXPECT_EQ(std::count(reread.begin(), reread.end(), '\n'), 2) << reread;
    for (const char* ending : {".emf\n", ".pict\n"}) EXPECT_NE(reread.find(ending), std::string::npos) << reread;
    EXPECT_TRUE(reread.ends_with(".bmp")) << reread;
    EXPECT_EQ(warnings(again.get()), "") << "a picture kept whole is no import loss";
}

TEST(DocOdt, WarningsNameWhatAnExportLoses) {
    REQUIRE_FONTS();
    tm::Document document = document_of({tm::Block(para("Text"))});
    // Two raw parts, because the warning gives their number: the expected line ends in 2.
    document.raw_parts["customXml/item1.xml"] = tm::RawPart{"application/xml", {'<', 'a', '/', '>'}, "", ""};
    document.raw_parts["customXml/item2.xml"] = tm::RawPart{"application/xml", {'<', 'b', '/', '>'}, "", ""};
    tm::Comment comment;
    comment.author = "Анна";
    // A resolved comment is enough to bring the second warning, about replies and statuses of
    // discussions.
    comment.resolved = true;
    document.comments["1"] = comment;
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    const std::string got = read_text(
        [&](char* dst, std::size_t c, std::size_t* n) { return tavrinel_doc_odt_warnings(d.get(), dst, c, n); });
    EXPECT_EQ(got,
              "Необработанные части исходного пакета не переносятся: 2.\n"
              "Ответы и статусы обсуждений не сохраняют исходную структуру Word.");
    char small[8];
    // The buffer of 8 bytes is too small, so the call fails, but it still reports the full length.
    // A caller can allocate that much and ask again.
    std::size_t length = 0;
    EXPECT_EQ(tavrinel_doc_odt_warnings(d.get(), small, sizeof small, &length), -3);
    EXPECT_EQ(length, got.size());
}

TEST(DocDocx, WarningsNameWhatASaveLoses) {
    REQUIRE_FONTS();
    tm::Paragraph deep = para("Deep");
    // Levels count from zero, so 9 is the tenth. DOCX has nine levels, 0 to 8, and the save writes
    // this one as the ninth. The number at the end of the warning counts the paragraphs and styles
    // affected, here 1.
    deep.props.numbering = tm::styles::NumRef{1, 9};
    // A document without such a list must give an empty text, so the warning depends on the
    // content and does not come with each save.
    Doc plain = make(document_of({tm::Block(para("Text"))}));
    Doc d = make(document_of({tm::Block(deep)}));
    ASSERT_TRUE(d.get() && plain.get());
    const auto warnings_of = [](TavrinelDoc* doc) {
        return read_text(
            [&](char* dst, std::size_t c, std::size_t* n) { return tavrinel_doc_docx_warnings(doc, dst, c, n); });
    };
    EXPECT_EQ(warnings_of(plain.get()), "");
    EXPECT_EQ(warnings_of(d.get()),
              "Десятый уровень списков записан как девятый: в DOCX девять уровней (абзацев и стилей — 1).");
}

TEST(DocRecovery, OwnCopyRestoresTheDocumentsFile) {
    REQUIRE_FONTS();
    // The profile must be in place before the copy is saved and opened, because a file counts as a
    // recovery copy by lying in the recovery folder of the current profile.
    Profile profile;
    TempDir dir;
    // An ODT brings a notice; saving it as a native package makes that file its own.
    Doc d = open(FIXTURES / "python.odt");
    ASSERT_TRUE(d.get()) << last_error();
    const std::string notice = warnings(d.get());
    ASSERT_FALSE(notice.empty());
    const fs::path own = dir / "own.kzx";
    // From here on the document belongs to own.kzx, and this is the path that the recovery copy
    // has to bring back.
    ASSERT_EQ(tavrinel_doc_save_kzx(d.get(), own.c_str(), nullptr), 0) << last_error();
    // Typed after the save, so this text is in the recovery copy but not in own.kzx. It tells the
    // two files apart below.
    type(d.get(), "unsaved ");
    const fs::path copy = profile.recovery() / "copy.kzx";
    ASSERT_EQ(tavrinel_doc_save_recovery_kzx(d.get(), copy.c_str(), nullptr), 0) << last_error();
    // The copy carries an entry for the session besides the document. The checks that follow show
    // what returns from it: the notice of the ODT import and the file the document belongs to.
    EXPECT_NE(read_file(copy).find("session.bin"), std::string::npos);

    Doc restored = open(copy);
    ASSERT_TRUE(restored.get()) << last_error();
    EXPECT_EQ(warnings(restored.get()), notice);
    ASSERT_TRUE(restored->version.version());
    // The document was opened from copy.kzx, but its version names own.kzx, so that the next save
    // goes to the user's file and not into the recovery folder.
    EXPECT_EQ(restored->version.version()->path, own);
    EXPECT_TRUE(texts(restored.get()).front().starts_with("unsaved "));
    // The save succeeds without a conflict: own.kzx has not changed since the first document saved
    // it, and the restored version still matches it.
    EXPECT_EQ(tavrinel_doc_save_kzx(restored.get(), own.c_str(), nullptr), 0) << last_error();

    // The same bytes anywhere else are an ordinary document of their own path.
    const fs::path elsewhere = dir / "received.kzx";
    fs::copy_file(copy, elsewhere);
    Doc plain = open(elsewhere);
    ASSERT_TRUE(plain.get()) << last_error();
    // Outside the recovery folder the session in the file is ignored. A received file can thus
    // neither show old notices nor point the next save at a path it names.
    EXPECT_EQ(warnings(plain.get()), "");
    ASSERT_TRUE(plain->version.version());
    EXPECT_EQ(plain->version.version()->path, elsewhere);
    // A link into the recovery folder from outside still counts as the copy it resolves to.
    fs::create_symlink(copy, dir / "link.kzx");
    Doc linked = open(dir / "link.kzx");
    ASSERT_TRUE(linked.get());
    EXPECT_EQ(linked->version.version()->path, own);
}

TEST(DocRecovery, SnapshotWrittenWhileTheWindowGoesOnEditing) {
    REQUIRE_FONTS();
    TempDir dir;
    Doc d = blank();
    type(d.get(), "as it was when taken");
    const std::vector<std::string> taken = texts(d.get());
    // Starts as a pointer that is neither null nor valid, so the test depends on the call really
    // storing its result.
    TavrinelRecoverySnapshot* snapshot = reinterpret_cast<TavrinelRecoverySnapshot*>(1);
    ASSERT_EQ(tavrinel_doc_recovery_snapshot(d.get(), &snapshot), 0) << last_error();
    const fs::path path = dir / "autosave.kzx";
    // Starts at 1 so that a write that never reported back is not mistaken for the success value
    // 0.
    int written = 1;
    // The snapshot is written on another thread while this one goes on with the document it was
    // taken from. Neither call may be refused on account of the other.
    std::thread writer([&] { written = tavrinel_recovery_snapshot_write(snapshot, path.c_str(), nullptr); });
    // The edits add 100 letters and 10 paragraph breaks, at i = 0, 10 and so on up to 90. A
    // snapshot that shared the live text would pick some of them up.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(type(d.get(), "x"), 0);
        if (i % 10 == 0) ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 0), 0);
    }
    // The writer uses the snapshot until it ends, so the join has to come before the free.
    writer.join();
    tavrinel_recovery_snapshot_free(snapshot);
    ASSERT_EQ(written, 0) << last_error();
    Doc back = open(path);
    ASSERT_TRUE(back.get()) << last_error();
    // The file holds the text as it was at the moment of the snapshot, with none of the later
    // typing.
    EXPECT_EQ(texts(back.get()), taken);
}

TEST(DocRecovery, TwoSnapshotsWrittenTogetherLeaveOneWholeCopy) {
    REQUIRE_FONTS();
    TempDir dir;
    Doc d = blank();
    type(d.get(), "first");
    // Two snapshots of one document at different moments: a holds "first" and b holds "first
    // second". They differ, so the file shows which of them was written.
    TavrinelRecoverySnapshot *a = nullptr, *b = nullptr;
    ASSERT_EQ(tavrinel_doc_recovery_snapshot(d.get(), &a), 0);
    type(d.get(), " second");
    ASSERT_EQ(tavrinel_doc_recovery_snapshot(d.get(), &b), 0);
    const fs::path path = dir / "autosave.kzx";
    // As with the two saves above, each thread waits for the other before it writes to the common
    // path.
    std::atomic<int> ready{0};
    int sa = 1, sb = 1;
    auto write = [&](TavrinelRecoverySnapshot* s, int& status) {
        ++ready;
        while (ready < 2) std::this_thread::yield();
        status = tavrinel_recovery_snapshot_write(s, path.c_str(), nullptr);
    };
    std::thread x(write, a, std::ref(sa)), y(write, b, std::ref(sb));
    x.join();
    y.join();
    tavrinel_recovery_snapshot_free(a);
    tavrinel_recovery_snapshot_free(b);
    // Both writes may succeed, one after the other, or one may be turned away with -7. For example
    // 0 and -7 passes, while -7 and -7 does not, because then nobody would have written the copy.
    EXPECT_TRUE((sa == 0 || sa == -7) && (sb == 0 || sb == -7) && (sa == 0 || sb == 0)) << sa << " " << sb;
    Doc back = open(path);
    ASSERT_TRUE(back.get()) << last_error();
    const std::string text = para_text(back.get(), 0);
    // Either text is acceptable, but it must be a whole one: a file mixed from two writes would
    // not open or would read differently.
    EXPECT_TRUE(text == "first" || text == "first second") << text;
}

// Property parts as the readers of each format store them.
const std::string CORE =
    "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
    "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>Зима</dc:title></cp:coreProperties>";
// Each sample has a title of its own, so a value that came from the wrong part or was left from
// another case would show.
const std::string NATIVE =
    "<m:meta xmlns:m='urn:quobrix:core:1' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>Лето</dc:title>"
    "</m:meta>";
const std::string ODF_META =
    "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
    "xmlns:dc='http://purl.org/dc/elements/1.1/' office:version='1.3'><office:meta><dc:title>Осень</dc:title>"
    "</office:meta></office:document-meta>";

std::string properties_xml(TavrinelDoc* d) {
    return read_text(
        [&](char* dst, std::size_t c, std::size_t* n) { return tavrinel_doc_properties_xml(d, dst, c, n); });
}

// The XML travels as bytes with an explicit length. Nothing relies on a terminating zero.
int set_properties(TavrinelDoc* d, std::uint32_t format, const std::string& xml) {
    return tavrinel_doc_set_properties_xml(d, format, reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
}

TEST(DocProperties, EachFormatRoundTrips) {
    REQUIRE_FONTS();
    // The bundle of DOCX parts is what a DOCX brings with it.
    Doc from_docx = open(FIXTURES / "python.docx");
    ASSERT_TRUE(from_docx.get());
    // A document opened from a DOCX reports format 4, a bundle of several parts, and not format 3,
    // which is a single core part.
    ASSERT_EQ(tavrinel_doc_properties_format(from_docx.get()), 4);
    // The bundle is taken from a real document instead of being written out here, then given to a
    // blank one as the fourth case.
    const std::string bundle = properties_xml(from_docx.get());
    struct Case {
        std::uint32_t format;
        std::string xml;
        const char* title;
    };
    // The formats are 1 for ODF metadata, 2 for the native part, 3 for the core part and 4 for the
    // DOCX bundle.
    const Case cases[] = {{1, ODF_META, "Осень"}, {2, NATIVE, "Лето"}, {3, CORE, "Зима"}, {4, bundle, "Проба"}};
    for (const Case& c : cases) {
        Doc d = blank();
        ASSERT_EQ(set_properties(d.get(), c.format, c.xml), 0) << c.format << ": " << last_error();
        EXPECT_EQ(tavrinel_doc_properties_format(d.get()), c.format);
        // The text comes back exactly as it was given, byte for byte, and not rebuilt from the
        // parsed values. The title checked next shows that it was parsed as well.
        EXPECT_EQ(properties_xml(d.get()), c.xml) << c.format;
        EXPECT_EQ(d->editor.doc.properties.values->title, c.title) << c.format;
        EXPECT_TRUE(tavrinel_doc_can_undo(d.get()));
        std::uint8_t changed = 0;
        ASSERT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
        // Setting the properties is an undoable step. Undoing it leads back to format 0, which
        // stands for no properties.
        EXPECT_EQ(tavrinel_doc_properties_format(d.get()), 0) << c.format;
    }
}

TEST(DocProperties, EdgeCases) {
    REQUIRE_FONTS();
    Doc d = blank();
    // Starts at 7 so that the zero written for a document without properties can be seen. A null
    // buffer with capacity 0 is allowed, which lets a caller ask for the size first.
    std::size_t length = 7;
    EXPECT_EQ(tavrinel_doc_properties_xml(d.get(), nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);

    ASSERT_EQ(set_properties(d.get(), 3, CORE), 0);
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    // The same properties again: nothing changes, no step is added.
    EXPECT_EQ(set_properties(d.get(), 3, CORE), 0);
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    // One step from the first call, none from the second with the same XML. Otherwise confirming
    // an unchanged dialog would leave an undo step that does nothing.
    EXPECT_EQ(d->editor.history.undo.size(), 1u);

    char small[4];
    // Too small a buffer fails but still reports the length needed. A null buffer with a capacity,
    // or no place for the length, is a different error with its own message.
    EXPECT_EQ(tavrinel_doc_properties_xml(d.get(), small, sizeof small, &length), -3);
    EXPECT_EQ(last_error(), "буфер XML свойств слишком мал / property XML buffer too small");
    EXPECT_EQ(length, CORE.size());
    EXPECT_EQ(tavrinel_doc_properties_xml(d.get(), nullptr, 5, &length), -3);
    EXPECT_EQ(last_error(), "указатель вывода NULL / null output pointer");
    EXPECT_EQ(tavrinel_doc_properties_xml(d.get(), small, sizeof small, nullptr), -3);
    EXPECT_EQ(last_error(), "указатель вывода NULL / null output pointer");

    struct Refused {
        std::uint32_t format;
        const std::uint8_t* xml;
        std::size_t length;
        int status;
        // An empty text means that the message is not compared, just the status.
        std::string text;
    };
    // One byte above the limit, the smallest size that must be refused.
    const std::string big(tavrinel_ffi::doc::MAX_PROPERTY_XML + 1, ' ');
    const auto* some = reinterpret_cast<const std::uint8_t*>(CORE.data());
    // Wrong arguments give -3: an unknown format, XML sent along with the clearing format 0, too
    // many bytes, a null pointer with a length. Missing or unusable XML gives -2, such as the cut
    // "<a" or a part that belongs to another format.
    const Refused refused[] = {
        {5, some, CORE.size(), -3,
         "неизвестный формат свойств или непустая очистка / unknown property format or nonempty clear"},
        {0, some, CORE.size(), -3,
         "неизвестный формат свойств или непустая очистка / unknown property format or nonempty clear"},
        {3, reinterpret_cast<const std::uint8_t*>(big.data()), big.size(), -3,
         "XML свойств больше 32 МиБ / property XML exceeds 32 MiB"},
        {3, some, 0, -2, "нет XML свойств / missing property XML"},
        {3, nullptr, 10, -3, "XML свойств NULL / null property XML"},
        {2, some, CORE.size(), -2, ""},  // a core part is no native metadata part
        {1, reinterpret_cast<const std::uint8_t*>("<a"), 2, -2, ""},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(tavrinel_doc_set_properties_xml(d.get(), r.format, r.xml, r.length), r.status) << r.format;
        if (!r.text.empty()) EXPECT_EQ(last_error(), r.text);
        // Checked after each refusal: a failed call must leave the earlier properties as they
        // were, even if it had begun to parse the new ones.
        EXPECT_EQ(properties_xml(d.get()), CORE) << "unchanged after " << r.format;
    }

    // Format 0 with nothing clears, as one step.
    EXPECT_EQ(tavrinel_doc_set_properties_xml(d.get(), 0, nullptr, 0), 0);
    EXPECT_EQ(tavrinel_doc_properties_format(d.get()), 0);
    EXPECT_EQ(d->editor.history.undo.size(), 2u);
    // Clearing what is already clear succeeds but adds no step, just like setting the same
    // properties twice.
    EXPECT_EQ(tavrinel_doc_set_properties_xml(d.get(), 0, nullptr, 0), 0);
    EXPECT_EQ(d->editor.history.undo.size(), 2u);
}

TEST(DocMisuseOpenSave, NullFreedAndForgedHandles) {
    REQUIRE_FONTS();
    TempDir dir;
    const std::string path = (dir / "x.docx").string();
    TavrinelDoc* freed = nullptr;
    ASSERT_EQ(tavrinel_doc_new(&freed), 0);
    tavrinel_doc_free(freed);
    // Zeroed memory that was never a document. With null and the freed handle it makes three kinds
    // of pointer that must all get the same answer.
    alignas(64) static char forged_bytes[256] = {};
    auto* forged = reinterpret_cast<TavrinelDoc*>(forged_bytes);
    for (TavrinelDoc* h : {static_cast<TavrinelDoc*>(nullptr), freed, forged}) {
        char text[16];
        std::size_t n = 0;
        TavrinelRecoverySnapshot* snapshot = nullptr;
        // All the calls run while this table is being filled, so last_error() would afterwards
        // speak for the last of them. That is why the loop compares statuses and the messages are
        // checked by single calls further down.
        const std::pair<int, const char*> calls[] = {
            {tavrinel_doc_save_kzx(h, path.c_str(), nullptr), NULL_DOC},
            {tavrinel_doc_save_recovery_kzx(h, path.c_str(), nullptr), NULL_DOC},
            {tavrinel_doc_save_docx(h, path.c_str()), NULL_DOC},
            {tavrinel_doc_save_docx_with_password(h, path.c_str(), "p"), NULL_DOC},
            {tavrinel_doc_save_odt(h, path.c_str()), NULL_DOC},
            {tavrinel_doc_save_ott(h, path.c_str()), NULL_DOC},
            {tavrinel_doc_export_pdf(h, path.c_str()), NULL_DOC},
            {tavrinel_doc_recovery_snapshot(h, &snapshot), NULL_DOC},
            {tavrinel_doc_odt_warnings(h, text, sizeof text, &n), NULL_DOC},
            {tavrinel_doc_docx_warnings(h, text, sizeof text, &n), NULL_DOC},
            {tavrinel_doc_import_warnings(h, text, sizeof text, &n), NULL_DOC},
            {tavrinel_doc_properties_xml(h, text, sizeof text, &n), NULL_DOC},
            {tavrinel_doc_set_properties_xml(h, 0, nullptr, 0), NULL_DOC},
        };
        for (const auto& [status, message] : calls) {
            EXPECT_EQ(status, -3);
        }
        // The refused snapshot call must not leave anything behind that a caller could try to
        // write or free.
        EXPECT_EQ(snapshot, nullptr);
        EXPECT_FALSE(tavrinel_doc_is_text_template(h));
        EXPECT_EQ(tavrinel_doc_properties_format(h), 0);
        // The handle is checked before the file is touched, so no empty file appears at the path.
        EXPECT_FALSE(fs::exists(path));
    }
    // The messages, one call at a time.
    EXPECT_EQ(tavrinel_doc_save_docx(nullptr, path.c_str()), -3);
    EXPECT_EQ(last_error(), NULL_DOC);
    // The output pointer is null too, and the handle is still the one reported: it is checked
    // first.
    EXPECT_EQ(tavrinel_doc_import_warnings(nullptr, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last_error(), NULL_DOC);
    // Format 1 without any XML would be an error of its own on a live document. Here the forged
    // handle is reported before it.
    EXPECT_EQ(tavrinel_doc_set_properties_xml(forged, 1, nullptr, 0), -3);
    EXPECT_EQ(last_error(), NULL_DOC);
}

TEST(DocMisuseOpenSave, PathsPasswordsAndResultPointers) {
    REQUIRE_FONTS();
    TempDir dir;
    Doc d = blank();
    const std::string good = (dir / "x.kzx").string();
    // The bytes 0xFF and 0xFE occur in no UTF-8 text.
    const char* bad_utf8 = "\xff\xfe.kzx";
    using Call = std::function<int(const char* path)>;
    // Each entry reduces one function to its path argument and fills in acceptable values for the
    // rest, so that the path is the one thing wrong. Functions that open are listed with those
    // that save, because they word these errors alike.
    const std::pair<const char*, Call> writers[] = {
        {"save_kzx", [&](const char* p) { return tavrinel_doc_save_kzx(d.get(), p, nullptr); }},
        {"save_recovery_kzx", [&](const char* p) { return tavrinel_doc_save_recovery_kzx(d.get(), p, nullptr); }},
        {"save_docx", [&](const char* p) { return tavrinel_doc_save_docx(d.get(), p); }},
        {"save_docx_with_password",
         [&](const char* p) { return tavrinel_doc_save_docx_with_password(d.get(), p, "pw"); }},
        {"save_odt", [&](const char* p) { return tavrinel_doc_save_odt(d.get(), p); }},
        {"save_ott", [&](const char* p) { return tavrinel_doc_save_ott(d.get(), p); }},
        {"export_pdf", [&](const char* p) { return tavrinel_doc_export_pdf(d.get(), p); }},
        {"open",
         [&](const char* p) {
             TavrinelDoc* o = nullptr;
             return tavrinel_doc_open(p, &o);
         }},
        {"open_from_template",
         [&](const char* p) {
             TavrinelDoc* o = nullptr;
             return tavrinel_doc_open_from_template(p, &o);
         }},
        {"open_with_password",
         [&](const char* p) {
             TavrinelDoc* o = nullptr;
             return tavrinel_doc_open_with_password(p, "", &o);
         }},
    };
    for (const auto& [name, call] : writers) {
        EXPECT_EQ(call(nullptr), -3) << name;
        EXPECT_EQ(last_error(), NULL_PATH) << name;
        EXPECT_EQ(call(bad_utf8), -3) << name;
        EXPECT_EQ(last_error(), NOT_UTF8_PATH) << name;
    }
    // Passwords are worded as paths.
    EXPECT_EQ(tavrinel_doc_save_kzx(d.get(), good.c_str(), "\xc3"), -3);
    EXPECT_EQ(last_error(), NOT_UTF8_PATH);
    EXPECT_EQ(tavrinel_doc_save_recovery_kzx(d.get(), good.c_str(), "\xc3"), -3);
    EXPECT_EQ(last_error(), NOT_UTF8_PATH);
    // Here a null password is an error, while the two native saves take null to mean no password,
    // as the calls in the table above do.
    EXPECT_EQ(tavrinel_doc_save_docx_with_password(d.get(), good.c_str(), nullptr), -3);
    EXPECT_EQ(last_error(), NULL_PATH);
    EXPECT_EQ(tavrinel_doc_save_docx_with_password(d.get(), good.c_str(), "\xc3"), -3);
    EXPECT_EQ(last_error(), NOT_UTF8_PATH);
    // A value that is neither null nor valid, to prove that a failed open resets the pointer
    // instead of leaving it as it was.
    TavrinelDoc* out = reinterpret_cast<TavrinelDoc*>(1);
    EXPECT_EQ(tavrinel_doc_open_with_password((FIXTURES / "python.docx").c_str(), nullptr, &out), -3);
    EXPECT_EQ(last_error(), NULL_PATH);
    EXPECT_EQ(out, nullptr);
    // Both checks run: a bad path and a NULL password leave the password's text.
    EXPECT_EQ(tavrinel_doc_open_with_password(bad_utf8, nullptr, &out), -3);
    EXPECT_EQ(last_error(), NULL_PATH);
    // None of the saves refused above may have created the file.
    EXPECT_FALSE(fs::exists(good));

    // Result pointers.
    const std::pair<const char*, std::function<int()>> outs[] = {
        {"new_locale", [] { return tavrinel_doc_new_locale("ru", nullptr); }},
        {"open", [] { return tavrinel_doc_open("/x", nullptr); }},
        {"open_from_template", [] { return tavrinel_doc_open_from_template("/x", nullptr); }},
        {"open_from_template_verified",
         [] { return tavrinel_doc_open_from_template_verified("/x", nullptr, nullptr); }},
        {"open_with_password", [] { return tavrinel_doc_open_with_password("/x", "", nullptr); }},
        {"recovery_snapshot", [&] { return tavrinel_doc_recovery_snapshot(d.get(), nullptr); }},
    };
    for (const auto& [name, call] : outs) {
        EXPECT_EQ(call(), -3) << name;
        EXPECT_EQ(last_error(), NULL_OUT) << name;
    }
    out = reinterpret_cast<TavrinelDoc*>(1);
    // With a result pointer given, the missing checksum is now the error, and the pointer is set
    // to null.
    EXPECT_EQ(tavrinel_doc_open_from_template_verified("/x", nullptr, &out), -3);
    EXPECT_EQ(last_error(), "SHA256 NULL / null SHA256");
    EXPECT_EQ(out, nullptr);
    char text[8];
    std::size_t n = 0;
    // A null buffer is refused when it claims a capacity, and so is a call without a place for the
    // length.
    EXPECT_EQ(tavrinel_doc_import_warnings(d.get(), nullptr, 4, &n), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_doc_odt_warnings(d.get(), text, sizeof text, nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
}

TEST(DocOpen, HostileFilesLeaveNothingBehind) {
    REQUIRE_FONTS();
    TempDir dir;
    // Cut and truncated forms of each kind of package, and files of nothing.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"python.docx", "python.odt", "plain.kzx", "sealed.kzx", "agile-officecrypto.docx",
                             "standard-officecrypto.docx"}) {
        // Three variants of each package: its first half, all but its first 64 bytes, and a copy
        // with single bytes changed at 100, 197, 294 and so on, every 97 bytes. The XOR with 0x5A
        // changes each byte it meets, whatever its value.
        const std::string whole = read_file(FIXTURES / name);
        files.emplace_back(std::string("half of ") + name, whole.substr(0, whole.size() / 2));
        files.emplace_back(std::string("no head of ") + name, whole.substr(64));
        std::string flipped = whole;
        for (std::size_t i = 100; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        files.emplace_back(std::string("damaged ") + name, flipped);
    }
    files.emplace_back("empty", "");
    files.emplace_back("text", "just some text");
    // The sample files in the folder next to the fixtures join the list, so a new one put there is
    // tried without a change here.
    for (const fs::path& seed : fs::directory_iterator(FIXTURES.parent_path() / "hostile"))
        files.emplace_back(seed.filename().string(), read_file(seed));
    for (const auto& [name, content] : files) {
        const fs::path path = dir / "hostile.bin";
        write_file(path, content);
        // Each file is opened both ways, since a password takes another function. Null stands for
        // the plain open.
        for (const char* password : {static_cast<const char*>(nullptr), "wrong"}) {
            // A failed open has to replace this value with null, which is checked below.
            TavrinelDoc* out = reinterpret_cast<TavrinelDoc*>(1);
            const int status = password ? tavrinel_doc_open_with_password(path.c_str(), password, &out)
                                        : tavrinel_doc_open(path.c_str(), &out);
            if (status == 0) {
                // A damaged package may still hold a readable document.
                tavrinel_doc_free(out);
                continue;
            }
            // Damaged content must end in one of these two statuses, with a message that begins
            // with the file's path, so that the user can tell which file it was.
            EXPECT_TRUE(status == -2 || status == -6) << name << ": " << status << " " << last_error();
            EXPECT_TRUE(last_error().starts_with(path.string() + ": ")) << name << ": " << last_error();
            EXPECT_EQ(out, nullptr) << name;
        }
        // Opening reads the file and must not write to it, whether it succeeds or fails.
        EXPECT_EQ(read_file(path), content) << name;
    }
}

// A DOCX cut at its styles still opens, and its import warnings say what the
// cut took; the whole file warns of nothing.
TEST(DocOpen, CutDocxNamesWhatItLost) {
    REQUIRE_FONTS();
    TempDir dir;
    const std::string whole = read_file(FIXTURES / "python.docx");
    // In a ZIP file the name follows a local header of 30 fixed bytes, so stepping back 30 from
    // the name gives the start of the entry. The first match is the entry itself, because the
    // archive's directory, which repeats the names, stands at the end.
    const std::size_t styles_entry = whole.find("word/styles.xml") - 30;  // its local header
    struct Case {
        std::string what, content;
        // Each line must occur somewhere in the warnings. An empty list demands that there are no
        // warnings at all.
        std::vector<std::string> lines;
    } cases[] = {
        {"whole", whole, {}},
        {"cut at the styles",
         whole.substr(0, styles_entry),
         {"Оглавление архива не найдено (файл обрезан или повреждён), части прочитаны по их заголовкам / The "
          "archive's directory is missing (the file is cut or damaged), the parts were read from their own headers",
          "Части «word/styles.xml» нет в файле (он обрезан или повреждён), её содержимое потеряно / Part "
          "«word/styles.xml» is missing from the file (it is cut or damaged), its content is lost"}},
    };
    for (const auto& c : cases) {
        // The cut drops the styles, everything behind them and the directory at the end. The parts
        // before the cut are therefore found by their own headers, as the first warning says.
        const fs::path path = dir / "cut.docx";
        write_file(path, c.content);
        int status = 0;
        Doc d = open(path, &status);
        ASSERT_EQ(status, 0) << c.what << ": " << last_error();
        const std::string got = warnings(d.get());
        if (c.lines.empty()) EXPECT_EQ(got, "") << c.what;
        for (const std::string& line : c.lines) EXPECT_NE(got.find(line), std::string::npos) << c.what << ": " << got;
        // The text survives the cut: the first paragraph reads the same with and without the
        // styles.
        EXPECT_EQ(texts(d.get()).at(0), "Заголовок документа") << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
