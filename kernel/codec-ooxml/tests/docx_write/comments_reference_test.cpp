// What lxml and python-docx read of our comment threads: each
// w15:commentEx carries the w14:paraId of its comment's last paragraph, a
// reply's paraIdParent names its parent's, and the done flags are the model's.
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/docx_write/part_writer.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
namespace fs = std::filesystem;
using offcrypto_test::quote;

Block para(const std::string& text) {
    Paragraph p;
    p.inlines.push_back(Inline::Text{text, {}});
    return p;
}

// The arguments after the blocks are the key of the parent comment, empty for the start of a
// thread, and the done flag. The author is not ASCII, so the part also has to carry multibyte
// UTF-8.
Comment comment(std::vector<Block> blocks, std::optional<std::string> parent = std::nullopt, bool done = false) {
    return Comment{"Анна", "A", std::string("2024-05-06T07:08:09Z"), std::move(blocks), std::move(parent), done};
}

// Threads, keys that share a number, and last paragraphs inside a table and
// beside a text box.
Document threads() {
    Document doc;
    Section section;
    Paragraph body;
    // Each comment needs its range and its reference in the body, so these keys must match those
    // put into doc.comments below.
    for (const std::string key : {"1", "2", "x", "01", "a", "b"}) {
        body.inlines.push_back(Inline::CommentStart{key});
        body.inlines.push_back(Inline::Text{"range " + key, {}});
        body.inlines.push_back(Inline::CommentEnd{key});
        body.inlines.push_back(Inline::CommentRef{key});
    }
    section.blocks.push_back(std::move(body));
    doc.sections.push_back(std::move(section));

    doc.comments["1"] = comment({para("first"), para("second")}, std::nullopt, true);
    doc.comments["2"] = comment({para("reply")}, "1");
    doc.comments["x"] = comment({para("reply to the reply")}, "2", true);
    // "01" and "1" are different keys with the same numeric value, and "x" has none. Written
    // numbers must still be distinct, or replies would attach to the wrong comment.
    doc.comments["01"] = comment({para("shares a number")}, "x");
    Table table;
    table.grid = {Length{914400}};
    TableRow row;
    TableCell cell;
    cell.blocks = {para("in a cell"), para("last in the cell")};
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    // The table ends this comment, so its last paragraph is "last in the cell" and not the
    // paragraph before the table.
    doc.comments["a"] = comment({para("before the table"), std::move(table)}, "1");
    Paragraph with_box;
    with_box.inlines.push_back(Inline::Text{"beside a box", {}});
    Shape box;
    box.width = box.height = Length{914400};
    box.blocks = {para("in the box")};
    with_box.inlines.push_back(Inline::Shape{std::move(box)});
    // The paragraph holding the shape is the last one here. The paragraph inside the box starts
    // later in the XML but belongs to the box, so it must not be taken for the comment's last.
    doc.comments["b"] = comment({para("first of b"), std::move(with_box)}, "a", true);
    return doc;
}

TEST(WriteCommentsReference, ThreadsLinkTheLastParagraphOfEachComment) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("/usr/bin/python3 -c 'import docx, lxml' >/dev/null"),
                               "python3-docx, python3-lxml");
    const Document doc = threads();
    const fs::path dir = offcrypto_test::scratch() / "comments-set";
    fs::create_directories(dir);
    const auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    ASSERT_TRUE(bytes);
    offcrypto_test::write_file(dir / "threads.docx", *bytes);
    const fs::path report = dir / "report.txt";
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/docx_write/check_comments.py";
    // The shell empties the report before Python starts. A script that fails therefore leaves
    // missing lines and fails the comparison, instead of an older report being read again.
    std::system(
        ("/usr/bin/python3 " + quote(script) + " " + quote(dir.string()) + " > " + quote(report.string())).c_str());
    std::vector<std::string> lines;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const auto numbers = codec_ooxml::docx_write::comment_numbers(doc);
    // Keyed by number, the expected lines come out in numeric order. Had two comments received the
    // same number, one would overwrite the other and the list would be short.
    std::map<uint64_t, std::string> by_number;
    // A line holds the number, the parent's number or "-", and the done flag. The root comment "1"
    // with number N thus gives "comment N - 1", where the last 1 means done.
    for (const auto& [key, c] : doc.comments)
        by_number[numbers.at(key)] = "comment " + std::to_string(numbers.at(key)) + " " +
                                     (c.parent ? std::to_string(numbers.at(*c.parent)) : "-") + " " +
                                     (c.resolved ? "1" : "0");
    std::vector<std::string> want = {"file threads.docx", "opened"};
    for (const auto& [_, line] : by_number) want.push_back(line);
    EXPECT_EQ(lines, want);
}

}  // namespace TAVRINEL_FILE_LOCAL
