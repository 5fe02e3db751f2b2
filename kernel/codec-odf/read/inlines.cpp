// The content of a paragraph: text with ODF's white-space rules, spans,
// links, bookmarks, spaces, tabs, breaks and the fields the model keeps.
#include <iterator>

#include "codec-odf/read/reader.h"
#include "codec-odf/ruby_marks.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::BreakType;
using tavrinel_text_model::FieldKind;
using tavrinel_text_model::Inline;
using tavrinel_text_model::LinkTarget;
using tavrinel_text_model::fields::OdfField;
using tavrinel_text_model::fields::OdfFieldKind;
using tavrinel_xml::Element;
using tavrinel_xml::Node;

namespace {

// The ceiling handed to count() for one text:s. So small an element can stand for many characters,
// so the result is also charged to the budget.
constexpr std::uint64_t MAX_SPACES = 200'000;

// These are the four white-space characters of XML. A no-break space is not among them, so it
// stays part of a word.
bool white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One text node. The node's text keeps one set of properties, so its words
// and the spaces between them gather into one run; only a space left over
// from an earlier node, or one at the node's end, goes through the state.
void text(std::string_view node, const CharProps& props, content::TextState& state, std::vector<Inline>& out) {
    // Traced for " a  b " after earlier output and with nothing pending: the first space is noted,
    // "a" makes the run " a", the two middle spaces count once and give " a b", and the last one
    // ends up in state.pending.
    std::string run;
    bool space = false;  // a collapsed space inside this node, not yet written
    // Word by word: a cell's text is mostly one word, copied at once.
    for (std::size_t at = 0; at < node.size();) {
        if (white(node[at])) {
            // White space before the paragraph's first output is dropped. While a space is pending
            // from an earlier node, more white space adds nothing, so "a " followed by " b" in the
            // next node keeps a single space.
            if ((state.emitted || !run.empty()) && !state.pending) space = true;
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < node.size() && !white(node[end])) ++end;
        // A space pending on entry is flushed before the node's first word, while the run is still
        // empty, so it lands ahead of the run in out.
        if (state.pending) {
            state.flush(out);
        } else if (space) {
            run += ' ';
            space = false;
        }
        run.append(node, at, end - at);
        at = end;
    }
    if (!run.empty()) {
        content::append_text(out, std::move(run), props);
        state.emitted = true;
    }
    // The last space waits with this node's properties, because only what follows tells whether it
    // is written.
    if (space) state.pending = props;
}

}  // namespace

// Lays a named text style over the surrounding properties. What the style chain sets is worked out
// once and cached as a delta, so text in differing surroundings can share it. The current size is
// part of the key because chars() is given that size to work from.
std::expected<CharProps, OdtError> Reader::text_style(styles::Origin origin, std::string_view name,
                                                      const CharProps& props) {
    std::optional<std::int64_t> size;
    if (props.size) size = props.size->emu;
    auto key = std::tuple(origin, std::string(name), size);
    auto cached = span_cache_.find(key);
    if (cached == span_cache_.end()) {
        TAVRINEL_LET(chain, named_chain(origin, "text", name));
        CharProps delta;
        // Without an inherited size the document default is the starting point, while the key
        // records the size as absent. The defaults therefore have to be settled before the first
        // lookup.
        std::optional<Length> current = props.size ? props.size : doc.styles.char_defaults.size;
        if (chain) {
            // Later styles in the chain win over earlier ones, and a size set by one is what the
            // next is read against.
            for (const Element* style : *chain) {
                const Element* text_props = style->child("style:text-properties");
                if (!text_props) continue;
                TAVRINEL_LET(c, chars(text_props->attrs, current));
                if (c.size) current = c.size;
                delta.overlay(c);
            }
        }
        cached = span_cache_.emplace(std::move(key), std::move(delta)).first;
    }
    CharProps own = props;
    own.overlay(cached->second);
    return own;
}

