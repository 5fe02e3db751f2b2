// What pandoc (tracked changes kept) reads of the notes and comments we
// write: each note's text where its reference stands, the footnote separator
// never as a note, and each comment with its author, its text and the text
// its range covers.
#include "codec-ooxml/docx_write/package.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
namespace fs = std::filesystem;
using offcrypto_test::quote;

std::vector<Block> story(const std::string& text) {
    Paragraph p;
    p.inlines.push_back(Inline::Text{text, {}});
    return {Block(std::move(p))};
}

Inline note(std::string key, bool endnote = false) {
    Inline::NoteRef ref;
    ref.id = std::move(key);
    ref.endnote = endnote;
    return ref;
}

// Note keys in an order their numbers do not follow, a key that is no
// number, an endnote, a separator, and a reply.
Document notes_and_comments() {
    Document doc;
    Paragraph first;
    first.inlines = {Inline::Text{"Alpha", {}},  note("10"),
                     Inline::Text{" beta ", {}}, note("2"),
                     Inline::CommentStart{"c1"}, Inline::Text{"gamma", {}},
                     Inline::CommentEnd{"c1"},   Inline::CommentRef{"c1", {}}};
    Paragraph second;
    second.inlines = {Inline::Text{"delta", {}},
                      note("a"),
                      note("1", true),
                      Inline::CommentStart{"x"},
                      Inline::Text{"epsilon", {}},
                      Inline::CommentEnd{"x"},
                      Inline::CommentRef{"x", {}},
                      Inline::Text{" zeta", {}}};
    Section section;
    section.blocks = {std::move(first), std::move(second)};
    doc.sections.push_back(std::move(section));
    doc.footnotes["2"] = story("note two");
    doc.footnotes["10"] = story("note ten");
    doc.footnotes["a"] = story("note a");
    doc.endnotes["1"] = story("end one");
    doc.footnote_separator = story("separator text");
    doc.comments["c1"] = Comment{"Анна", "А", std::string("2024-05-06T07:08:09Z"), story("first remark"), {}, false};
    doc.comments["x"] = Comment{"Boris", "B", std::nullopt, story("reply remark"), std::string("c1"), true};
    return doc;
}

TEST(NotesPeers, PandocReadsEachNoteAndCommentWithItsAuthorAndRange) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null"), "pandoc");
    const fs::path dir = offcrypto_test::scratch() / "notes-peers";
    fs::create_directories(dir);
    const auto bytes = codec_ooxml::docx_write::write_docx_checked(notes_and_comments());
    ASSERT_TRUE(bytes);
    offcrypto_test::write_file(dir / "notes.docx", *bytes);
    if (offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null"))
        EXPECT_TRUE(offcrypto_test::run("/usr/bin/python3 -c 'import docx, sys; docx.Document(sys.argv[1])' " +
                                        quote((dir / "notes.docx").string())));
    const fs::path report = dir / "report.txt";
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/docx_write/notes_view.py";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote(script) + " " + quote(dir.string()) + " > " +
                                    quote(report.string())));
    std::vector<std::string> lines;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        // A range names pandoc's comment id, which is our number: only its text is compared.
        if (line.starts_with("range ")) line = "range " + line.substr(line.find(' ', 6) + 1);
        lines.push_back(line);
    }
    const std::vector<std::string> want = {
        "file notes.docx", "note note ten", "note note two", "comment Анна: first remark",
        "range gamma",     "note note a",   "note end one",  "comment Boris: reply remark",
        "range epsilon",
    };
    EXPECT_EQ(lines, want);
}

}  // namespace TAVRINEL_FILE_LOCAL
