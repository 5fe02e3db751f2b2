// Paragraphs written as short token strings, and a checker that lists every
// range marker without a partner. The checker follows the pairing rules the
// way a reader of a stored file would, not the repair code's own scan.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-edit/core/history.h"
#include "tavrinel-edit/core/path.h"

namespace tavrinel_edit::path {

// Readable failure messages: "body0/t1r0c0/p2@5".
inline std::string describe(const Pos& p) {
    std::ostringstream out;
    // One branch per kind of root; the last else takes what is left, so a further kind needs a
    // branch of its own before it. Header and footer slots are cast to int to print as numbers.
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, Body>)
                out << "body" << r.section;
            else if constexpr (std::is_same_v<R, Header>)
                out << "header" << r.section << "." << int(r.slot);
            else if constexpr (std::is_same_v<R, Footer>)
                out << "footer" << r.section << "." << int(r.slot);
            else if constexpr (std::is_same_v<R, Footnote>)
                out << "footnote:" << r.id;
            else
                out << "endnote:" << r.id;
        },
        p.para.container.root);
    // One piece per table cell on the way down, so a paragraph in a nested table prints several
    // and one directly in the body prints none.
    for (const auto& c : p.para.container.cells) out << "/t" << c.block << "r" << c.row << "c" << c.cell;
    out << "/p" << p.para.index << "@" << p.offset;
    return out.str();
}
// GoogleTest finds PrintTo by the namespace of the argument's type, so it has to stand next to Pos
// here and can't move to the testing namespace.
inline void PrintTo(const Pos& p, std::ostream* os) {
    *os << describe(p);
}
// Prints the position at offset 0, so a paragraph path also ends in "@0".
inline void PrintTo(const ParaPath& p, std::ostream* os) {
    *os << describe(p.at(0));
}

}  // namespace tavrinel_edit::path

namespace tavrinel_edit::history {
// In the history namespace for the same reason: that is where Selection is declared.
inline void PrintTo(const Selection& s, std::ostream* os) {
    *os << path::describe(s.anchor) << " -> " << path::describe(s.focus);
}
}  // namespace tavrinel_edit::history

