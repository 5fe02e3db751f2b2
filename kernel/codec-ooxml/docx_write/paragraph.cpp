// The paragraph and run writer of PartWriter.
#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/docx/ruby.h"
#include "codec-ooxml/docx/vml_group.h"
#include "codec-ooxml/docx_write/drawing.h"
#include "codec-ooxml/docx_write/part_writer.h"
#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

// The hyperlink and change elements open in one paragraph, outermost first.
// Closing one that is not innermost closes those inside it first and reopens
// them right after, with the same start tags, so the part stays well-formed
// and the text keeps its link and change marks.
struct PartWriter::Open {
    bool link = false;
    RevisionKind kind = RevisionKind::Insert;
    std::string id;
    std::string start;
    std::string_view end;
};

class PartWriter::Ranges {
  public:
    explicit Ranges(std::string& out) : out_(out) {}

    void open(Open o) {
        out_ += o.start;
        stack_.push_back(std::move(o));
    }
    bool link_open() const {
        for (const Open& o : stack_)
            if (o.link) return true;
        return false;
    }
    void close_link() {
        for (size_t i = stack_.size(); i-- > 0;)
            if (stack_[i].link) return close_at(i);
    }
    // Closes the innermost open change of this kind and id; false when none.
    bool close_change(RevisionKind kind, std::string_view id) {
        for (size_t i = stack_.size(); i-- > 0;)
            if (!stack_[i].link && stack_[i].kind == kind && stack_[i].id == id) {
                close_at(i);
                return true;
            }
        return false;
    }
    void close_all() {
        while (!stack_.empty()) {
            out_ += stack_.back().end;
            stack_.pop_back();
        }
    }
    bool deleting() const {
        for (size_t i = stack_.size(); i-- > 0;)
            if (!stack_[i].link)
                return stack_[i].kind == RevisionKind::Delete || stack_[i].kind == RevisionKind::MoveFrom;
        return false;
    }

  private:
    void close_at(size_t index) {
        std::vector<Open> inner(std::make_move_iterator(stack_.begin() + static_cast<ptrdiff_t>(index) + 1),
                                std::make_move_iterator(stack_.end()));
        stack_.resize(index + 1);
        for (size_t i = inner.size(); i-- > 0;) out_ += inner[i].end;
        out_ += stack_.back().end;
        stack_.pop_back();
        for (Open& o : inner) open(std::move(o));
    }

    std::string& out_;
    std::vector<Open> stack_;
};

namespace {

constexpr std::string_view CARRIER_PREFIX = "_zqalign1_";

constexpr size_t CARRIER_NAME_SIZE = 37;  // prefix, kind, code, "_" and 24 hex digits

// A catalogue value as the parts carry it (what XML cannot hold left out,
// tab and line breaks as references that survive attribute normalisation),
// then escaped again for the property value the catalogue is; in `scratch`
// only when escaping changes it.
std::string_view catalogue_value(std::string& scratch, std::string_view s) {
    // Most style ids have nothing either escaping would touch.
    if (next_look(s, 0) == s.size()) return s;
    std::string once;
    append_esc(once, s);
    scratch = alignment_intent::esc(once);
    return scratch;
}

// Writes a carrier's row or bookmark through a pointer, into room made at
// the end of a text, and gives back what it did not use: each is a dozen
// short pieces, most of them constant, which cost more as appends than as
// copies.
class Filler {
  public:
    Filler(std::string& out, size_t room) : out_(out), start_(out.size()) {
        out.resize(start_ + room);
        at_ = out.data() + start_;
    }
    template <size_t N>
    Filler& operator<<(const char (&text)[N]) {
        std::memcpy(at_, text, N - 1);
        at_ += N - 1;
        return *this;
    }
    Filler& operator<<(std::string_view text) {
        if (!text.empty()) std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
        return *this;
    }
    Filler& operator<<(uint64_t value) {
        at_ = std::to_chars(at_, at_ + 20, value).ptr;
        return *this;
    }
    // The text's size with the pieces written.
    size_t size() const { return static_cast<size_t>(at_ - out_.data()); }
    void finish() { out_.resize(size()); }

