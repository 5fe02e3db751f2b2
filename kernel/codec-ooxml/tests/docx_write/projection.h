#pragma once
// A document as lines that survive a write and a read where the markup may
// change: per paragraph its style and alignment, then its content in groups
// of equal attribution (the link it is in, the changes it is in, the run
// formatting as DOCX holds it), so ranges closed and reopened around
// another one read the same as the single range they stand for.

#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "reference_view.h"
#include "writer_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace docx_write_test {

inline std::string format_key(const CharProps& c) {
    auto flag = [](const std::optional<bool>& v) { return v ? (*v ? "1" : "0") : "-"; };
    std::string key = std::string(flag(c.bold)) + flag(c.italic);
    key += c.size ? std::to_string(codec_ooxml::docx_write::half_points(*c.size)) : "-";
    if (c.highlight) key += *c.highlight ? std::string(codec_ooxml::docx_write::highlight_name(**c.highlight)) : "none";
    if (c.style) key += "s=" + clean(*c.style);
    // A typeface of nothing but characters XML cannot carry is written empty, and an empty one reads as none.
    if (c.fonts && c.fonts->ascii && !clean(*c.fonts->ascii).empty()) key += "f=" + clean(*c.fonts->ascii);
    return key;
}

struct Projector {
    std::vector<std::string> lines;
    std::vector<std::string> links;  // the open link, when any (a stack of one)
    std::vector<std::pair<RevisionKind, std::string>> changes;
    std::vector<std::string> change_labels;

    std::string where() const {
        std::string out = links.empty() ? "" : " link=" + links.back();
        for (const auto& l : change_labels) out += " " + l;
        return out;
    }
    void add(const std::string& what) {
        const std::string line = what + where();
        // Equal neighbours join, as runs of equal formatting do.
        if (what.starts_with("t ") && !lines.empty() && lines.back().starts_with("t ")) {
            const std::string prev = lines.back();
            const size_t a = prev.find('\x02'), b = line.find('\x02');
            if (a != std::string::npos && b != std::string::npos && prev.substr(a) == line.substr(b)) {
                lines.back() = prev.substr(0, a) + line.substr(2, b - 2) + prev.substr(a);
                return;
            }
        }
        lines.push_back(line);
    }

    void paragraph(const Paragraph& p) {
        links.clear();
        changes.clear();
        change_labels.clear();
        std::string head = "p style=" + (p.style ? clean(*p.style) : "-");
        lines.push_back(head);
        for (const Inline& i : p.inlines) item(i);
    }

    void item(const Inline& i) {
        if (const auto* t = i.as<Inline::Text>()) {
            if (!t->text.empty()) add("t " + t->text + "\x02" + format_key(t->props));
        } else if (i.as<Inline::Tab>()) {
            add("tab");
        } else if (const auto* b = i.as<Inline::Break>()) {
            add("break " + std::to_string(static_cast<int>(b->kind)));
        } else if (const auto* pic = i.as<Inline::Picture>()) {
            add("picture " + pic->media + (pic->anchor ? " anchored" : ""));
        } else if (const auto* f = i.as<Inline::Field>()) {
            add("field " + std::to_string(static_cast<int>(f->kind)));
        } else if (const auto* s = i.as<Inline::Shape>()) {
            add("shape");
            Projector inner;
            for (const Block& b : s->shape->blocks)
                if (const auto* p = b.paragraph()) inner.paragraph(*p);
            for (const auto& l : inner.lines) lines.push_back("  " + l);
        } else if (const auto* fs = i.as<Inline::FieldStart>()) {
            add("field-start " + clean(fs->code));
        } else if (i.as<Inline::FieldSeparator>()) {
            add("field-separator");
        } else if (i.as<Inline::FieldEnd>()) {
            add("field-end");
        } else if (const auto* l = i.as<Inline::LinkStart>()) {
            links = {(l->target.kind == LinkTarget::Kind::Url ? "url:" : "mark:") + clean(l->target.text) +
                     (clean(l->tooltip).empty() ? "" : " tip:" + clean(l->tooltip))};
        } else if (i.as<Inline::LinkEnd>()) {
            links.clear();
        } else if (const auto* bs = i.as<Inline::BookmarkStart>()) {
            add("bookmark " + std::to_string(bs->id) + " " + clean(bs->name));
        } else if (const auto* be = i.as<Inline::BookmarkEnd>()) {
            add("bookmark-end " + std::to_string(be->id));
        } else if (const auto* rs = i.as<Inline::RevisionStart>()) {
            const Revision& r = rs->revision;
            changes.emplace_back(r.kind, r.id);
            change_labels.push_back("change" + std::to_string(static_cast<int>(r.kind)) + ":" + clean(r.author) + "@" +
                                    (r.date ? clean(*r.date) : "-"));
        } else if (const auto* re = i.as<Inline::RevisionEnd>()) {
            for (size_t k = changes.size(); k-- > 0;)
                if (changes[k].first == re->kind && changes[k].second == re->id) {
                    changes.erase(changes.begin() + static_cast<ptrdiff_t>(k));
                    change_labels.erase(change_labels.begin() + static_cast<ptrdiff_t>(k));
                    break;
                }
        }
    }

    void blocks(const std::vector<Block>& list) {
        for (const Block& b : list) {
            if (const auto* p = b.paragraph())
                paragraph(*p);
            else if (const auto* t = b.table())
                for (const TableRow& r : t->rows)
                    for (const TableCell& c : r.cells) {
                        lines.push_back("cell");
                        blocks(c.blocks);
                    }
        }
    }
};

// `written`: the model as a package holds it, where a section that ends in a
// table or holds no block gets a paragraph of its own for its properties.
inline std::vector<std::string> project(const Document& doc, bool written = false) {
    Projector p;
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        p.lines.push_back("section");
        p.blocks(s.blocks);
        if (written && i + 1 < doc.sections.size() && (s.blocks.empty() || s.blocks.back().table()))
            p.lines.push_back("p style=-");
    }
    return p.lines;
}

}  // namespace docx_write_test
