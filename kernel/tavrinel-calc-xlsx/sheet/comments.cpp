/*
 * Builds the map of cell comments from a comments part: the author list is read first, then each
 * comment looks up its author by position and gathers its text through plain_text.
 */
#include "tavrinel-calc-xlsx/sheet/comments.h"

#include <vector>

#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::comments {

using tavrinel_xml::Element;

namespace {

// Every "x:t" under the text element, depth first, each element before its
// children; a stack rather than recursion, whatever the nesting.
std::string plain_text(const Element& text) {
    std::string out;
    std::vector<const Element*> stack{&text};
    while (!stack.empty()) {
        const Element* e = stack.back();
        stack.pop_back();
        if (e->name == "x:t") out += xml_text::x_decoded(e->text());
        // Children are pushed last to first, so the first one is popped next and the text keeps
        // document order.
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
            if (const Element* child = it->element()) stack.push_back(child);
        }
    }
    return out;
}

}  // namespace

CommentMap read(const Element& root) {
    std::vector<std::string> authors;
    if (const Element* list = root.child("x:authors")) {
        // An empty author still takes a place, because authorId is a 0-based position in this
        // list.
        for (const Element& a : list->children_named("x:author")) authors.push_back(xml_text::x_decoded(a.text()));
    }
    CommentMap out;
    const Element* list = root.child("x:commentList");
    if (!list) return out;
    for (const Element& c : list->children_named("x:comment")) {
        auto ref = c.attr("ref");
        if (!ref) continue;
        // The reference may be an area; "B2:C3" puts the comment on B2.
        auto cell = tavrinel_calc::ast::parse_cell(ref->substr(0, ref->find(':')));
        if (!cell) continue;
        Comment comment;
        auto id = c.attr("authorId");
        auto index = id ? numbers::unsigned_as<std::uint64_t>(*id) : std::nullopt;
        // A missing, unreadable or too large id leaves the author empty and keeps the comment.
        if (index && *index < authors.size()) comment.author = authors[*index];
        if (const Element* text = c.child("x:text")) comment.text = plain_text(*text);
        out.insert_or_assign(std::pair{std::uint32_t(cell->row.index), std::uint32_t(cell->col.index)},
                             std::move(comment));
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::comments