  private:
    std::string& out_;
    size_t start_;
    char* at_;
};

// Room for a row or a bookmark but its style values: the constant text, a
// name, three numbers of 20 digits at most and the value word.
constexpr size_t CARRIER_ROOM = 256;

std::string_view value_word(std::optional<Alignment> a) {
    if (!a) return "none";
    switch (*a) {
        case Alignment::Left:
            return "L";
        case Alignment::Center:
            return "center";
        case Alignment::Right:
            return "R";
        case Alignment::Justify:
            return "both";
        case Alignment::Distribute:
            return "distribute";
        case Alignment::Start:
            return "start";
        case Alignment::End:
            return "end";
    }
    return "none";
}

std::string_view change_element(RevisionKind k) {
    switch (k) {
        case RevisionKind::Insert:
            return "w:ins";
        case RevisionKind::Delete:
            return "w:del";
        case RevisionKind::MoveFrom:
            return "w:moveFrom";
        case RevisionKind::MoveTo:
            return "w:moveTo";
    }
    return "w:ins";
}

std::string_view change_end(RevisionKind k) {
    switch (k) {
        case RevisionKind::Insert:
            return "</w:ins>";
        case RevisionKind::Delete:
            return "</w:del>";
        case RevisionKind::MoveFrom:
            return "</w:moveFrom>";
        case RevisionKind::MoveTo:
            return "</w:moveTo>";
    }
    return "</w:ins>";
}

}  // namespace

std::string PartWriter::internal_target(std::string_view path) const {
    if (path.starts_with("word/")) return std::string(path.substr(5));
    return "../" + std::string(path);
}

namespace {

// A list's unnumbered paragraph is written with instance 0, which takes the
// level's indent away with its label: the indent goes on the paragraph, its
// first line where the level's text starts, as a list's header shows in
// the list's own program.
std::optional<ParaProps> carried_indent(const Document& doc, const ParaProps& own) {
    if (!own.numbering || !own.numbering->unnumbered) return std::nullopt;
    const auto level = doc.numbering.level(own.numbering->num_id, own.numbering->level);
    if (!level) return std::nullopt;
    ParaProps p = own;
    const ParaProps& from = level->para_props;
    if (!p.indent_left) p.indent_left = from.indent_left;
    if (!p.indent_right) p.indent_right = from.indent_right;
    if (!p.indent_first && from.indent_first) p.indent_first = Length{0};
    return p;
}

}  // namespace

void PartWriter::paragraph(std::string& out, const Paragraph& p, std::optional<std::string_view> sect_pr) {
    out += "<w:p>";
    const Document& doc = state_.document;
    const std::optional<std::string_view> table_style =
        table_style_ ? std::optional<std::string_view>(*table_style_) : std::nullopt;
    const std::optional<std::string_view> style = p.style ? std::optional<std::string_view>(*p.style) : std::nullopt;

    // One cascade per paragraph serves the flag word and the carrier row.
    const StyleSheet::ParaBase& base = para_base(table_style, style);
    ParaIntent cascade = para_intent(base.props, nullptr, p.props);
    bool list_known = false;
    if (const auto& num = cascade.numbering; num && num->num_id != 0)
        if (const auto level = doc.numbering.level(num->num_id, num->level)) {
            list_known = true;
            cascade = para_intent(base.props, &level->para_props, p.props);
        }

    const bool legacy = doc.settings.compat_mode && *doc.settings.compat_mode < 13;
    const bool rtl = cascade.bidi.value_or(false);
    uint32_t flag_word = (legacy ? flags::LEGACY : 0) | (rtl ? flags::RTL : 0);
    const auto& cascaded = cascade.align;
    const bool inherit = !p.props.align && cascaded &&
                         (table_style || (*cascaded != Alignment::Left && *cascaded != Alignment::Right) || rtl);
    flag_word |= inherit ? flags::inherited(cascaded) : flags::NO_INHERITED;

    // The wrapper is taken back when the paragraph has nothing to put in it.
    const size_t ppr_start = out.size();
    out += "<w:pPr>";
    const size_t ppr_first = out.size();
    const std::optional<ParaProps> indented = carried_indent(doc, p.props);
    append_para_props(out, indented ? *indented : p.props, style, &p.mark, sect_pr.value_or(""), flag_word);
    if (out.size() == ppr_first)
        out.resize(ppr_start);
    else
        out += "</w:pPr>";
    carrier(out, p, cascade, list_known, flag_word);

    Ranges ranges(out);
    // A kept VML group is written whole, holding the pictures read from it.
    const std::vector<bool> carried = docx::vml_group::group_pictures(p.inlines);
    for (size_t i = 0; i < p.inlines.size(); ++i)
        if (!carried[i]) inline_item(out, p.inlines[i], ranges);
    close_ruby(out);
    ranges.close_all();
    out += "</w:p>";
}

