// The comment anchors and reference marks of the body (all sections, table
// cells entered), counted per comment id, the replies of every comment and
// the comments without a reference in the body: kept in step with the edits
// applied, so that taking a comment's reference with Backspace finds out
// whether the comment goes without reading the story, and finds its anchors
// by looking near the edit; and so that a deletion of most of the body can
// tell which comments stay from what is left.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::memo {

namespace tm = tavrinel_text_model;

struct CommentMarks {
    std::uint64_t starts = 0;
    std::uint64_t ends = 0;
    std::uint64_t refs = 0;
    std::uint64_t total() const { return starts + ends + refs; }
    // What the repair scan removes when no reference went with the edit:
    // anchors on one side only of a comment that still has a reference.
    bool orphaned() const { return refs >= 1 && (starts == 0) != (ends == 0); }
    bool operator==(const CommentMarks&) const = default;
};

class CommentIndex {
  public:
    static CommentIndex of(const tm::Document& doc);
    // Counts the document afresh into the same map of marks: the ids it still
    // holds are neither freed nor made again, so relearning after a small
    // outside change does not make every entry anew. The replies and the
    // comments without a reference are listed afresh.
    void recount(const tm::Document& doc);
    // After an edit was applied to `doc`, with the inverse it returned.
    void note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc);
    CommentMarks marks(std::string_view id) const;
    // The ids of the comments whose parent is `id`.
    std::span<const std::string> replies(std::string_view id) const;
    // The comments of the document that no reference mark of the body names.
    const std::set<std::string, std::less<>>& unreferenced() const { return unreferenced_; }
    bool operator==(const CommentIndex&) const = default;

  private:
    void count(const std::vector<tm::Inline>& list, int delta, const tm::Document& doc);
    void count(std::span<const tm::Block> list, int delta, const tm::Document& doc);
    void relate(const std::string& id, const tm::Comment* comment, bool add);
    // Replies and unreferenced comments afresh from the document's comments.
    void relate_all(const tm::Document& doc);

    std::map<std::string, CommentMarks, std::less<>> marks_;                // ids with any mark in the body
    std::map<std::string, std::vector<std::string>, std::less<>> replies_;  // parent -> replies, sorted
    std::set<std::string, std::less<>> unreferenced_;
};

}  // namespace tavrinel_edit::memo
