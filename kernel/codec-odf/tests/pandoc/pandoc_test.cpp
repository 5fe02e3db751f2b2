// The link targets of the odfpy fixtures as pandoc's ODT reader gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_text_model::Block;
using tavrinel_text_model::Inline;
using tavrinel_text_model::LinkTarget;
using tavrinel_text_model::RevisionKind;

// pandoc's link targets of every ODT file in the folder, by name: one shell
// run over the whole set, each file's targets after its name.
std::map<std::string, std::vector<std::string>> pandoc_targets(const std::string& folder) {
    // The shell moves into the folder first, so the glob yields bare file names, and ${f%.odt}
    // turns a.odt into the header "== a". Paths stand in single quotes, so a folder name must not
    // contain one. The status of a pipeline is that of its last command, so "|| exit 1" reacts to
    // the exit status of the Python script.
    auto answer = reference::run(
        "cd '" + folder +
        "' && for f in *.odt; do echo \"== ${f%.odt}\"; pandoc -f odt -t json \"$f\" | /usr/bin/python3 '" +
        reference::data_script("pandoc_links.py") + "' || exit 1; done");
    // An ASSERT needs a function that returns void, so a failed run is only recorded here and
    // parsing goes on with whatever was printed.
    EXPECT_EQ(answer.status, 0) << answer.out;
    std::map<std::string, std::vector<std::string>> expected;
    std::string current;
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("== ")) {
            current = line.substr(3);
            // Indexing alone creates the entry, so a file without links stays in the map with an
            // empty list. It is then still compared, and still counted in the callers' size
            // checks.
            expected[current];
        } else {
            expected[current].push_back(line);
        }
    }
    return expected;
}

// Ours, in pandoc's spelling: a bookmark target with its "#".
std::size_t expect_our_targets(const std::filesystem::path& folder,
                               const std::map<std::string, std::vector<std::string>>& expected) {
    // The count goes back to the callers, which require it to be above zero: two empty lists
    // compare equal, so a run that found no link at all would otherwise pass.
    std::size_t links = 0;
    for (const auto& [name, targets] : expected) {
        // The map key is the name without its suffix, as the shell loop printed it, so the suffix
        // is put back here.
        auto got = read_support::drive_file(folder / (name + ".odt"));
        EXPECT_TRUE(got.has_value()) << name << ": " << got.error();
        // One unreadable file has already failed the test; the rest are still compared.
        if (!got) continue;
        std::vector<std::string> ours;
        for (const auto* p : got->doc.paragraphs()) {
            for (const Inline& i : p->inlines) {
                auto* link = i.as<Inline::LinkStart>();
                if (!link) continue;
                // A bookmark target is held without its "#": the text "Top" is compared as "#Top",
                // while other targets are compared as they stand.
                ours.push_back(link->target.kind == LinkTarget::Kind::Bookmark ? "#" + link->target.text
                                                                               : link->target.text);
            }
        }
        // Vectors compare by position, so order and repeated targets count too.
        EXPECT_EQ(ours, targets) << name;
        links += ours.size();
    }
    return links;
}

TEST(PandocReferenceTest, LinkTargets) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    reference::TempDir dir("pandoc");
    // The script writes its ODT files into the temporary folder, which both pandoc and our reader
    // then read.
    auto made = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" +
                               dir.path().string() + "'");
    ASSERT_EQ(made.status, 0);
    auto expected = pandoc_targets(dir.path().string());
    // The exact count keeps a fixture that was not generated from silently shrinking the test; it
    // has to change together with the script's set of files.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_GT(expect_our_targets(dir.path(), expected), 0u);
}

// The ODT files LibreOffice wrote from DOCX and HTML.
TEST(PandocReferenceTest, LinkTargetsOfLibreOfficeFiles) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    std::filesystem::path folder = std::filesystem::path(TAVRINEL_TEST_DATA) / "libreoffice";
    auto expected = pandoc_targets(folder.string());
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_GT(expect_our_targets(folder, expected), 0u);
}

// What our reader finds in the ODT, in the lines pandoc_changes.py prints for
// pandoc's reading of the DOCX it came from.
class ChangeFacts {
  public:
    // The whole walk happens here, and lines() only formats what it gathered. The document is held
    // by reference, so it must outlive this object.
    explicit ChangeFacts(const tavrinel_text_model::Document& doc) : doc_(doc) {
        for (const auto* p : doc.paragraphs()) paragraph(*p);
    }
    // The insert and delete lines come first and are present even when empty; notes follow in the
    // order of their references, then comments in the order of their starts. This order is part of
    // the comparison with the script's output.
    std::vector<std::string> lines() const {
        std::vector<std::string> out{"insert: " + squeeze(inserted_), "delete: " + squeeze(deleted_)};
        for (const std::string& n : notes_) out.push_back("note: " + n);
        for (const auto& c : comments_)
            out.push_back("comment: " + c.author + " | " + c.text + " | " + squeeze(c.range));
        return out;
    }

