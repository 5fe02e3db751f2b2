/*
 * Checks how a path is matched to an application and how that application's program is found. The
 * detection tests run detect_app over stored fixtures, over names with no file behind them and
 * over a FIFO and a folder, and compare its answer with the system's file command. The rest pin
 * down the extension rules, the consistency of the APPS table and the paths app_executable gives
 * inside and outside a macOS bundle. Tests that need files of their own build them in a temporary
 * folder.
 */
#include "tavrinel-broker/apps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <map>
#include <set>
#include <sstream>

#include "helpers.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;
namespace fs = std::filesystem;

const fs::path FIXTURES = fs::path(TAVRINEL_TEST_DATA) / "detect";

// "-" stands for no application, so that expected.txt, read as pairs of words, still has a second
// word in such a row.
std::string answer(const std::optional<std::string_view>& app) {
    return app ? std::string(*app) : "-";
}

TEST(Detect, FixturesGiveTheirApplications) {
    std::istringstream rows(broker_test::read_text(FIXTURES / "expected.txt"));
    std::string name, expected;
    int count = 0;
    while (rows >> name >> expected) {
        EXPECT_EQ(answer(detect_app(FIXTURES / name)), expected) << name;
        ++count;
    }
    // Without this an empty list would pass, since the loop would compare nothing.
    EXPECT_GT(count, 20);
}

TEST(Detect, AgreesWithFileOnThePdfZipAndCompoundHeads) {
    TAVRINEL_REQUIRE_REFERENCE(broker_test::have("file"), "file");
    struct Row {
        const char* name;
        const char* file_says;
        const char* ours;
    };
    // Several names contradict their content on purpose: notes.txt holds a PDF and report.xlsx a
    // word-processing document, and the content wins. The two letter rows have the same type for
    // file, so only the extension separates "write" from "-".
    const Row rows[] = {
        {"notes.txt", "application/pdf", "pdf"},
        {"report.DOCX", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "write"},
        {"report.xlsx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "write"},
        {"book.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "vizaza"},
        {"many-early.bin", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "write"},
        {"sheet.txt", "application/vnd.oasis.opendocument.spreadsheet", "vizaza"},
        {"template.bin", "application/vnd.oasis.opendocument.text-template", "write"},
        {"plain.zip", "application/zip", "-"},
        // A compound file is judged by its name.
        {"letter.doc", "application/x-ole-storage", "write"},
        {"letter.bin", "application/x-ole-storage", "-"},
    };
    broker_test::TempDir dir;
    std::string command = "file --mime-type --brief";
    for (const auto& row : rows) command += " " + (FIXTURES / row.name).string();
    ASSERT_EQ(broker_test::run(command + " > " + (dir / "out").string()), 0);
    std::istringstream out(broker_test::read_text(dir / "out"));
    // With --brief the output carries no names, so a line belongs to a row by position alone: the
    // command must list the fixtures in the order of rows.
    for (const auto& row : rows) {
        std::string said;
        std::getline(out, said);
        EXPECT_EQ(said, row.file_says) << row.name;
        EXPECT_EQ(answer(detect_app(FIXTURES / row.name)), row.ours) << row.name;
    }
}

TEST(Detect, GoesByTheNameWhenThereIsNoFile) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Only what follows the last dot counts, so a.tar.gz is judged by "gz" and report.DOCX.bak by
    // "bak". A leading dot starts no extension, while a trailing slash does not hide the one in
    // dir.docx/.
    const Case cases[] = {{"x.csv", "vizaza"},    {"x", "-"},
                          {".csv", "-"},          {"x.", "-"},
                          {"IMG.PNG", "paint"},   {"Deck.PpTx", "slides"},
                          {"a.tar.gz", "-"},      {"..", "-"},
                          {"dir.docx/", "write"}, {"report.DOCX.bak", "-"}};
    broker_test::TempDir dir;
    for (const auto& c : cases) EXPECT_EQ(answer(detect_app(dir / c.name)), c.expected) << c.name;
}

TEST(Detect, AFifoNamedLikeADocumentIsJudgedByItsNameAtOnce) {
    broker_test::TempDir dir;
    fs::path fifo = dir / "x.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
    // Detection therefore runs on another thread, and the test requires an answer within five
    // seconds.
    auto detecting = std::async(std::launch::async, [&] { return answer(detect_app(fifo)); });
    ASSERT_EQ(detecting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(detecting.get(), "write");
    // A folder named like a document too.
    fs::create_directory(dir / "y.xlsx");
    EXPECT_EQ(answer(detect_app(dir / "y.xlsx")), "vizaza");
}

TEST(Extension, IsLowerCasedWithTheFullMapping) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The full mapping may lengthen the text: "İ" becomes "i" followed by a combining dot. The
    // byte 0xff is not UTF-8 and comes out as U+FFFD, and the dot in a.b/c belongs to the folder,
    // so it gives no extension.
    const Case cases[] = {{"/d/a.TXT", "txt"}, {"/d/.profile", ""}, {"/d/x.", ""}, {"/d/..", ""},
                          {"/d/a.ÄÖ", "äö"},   {"/d/a.İ", "i̇"},     {"a.b/c", ""}, {"/d/a.\xff", "\xef\xbf\xbd"}};
    for (const auto& c : cases) EXPECT_EQ(extension_of(c.path), c.expected) << c.path;
}

TEST(AppTable, IdentifiersAndExtensions) {
    EXPECT_EQ(app_from_id("write"), AppKind::Write);
    EXPECT_EQ(app_from_id("forms"), AppKind::Forms);
    EXPECT_EQ(app_from_id("Duver"), std::nullopt);
    // Identifiers match by exact case, and "hub" is none of them although app_executable accepts
    // it.
    EXPECT_EQ(app_from_id("Write"), std::nullopt);
    EXPECT_EQ(app_from_id("hub"), std::nullopt);
    EXPECT_EQ(by_extension(""), std::nullopt);
    // The lookup does no case folding, so an extension must be lower-cased first, as extension_of
    // does.
    EXPECT_EQ(by_extension("PNG"), std::nullopt);
    EXPECT_EQ(by_extension("md"), "write");
    EXPECT_EQ(by_extension("sqlite"), "base");
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < APPS.size(); ++i) {
        // The table's order must follow the values of AppKind: moving an entry in one without the
        // other fails here.
        EXPECT_EQ(static_cast<std::size_t>(APPS[i].kind), i);
        EXPECT_EQ(&app_of(APPS[i].kind), &APPS[i]);
        // insert reports false for an extension already seen, so no two applications may claim the
        // same one.
        for (auto ext : APPS[i].extensions) EXPECT_TRUE(seen.insert(ext).second) << ext;
    }
    EXPECT_EQ(app_of(AppKind::Vizaza).executable, "tavrinel-vizaza");
    EXPECT_EQ(app_of(AppKind::Slides).executable, std::nullopt);
}

