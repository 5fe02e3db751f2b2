// New documents from templates: every built-in id, template files and
// requests, and the temporary copies the kernel opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "app/files.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-write/app/files/templates_new.h"
#include "tavrinel-write/model/templates.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace tn = tavrinel_write::app::templates_new;
namespace tr = tavrinel_broker::template_request;

// The copies' folder must be the user's alone.
fs::path private_dir() {
    const fs::path dir = test_dir();
    // Replacing the whole mode with 0700 removes any group or other bits that the umask left on
    // the test folder.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    return dir;
}

// The iterator gives names in no fixed order, hence the sort. It also returns names that start
// with a dot, so a hidden leftover copy would show up.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NewTemplate, EveryBuiltInIdByItsCatalogueTitle) {
    Window w;
    const fs::path dir = private_dir();
    w.app.template_folder = dir.string();
    std::vector<std::pair<std::string, std::string>> ids;
    for (const auto& row : tavrinel_write::templates::catalogue())
        ids.emplace_back(std::string(row.id), std::string(row.title));
    ids.emplace_back("meeting-notes", "Протокол встречи");
    // 30 catalogue rows plus "meeting-notes", which is added by hand. Adding or removing a
    // catalogue row means changing this number.
    ASSERT_EQ(ids.size(), 31u);
    for (const auto& [id, title] : ids) {
        const auto made = w.app.new_template(id);
        ASSERT_TRUE(made.has_value()) << id << ": " << made.error();
        const auto& d = w.app.docs.back();
        EXPECT_EQ(d.title, title) << id;
        // With no path and the modified flag set, the new tab counts as unsaved work, and no
        // template or temporary copy is taken for its file.
        EXPECT_FALSE(d.path) << id;
        EXPECT_TRUE(d.modified) << id;
        EXPECT_EQ(w.app.active, w.app.docs.size() - 1);
        EXPECT_FALSE(joined(w.app, w.app.docs.size() - 1).empty()) << id;
    }
    // Each temporary copy must be gone once its document is open, here after 31 of them.
    EXPECT_TRUE(listing(dir).empty());
}

TEST(NewTemplate, QuickSuccessionUsesTwoNamesAndLeavesNone) {
    Window w;
    const fs::path dir = private_dir();
    w.app.template_folder = dir.string();
    const std::uint64_t first = tn::next_attempt();
    ASSERT_TRUE(w.app.new_template("business-letter").has_value());
    ASSERT_TRUE(w.app.new_template("business-letter").has_value());
    // The counter moves by one for each name tried, and next_attempt() only reads it. If first is
    // 5, the two templates use 5 and 6, and this call gives 7.
    EXPECT_EQ(tn::next_attempt(), first + 2);
    EXPECT_EQ(w.app.docs.size(), 2u);
    EXPECT_TRUE(listing(dir).empty());
}