void PartWriter::carrier(std::string& out, const Paragraph& p, const ParaIntent& cascade, bool list_known,
                         uint32_t flag_word) {
    alignment_intent::Export& ex = state_.alignment;
    if (!ex.active()) return;
    const bool legacy = flag_word & flags::LEGACY;
    const bool mirrored = legacy && (flag_word & flags::RTL);
    char kind = 0;
    std::string_view word;
    if (p.props.align) {
        if (*p.props.align == Alignment::Left)
            kind = 'L', word = mirrored ? "right" : "left";
        else if (*p.props.align == Alignment::Right)
            kind = 'R', word = mirrored ? "left" : "right";
        else
            return;
    } else {
        const ParaIntent& c = cascade;
        if (!p.style && !table_style_ && !list_known && !c.bidi && !c.align) return;
        kind = 'I';
        const uint32_t inherited = flag_word >> flags::INHERIT_SHIFT;
        if (inherited <= static_cast<uint32_t>(Alignment::End))
            word = jc_word(static_cast<Alignment>(inherited), flag_word);
        else if (c.align)
            word = jc_word(*c.align, flag_word);
        else
            word = legacy ? "left" : "start";
    }
    const auto token = alignment_intent::carrier_token(word);
    if (!token) return;

    // Only the census can hold an id at or past the counter.
    uint64_t id = ex.next_id;
    while (id <= std::numeric_limits<uint32_t>::max() && ex.bookmark_ids.contains(static_cast<uint32_t>(id))) ++id;
    if (id > std::numeric_limits<uint32_t>::max()) return;
    ex.next_id = id + 1;

    // The counter as 24 lower-case hex digits; each value gives a name of its
    // own, so only the census can hold one already.
    char name_text[CARRIER_NAME_SIZE];
    std::ranges::copy(CARRIER_PREFIX, name_text);
    name_text[CARRIER_PREFIX.size()] = kind;
    name_text[CARRIER_PREFIX.size() + 1] = *token;
    name_text[CARRIER_PREFIX.size() + 2] = '_';
    const std::string_view name(name_text, CARRIER_NAME_SIZE);
    do {
        char* digits = name_text + CARRIER_NAME_SIZE - 24;
        std::fill(digits, digits + 24, '0');
        uint64_t n = ex.name_counter++;
        for (char* at = name_text + CARRIER_NAME_SIZE; n; n >>= 4) *--at = "0123456789abcdef"[n & 15];
    } while (ex.bookmark_names.contains(name));

    // The row goes straight into the catalogue's stored form: its markup as
    // escaped text, its values escaped twice (once as the attributes they
    // are, once for the property value).
    std::string style_value, table_value;
    const std::string_view style = p.style ? catalogue_value(style_value, *p.style) : "";
    const std::string_view table = table_style_ ? catalogue_value(table_value, *table_style_) : "";
    const auto& num = cascade.numbering;
    const bool known = list_known && num && ex.working && ex.working->numbering.nums.contains(num->num_id);
    std::string& rows = ex.rows;
    const size_t mark = rows.size();
    Filler row(rows, CARRIER_ROOM + style.size() + table.size());
    row << "&lt;zq:bookmark name=&quot;" << name << "&quot; style=&quot;" << style << "&quot; table=&quot;" << table
        << "&quot; num=&quot;";
    if (known) row << uint64_t{num->num_id};
    row << "&quot; level=&quot;";
    if (known) row << uint64_t{num->level};
    row << "&quot; value=&quot;" << value_word(cascade.align) << "&quot;/&gt;";
    if (row.size() > ex.row_budget) {
        rows.resize(mark);
        return;
    }
    row.finish();
    ex.holding_rows = true;
    Filler mark_text(out, CARRIER_ROOM);
    mark_text << "<w:bookmarkStart w:id=\"" << id << "\" w:name=\"" << name << "\"/><w:bookmarkEnd w:id=\"" << id
              << "\"/>";
    mark_text.finish();
}

