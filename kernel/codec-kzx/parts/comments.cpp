/*
 * Turns the model's comments into XML and back, with author names kept in a separate numbered
 * list. On writing, `comments_el` rebuilds the list with `authors` and refers to entries by
 * position, so `authors_el` must be given the list of the same, unchanged document. On reading,
 * the author map has to exist first, since `read_comments` resolves each author through it.
 */
#include "codec-kzx/parts/comments.h"

#include <algorithm>

namespace codec_kzx::comments {

namespace {

// Flattens nested comments into one map: each call handles one level and recurses with its own id
// as `enclosing`. A comment without an "id" is dropped together with everything nested in it.
void walk(const Element& element, const std::optional<std::string>& enclosing, const AuthorMap& authors,
          CommentMap& out) {
    for (const Element& e : element.children_named("m:comment")) {
        auto id_text = e.attr("id");
        if (!id_text) continue;
        xml::Reader r(e);
        std::string id = xml::style_id_in(*id_text);
        Comment c;
        auto author = r.text("author");
        // The exact name wins over the list. An id the list lacks becomes the name itself: "a2"
        // with only "a1" listed gives the author "a2".
        if (auto exact = r.x("author-text"))
            c.author = *exact;
        else if (auto it = authors.find(author.value_or("")); it != authors.end())
            c.author = it->second;
        else
            c.author = author.value_or("");
        c.initials = r.text("initials").value_or("");
        c.date = r.text("date");
        auto resolved = e.attr("resolved");
        c.resolved = resolved == "1" || resolved == "true";
        c.blocks = content::read_blocks(e);
        // An explicit parent overrides the nesting; top-level comments without one get no parent.
        if (auto parent = e.attr("parent"))
            c.parent = xml::style_id_in(*parent);
        else
            c.parent = enclosing;
        // Has to come before the insert, which moves `id` away. On a duplicate id the later insert
        // replaces the earlier, so an outer comment beats one nested in it.
        walk(e, id, authors, out);
        out.insert_or_assign(std::move(id), std::move(c));
    }
}

}  // namespace

std::vector<std::string> authors(const Document& doc) {
    std::vector<std::string> out;
    for (const auto& [id, c] : doc.comments)
        if (std::ranges::find(out, c.author) == out.end()) out.push_back(c.author);
    return out;
}

Element authors_el(const std::vector<std::string>& authors) {
    Element e{"m:authors"};
    for (std::size_t i = 0; i < authors.size(); ++i) {
        xml::Attrs a;
        a.set("id", "a" + std::to_string(i + 1));
        a.set("name", authors[i]);
        e.children.emplace_back(std::move(a).into_el("m:author"));
    }
    return e;
}

Element comments_el(const Document& doc, const content::NameMap& names) {
    std::vector<std::string> list = authors(doc);
    Element root{"m:comments"};
    for (const auto& [id, c] : doc.comments) {
        xml::Attrs a;
        a.set("id", xml::local_id_out(id));
        // The search cannot miss, as `list` was built from these same comments. Index 1 gives
        // "a2", matching the numbering in `authors_el`.
        auto n = std::ranges::find(list, c.author) - list.begin() + 1;
        a.set("author", "a" + std::to_string(n));
        // The author list stays plain metadata; a name XML cannot carry
        // travels exactly with each of its comments.
        if (!xml::fits_xml(c.author)) a.x("author-text", c.author);
        if (c.date) a.text("date", *c.date);
        if (c.resolved) a.set("resolved", "1");
        if (c.parent) a.set("parent", xml::local_id_out(*c.parent));
        if (!c.initials.empty()) a.text("initials", c.initials);
        Element e = std::move(a).into_el("m:comment");
        content::put_blocks(e, c.blocks, names);
        root.children.emplace_back(std::move(e));
    }
    return root;
}

AuthorMap read_authors(const Element& meta_root) {
    AuthorMap out;
    const Element* list = meta_root.child("m:authors");
    if (!list) return out;
    for (const Element& a : list->children_named("m:author")) {
        auto id = a.attr("id");
        auto name = a.attr("name");
        if (id && name) out.insert_or_assign(std::string(*id), std::string(*name));
    }
    return out;
}

CommentMap read_comments(const Element& root, const AuthorMap& authors) {
    CommentMap out;
    walk(root, std::nullopt, authors, out);
    return out;
}

}  // namespace codec_kzx::comments
