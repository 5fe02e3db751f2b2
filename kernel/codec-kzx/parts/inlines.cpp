/*
 * Turns the flat list of inline items into nested paragraph XML and back. put_inlines runs an
 * InlineWriter, which keeps links and tracked changes that are still open on a stack and attaches
 * each to its parent when it closes. read_inlines walks the children, and read_element, read_link
 * and read_revision call it again for nested content, appending to one shared output list. Starts
 * and ends that do not nest are marked with "open" and "orphan-end" entries, from which the reader
 * restores the item order.
 */
#include "codec-kzx/parts/inlines.h"

#include "codec-kzx/parts/fields.h"
#include "codec-kzx/parts/graphics.h"
#include "codec-kzx/parts/properties.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

#include <charconv>
#include <variant>

namespace codec_kzx::content {

namespace {

using tavrinel_text_model::BreakType;
using tavrinel_text_model::LinkTarget;
using tavrinel_text_model::Revision;
using tavrinel_text_model::RevisionKind;
using xml::Node;

// Offset basis and prime of the 32-bit FNV-1a hash. Other values would change the ids that
// bookmark_id derives from text.
constexpr std::uint32_t FNV_OFFSET = 0x811C9DC5;
constexpr std::uint32_t FNV_PRIME = 0x01000193;

std::string_view revision_name(RevisionKind k) {
    switch (k) {
        case RevisionKind::Delete:
            return "t:del";
        case RevisionKind::MoveFrom:
            return "t:move-from";
        case RevisionKind::MoveTo:
            return "t:move-to";
        case RevisionKind::Insert:
            break;
    }
    return "t:ins";
}

// Reverse of revision_name. An empty result lets read_element go on to the other element names.
std::optional<RevisionKind> revision_kind(std::string_view name) {
    if (name == "t:ins") return RevisionKind::Insert;
    if (name == "t:del") return RevisionKind::Delete;
    if (name == "t:move-from") return RevisionKind::MoveFrom;
    if (name == "t:move-to") return RevisionKind::MoveTo;
    return std::nullopt;
}

// An element still open while a paragraph is written: a link or a tracked
// change. Its attributes stay a builder so that closing it unterminated can
// still add the "open" entry.
struct Open {
    std::string name;
    xml::Attrs attrs;
    std::vector<Node> children;
    // Tells a link from a tracked change; kind and id below have meaning just for a change.
    bool link = false;
    RevisionKind kind = RevisionKind::Insert;
    // The id as the model has it, for comparison with the one in a RevisionEnd; the attributes
    // hold the converted form.
    std::string id;
};

// Call write for each item in order and then finish once: an open element reaches the paragraph
// only when it is closed, so without finish its content would be lost. The paragraph and the name
// map are held by reference and have to outlive the writer.
class InlineWriter {
  public:
    InlineWriter(Element& paragraph, const NameMap& names) : paragraph_(paragraph), names_(names) {}

    void write(const Inline& item);
    void finish() {
        while (!stack_.empty()) close(true);
    }

  private:
    void push_current(Node node) {
        (stack_.empty() ? paragraph_.children : stack_.back().children).push_back(std::move(node));
    }
    void close(bool unterminated) {
        // Taken off the stack first, so that push_current puts the finished element into its
        // parent and not into itself.
        Open open = std::move(stack_.back());
        stack_.pop_back();
        if (unterminated) open.attrs.x("open", "1");
        Element e = std::move(open.attrs).into_el(open.name);
        e.children = std::move(open.children);
        push_current(std::move(e));
    }
    void link_start(const Inline::LinkStart& l);
    void link_end();
    void revision_end(const Inline::RevisionEnd& r);