namespace {

constexpr std::string_view PRESERVE = " xml:space=\"preserve\"";

bool xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// A private-use character of a run in a named face is a symbol of that face,
// written as w:sym: as text, other programs draw it in the text's face.
void PartWriter::text_run(std::string& out, std::string_view text, const CharProps& props, bool deleted) {
    if (!props.fonts || !props.fonts->ascii) return plain_run(out, text, props, deleted);
    std::size_t from = 0;
    bool split = false;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t at = p;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, p);
        if (c < 0xF020 || c > 0xF0FF) continue;
        if (at > from) plain_run(out, text.substr(from, at - from), props, deleted);
        out += "<w:r>";
        append_char_props(out, props);
        out += "<w:sym w:font=\"";
        append_esc(out, *props.fonts->ascii);
        out += "\" w:char=\"";
        for (int shift = 12; shift >= 0; shift -= 4) out += "0123456789ABCDEF"[(c >> shift) & 15];
        out += "\"/></w:r>";
        from = p;
        split = true;
    }
    if (!split || from < text.size()) plain_run(out, text.substr(from), props, deleted);
}

void PartWriter::plain_run(std::string& out, std::string_view text, const CharProps& props, bool deleted) {
    const std::string_view open_t = deleted ? "<w:delText" : "<w:t";
    const std::string_view close_t = deleted ? "</w:delText></w:r>" : "</w:t></w:r>";
    out += "<w:r>";
    if (text.empty()) {
        append_char_props(out, props);
        out += deleted ? "<w:delText></w:delText></w:r>" : "<w:t></w:t></w:r>";
        return;
    }
    // Mostly one run: its properties go straight out, and are copied aside
    // only when a w:sym splits the text.
    const size_t rpr_start = out.size();
    append_char_props(out, props);
    const size_t rpr_end = out.size();
    bool opened = true;
    bool kept = false;
    const auto run_start = [&] {
        if (opened) return;
        if (!kept) {
            rpr_.assign(out, rpr_start, rpr_end - rpr_start);
            kept = true;
        }
        out += "<w:r>";
        out += rpr_;
    };
    // Each stretch between characters XML cannot carry is one w:t, each of
    // those characters a w:sym run of its own.
    size_t i = 0;
    for (;;) {
        const size_t mark = out.size();
        run_start();
        out += open_t;
        // Readers drop white space at either end of a text not marked to
        // keep it, so only such a text is marked. Mostly the chunk runs to
        // the end of the text, and the mark is known before it is written.
        const size_t tag_end = out.size();
        const bool guessed = i < text.size() && (xml_space(text[i]) || xml_space(text.back()));
        if (guessed) out += PRESERVE;
        out += '>';
        size_t length = 0;
        uint32_t code = 0;
        const size_t stop = append_esc_until_illegal(out, text, i, length, code);
        if (stop == i) {
            out.resize(mark);
        } else {
            if (const bool wanted = xml_space(text[i]) || xml_space(text[stop - 1]); wanted != guessed)
                wanted ? (void)out.insert(tag_end, PRESERVE) : (void)out.erase(tag_end, PRESERVE.size());
            out += close_t;
            opened = false;
        }
        if (stop == text.size()) break;
        run_start();
        char sym[] = "<w:sym w:font=\"\" w:char=\"0000\"/></w:r>";
        // Four digits: only controls, U+FFFE and U+FFFF come here.
        for (size_t k = 0, v = code; k < 4; ++k, v >>= 4) sym[28 - k] = "0123456789ABCDEF"[v & 15];
        out.append(sym, sizeof sym - 1);
        opened = false;
        i = stop + length;
    }
}