TEST(AppExecutable, FindsTheProgramBesideOrInTheBundle) {
    broker_test::TempDir dir;
    fs::path plain = dir / "bin";
    fs::path macos = dir / "Apps" / "Quobrix Vav.app" / "Contents" / "MacOS";
    fs::create_directories(plain);
    fs::create_directories(macos);
    broker_test::write_text(plain / "tavrinel-write", "");
    broker_test::write_text(macos / "tavrinel-hub", "");
    // The link leads to a regular file, which shows that a link is refused for being a link and
    // not for its target.
    fs::create_symlink(plain / "tavrinel-write", macos / "tavrinel-write");
    fs::create_directory(macos / "tavrinel-vizaza");
    fs::path bundles = dir / "Apps";
    struct Case {
        const char* what;
        fs::path folder;
        const char* app;
        fs::path expected;
    };
    // Where the program is not found inside a bundle, the expected path points into the
    // application's own bundle beside this one, though that bundle was never created: the answer
    // is a computed path, not proof that a file exists. Slides has no such bundle and stays in the
    // given folder, as does a Contents/MacOS folder with no .app above it.
    const Case cases[] = {
        {"a regular file beside", plain, "write", plain / "tavrinel-write"},
        {"missing, not a bundle", plain, "vizaza", plain / "tavrinel-vizaza"},
        {"a regular file in the bundle", macos, "hub", macos / "tavrinel-hub"},
        {"a link is not taken", macos, "write", bundles / "Quobrix Duver.app/Contents/MacOS/tavrinel-write"},
        {"a folder named like it", macos, "vizaza", bundles / "Quobrix Vizaza.app/Contents/MacOS/tavrinel-vizaza"},
        {"no bundle for other kinds", macos, "slides", macos / "tavrinel-slides"},
        {"MacOS outside a bundle", dir / "x" / "Contents" / "MacOS", "write", dir / "x/Contents/MacOS/tavrinel-write"},
    };
    for (const auto& c : cases) EXPECT_EQ(app_executable(c.folder, c.app), c.expected) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