namespace tavrinel_edit::testing {

namespace tm = tavrinel_text_model;
using I = tm::Inline;

// Tokens, separated by spaces:
//   F  Fd  S  E     field begin (Fd: marked dirty), separator, end
//   L  /L           hyperlink start and end
//   B7  /B7         bookmark 7 start and end
//   C:x  /C:x  R:x  comment x start, end and reference mark
//   I:5  /I:5  D:5  /D:5   insertion and deletion change 5, start and end
//   anything else   text
inline tm::Inline token(std::string_view t) {
    // The part of the token after a prefix of n characters, copied because the inlines own their
    // strings.
    auto rest = [&](std::size_t n) { return std::string(t.substr(n)); };
    if (t == "F" || t == "Fd") {
        I::FieldStart f;
        f.code = "PAGE";
        f.dirty = t == "Fd";
        return f;
    }
    if (t == "S") return I::FieldSeparator{};
    if (t == "E") return I::FieldEnd{};
    if (t == "L") return I::LinkStart{{tm::LinkTarget::Kind::Url, "https://example.org/"}, "tip"};
    if (t == "/L") return I::LinkEnd{};
    // The digit after B is required so that a word like "Bold" stays text. "B7" gives id 7 and the
    // name "b7".
    if (t.size() > 1 && t[0] == 'B' && t[1] >= '0' && t[1] <= '9')
        return I::BookmarkStart{static_cast<std::uint32_t>(std::stoul(rest(1))), "b" + rest(1)};
    // What follows "/B" has to begin with a number, as std::stoul throws otherwise.
    if (t.starts_with("/B")) return I::BookmarkEnd{static_cast<std::uint32_t>(std::stoul(rest(2)))};
    if (t.starts_with("C:")) return I::CommentStart{rest(2)};
    if (t.starts_with("/C:")) return I::CommentEnd{rest(3)};
    if (t.starts_with("R:")) return I::CommentRef{rest(2), {}};
    // Insertions and deletions differ only in their kind. The first letter decides it, and the
    // rest after the colon is the id.
    if (t.starts_with("I:") || t.starts_with("D:")) {
        tm::Revision r{t[0] == 'I' ? tm::RevisionKind::Insert : tm::RevisionKind::Delete, rest(2), "ann", {}, {}};
        return I::RevisionStart{r};
    }
    if (t.starts_with("/I:")) return I::RevisionEnd{tm::RevisionKind::Insert, rest(3)};
    if (t.starts_with("/D:")) return I::RevisionEnd{tm::RevisionKind::Delete, rest(3)};
    return I::Text{std::string(t), {}};
}

// Splits at white space, which is then gone, so text made this way never contains a space. Each
// word becomes its own run: "ab cd" gives two runs that render prints as "abcd". An empty string
// gives a paragraph without inlines.
inline tm::Paragraph para(std::string_view tokens) {
    tm::Paragraph p;
    std::istringstream in{std::string(tokens)};
    for (std::string t; in >> t;) p.inlines.push_back(token(t));
    return p;
}

// Makes one paragraph block per string, in order. The views are only read during the call.
inline std::vector<tm::Block> blocks(std::initializer_list<std::string_view> paras) {
    std::vector<tm::Block> out;
    for (auto p : paras) out.emplace_back(para(p));
    return out;
}

// A table of rows of cells, each cell given by its blocks.
inline tm::Block table(std::vector<std::vector<std::vector<tm::Block>>> rows) {
    // The rows come by value, so the cells' blocks can be moved into the table instead of copied.
    tm::Table t;
    for (auto& r : rows) {
        tm::TableRow row;
        for (auto& cell : r) {
            tm::TableCell c;
            c.blocks = std::move(cell);
            row.cells.push_back(std::move(c));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// A comment with one paragraph of text. Without a parent it stands alone; with one it is a reply
// to the comment of that id.
inline tm::Comment comment(std::optional<std::string> parent = std::nullopt) {
    tm::Comment c;
    c.author = "ann";
    c.blocks = blocks({"note"});
    c.parent = std::move(parent);
    return c;
}

// The token form of a paragraph, adjacent text runs joined.
inline std::string render(const tm::Paragraph& p) {
    std::string out;
    // True while the last thing written was text, so that the next run is appended without a
    // space. Any marker sets it back to false.
    bool text = false;
    auto word = [&](std::string w) {
        if (!out.empty()) out += ' ';
        out += w;
        text = false;
    };
    for (const auto& item : p.inlines) {
        if (auto* t = item.as<I::Text>()) {
            // Calling word with an empty string writes only the separating space, and the text
            // follows directly. The runs "ab" and "cd" before a link start thus give "abcd L", not
            // "ab cd L".
            if (!text) word("");
            out += t->text;
            text = true;
        } else if (auto* f = item.as<I::FieldStart>())
            word(f->dirty ? "Fd" : "F");
        else if (item.as<I::FieldSeparator>())
            word("S");
        else if (item.as<I::FieldEnd>())
            word("E");
        else if (item.as<I::LinkStart>())
            word("L");
        else if (item.as<I::LinkEnd>())
            word("/L");
        else if (auto* b = item.as<I::BookmarkStart>())
            word("B" + std::to_string(b->id));
        else if (auto* b = item.as<I::BookmarkEnd>())
            word("/B" + std::to_string(b->id));
        else if (auto* c = item.as<I::CommentStart>())
            word("C:" + c->id);
        else if (auto* c = item.as<I::CommentEnd>())
            word("/C:" + c->id);
        else if (auto* c = item.as<I::CommentRef>())
            word("R:" + c->id);
        else if (auto* r = item.as<I::RevisionStart>())
            word((r->revision.kind == tm::RevisionKind::Insert ? "I:" : "D:") + r->revision.id);
        else if (auto* r = item.as<I::RevisionEnd>())
            word((r->kind == tm::RevisionKind::Insert ? "/I:" : "/D:") + r->id);
        else
            word("?");
    }
    return out;
}

// Every place a range marker lacks its partner, as readable lines; empty
// when the document is sound. Also reports comment markers of comments the
// document does not hold, and, with `refs_required`, comments without a
// reference mark.
class MarkerChecker {
  public:
    // Keeps a reference to the document and no copy, so the document has to outlive the checker.
    explicit MarkerChecker(const tm::Document& doc) : doc_(doc) {}

    // Faults are collected in members that are not cleared, so use a checker for one call only; a
    // second call would list everything twice.
    std::vector<std::string> faults(bool refs_required) {
        // The bodies of all sections are checked as one story, so a field or bookmark may begin in
        // one section and end in a later one. Each header, footer and note is a story of its own,
        // and a range can't lead from one into another.
        std::vector<path::Root> body;
        for (std::uint64_t s = 0; s < doc_.sections.size(); ++s) body.emplace_back(path::Body{s});
        story("body", body);
        for (std::uint64_t s = 0; s < doc_.sections.size(); ++s) {
            using Slot = path::HeaderFooterSlot;
            for (auto slot : {Slot::Default, Slot::First, Slot::Even}) {
                story("header", {path::Header{s, slot}});
                story("footer", {path::Footer{s, slot}});
            }
        }
        for (const auto& [id, b] : doc_.footnotes) story("footnote", {path::Footnote{id}});
        for (const auto& [id, b] : doc_.endnotes) story("endnote", {path::Endnote{id}});
        // Has to come after all the stories, because they fill comment_ids_ and referenced_. A
        // comment may be anchored in the body or in a note, so neither check could be decided
        // earlier.
        for (const auto& id : comment_ids_)
            if (!doc_.comments.contains(id)) out_.push_back("marker of missing comment " + id);
        if (refs_required)
            for (const auto& [id, c] : doc_.comments)
                if (!referenced_.contains(id)) out_.push_back("comment " + id + " has no reference");
        return out_;
    }

  private:
    void story(const std::string& name, const std::vector<path::Root>& roots) {
        // Fields, bookmarks and comments are counted here, outside the paragraph loop, because
        // they may span paragraphs. Links and revisions are tracked inside it, because they have
        // to close in the paragraph where they open.
        int fields = 0;
        // Holds as many entries as fields are open, with the innermost last. Both are changed
        // together at each field start and matched end.
        std::vector<int> separators;  // per open field
        // For each id the number of starts and the number of ends, compared once the whole story
        // has been read.
        std::map<std::uint32_t, std::pair<int, int>> bookmarks;
        std::map<std::string, std::pair<int, int>> comments;
        for (const auto& root : roots)
            for (const auto& pp : path::paragraphs_of(doc_, root)) {
                // The path was just listed from the same document, so the lookup is dereferenced
                // without a check.
                const auto& inl = (*path::paragraph(doc_, pp))->inlines;
                bool link = false;
                std::vector<std::pair<tm::RevisionKind, std::string>> revs;
                for (const auto& item : inl) {
                    if (item.as<I::FieldStart>()) {
                        ++fields;
                        separators.push_back(0);
                    } else if (item.as<I::FieldSeparator>()) {
                        // The empty test comes first, so back() is not called without an open
                        // field. The separator is counted on the innermost field: in "F F S E S E"
                        // the inner count is dropped at the first end, and the outer field still
                        // gets its own first separator.
                        if (separators.empty() || ++separators.back() > 1) fault(name, "stray field separator");
                    } else if (item.as<I::FieldEnd>()) {
                        // An unmatched end is reported and skipped; popping would fail on an empty
                        // vector.
                        if (fields == 0)
                            fault(name, "field end without begin");
                        else
                            --fields, separators.pop_back();
                    } else if (item.as<I::LinkStart>()) {
                        // After a nested start the link still counts as one, so a single end
                        // closes it and the same mistake is not reported again at the paragraph
                        // end.
                        if (link) fault(name, "nested link start");
                        link = true;
                    } else if (item.as<I::LinkEnd>()) {
                        if (!link) fault(name, "link end without start");
                        link = false;
                    } else if (auto* r = item.as<I::RevisionStart>()) {
                        revs.emplace_back(r->revision.kind, r->revision.id);
                    } else if (auto* r = item.as<I::RevisionEnd>()) {
                        // Revisions must close in reverse order with the same kind and id. In "I:5
                        // D:6 /I:5" the end meets D:6, is reported and removes nothing, so both
                        // are also reported as left open at the paragraph end.
                        if (revs.empty() || revs.back() != std::pair{r->kind, r->id})
                            fault(name, "revision end out of nesting");
                        else
                            revs.pop_back();
                    } else if (auto* b = item.as<I::BookmarkStart>()) {
                        ++bookmarks[b->id].first;
                    } else if (auto* b = item.as<I::BookmarkEnd>()) {
                        ++bookmarks[b->id].second;
                    } else if (auto* c = item.as<I::CommentStart>()) {
                        ++comments[c->id].first;
                        comment_ids_.insert(c->id);
                    } else if (auto* c = item.as<I::CommentEnd>()) {
                        ++comments[c->id].second;
                        comment_ids_.insert(c->id);
                    } else if (auto* c = item.as<I::CommentRef>()) {
                        // A reference mark is not an end of the range: a comment with a mark but
                        // no start and end passes. It does count for the refs_required check.
                        referenced_.insert(c->id);
                        comment_ids_.insert(c->id);
                    }
                }
                if (link) fault(name, "link left open at paragraph end");
                if (!revs.empty()) fault(name, "revision left open at paragraph end");
            }
        // One line per story, however many fields are open.
        if (fields) fault(name, "field left open");
        // Compares whether each side occurs at all, not how often or in which order.
        for (const auto& [id, n] : bookmarks)
            if ((n.first == 0) != (n.second == 0)) fault(name, "bookmark " + std::to_string(id) + " has one end only");
        for (const auto& [id, n] : comments)
            if ((n.first == 0) != (n.second == 0)) fault(name, "comment " + id + " anchored at one end only");
    }

    void fault(const std::string& story, const std::string& what) { out_.push_back(story + ": " + what); }

    const tm::Document& doc_;
    std::vector<std::string> out_;
    // Ids of all comment markers met in any story. As a set it reports a missing comment once,
    // even if its start, end and reference mark are all present.
    std::set<std::string> comment_ids_;
    std::set<std::string> referenced_;
};

// The checker lives only for this expression, which is enough because faults returns its list by
// value. Pass false for documents whose comments may lack a reference mark.
inline std::vector<std::string> marker_faults(const tm::Document& doc, bool refs_required = true) {
    return MarkerChecker(doc).faults(refs_required);
}

}  // namespace tavrinel_edit::testing