void PartWriter::picture(std::string& out, const Inline::Picture& pic) {
    const std::string rid = rels_.add("image", internal_target(pic.media));
    const uint32_t id = state_.drawing_counter++;
    const std::string ids = std::to_string(id);
    std::string graphic =
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"" +
        ids + "\" name=\"Picture " + ids + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
        "\"/>";
    const auto& c = pic.crop;
    if (c[0] || c[1] || c[2] || c[3])
        graphic += "<a:srcRect l=\"" + std::to_string(c[0]) + "\" t=\"" + std::to_string(c[1]) + "\" r=\"" +
                   std::to_string(c[2]) + "\" b=\"" + std::to_string(c[3]) + "\"/>";
    graphic +=
        "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"" +
        std::to_string(std::max<int64_t>(pic.width.emu, 0)) + "\" cy=\"" +
        std::to_string(std::max<int64_t>(pic.height.emu, 0)) +
        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
        "</a:graphic>";
    out += "<w:r>";
    append_char_props(out, pic.props);
    out += "<w:drawing>";
    out += frame_xml(id, "Picture " + ids, pic.alt, pic.width, pic.height, pic.anchor, graphic);
    out += "</w:drawing></w:r>";
}

void PartWriter::shape(std::string& out, const Shape& s) {
    // The shape takes its id before its text, so drawings inside come after it.
    const uint32_t id = state_.drawing_counter++;
    std::string text_box;
    blocks(text_box, s.blocks);
    out += "<w:r>";
    append_char_props(out, s.props);
    out += "<w:drawing>";
    out += frame_xml(id, "Shape " + std::to_string(id), "", s.width, s.height, s.anchor, shape_graphic(s, text_box));
    out += "</w:drawing></w:r>";
}

void PartWriter::foreign(std::string& out, const Foreign& f) {
    // The end of a group's pictures: the group itself was written whole.
    if (docx::vml_group::is_end(f)) return;
    std::vector<std::string> ids;
    ids.reserve(f.rels.size());
    for (const ForeignRel& r : f.rels)
        ids.push_back(r.external ? rels_.add_external(r.rel_type, r.target)
                                 : rels_.add(r.rel_type, internal_target(r.target)));
    // Two passes through placeholders, so a new id that equals an old one is
    // never renamed again.
    std::string xml = f.xml;
    for (size_t i = 0; i < f.rels.size(); ++i) {
        const std::string old = "=\"" + f.rels[i].id + "\"";
        const std::string mark = "=\"\x01" + std::to_string(i) + "\x01\"";
        for (size_t at = xml.find(old); at != std::string::npos; at = xml.find(old, at + mark.size()))
            xml.replace(at, old.size(), mark);
    }
    for (size_t i = 0; i < f.rels.size(); ++i) {
        const std::string mark = "\x01" + std::to_string(i) + "\x01";
        for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + ids[i].size()))
            xml.replace(at, mark.size(), ids[i]);
    }
    kept_namespaces_.note(xml);
    if (f.kind == ForeignKind::Math) {
        out += xml;
        return;
    }
    const docx::ruby::Mark ruby = docx::ruby::mark_of(f);
    // The end of a base only closes it, which the item itself already did.
    if (ruby == docx::ruby::Mark::End) return;
    out += "<w:r>";
    append_char_props(out, f.props);
    if (ruby == docx::ruby::Mark::Guide) {
        auto [head, tail] = docx::ruby::split_guide(xml);
        out += head;
        out += "<w:rubyBase>";
        ruby_end_ = "</w:rubyBase>" + tail + "</w:r>";
        return;
    }
    out += xml;
    out += "</w:r>";
}