TEST(NewTemplate, TakenNamesAreSkippedAndLeftAlone) {
    Window w;
    const fs::path dir = private_dir();
    w.app.template_folder = dir.string();
    // A copy's name depends only on the process id and the attempt number, so the test can work
    // out the coming names and occupy them.
    const auto pid = static_cast<std::uint64_t>(::getpid());
    const std::uint64_t n = tn::next_attempt();
    // Someone else's file and a link to a file of ours take the next two names.
    std::ofstream(dir / tn::temp_name(pid, n)) << "not ours";
    std::ofstream(dir / "target") << "keep";
    // If the copy were written through this link, it would overwrite target, which is why target
    // is read back below.
    fs::create_symlink(dir / "target", dir / tn::temp_name(pid, n + 1));
    ASSERT_TRUE(w.app.new_template("memo-a4").has_value());
    EXPECT_EQ(read_file(dir / tn::temp_name(pid, n)), "not ours");
    EXPECT_EQ(read_file(dir / "target"), "keep");
    // The foreign file, the link and its target remain. The copy itself went under attempt n + 2
    // and was removed.
    EXPECT_EQ(listing(dir).size(), 3u);
    // Thirty-two taken names in a row give up.
    const std::uint64_t m = tn::next_attempt();
    // This takes attempts m to m + 31. Name m + 32 is free, but the search stops after 32 tries
    // and does not reach it.
    for (std::uint64_t k = m; k < m + 32; ++k) std::ofstream(dir / tn::temp_name(pid, k)) << "x";
    const auto made = w.app.new_template("memo-a4");
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error(), tn::NO_TEMP_NAME_TEXT);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(NewTemplate, FolderOpenToOthersIsRefused) {
    Window w;
    const fs::path dir = test_dir();
    // Mode 0755: others may read but not write, and even that is refused.
    fs::permissions(dir,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    w.app.template_folder = dir.string();
    const auto made = w.app.new_template("business-letter");
    ASSERT_FALSE(made.has_value());
    EXPECT_TRUE(made.error().starts_with(tavrinel_core::temp_folder::NOT_PRIVATE_TEXT)) << made.error();
    fs::create_directories(dir / "real");
    // The real folder is private, so the refusal below can only be due to the link that leads to
    // it.
    fs::permissions(dir / "real", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(dir / "real", dir / "link");
    w.app.template_folder = (dir / "link").string();
    const auto linked = w.app.new_template("business-letter");
    ASSERT_FALSE(linked.has_value());
    EXPECT_TRUE(w.app.docs.empty());
}

TEST(NewTemplate, UnknownIdIsATemplateFileFromTheCurrentFolder) {
    Window w;
    const fs::path before = fs::current_path();
    fs::current_path(fixture(""));
    const auto made = w.app.new_template("notes.ott");
    // The current folder belongs to the whole process. It is restored before the first ASSERT, so
    // a failure here cannot leave later tests in the fixture folder.
    fs::current_path(before);
    ASSERT_TRUE(made.has_value()) << made.error();
    // A template file gives its full name with the extension as the title, unlike the built-in ids
    // with their catalogue titles.
    EXPECT_EQ(w.app.docs[0].title, "notes.ott");
    EXPECT_FALSE(w.app.docs[0].path);
    EXPECT_TRUE(w.app.docs[0].modified);
    const auto missing = w.app.new_template("no-such-template");
    EXPECT_FALSE(missing.has_value());
    EXPECT_EQ(w.app.docs.size(), 1u);
}

std::string sha256_hex(const fs::path& path) {
    const fs::path out = test_dir() / "sum";
    EXPECT_EQ(std::system(("sha256sum '" + path.string() + "' > '" + out.string() + "'").c_str()), 0);
    // sha256sum prints the digest first, 256 bits as 64 hex digits, and then the file name, which
    // is cut off. Using an outside tool keeps the expected value independent of the program's own
    // hashing.
    return read_file(out).substr(0, 64);
}

TEST(NewTemplate, RequestsCheckTheDigest) {
    // Made canonical because a request needs an absolute path; the last row of the table below is
    // refused for ":a".
    const fs::path path = fs::canonical(fixture("letter.docx"));
    const std::string digits = sha256_hex(path);
    Window w;
    const auto made = w.app.new_template("quobrix-template-v1:" + digits + ":" + path.string());
    ASSERT_TRUE(made.has_value()) << made.error();
    EXPECT_EQ(w.app.docs[0].title, "letter.docx");
    EXPECT_FALSE(w.app.docs[0].path);
    std::string wrong = digits;
    // The changed digit always differs from the real one and is still valid hex, so the request is
    // well formed and only the comparison with the file can reject it.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const auto refused = w.app.new_template("quobrix-template-v1:" + wrong + ":" + path.string());
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(w.app.docs.size(), 1u);
    struct Row {
        std::string text;
        std::string_view error;
    };
    // Each row breaks one part of the request: the version, the digest, and the path, which is
    // relative. The first row is otherwise well formed, so the version has its own error text.
    for (const Row& r : {Row{"quobrix-template-v2:" + digits + ":/a", tr::UNKNOWN_VERSION_TEXT},
                         Row{"quobrix-template-v1:zz:/a", tr::BAD_REQUEST_TEXT},
                         Row{"quobrix-template-v1:" + digits + ":a", tr::BAD_REQUEST_TEXT}}) {
        const auto bad = w.app.new_template(r.text);
        ASSERT_FALSE(bad.has_value());
        EXPECT_EQ(bad.error(), r.error);
    }
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(NewTemplate, ExternalPathRules) {
    Window w;
    const auto empty = w.app.new_external_template_checked("", std::nullopt);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), tn::EMPTY_PATH_TEXT);
    // The byte 0xFF cannot occur in valid UTF-8, so this path is refused for its encoding, whether
    // or not such a file exists.
    const auto not_utf8 = w.app.new_external_template_checked("/tmp/\xff.docx", std::nullopt);
    ASSERT_FALSE(not_utf8.has_value());
    EXPECT_EQ(not_utf8.error(), tn::NOT_UTF8_TEXT);
    EXPECT_TRUE(w.app.docs.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