    Element& paragraph_;
    const NameMap& names_;
    std::vector<Open> stack_;
};

Element run_el(const CharProps& props) {
    xml::Attrs a;
    props::put_char(props, a);
    return std::move(a).into_el("t:r");
}

// Upper-case hexadecimal, at least four digits.
std::string sym_code(char32_t c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Six steps of four bits cover U+10FFFF. Leading zeros are skipped above the lowest four
    // digits: 1 gives "0001" and 0x1F600 gives "1F600".
    for (int shift = 20; shift >= 0; shift -= 4)
        if ((c >> shift) != 0 || shift < 16) out += digits[(c >> shift) & 15];
    return out;
}

// Text into run children; characters XML cannot carry become "t:sym".
void put_text(Element& run, std::string_view text) {
    // start marks the text not yet written. For "a", U+0001, "b" the run gets "a", a t:sym with
    // "0001" and then "b". Empty text leaves the run without children, which read_run turns back
    // into an empty text item.
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t at = pos;
        auto b = static_cast<unsigned char>(text[pos]);
        char32_t c = b < 0x80 ? (++pos, b) : tavrinel_unicode::utf::next_utf8(text, pos);
        if (xml::xml_char(c)) continue;
        if (at > start) run.children.emplace_back(std::string(text.substr(start, at - start)));
        xml::Attrs a;
        a.set("char", sym_code(c));
        run.children.emplace_back(std::move(a).into_el("t:sym"));
        start = pos;
    }
    if (text.size() > start) run.children.emplace_back(std::string(text.substr(start)));
}

Element note_ref_el(const Inline::NoteRef& n) {
    xml::Attrs a;
    props::put_char(n.props, a);
    if (n.custom_mark) a.x("note-custom", "1");
    // Needed only without an id: t:note-ref has its own kind attribute, while t:note-mark has none
    // and leaves the kind to the run.
    if (!n.id && n.endnote) a.x("note-kind", "endnote");
    Element run = std::move(a).into_el("t:r");
    if (n.id) {
        xml::Attrs r;
        r.set("kind", n.endnote ? "endnote" : "footnote");
        r.text("ref", *n.id);
        run.children.emplace_back(std::move(r).into_el("t:note-ref"));
    } else {
        run.children.emplace_back(Element{"t:note-mark"});
    }
    return run;
}

Element ref_el(std::string_view name, std::string_view attr, std::string value) {
    xml::Attrs a;
    a.set(attr, std::move(value));
    return std::move(a).into_el(name);
}

void InlineWriter::link_start(const Inline::LinkStart& l) {
    // A link that is innermost when the next one starts is closed as unterminated, so links do not
    // nest directly. The "open" entry keeps the reader from adding a LinkEnd that was not in the
    // list.
    if (!stack_.empty() && stack_.back().link) close(true);
    Open open;
    open.name = "t:link";
    open.link = true;
    if (l.target.kind == LinkTarget::Kind::Bookmark) {
        open.attrs.text("href", "#" + l.target.text);
    } else {
        open.attrs.text("href", l.target.text);
        // Marks a URL that begins with "#", which read_link would otherwise take for a bookmark.
        if (l.target.text.starts_with('#')) open.attrs.x("target", "url");
    }
    if (!l.tooltip.empty()) open.attrs.text("tooltip", l.tooltip);
    stack_.push_back(std::move(open));
}

// Closes a link only when it is innermost. For LinkStart, RevisionStart, LinkEnd, RevisionEnd the
// link's end becomes an orphan inside the change and the link itself is later closed as open,
// which reads back in the same order.
void InlineWriter::link_end() {
    if (!stack_.empty() && stack_.back().link) {
        close(false);
        return;
    }
    xml::Attrs a;
    a.set("href", "");
    a.x("orphan-end", "1");
    push_current(std::move(a).into_el("t:link"));
}

// An end that does not close the innermost change is kept as an orphan end,
// so that no change grows past its own end on the way back.
void InlineWriter::revision_end(const Inline::RevisionEnd& r) {
    // The link test is needed because a link leaves kind at its default of Insert and id empty,
    // which a change could match.
    if (!stack_.empty() && !stack_.back().link && stack_.back().kind == r.kind && stack_.back().id == r.id) {
        close(false);
        return;
    }
    xml::Attrs a;
    a.set("id", xml::local_id_out(r.id));
    a.x("orphan-end", "1");
    push_current(std::move(a).into_el(revision_name(r.kind)));
}

// The chain has no final else, so an Inline alternative without a branch here still compiles and
// writes nothing.
void InlineWriter::write(const Inline& item) {
    std::visit(
        [&]<class T>(const T& v) {
            if constexpr (std::is_same_v<T, Inline::LinkStart>) {
                link_start(v);
            } else if constexpr (std::is_same_v<T, Inline::LinkEnd>) {
                link_end();
            } else if constexpr (std::is_same_v<T, Inline::RevisionStart>) {
                const Revision& rev = v.revision;
                Open open;
                open.name = revision_name(rev.kind);
                open.kind = rev.kind;
                open.id = rev.id;
                open.attrs.set("id", xml::local_id_out(rev.id));
                open.attrs.text("author", rev.author);
                if (rev.date) open.attrs.text("date", *rev.date);
                if (rev.move_id) open.attrs.set("move", xml::local_id_out(*rev.move_id));
                // Stays on the stack and gathers the following items until its end arrives or
                // finish runs.
                stack_.push_back(std::move(open));
            } else if constexpr (std::is_same_v<T, Inline::RevisionEnd>) {
                revision_end(v);
            } else if constexpr (std::is_same_v<T, Inline::Text>) {
                Element run = run_el(v.props);
                put_text(run, v.text);
                push_current(std::move(run));
            } else if constexpr (std::is_same_v<T, Inline::Tab>) {
                Element run = run_el(v.props);
                run.children.emplace_back(Element{"t:tab"});
                push_current(std::move(run));
            } else if constexpr (std::is_same_v<T, Inline::Break>) {
                Element run = run_el(v.props);
                run.children.emplace_back(ref_el("t:br", "kind",
                                                 v.kind == BreakType::Page     ? "page"
                                                 : v.kind == BreakType::Column ? "column"
                                                                               : "line"));
                push_current(std::move(run));
            } else if constexpr (std::is_same_v<T, Inline::NoteRef>) {
                push_current(note_ref_el(v));
            } else if constexpr (std::is_same_v<T, Inline::CommentRef>) {
                Element run = run_el(v.props);
                run.children.emplace_back(ref_el("t:comment-ref", "ref", xml::local_id_out(v.id)));
                push_current(std::move(run));
            } else if constexpr (std::is_same_v<T, Inline::CommentStart>) {
                push_current(ref_el("t:comment-start", "ref", xml::local_id_out(v.id)));
            } else if constexpr (std::is_same_v<T, Inline::CommentEnd>) {
                push_current(ref_el("t:comment-end", "ref", xml::local_id_out(v.id)));
            } else if constexpr (std::is_same_v<T, Inline::BookmarkStart>) {
                xml::Attrs a;
                // The "b" prefix is what lets bookmark_id recover the number.
                a.set("id", "b" + std::to_string(v.id));
                a.text("name", v.name);
                push_current(std::move(a).into_el("t:bookmark-start"));
            } else if constexpr (std::is_same_v<T, Inline::BookmarkEnd>) {
                push_current(ref_el("t:bookmark-end", "ref", "b" + std::to_string(v.id)));
            } else if constexpr (std::is_same_v<T, Inline::Field>) {
                push_current(field_el(v));
            } else if constexpr (std::is_same_v<T, Inline::FieldStart>) {
                push_current(field_start_el(v));
            } else if constexpr (std::is_same_v<T, Inline::FieldSeparator>) {
                push_current(Element{"t:field-sep"});
            } else if constexpr (std::is_same_v<T, Inline::FieldEnd>) {
                push_current(Element{"t:field-end"});
            } else if constexpr (std::is_same_v<T, Inline::Picture>) {
                push_current(picture_el(v, names_));
            } else if constexpr (std::is_same_v<T, Inline::Shape>) {
                push_current(shape_el(*v.shape, names_));
            } else if constexpr (std::is_same_v<T, Inline::Foreign>) {
                push_current(foreign_el(*v.foreign));
            }
        },
        item.value);
}

// True for white space with at least one line feed, the kind of text that indentation puts between
// elements. Spaces without a line feed are kept as content, and so is empty text.
bool layout_text(std::string_view text) {
    bool line_feed = false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (!tavrinel_unicode::props::is_white_space(c)) return false;
        line_feed |= c == '\n';
    }
    return line_feed;
}