std::expected<void, OdtError> Reader::span(const Element& element, styles::Origin origin, std::size_t depth,
                                           const CharProps& props, content::TextState& state,
                                           std::vector<Inline>& out) {
    // Only the properties change for the children. The same state goes down, so a space at the end
    // of the span and one just after it still collapse into one.
    if (auto name = element.attr("text:style-name")) {
        TAVRINEL_LET(own, text_style(origin, *name, props));
        return inlines(element, origin, depth + 1, own, state, out);
    }
    return inlines(element, origin, depth + 1, props, state, out);
}

std::expected<void, OdtError> Reader::field(const Element& element, OdfFieldKind kind, styles::Origin origin,
                                            std::size_t depth, const CharProps& props, content::TextState& state,
                                            std::vector<Inline>& out) {
    OdfField f;
    f.kind = kind;
    for (const auto& [n, v] : element.attrs) f.attrs.emplace_back(n.str(), v);
    if (auto data = element.attr("style:data-style-name")) {
        if (data->empty()) {
            std::erase_if(f.attrs, [](const auto& a) { return a.first == "style:data-style-name"; });
            warn("Пустая ссылка на формат поля заменена отсутствием формата.");
        } else {
            std::optional<std::string_view> preferred;
            if (kind == OdfFieldKind::Date) preferred = "number:date-style";
            TAVRINEL_TRY_SET(f.children, styles.field_formats(origin, *data, preferred));
        }
    }
    if (!f.valid()) return std::unexpected(bad("неподдержанные или неверные данные поля"));
    state.flush(out);
    bool locked = element.attr("text:fixed") == "true";
    out.emplace_back(Inline::FieldStart{.code = {}, .odf = std::move(f), .props = props, .locked = locked});
    out.emplace_back(Inline::FieldSeparator{});
    // The field's shown text is taken character for character: while this flag is on, inlines()
    // skips collapsing and writes tabs as characters. The old value is put back before the error
    // check, so a failed read cannot leave it on, and a field nested in another restores true.
    const bool verbatim = std::exchange(verbatim_text, true);
    auto read = inlines(element, origin, depth + 1, props, state, out);
    verbatim_text = verbatim;
    if (!read) return read;
    state.flush(out);
    out.emplace_back(Inline::FieldEnd{});
    // Set even when the field has no text, so that a space after it is kept and not taken for one
    // that opens the paragraph.
    state.emitted = true;
    return {};
}

// Turns a drawing into one Inline::Shape whose text is a set of blocks of its own. It receives no
// TextState, so the caller flushes the waiting space before the call and sets emitted after it.
std::expected<void, OdtError> Reader::shape(const Element& element, styles::Origin origin, std::size_t depth,
                                            const CharProps& props, std::vector<Inline>& out) {
    TAVRINEL_LET(bounds, object_bounds(element.attrs));
    std::vector<Block> text;
    for (const Element& child : element.elements()) {
        std::string_view n = child.name;
        if (n == "text:p" || n == "text:h" || n == "text:list" || n == "table:table" || n == "text:section") {
            // The shape's text takes no list membership from the paragraph around it, hence
            // std::nullopt. list() consults list_history for continued numbering, which is why the
            // call is wrapped.
            TAVRINEL_LET(got, isolated_list_history([&] { return blocks(child, origin, depth + 1, std::nullopt); }));
            std::move(got.begin(), got.end(), std::back_inserter(text));
        } else if (n == "svg:title" || n == "svg:desc") {
            warn("Альтернативное описание фигуры ODT не представлено в модели надписи.");
        } else if (n != "draw:enhanced-geometry") {
            warn("Неподдержанное содержимое фигуры: " + std::string(n));
        }
    }
    TAVRINEL_LET(drawn, shape_properties(element.attrs, origin));
    std::string_view name = element.name;
    if (name == "draw:ellipse") {
        drawn.kind = tavrinel_text_model::ShapeKind::Ellipse;
    } else if (element.attr("draw:corner-radius")) {
        drawn.kind = tavrinel_text_model::ShapeKind::RoundRect;
    }
    if (name == "draw:custom-shape") {
        warn(
            "Произвольная геометрия и Fontwork приведены к редактируемой прямоугольной надписи; текст и размеры "
            "сохранены.");
    }
    if (element.attr("draw:transform")) warn("Поворот и преобразования фигуры ODT пока не перенесены.");
    drawn.width = bounds.width;
    drawn.height = bounds.height;
    drawn.anchor = bounds.anchor;
    drawn.blocks = std::move(text);
    drawn.props = props;
    out.emplace_back(Inline::Shape{std::move(drawn)});
    return {};
}