void PartWriter::close_ruby(std::string& out) {
    out += ruby_end_;
    ruby_end_.clear();
}

namespace {

// What a ruby's base may hold: runs and range marks. Anything else (a link,
// a field, a change, an object) ends the base first.
bool fits_ruby_base(const Inline& item) {
    return item.as<Inline::Text>() || item.as<Inline::Tab>() || item.as<Inline::Break>() ||
           item.as<Inline::BookmarkStart>() || item.as<Inline::BookmarkEnd>() || item.as<Inline::CommentStart>() ||
           item.as<Inline::CommentEnd>();
}

}  // namespace

void PartWriter::inline_item(std::string& out, const Inline& item, Ranges& ranges) {
    if (!ruby_end_.empty() && !fits_ruby_base(item)) close_ruby(out);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Inline::Text>) {
                if (!v.props.style && !state_.link_look.empty() && ranges.link_open()) {
                    CharProps linked = v.props;
                    linked.style = state_.link_look;
                    state_.link_look_used = true;
                    text_run(out, v.text, linked, ranges.deleting());
                    return;
                }
                text_run(out, v.text, v.props, ranges.deleting());
            } else if constexpr (std::is_same_v<T, Inline::Tab>) {
                out += "<w:r>";
                append_char_props(out, v.props);
                out += "<w:tab/></w:r>";
            } else if constexpr (std::is_same_v<T, Inline::Break>) {
                out += "<w:r>";
                append_char_props(out, v.props);
                out += v.kind == BreakType::Page     ? "<w:br w:type=\"page\"/>"
                       : v.kind == BreakType::Column ? "<w:br w:type=\"column\"/>"
                                                     : "<w:br/>";
                out += "</w:r>";
            } else if constexpr (std::is_same_v<T, Inline::Picture>) {
                picture(out, v);
            } else if constexpr (std::is_same_v<T, Inline::Field>) {
                out += v.kind == FieldKind::Page ? "<w:fldSimple w:instr=\" PAGE \"><w:r>"
                                                 : "<w:fldSimple w:instr=\" NUMPAGES \"><w:r>";
                append_char_props(out, v.props);
                out += "<w:t>1</w:t></w:r></w:fldSimple>";
            } else if constexpr (std::is_same_v<T, Inline::Shape>) {
                shape(out, *v.shape);
            } else if constexpr (std::is_same_v<T, Inline::NoteRef>) {
                out += "<w:r>";
                append_char_props(out, v.props);
                if (!v.id) {
                    out += v.endnote ? "<w:endnoteRef/>" : "<w:footnoteRef/>";
                } else {
                    out += v.endnote ? "<w:endnoteReference" : "<w:footnoteReference";
                    if (v.custom_mark) out += " w:customMarkFollows=\"1\"";
                    const auto& ids = v.endnote ? state_.endnote_ids : state_.footnote_ids;
                    const auto it = ids.find(*v.id);
                    out += " w:id=\"" + (it != ids.end() ? it->second.text : esc(*v.id)) + "\"/>";
                }
                out += "</w:r>";
            } else if constexpr (std::is_same_v<T, Inline::FieldStart>) {
                fields_.push_back(!v.odf);
                if (v.odf) return;
                out += "<w:r>";
                const size_t rpr_start = out.size();
                append_char_props(out, v.props);
                rpr_.assign(out, rpr_start, out.size() - rpr_start);
                out += "<w:fldChar w:fldCharType=\"begin\"";
                if (v.locked) out += " w:fldLock=\"1\"";
                if (v.dirty) out += " w:dirty=\"1\"";
                out += "/></w:r><w:r>";
                out += rpr_;
                const bool del = ranges.deleting();
                out += del ? "<w:delInstrText xml:space=\"preserve\">" : "<w:instrText xml:space=\"preserve\">";
                append_esc(out, v.code);
                out += del ? "</w:delInstrText></w:r>" : "</w:instrText></w:r>";
            } else if constexpr (std::is_same_v<T, Inline::FieldSeparator>) {
                if (fields_.empty() || fields_.back()) out += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
            } else if constexpr (std::is_same_v<T, Inline::FieldEnd>) {
                bool written = true;
                if (!fields_.empty()) written = fields_.back(), fields_.pop_back();
                if (written) out += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
            } else if constexpr (std::is_same_v<T, Inline::LinkStart>) {
                if (ranges.link_open()) ranges.close_link();
                Open o;
                o.link = true;
                o.end = "</w:hyperlink>";
                o.start = "<w:hyperlink";
                if (v.target.kind == LinkTarget::Kind::Bookmark)
                    o.start += " w:anchor=\"" + esc(v.target.text) + "\"";
                else
                    o.start += " r:id=\"" + rels_.add_external("hyperlink", v.target.text) + "\"";
                if (!v.tooltip.empty()) o.start += " w:tooltip=\"" + esc(v.tooltip) + "\"";
                o.start += " w:history=\"1\">";
                ranges.open(std::move(o));
            } else if constexpr (std::is_same_v<T, Inline::LinkEnd>) {
                if (ranges.link_open()) ranges.close_link();
            } else if constexpr (std::is_same_v<T, Inline::BookmarkStart>) {
                out += "<w:bookmarkStart w:id=\"";
                append_int(out, v.id);
                out += "\" w:name=\"";
                append_esc(out, v.name);
                out += "\"/>";
            } else if constexpr (std::is_same_v<T, Inline::BookmarkEnd>) {
                out += "<w:bookmarkEnd w:id=\"";
                append_int(out, v.id);
                out += "\"/>";
            } else if constexpr (std::is_same_v<T, Inline::CommentStart> || std::is_same_v<T, Inline::CommentEnd>) {
                // A mark of a comment the document does not hold is left out:
                // any number would name another comment or none.
                const auto it = state_.comment_numbers.find(v.id);
                if (it == state_.comment_numbers.end()) return;
                out += std::is_same_v<T, Inline::CommentStart> ? "<w:commentRangeStart w:id=\""
                                                               : "<w:commentRangeEnd w:id=\"";
                append_uint(out, it->second);
                out += "\"/>";
            } else if constexpr (std::is_same_v<T, Inline::CommentRef>) {
                const auto it = state_.comment_numbers.find(v.id);
                if (it == state_.comment_numbers.end()) return;
                out += "<w:r>";
                append_char_props(out, v.props);
                out += "<w:commentReference w:id=\"";
                append_uint(out, it->second);
                out += "\"/></w:r>";
            } else if constexpr (std::is_same_v<T, Inline::RevisionStart>) {
                const Revision& r = v.revision;
                Open o;
                o.kind = r.kind;
                o.id = r.id;
                o.end = change_end(r.kind);
                o.start = "<" + std::string(change_element(r.kind)) + " w:id=\"" + change_id(r.id) + "\" w:author=\"" +
                          esc(r.author) + "\"";
                if (r.date) o.start += " w:date=\"" + esc(*r.date) + "\"";
                o.start += ">";
                ranges.open(std::move(o));
            } else if constexpr (std::is_same_v<T, Inline::RevisionEnd>) {
                ranges.close_change(v.kind, v.id);
            } else if constexpr (std::is_same_v<T, Inline::Foreign>) {
                foreign(out, *v.foreign);
            }
        },
        item.value);
}

}  // namespace codec_ooxml::docx_write