void read_revision(const Element& e, RevisionKind kind, std::vector<Inline>& out) {
    xml::Reader r(e);
    std::string id = xml::style_id_in(e.attr("id").value_or(""));
    // Stands for an end alone, so neither a start nor content is read from it.
    if (r.x("orphan-end") == "1") {
        out.emplace_back(Inline::RevisionEnd{kind, std::move(id)});
        return;
    }
    Revision rev;
    rev.kind = kind;
    rev.id = id;
    rev.author = r.text("author").value_or("");
    rev.date = r.text("date");
    if (auto m = e.attr("move")) rev.move_id = xml::style_id_in(*m);
    out.emplace_back(Inline::RevisionStart{std::move(rev)});
    read_inlines(e, out);
    // An unterminated change gets no end, matching the list it was written from; read_link does
    // the same.
    if (r.x("open") != "1") out.emplace_back(Inline::RevisionEnd{kind, std::move(id)});
}

void read_link(const Element& e, std::vector<Inline>& out) {
    xml::Reader r(e);
    if (r.x("orphan-end") == "1") {
        out.emplace_back(Inline::LinkEnd{});
        return;
    }
    Inline::LinkStart link;
    std::string href = r.text("href").value_or("");
    // A leading "#" means a bookmark unless the target entry says "url": "#top" gives the bookmark
    // "top".
    if (href.starts_with('#') && r.x("target") != "url")
        link.target = LinkTarget{LinkTarget::Kind::Bookmark, href.substr(1)};
    else
        link.target = LinkTarget{LinkTarget::Kind::Url, std::move(href)};
    link.tooltip = r.text("tooltip").value_or("");
    out.emplace_back(std::move(link));
    read_inlines(e, out);
    if (r.x("open") != "1") out.emplace_back(Inline::LinkEnd{});
}