// Walks the children in document order and appends to out. Elements that put something visible in
// the line flush the waiting space first and then set emitted; bookmarks leave the state alone.
// Nested spans, links and fields come back here with a larger depth, which MAX_DEPTH bounds.
std::expected<void, OdtError> Reader::inlines(const Element& element, styles::Origin origin, std::size_t depth,
                                              const CharProps& props, content::TextState& state,
                                              std::vector<Inline>& out) {
    if (depth > MAX_DEPTH) return std::unexpected(bad("слишком глубокий текст ODT"));
    for (const Node& node : element.children) {
        TAVRINEL_TRY(spend());
        if (const std::string* t = node.text()) {
            // The comparison comes before the subtraction so that the allowance cannot drop below
            // zero: with 10 bytes left, a node of 12 is refused.
            if (t->size() > text_budget)
                return std::unexpected(bad("превышен предел текста после развёртывания повторов"));
            text_budget -= t->size();
            if (verbatim_text && !t->empty()) {
                state.flush(out);
                content::append_text(out, std::string(*t), props);
                state.emitted = true;
            } else {
                text(*t, props, state, out);
            }
            continue;
        }
        const Element& e = *node.element();
        std::string_view n = e.name;
        if (n == "text:span") {
            TAVRINEL_TRY(span(e, origin, depth, props, state, out));
        } else if (n == "text:a") {
            LinkTarget target;
            // A target such as "#intro" becomes a bookmark named "intro". A link without an
            // address becomes a URL with empty text, so its content is still read between the link
            // marks.
            auto href = e.attr("xlink:href").value_or("");
            if (href.starts_with('#')) {
                target = {LinkTarget::Kind::Bookmark, std::string(href.substr(1))};
            } else {
                target = {LinkTarget::Kind::Url, std::string(href)};
            }
            // The waiting space is written before LinkStart and so stays outside the link. The
            // flush before LinkEnd likewise keeps the link text's own last space inside.
            state.flush(out);
            out.emplace_back(Inline::LinkStart{std::move(target), std::string(e.attr("office:title").value_or(""))});
            // The link's character style lies beneath its spans; the model
            // keeps one look per link, the one shown before a visit.
            auto style = e.attr("text:style-name");
            if (!style) style = e.attr("text:visited-style-name");
            if (style) {
                TAVRINEL_LET(own, text_style(origin, *style, props));
                TAVRINEL_TRY(inlines(e, origin, depth + 1, own, state, out));
            } else {
                TAVRINEL_TRY(inlines(e, origin, depth + 1, props, state, out));
            }
            state.flush(out);
            out.emplace_back(Inline::LinkEnd{});
        } else if (n == "text:s") {
            TAVRINEL_LET(spaces, count(e.attrs, "text:c", MAX_SPACES));
            if (spaces > budget) return std::unexpected(bad("превышен предел элементов импортируемого документа"));
            budget -= spaces;
            // A space from ordinary text is written first and the counted ones are added without
            // collapsing: "a " followed by a text:s of 2 gives three spaces.
            state.flush(out);
            content::append_text(out, std::string(spaces, ' '), props);
            state.emitted = true;
        } else if (n == "text:tab" && verbatim_text) {
            state.flush(out);
            content::append_text(out, "\t", props);
            state.emitted = true;
        } else if (n == "text:tab") {
            state.flush(out);
            out.emplace_back(Inline::Tab{props});
            state.emitted = true;
        } else if (n == "text:line-break") {
            // A line break is not white space: the spaces beside it are
            // text that collapses only with its own neighbours.
            state.flush(out);
            out.emplace_back(Inline::Break{BreakType::Line, props});
            state.emitted = true;
        } else if (n == "text:soft-page-break") {
        } else if (n == "text:note") {
            TAVRINEL_TRY(note(e, origin, depth, props, state, out));
        } else if (n == "office:annotation" || n == "office:annotation-end") {
            // comment() is not given the state, so a waiting space stays pending and is written
            // after whatever mark is added here.
            TAVRINEL_TRY(comment(e, origin, depth, props, out));
        } else if (n == "text:change" || n == "text:change-start" || n == "text:change-end") {
            TAVRINEL_TRY(change_mark(e, origin, depth, state, out));
        } else if (n == "draw:frame") {
            state.flush(out);
            TAVRINEL_LET(item, frame(e, origin, depth, props));
            // frame() may yield no item. Then emitted keeps its value, so a skipped frame alone
            // does not make leading white space count.
            if (item) {
                out.push_back(std::move(*item));
                state.emitted = true;
            }
        } else if (n == "draw:rect" || n == "draw:ellipse" || n == "draw:custom-shape") {
            state.flush(out);
            TAVRINEL_TRY(shape(e, origin, depth, props, out));
            state.emitted = true;
        } else if (n == "draw:g" || n == "draw:a") {
            // A group or a linked drawing holds shapes, each read as it would
            // be on its own; its title and description are not text.
            TAVRINEL_TRY(inlines(e, origin, depth + 1, props, state, out));
        } else if (n == "svg:title" || n == "svg:desc") {
            warn("Альтернативное описание группы фигур ODT не представлено в модели.");
        } else if (n.starts_with("draw:") || n.starts_with("dr3d:")) {
            // A shape the model cannot hold goes with its text, which is
            // never the paragraph's.
            warn("Фигура ODT " + std::string(n) + " не поддерживается и опущена вместе со своим текстом.");
        } else if (n == "text:ruby") {
            // The base is the paragraph's text, between the guide's two marks;
            // the guide is never read as body text.
            const Element* guide = e.child("text:ruby-text");
            std::string guide_text;
            if (guide) {
                for (const Node& g : guide->children)
                    if (const std::string* t = g.text()) guide_text += *t;
            }
            // With an empty guide neither mark is written and the base reads as ordinary text. One
            // flag governs both marks, which keeps them paired.
            const bool marked = !guide_text.empty();
            state.flush(out);
            if (marked) out.emplace_back(Inline::Foreign{ruby::guide_mark(guide_text, props.size, props)});
            for (const Element& part : e.elements()) {
                if (part.name == "text:ruby-base") TAVRINEL_TRY(inlines(part, origin, depth + 1, props, state, out));
            }
            state.flush(out);
            if (marked) out.emplace_back(Inline::Foreign{ruby::end_mark()});
        } else if (n == "text:bookmark" || n == "text:bookmark-start" || n == "text:bookmark-end") {
            auto name = e.attr("text:name");
            if (!name) return std::unexpected(bad("закладка без имени"));
            // A name gets its number when first met, counting from 1, and later marks find the
            // same one. "A", "B" and then the end of "A" give 1, 2 and 1, so start and end match.
            auto [at, added] =
                bookmarks.try_emplace(std::string(*name), static_cast<std::uint32_t>(bookmarks.size() + 1));
            // A text:bookmark marks a point and passes both tests, giving a start directly
            // followed by its end.
            if (n != "text:bookmark-end") out.emplace_back(Inline::BookmarkStart{at->second, std::string(*name)});
            if (n != "text:bookmark-start") out.emplace_back(Inline::BookmarkEnd{at->second});
        } else if (n == "text:page-number" || n == "text:page-count") {
            state.flush(out);
            // The text stored inside the element is not read; the field alone stands for the
            // number.
            out.emplace_back(Inline::Field{n == "text:page-number" ? FieldKind::Page : FieldKind::NumPages, props});
            state.emitted = true;
        } else if (auto kind = n.starts_with("text:") ? tavrinel_text_model::fields::parse_kind(n) : std::nullopt) {
            TAVRINEL_TRY(field(e, *kind, origin, depth, props, state, out));
        } else {
            // Unknown elements lose their meaning but not their text, which is read with the
            // surrounding properties.
            warn("Элемент текста импортирован без исходной семантики: " + std::string(n));
            TAVRINEL_TRY(inlines(e, origin, depth + 1, props, state, out));
        }
    }
    return {};
}

}  // namespace codec_odf::read
