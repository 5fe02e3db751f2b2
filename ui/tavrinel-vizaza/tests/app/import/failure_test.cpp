// The screen after a workbook failed to open and the formula repair review,
// driven through the window as a user drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/app_support.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-vizaza/app/import/failure.h"
#include "tavrinel-vizaza/app/import/repair.h"
#include "tavrinel-vizaza/main/headless.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace failure = tavrinel_vizaza::app::import_failure;
namespace repair = tavrinel_vizaza::app::import_repair;
using headless::Headless;
namespace key = tavrinel_platform::key;

// Used in two ways below: whole, where its refused formulas lead to the review, and cut in half,
// where it no longer opens at all.
const fs::path FAILED = fs::path(TAVRINEL_TEST_DATA) / "failed-formulas.xlsx";
const fs::path KERNEL_BOOKS = fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books";

// Stream buffer iterators copy every byte, white space included, so two reads can be compared byte
// for byte. A file that cannot be opened gives an empty string, not an error.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Owns a scratch folder for the length of one test. Each test declares it before its window, so it
// is destroyed after the window and the files stay in place while the application may still use
// them.
struct Folder {
    fs::path dir = scratch("-failure");
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    fs::path copy(const fs::path& from, const std::string& name) const {
        // copy_file throws if the target already exists, so each name can be used once per Folder.
        fs::copy_file(from, dir / name);
        return dir / name;
    }
};

// The font folder is set without overwriting, so a value already in the environment wins. One
// frame is drawn before the window is handed over; a test that then changes the state of the App
// by hand draws another before it looks at the nodes.
std::unique_ptr<Headless> window(std::uint32_t w = 1200, std::uint32_t h = 800) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(w, h, 1);
    EXPECT_TRUE(made) << made.error();
    (*made)->frame();
    return std::move(*made);
}