// Takes hexadecimal digits with an optional plus sign, which from_chars does not accept itself.
// Values from 0x110000 up and surrogates such as "D800" are refused, as they are not characters
// that UTF-8 can carry.
std::optional<char32_t> sym_char(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (v >= 0x110000 || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
}

// Elements with a name not tested here are skipped together with their content.
void read_element(const Element& e, std::vector<Inline>& out) {
    const std::string& n = e.name;
    if (n == "t:r") {
        read_run(e, out);
    } else if (auto kind = revision_kind(n)) {
        read_revision(e, *kind, out);
    } else if (n == "t:link") {
        read_link(e, out);
    } else if (n == "t:field") {
        read_field(e, out);
    } else if (n == "t:field-start") {
        out.push_back(read_field_start(e));
    } else if (n == "t:field-sep") {
        out.emplace_back(Inline::FieldSeparator{});
    } else if (n == "t:field-end") {
        out.emplace_back(Inline::FieldEnd{});
    } else if (n == "g:inline" || n == "g:anchor") {
        if (auto g = read_graphic(e)) out.push_back(std::move(*g));
    } else if (n == "t:control") {
        // The control leaves no trace in the list; its content is read as if it stood directly in
        // the parent.
        read_inlines(e, out);
    } else if (n == "t:note-ref") {
        // Outside a run there are no run properties or entries to take over, so props and the
        // custom mark keep their defaults.
        Inline::NoteRef note;
        note.id = xml::Reader(e).text("ref");
        note.endnote = e.attr("kind") == "endnote";
        out.emplace_back(std::move(note));
    } else if (n == "t:comment-start") {
        out.emplace_back(Inline::CommentStart{xml::style_id_in(e.attr("ref").value_or(""))});
    } else if (n == "t:comment-end") {
        out.emplace_back(Inline::CommentEnd{xml::style_id_in(e.attr("ref").value_or(""))});
    } else if (n == "t:bookmark-start") {
        out.emplace_back(
            Inline::BookmarkStart{bookmark_id(e.attr("id").value_or("")), xml::Reader(e).text("name").value_or("")});
    } else if (n == "t:bookmark-end") {
        out.emplace_back(Inline::BookmarkEnd{bookmark_id(e.attr("ref").value_or(""))});
    }
}

}  // namespace

void put_inlines(Element& paragraph, const std::vector<Inline>& inlines, const NameMap& names) {
    InlineWriter writer(paragraph, names);
    for (const Inline& item : inlines) writer.write(item);
    writer.finish();
}

