// Footnote, endnote and comment texts, and comment authors and dates, equal
// pandoc's reading (tracked changes kept) of the make_stories.py fixture and
// the one stories.js makes with npm "docx", in
// reading order. pandoc joins a comment's paragraphs with " ¶ ", and lists
// only comments whose range starts in the body; the view here does the same.
// Differences the reader is meant to have (kept out of pandoc's view):
// | pandoc                     | this reader                               |
// | no separator note          | the footnote separator kept apart         |
// | continuation notes dropped | dropped as well                           |
#include "codec-ooxml/docx/docx.h"

#include "pandoc_view.h"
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

std::string join(const std::vector<Block>& blocks, const std::string& between) {
    std::string out;
    for (const Block& b : blocks)
        if (const auto* p = b.paragraph()) out += (out.empty() ? "" : between) + pandoc_view::text(*p);
    return out;
}

std::vector<std::string> view(const Document& d) {
    std::vector<std::string> out;
    for (const Section& s : d.sections)
        for (const Block& b : s.blocks)
            if (const auto* p = b.paragraph())
                for (const Inline& i : p->inlines) {
                    if (const auto* n = i.as<Inline::NoteRef>(); n && n->id) {
                        const auto& map = n->endnote ? d.endnotes : d.footnotes;
                        if (const auto it = map.find(*n->id); it != map.end())
                            out.push_back("note " + join(it->second, "|"));
                    } else if (const auto* c = i.as<Inline::CommentStart>()) {
                        const auto it = d.comments.find(c->id);
                        if (it == d.comments.end()) continue;
                        out.push_back("comment " + c->id + " " + it->second.author + "|" +
                                      it->second.date.value_or("") + "|" + join(it->second.blocks, " ¶ "));
                    }
                }
    return out;
}

TEST(PandocReference, NotesAndCommentsAgree) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null") &&
                                   offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null") &&
                                   offcrypto_test::run("command -v node >/dev/null") &&
                                   fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/docx/package.json"),
                               "pandoc, python3-docx and npm docx");
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "docx";
    const fs::path dir = offcrypto_test::scratch() / "pandoc-stories";
    fs::create_directories(dir);
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "make_stories.py").string()) + " " +
                                    quote(dir.string())));
    ASSERT_TRUE(offcrypto_test::run("NODE_PATH=" + quote((fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string()) +
                                    " node " + quote((data / "stories.js").string()) + " " + quote(dir.string())));
    // The LibreOffice-written file's only comment has no range, so pandoc and
    // this view both leave it out.
    const fs::path libreoffice = fs::path(TAVRINEL_TEST_DATA) / "drawing/drawing-shapes.docx";
    const std::vector<fs::path> files = {dir / "stories-notes-comments.docx", dir / "stories-npm-sections.docx",
                                         libreoffice};
    const fs::path result = dir / "stories.txt";
    std::string list;
    for (const auto& f : files) list += f.string() + "\n";
    ASSERT_TRUE(offcrypto_test::run(
        "DOCX_VIEW=stories DOCX_FILES=" + quote(list) + " DOCX_TEXTS=" + quote(result.string()) +
        " pandoc -f markdown -t plain --lua-filter=" + quote((data / "pandoc_texts.lua").string()) + " /dev/null"));
    const auto bytes = offcrypto_test::read_file(result);
    std::map<std::string, std::vector<std::string>> theirs;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("file "))
            current = line.substr(5);
        else if (!line.empty())
            theirs[current].push_back(line);
    }
    for (const auto& f : files) {
        auto doc = codec_ooxml::docx::read_docx(offcrypto_test::read_file(f));
        ASSERT_TRUE(doc) << f << ": " << doc.error();
        const std::string name = f.filename().string();
        ASSERT_FALSE(theirs[name].empty()) << name;
        EXPECT_EQ(view(*doc), theirs[name]) << name;
        if (f == libreoffice) continue;
        EXPECT_EQ(theirs[name].size(), 6u) << name;
        // Kept apart from the notes, and the continuation separator dropped.
        ASSERT_TRUE(doc->footnote_separator) << name;
        EXPECT_EQ(doc->footnotes.size(), 2u) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
