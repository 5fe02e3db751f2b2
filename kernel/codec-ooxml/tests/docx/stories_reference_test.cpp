// Headers and footers of every section agree with python-docx's view (its
// linked-to-previous inheritance included), and comment threads with an lxml
// reading of commentsExtended, for the fixtures make_stories.py (python-docx
// and by hand) and stories.js (npm "docx") write.
//
// Differences the reader is meant to have:
// | python-docx                                   | this reader                                 |
// | even-page headers whatever the settings say    | dropped without "w:evenAndOddHeaders"       |
// | an absent header reads as one empty paragraph  | absent (both print as empty text)           |
#include "codec-ooxml/docx/docx.h"

#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;
using namespace tavrinel_text_model;

// Needs both a node program on the path and the docx package under the dependency directory; the
// package check is not run when node is absent, because && stops early.
bool have_npm_docx() {
    return offcrypto_test::run("command -v node >/dev/null") &&
           fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/docx/package.json");
}

// NODE_PATH lets the script find the docx package although it lives outside the dependency tree.
// Paths are quoted because the string goes through a shell.
std::string npm_docx_command(const fs::path& script, const fs::path& dir) {
    return "NODE_PATH=" + quote((fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string()) + " node " +
           quote(script.string()) + " " + quote(dir.string());
}

// Absent blocks and a single empty paragraph both give an empty string, which makes the two
// readers comparable. The `first` flag, not a test for empty output, decides on the separator, so
// an empty leading paragraph still counts: "" and "x" print as "|x".
std::string text(const std::optional<std::vector<Block>>& blocks) {
    std::string out;
    if (!blocks) return out;
    bool first = true;
    for (const Block& b : *blocks)
        if (const auto* p = b.paragraph()) {
            out += (first ? "" : "|") + p->text();
            first = false;
        }
    return out;
}

// Produces the same line format that stories_view.py prints, since the two lists are compared
// element by element. Each section gives six lines in a fixed order, and a missing header still
// gets its line, ending in a space. Changing a word or the order here means changing the script
// too.
std::vector<std::string> view(const std::string& name, const Document& d) {
    std::vector<std::string> out{"file " + name};
    for (size_t i = 0; i < d.sections.size(); ++i) {
        const Section& s = d.sections[i];
        const std::string at = "section " + std::to_string(i) + " ";
        out.push_back(at + "header default " + text(s.headers.default_page));
        out.push_back(at + "header first " + text(s.headers.first_page));
        out.push_back(at + "header even " + text(s.headers.even_page));
        out.push_back(at + "footer default " + text(s.footers.default_page));
        out.push_back(at + "footer first " + text(s.footers.first_page));
        out.push_back(at + "footer even " + text(s.footers.even_page));
    }
    for (const auto& [id, c] : d.comments)
        out.push_back("comment " + id + " parent " + c.parent.value_or("-") + " done " + (c.resolved ? "1" : "0"));
    return out;
}

TEST(StoriesReference, HeadersFootersAndThreadsAgree) {
    TAVRINEL_REQUIRE_REFERENCE(
        offcrypto_test::run("/usr/bin/python3 -c 'import docx, lxml' >/dev/null") && have_npm_docx(),
        "python3-docx, python3-lxml and npm docx");
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "docx";
    const fs::path dir = offcrypto_test::scratch() / "stories";
    fs::create_directories(dir);
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "make_stories.py").string()) + " " +
                                    quote(dir.string())));
    ASSERT_TRUE(offcrypto_test::run(npm_docx_command(data / "stories.js", dir)));
    // Directory iteration has no fixed order, so the paths are sorted before they go into the
    // command. The count catches a generator that succeeds but writes too few documents.
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".docx") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 5u);
    std::string command = "/usr/bin/python3 " + quote((data / "stories_view.py").string());
    for (const auto& f : files) command += " " + quote(f.string());
    ASSERT_TRUE(offcrypto_test::run(command + " > " + quote((dir / "view.txt").string())));
    const auto bytes = offcrypto_test::read_file(dir / "view.txt");
    std::map<std::string, std::vector<std::string>> theirs;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, current;
    // A line such as "file a.docx" switches the key to "a.docx" and is itself stored, because
    // `view` also starts with that line.
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) current = line.substr(5);
        theirs[current].push_back(line);
    }
    // The files without the even-and-odd setting: their even headers are dropped.
    const std::pair<std::string, std::string> dropped[] = {
        {"stories-even-off.docx", "section 0 header even even only"},
        {"stories-npm-plain.docx", "section 0 header even even header without the setting"}};
    // The line is blanked, not erased, because `view` prints an even header line even when there
    // is no header. Requiring the exact old text first shows that the fixture really holds an even
    // header for the reader to drop; a misspelt file name gives an empty list and fails here too.
    for (const auto& [name, line] : dropped) {
        auto& lines = theirs[name];
        const auto at = std::ranges::find(lines, line);
        ASSERT_NE(at, lines.end()) << name;
        *at = "section 0 header even ";
    }
    // A document that cannot be read ends the test, as there is nothing to dereference, while a
    // differing view is reported and the remaining files are still compared.
    for (const auto& f : files) {
        auto doc = codec_ooxml::docx::read_docx(offcrypto_test::read_file(f));
        ASSERT_TRUE(doc) << f << ": " << doc.error();
        const std::string name = f.filename().string();
        EXPECT_EQ(view(name, *doc), theirs[name]) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