void read_inlines(const Element& element, std::vector<Inline>& out) {
    for (const Node& child : element.children) {
        if (const std::string* text = child.text()) {
            // Passing the current size as floor rules out a merge, so loose text starts an item of
            // its own.
            if (!layout_text(*text)) push_text_inline(out, out.size(), *text, CharProps{});
            continue;
        }
        read_element(*child.element(), out);
    }
}

void read_run(const Element& run, std::vector<Inline>& out) {
    xml::Reader r(run);
    CharProps props = props::get_char(r);
    // An empty run still becomes an empty text item, so its properties are not lost.
    if (run.children.empty()) {
        out.emplace_back(Inline::Text{"", std::move(props)});
        return;
    }
    // Items before this index belong to earlier content. Text from this run does not merge into
    // them, so two neighbouring runs with equal properties stay two items.
    std::size_t floor = out.size();
    for (const Node& child : run.children) {
        if (const std::string* text = child.text()) {
            push_text_inline(out, floor, *text, props);
            continue;
        }
        const Element& e = *child.element();
        const std::string& n = e.name;
        if (n == "t:sym") {
            if (auto c = sym_char(e.attr("char").value_or(""))) {
                std::string s;
                tavrinel_unicode::utf::append_utf8(s, *c);
                push_text_inline(out, floor, s, props);
            }
        } else if (n == "t:tab") {
            out.emplace_back(Inline::Tab{props});
        } else if (n == "t:br") {
            auto kind = e.attr("kind");
            out.emplace_back(Inline::Break{kind == "column" ? BreakType::Column
                                           : kind == "page" ? BreakType::Page
                                                            : BreakType::Line,
                                           props});
        } else if (n == "t:nbhyphen") {
            // Both hyphen elements become ordinary characters of the text, and put_text writes
            // them back as text, not as elements.
            push_text_inline(out, floor, "\u2011", props);
        } else if (n == "t:soft-hyphen") {
            push_text_inline(out, floor, "\u00AD", props);
        } else if (n == "t:note-ref") {
            Inline::NoteRef note;
            note.id = xml::Reader(e).text("ref");
            note.props = props;
            note.custom_mark = r.x("note-custom") == "1";
            note.endnote = e.attr("kind") == "endnote";
            out.emplace_back(std::move(note));
        } else if (n == "t:note-mark") {
            Inline::NoteRef note;
            note.props = props;
            note.custom_mark = r.x("note-custom") == "1";
            // The mark element has no attributes, so kind and custom flag come from the run, where
            // note_ref_el put them.
            note.endnote = r.x("note-kind") == "endnote";
            out.emplace_back(std::move(note));
        } else if (n == "t:comment-ref") {
            out.emplace_back(Inline::CommentRef{xml::style_id_in(e.attr("ref").value_or("")), props});
        }
    }
}

// Extends the last item when it is text with equal properties and lies at or after floor,
// otherwise adds a new one. In a run, "a", t:sym "0001" and "b" thus join into one text again,
// while a tab between them keeps them apart.
void push_text_inline(std::vector<Inline>& out, std::size_t floor, std::string_view text, const CharProps& props) {
    if (out.size() > floor)
        if (auto* last = out.back().as<Inline::Text>(); last && last->props == props) {
            last->text.append(text);
            return;
        }
    out.emplace_back(Inline::Text{std::string(text), props});
}

// Reads "b12" as 12 and hashes the whole text, prefix included, when it is not of that form or the
// number does not parse. Equal text gives an equal id, so the start and end of a bookmark still
// match.
std::uint32_t bookmark_id(std::string_view v) {
    if (v.size() >= 2 && v[0] == 'b') {
        std::string_view digits = v.substr(1);
        if (digits.starts_with('+')) digits.remove_prefix(1);
        bool all_digits = !digits.empty();
        for (char c : digits) all_digits &= c >= '0' && c <= '9';
        if (all_digits)
            if (auto n = xml::parse_int<std::uint32_t>(digits)) return *n;
    }
    std::uint32_t h = FNV_OFFSET;
    // Exclusive or before the multiplication is what makes this FNV-1a; the product wraps modulo
    // 2^32, as unsigned arithmetic does.
    for (unsigned char b : v) h = (h ^ b) * FNV_PRIME;
    return h;
}

}  // namespace codec_kzx::content