// Looks up a node by its exact name and returns the first match, or null when the window shows
// none. The tests use that null to tell that a button is absent.
const tavrinel_ui::ui::AccessNode* node(const Headless& h, std::string_view name) {
    // Static so that the returned pointer outlives the call. The next call replaces the vector, so
    // a result must be used before node() is called again and never kept across two lookups.
    static std::vector<tavrinel_ui::ui::AccessNode> nodes;
    nodes = h.nodes();
    for (const auto& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

TEST(ImportFailure, DetailsLeaveOutTheDisplayedPath) {
    // Only the exact path followed by a colon and a space is taken off. Another file's path stays,
    // since it tells the reader something new, and so does the right path when the space after the
    // colon is missing.
    struct Case {
        std::string message, path, details;
    } cases[] = {
        {"/d/a.xlsx: повреждён / damaged", "/d/a.xlsx", "повреждён / damaged"},
        {"повреждён / damaged", "/d/a.xlsx", "повреждён / damaged"},
        {"/d/b.xlsx: x", "/d/a.xlsx", "/d/b.xlsx: x"},
        {"/d/a.xlsx:x", "/d/a.xlsx", "/d/a.xlsx:x"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure::details(c.message, c.path), c.details) << c.message;
}

TEST(ImportFailure, LinesKeepParagraphsAndWrapLongOnes) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    ASSERT_TRUE(fonts) << fonts.error();
    const tavrinel_ui::text::TextStyle style{12};
    const std::string long_line = "слово слово слово слово слово слово слово слово слово слово слово слово";
    // The input mixes both line ends: "\r\n" must count as one end and leave no "\r" on "два", and
    // the second "\n" after it gives an empty line of its own.
    const auto lines = failure::wrapped_lines(*fonts, "один\nдва\r\n\n" + long_line, style, 120);
    // Three lines for the short paragraphs plus at least two for the long one, which cannot fit
    // into a width of 120.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "один");
    EXPECT_EQ(lines[1], "два");
    EXPECT_EQ(lines[2], "");
    std::string joined;
    // Joining the wrapped pieces with single spaces must give back the long paragraph, which shows
    // that lines break at the spaces and that no word is lost or repeated.
    for (std::size_t i = 3; i < lines.size(); ++i) joined += (i > 3 ? " " : "") + lines[i];
    EXPECT_EQ(joined, long_line);
    for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_LE(fonts->width(lines[i], style), 120) << lines[i];
}

TEST(ImportFailure, BoxHeights) {
    EXPECT_EQ(failure::box_height(1, 800), 170);
    // The height given bounds the result: a hundred lines in 400 yield 368, which is 32 less than
    // that height, while the single line above stays at 170 although 800 is given.
    EXPECT_EQ(failure::box_height(100, 400), 368);
}

TEST(ImportFailure, ADamagedWorkbookReachesTheScreenAndItsTextTheClipboard) {
    Folder f;
    const std::string bytes = read_all(FAILED);
    const fs::path cut = f.dir / "обрезан.xlsx";
    // An xlsx file is a zip archive with its directory at the end, so the first half cannot be
    // read as one. The temporary stream closes at the end of this statement, so the bytes are on
    // disk before open_path reads them.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    auto h = window();
    App& a = h->app();
    // The result is true here although no book was opened; what went wrong is kept in
    // import_failure, from which the screen is drawn.
    ASSERT_TRUE(a.open_path(cut.string()));
    ASSERT_TRUE(a.import_failure);
    // Copied before the click, as the clipboard must get the whole stored error, not the shortened
    // text that details() makes for display.
    const std::string message = a.import_failure->error;
    // The failure was set outside a frame, so its buttons can be found only after the window has
    // been drawn again.
    h->frame();
    ASSERT_TRUE(node(*h, std::string(failure::COPY_TEXT)));
    ASSERT_TRUE(h->click_named(std::string(failure::COPY_TEXT)));
    ASSERT_TRUE(h->recorded().clipboard);
    EXPECT_EQ(*h->recorded().clipboard, message);
    h->key(key::Escape);
    EXPECT_FALSE(a.import_failure);
}

// A message of the kind that gets the review button, made by hand. Its path is not that of the
// books used with it, which does not matter to the tests: they compare only the text appended
// after it.
const std::string REFUSED = "/d/a.xlsx: " + std::string(tavrinel_calc_xlsx::import::REPORT_LEAD) + "1.";

// The review repairs refused formulas: a book refused for anything else is
// not offered a button that could only say it cannot.
TEST(ImportFailure, TheReviewIsOfferedOnlyForRefusedFormulas) {
    Folder f;
    const std::string bytes = read_all(FAILED);
    const fs::path cut = f.dir / "обрезан.xlsx";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const fs::path refused = f.copy(FAILED, "Расчёт.xlsx");
    // Both limit cases name a book that does hold refused formulas. The missing button therefore
    // comes from the message and not from the content of the file.
    struct Case {
        std::string name;
        std::optional<fs::path> opened;  // else the failure below, as a limit gives it
        std::string message;
        bool offered;
    } cases[] = {
        {"damaged", cut, "", false},
        {"the time limit", std::nullopt,
         refused.string() + ": " + std::string(tavrinel_ffi::sandbox::message::TIME_LIMIT), false},
        {"the memory limit", std::nullopt,
         refused.string() + ": " + std::string(tavrinel_ffi::sandbox::message::MEMORY_LIMIT), false},
        {"refused formulas", refused, "", true},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        // A real limit is not run into here: the failure is put in place directly, with the shown
        // name, the error and the full path, as an open would leave it.
        if (c.opened)
            ASSERT_TRUE(a.open_path(c.opened->string())) << c.name;
        else
            a.import_failure = App::ImportFailure{refused.filename().string(), c.message, refused.string()};
        ASSERT_TRUE(a.import_failure) << c.name;
        h->frame();
        // Checked first, so that a missing review button cannot be mistaken for a failure screen
        // that was never drawn.
        ASSERT_TRUE(node(*h, std::string(failure::COPY_TEXT))) << c.name;
        EXPECT_EQ(node(*h, std::string(failure::REVIEW_TEXT)) != nullptr, c.offered) << c.name;
    }
}

TEST(ImportFailure, RepairUnavailableAddsTheReasonEachTime) {
    Folder f;
    // One book has nothing to repair, and one has 2049 errors where a review takes 2048. For the
    // last the reason is empty, so only the leading text is checked there.
    struct Case {
        fs::path source;
        std::string reason;
    } cases[] = {
        {fs::path(TAVRINEL_TEST_DATA) / "window.xlsx", "В книге нет ошибок импорта формул"},
        {KERNEL_BOOKS / "repair-2049.xlsx", "Более 2048 ошибок: разделите восстановление книги"},
        {KERNEL_BOOKS / "repair-signed-rel.xlsx", ""},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        // Refused formulas the file no longer has, or more than a review takes.
        a.import_failure = App::ImportFailure{c.source.filename().string(), REFUSED, c.source.string()};
        h->frame();
        ASSERT_TRUE(h->click_named(std::string(failure::REVIEW_TEXT))) << c.source;
        ASSERT_TRUE(a.import_failure) << c.source;
        EXPECT_FALSE(a.import_failure->review) << c.source;
        const std::string once = a.import_failure->error;
        // Compared as a beginning only, because the message may go on after the reason.
        EXPECT_TRUE(once.starts_with(REFUSED + "\n" + std::string(failure::UNAVAILABLE_TEXT) + c.reason)) << once;
        ASSERT_TRUE(h->click_named(std::string(failure::REVIEW_TEXT))) << c.source;
        // The second click must append the same text again. With R for the refusal and U for the
        // added part, the error goes from R to R+U and then to R+U+U; substr cuts R off the first
        // result to get U.
        EXPECT_EQ(a.import_failure->error, once + once.substr(REFUSED.size())) << c.source;
    }
}

TEST(ImportRepair, ThreeItemsCorrectedIntoACopyBesideTheSource) {
    Folder f;
    // Works on a copy because the repaired book is written next to its source, which must not be
    // the folder of test data.
    const fs::path source = f.copy(FAILED, "Расчёт.xlsx");
    const std::string before = read_all(source);
    auto h = window();
    App& a = h->app();
    ASSERT_TRUE(a.open_path(source.string()));
    ASSERT_TRUE(a.import_failure);
    h->frame();
    ASSERT_TRUE(h->click_named(std::string(failure::REVIEW_TEXT)));
    ASSERT_TRUE(a.import_failure && a.import_failure->review) << (a.import_failure ? a.import_failure->error : "");
    ASSERT_EQ(a.import_failure->review->count(), 3u);
    const std::string save(repair::SAVE_TEXT);

    // Disabled until items 2 and 3 were shown, whichever way.
    h->frame();
    ASSERT_TRUE(node(*h, save));
    EXPECT_TRUE(node(*h, save)->disabled);
    (void)h->click_named_opt(save);
    EXPECT_TRUE(a.import_failure->review) << "a disabled button does nothing";
    // Goes to item 2 and back to item 1, so two of the three items have now been shown and the
    // button must still be disabled.
    h->key(key::PageDown);
    h->key(key::PageUp);
    h->frame();
    EXPECT_EQ(a.import_failure->review->current, 0u);
    EXPECT_TRUE(node(*h, save)->disabled) << "item 3 not shown yet";
    // The arrows take the second way through the items: from index 0 to 1 to 2, where the last one
    // is shown at last.
    ASSERT_TRUE(h->click_named("→"));
    ASSERT_TRUE(h->click_named("→"));
    EXPECT_EQ(a.import_failure->review->current, 2u);
    // The disabled state is read from the drawn nodes, so a frame is needed before the button can
    // be seen enabled.
    h->frame();
    ASSERT_FALSE(node(*h, save)->disabled);

    // The third item has no proposal: its field starts at the formula.
    auto& editor = a.import_failure->review->editors[2];
    EXPECT_EQ(editor.text, "A1+SUM(");
    // A typed tab must not get into the formula.
    h->type_text("\t");
    EXPECT_EQ(editor.text, "A1+SUM(");
    // Selects the whole field: the paste that follows replaces the old text. Without it the result
    // would still contain "A1+SUM(" from before.
    h->key('a', tavrinel_platform::Mods{false, true, false, false});
    // The line break inside the pasted text is dropped, which joins the two parts into one
    // formula.
    h->paste("A1+\nSUM(1)");
    EXPECT_EQ(editor.text, "A1+SUM(1)");

    // A successful save ends the failure and the review with it, so `editor`, which refers into
    // that review, must not be used after this line.
    ASSERT_TRUE(h->click_named(save));
    EXPECT_FALSE(a.import_failure) << (a.import_failure ? a.import_failure->error : "");
    ASSERT_TRUE(a.saved_path);
    const fs::path copy = *a.saved_path;
    EXPECT_EQ(copy.parent_path(), source.parent_path());
    EXPECT_NE(copy, source);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, std::string(repair::SAVED_TEXT) + copy.string());
    EXPECT_EQ(read_all(source), before) << "the source is never written";

    // Placed after the checks that need no Python, so those run whether or not openpyxl is
    // installed.
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const std::string out = command_output(
        "/usr/bin/python3 -c \"import sys, openpyxl; s = openpyxl.load_workbook(sys.argv[1]).active; "
        "print(s['B1'].value, s['C1'].value, s['D1'].value, s['E1'].value)\" '" +
        copy.string() + "'");
    // openpyxl gives formulas as written, not their results. B1 and C1 were never edited in this
    // test, so they hold what the review proposed; D1 holds the pasted text.
    EXPECT_EQ(out, "=SUM((1.5)) =A1*(2.5) =A1+SUM(1) =A1+1\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