  private:
    // A non-empty id marks a comment whose range is still open. Closing it clears the id but keeps
    // the entry, so the order of starts is preserved.
    struct Comment {
        std::string id, author, text, range;
    };
    const tavrinel_text_model::Document& doc_;
    std::string inserted_, deleted_;
    std::vector<std::string> notes_;
    std::vector<Comment> comments_;
    // Revisions now open, by id. Nothing resets this at a paragraph's end, so a change that spans
    // paragraphs goes on collecting text.
    std::map<std::string, RevisionKind> open_;

    // Leading and trailing white space goes and each inner run becomes one space: " a \n b " gives
    // "a b".
    static std::string squeeze(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == ' ' || c == '\n' || c == '\t') {
                if (!out.empty() && out.back() != ' ') out.push_back(' ');
            } else {
                out.push_back(c);
            }
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    // Takes only the Text inlines of the story's own paragraphs; other blocks, tabs and breaks add
    // nothing. The space after each paragraph keeps "a" and "b" from joining into "ab".
    static std::string story_text(const std::vector<Block>& story) {
        std::string out;
        for (const Block& b : story)
            if (const auto* p = b.paragraph()) {
                for (const Inline& i : p->inlines)
                    if (const auto* t = i.as<Inline::Text>()) out += t->text;
                out += ' ';
            }
        return squeeze(out);
    }
    void emit(const std::string& text) {
        bool ins = false, del = false;
        // Flags are set first and the text is added afterwards, so text under two open insertions
        // is added once, while text under an insertion and a deletion goes to both. Any kind other
        // than Delete counts as an insertion.
        for (const auto& [id, kind] : open_) (kind == RevisionKind::Delete ? del : ins) = true;
        if (ins) inserted_ += text;
        if (del) deleted_ += text;
        for (Comment& c : comments_)
            if (!c.id.empty()) c.range += text;
    }
    void paragraph(const tavrinel_text_model::Paragraph& p) {
        for (const Inline& i : p.inlines) {
            if (const auto* t = i.as<Inline::Text>()) {
                emit(t->text);
            } else if (i.as<Inline::Break>() || i.as<Inline::Tab>()) {
                emit(" ");
            } else if (const auto* r = i.as<Inline::RevisionStart>()) {
                // The revision opens before the space is emitted and, below, closes after it, so
                // both spaces fall inside the change. Two separate insertions "a" and "b"
                // therefore give "a b", not "ab".
                open_[r->revision.id] = r->revision.kind;
                emit(" ");
            } else if (const auto* r = i.as<Inline::RevisionEnd>()) {
                emit(" ");
                open_.erase(r->id);
            } else if (const auto* n = i.as<Inline::NoteRef>()) {
                const auto& notes = n->endnote ? doc_.endnotes : doc_.footnotes;
                // A reference without an id, or with one that is not in the chosen map, yields
                // "(missing)", which shows up in the comparison instead of the note being dropped.
                auto at = n->id ? notes.find(*n->id) : notes.end();
                notes_.push_back(at == notes.end() ? "(missing)" : story_text(at->second));
            } else if (const auto* c = i.as<Inline::CommentStart>()) {
                auto at = doc_.comments.find(c->id);
                comments_.push_back({c->id, at == doc_.comments.end() ? "(missing)" : at->second.author,
                                     at == doc_.comments.end() ? "" : story_text(at->second.blocks), ""});
            } else if (const auto* c = i.as<Inline::CommentEnd>()) {
                for (Comment& open : comments_)
                    if (open.id == c->id) open.id.clear();
            }
        }
        // The paragraph's end counts as a space for every change and comment still open.
        emit(" ");
    }
};

// Tracked changes, notes and comments: a DOCX our writer wrote, converted to
// ODT by LibreOffice, reads here as pandoc reads the DOCX. White space and
// paragraph ends count as one space on both sides; the paragraph marks of
// changes are not compared (pandoc does not show them).
TEST(PandocReferenceTest, ChangesNotesAndCommentsOfLibreOfficeConversions) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    const std::filesystem::path folder = std::filesystem::path(TAVRINEL_TEST_DATA) / "docx-changes";
    for (const char* name : {"changes"}) {
        // With --track-changes=all pandoc keeps insertions, deletions and comments in its output;
        // by default it accepts the changes and drops the comments.
        auto answer = reference::run("pandoc -f docx -t json --track-changes=all '" + (folder / name).string() +
                                     ".docx' | /usr/bin/python3 '" + reference::data_script("pandoc_changes.py") + "'");
        ASSERT_EQ(answer.status, 0) << answer.out;
        std::vector<std::string> expected;
        std::istringstream text(answer.out);
        for (std::string line; std::getline(text, line);) expected.push_back(line);
        // The two sides read different files: pandoc the .docx, our reader the .lo.odt made from
        // it.
        auto got = read_support::drive_file(folder / (std::string(name) + ".lo.odt"));
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        EXPECT_EQ(ChangeFacts(got->doc).lines(), expected) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
