// One text:p or text:h: its style, its numbering and, for a heading, its
// outline level; the content is the inline reader's.
#include <charconv>
#include <utility>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::styles::StyleId;
using tavrinel_xml::Element;

namespace {

// Levels count from zero, so 8 is the ninth. A heading of outline level 10 arrives as 9 and is
// lowered to 8.
constexpr std::uint8_t MAX_LEVEL = 8;
// The model's outline level of a paragraph that is no heading.
constexpr std::uint8_t BODY_TEXT_LEVEL = 9;

}  // namespace

// Picks the numbering instance of a heading: the list it stands in, else the list its style names,
// else the document's outline numbering, else nothing. It returns that shared instance, or a fresh
// copy when the heading restarts. The level is set even when nothing is returned.
std::expected<std::optional<std::uint32_t>, OdtError> Reader::heading_numbering(
    const Element& element, styles::Origin origin, std::uint8_t outline_level, Membership membership,
    std::optional<std::string_view> style, std::uint8_t& level) {
    std::optional<std::string_view> list_name;
    if (style) {
        TAVRINEL_LET(chain, named_chain(origin, "paragraph", *style));
        if (chain) {
            // The first entry met from the end of the chain that has the attribute decides. An
            // empty name also ends the search, so it switches off a list named further on instead
            // of letting it through.
            for (auto at = chain->rbegin(); at != chain->rend(); ++at) {
                auto name = (*at)->attr("style:list-style-name");
                if (!name) continue;
                if (!name->empty()) list_name = name;
                break;
            }
        }
    }
    // A heading style naming a list style defined nowhere reads as naming none.
    if (list_name && !list_style(origin, *list_name)) {
        warn("Стиль list/" + std::string(*list_name) + " не найден; использовано оформление по умолчанию.");
        list_name.reset();
    }

    std::uint32_t instance = 0;
    level = outline_level;
    if (membership) {
        instance = membership->num_id;
        level = membership->level;
    } else if (list_name) {
        // Headings that name the same list style in the same origin share one instance. A new list
        // for each of them would start the count again at every heading.
        auto key = std::pair(origin, std::string(*list_name));
        if (auto found = heading_lists.find(key); found != heading_lists.end()) {
            instance = found->second;
        } else {
            TAVRINEL_TRY_SET(instance, new_list(*list_name, origin));
            heading_lists.emplace(std::move(key), instance);
        }
    } else if (outline_num) {
        instance = *outline_num;
    } else {
        return std::nullopt;
    }
    // ODF numbers ten outline levels, the model nine.
    if (level > MAX_LEVEL) {
        warn("Заголовок десятого уровня пронумерован как заголовок девятого.");
        level = MAX_LEVEL;
    }

    std::optional<std::uint32_t> start;
    if (auto v = element.attr("text:start-value")) {
        start = unsigned32(*v);
        if (!start) return std::unexpected(bad("неверное text:start-value заголовка"));
    }
    // A start value restarts the numbering even without this flag; with neither, the shared
    // instance is returned as it is.
    TAVRINEL_LET(restarts, boolean(element.attrs, "text:restart-numbering"));
    if (!start && !restarts) return instance;

    // The override goes on a copy, since writing it to the shared instance would change the start
    // for every heading that uses it.
    tavrinel_text_model::numbering::Num copy = doc.numbering.nums.at(instance);
    auto effective = doc.numbering.level(instance, level);
    if (!effective) return std::unexpected(bad("нет уровня структуры заголовка"));
    // text:start-value="5" on a level 1 heading sets the override of level 1 to 5. A restart
    // without a value takes the start the level already has.
    copy.start_overrides[level] = start.value_or(effective->start);
    if (copy.outline) copy.outline->restart_each = true;
    // The copy gets its own number and is not entered in heading_lists, so later headings still
    // find the original instance there.
    std::uint32_t id = next_num++;
    doc.numbering.nums.insert_or_assign(id, std::move(copy));
    return id;
}

// Gives one of three results: an empty look for an unknown style, an id alone for a common style,
// or, for an automatic style, its parent's id with the formatting of the style itself. The first
// case is no error; read_paragraph then treats the paragraph as having no style.
std::expected<Reader::ParagraphLook, OdtError> Reader::paragraph_look(styles::Origin origin, std::string_view name) {
    ParagraphLook look;
    TAVRINEL_LET(chain, named_chain(origin, "paragraph", name));
    if (!chain) return look;
    auto automatic = styles.automatic[origin].find(styles::StyleKey("paragraph", name));
    if (automatic == styles.automatic[origin].end()) {
        look.id = styles.id(origin, "paragraph", name);
        return look;
    }
    // An automatic style stands for its parent and the paragraph's own
    // formatting; a missing parent was taken off when the styles finished.
    const Element& element = automatic->second;
    look.automatic = true;
    if (auto parent = element.attr("style:parent-style-name");
        parent && styles.common.contains(styles::StyleKey("paragraph", *parent)))
        look.id = "odt:paragraph:" + std::string(*parent);
    if (const Element* para = element.child("style:paragraph-properties"))
        TAVRINEL_TRY_SET(look.props, para_props(*para));
    if (const Element* text = element.child("style:text-properties")) {
        // The size is resolved through look.id, so the parent must have been set before this
        // point; with no parent it comes from an empty style id.
        auto inherited = doc.styles.resolve_char(look.id ? StyleId(*look.id) : StyleId(), {}).size;
        TAVRINEL_TRY_SET(look.chars, chars(text->attrs, inherited));
    }
    return look;
}

// On failure the half-filled paragraph is dropped and only the error comes back.
std::expected<Paragraph, OdtError> Reader::paragraph(const Element& element, styles::Origin origin, std::size_t depth,
                                                     Membership membership) {
    Paragraph p;
    TAVRINEL_TRY(read_paragraph(element, origin, depth, membership, p));
    return p;
}

// The order matters: the style settles p.style and the base run properties, numbering looks at the
// style, and the inline content is read last against that base. On an error p may be partly
// filled.
std::expected<void, OdtError> Reader::read_paragraph(const Element& element, styles::Origin origin, std::size_t depth,
                                                     Membership membership, Paragraph& p) {
    std::optional<std::string_view> style = element.attr("text:style-name");
    bool named = style.has_value();
    // Remembers the style of the last styled paragraph, so a run of paragraphs in one style skips
    // the map lookups. Origin and name must both match, as two origins may use one name for
    // different styles.
    SeenStyle& seen = last_paragraph_style_;
    if (style) {
        if (!seen.look || seen.origin != origin || seen.name != *style) {
            auto key = std::pair(origin, std::string(*style));
            auto known = paragraph_styles_.find(key);
            if (known == paragraph_styles_.end()) {
                TAVRINEL_LET(look, paragraph_look(origin, *style));
                if (look.id) {
                    auto level =
                        doc.styles.cascade_para_in(std::nullopt, StyleId(*look.id), nullptr, ParaProps{}).outline_level;
                    look.heading = level && *level < 9;
                }
                known = paragraph_styles_.emplace(std::move(key), std::move(look)).first;
            }
            seen.origin = origin;
            seen.name = *style;
            // Points into paragraph_styles_, so entries there must stay in place while seen is in
            // use.
            seen.look = &known->second;
            // The base belonged to the previous style and would give this one the wrong run
            // properties.
            seen.base = nullptr;
        }
        if (seen.look->id) p.style = *seen.look->id;
        if (seen.look->automatic) {
            p.props = seen.look->props;
            p.mark = seen.look->chars;
        } else if (!seen.look->id) {
            // An unknown style counts as none for the outline level and heading numbering below;
            // named stays true, so its base is still remembered.
            style.reset();
        }
    }
    p.props.numbering = membership;
    // Body text, as ODF has it, even in a style headings take a level from.
    if (element.name != "text:h" && style && seen.look->heading && !p.props.outline_level)
        p.props.outline_level = BODY_TEXT_LEVEL;
    if (element.name == "text:h") {
        TAVRINEL_LET(outline, count(element.attrs, "text:outline-level", 10));
        // The attribute counts from one and the model from zero: "1" becomes 0.
        auto outline_level = static_cast<std::uint8_t>(outline - 1);
        p.props.outline_level = outline_level;
        TAVRINEL_LET(header, boolean(element.attrs, "text:is-list-header"));
        if (header) {
            // A list header takes instance 0 in place of any list it stands in, and
            // heading_numbering is not asked.
            p.props.numbering = NumRef{0, outline_level};
        } else {
            std::uint8_t level = 0;
            // The level comes back through the last argument and may differ from outline_level: a
            // heading inside a list takes the list's level.
            TAVRINEL_LET(instance, heading_numbering(element, origin, outline_level, membership, style, level));
            if (instance) {
                p.props.numbering = NumRef{*instance, level, membership && membership->unnumbered};
            } else {
                p.props.numbering.reset();
            }
        }
    }

    // A paragraph without a style must not use seen.base, which belongs to whatever styled
    // paragraph came before.
    const CharProps* base = named ? seen.base : nullptr;
    if (!base) {
        auto cached = base_cache_.find(p.style);
        if (cached == base_cache_.end()) {
            CharProps size;
            // The base carries only the resolved font size, cached per style id; paragraphs with
            // no id share one entry.
            size.size = doc.styles.resolve_char(p.style ? StyleId(*p.style) : StyleId(), {}).size;
            cached = base_cache_.emplace(p.style, std::move(size)).first;
        }
        base = &cached->second;
        if (named && seen.look->automatic) {
            // The automatic style's run properties lie beneath the spans'.
            CharProps own = *base;
            // The overlay goes on a copy, because the cached entry also serves other paragraphs
            // with the same parent.
            own.overlay(seen.look->chars);
            base = &automatic_bases_.insert_or_assign(std::pair(origin, seen.name), std::move(own)).first->second;
        }
        if (named) seen.base = base;
    }
    // A change still open where the last paragraph ended goes on here: it
    // opens again first, and closes at this paragraph's end unless its end
    // mark comes first. Each paragraph thus holds exactly its changed text.
    content::TextState state;
    state.emitted = keep_edge_space;
    // Taking the marks out leaves carried_marks empty while the content is read, so a paragraph
    // nested in it, such as one in a note, does not open them a second time.
    state.open_marks = std::exchange(carried_marks, {});
    for (const auto& [id, revision] : state.open_marks) {
        if (revision) p.inlines.emplace_back(tavrinel_text_model::Inline::RevisionStart{*revision});
    }
    TAVRINEL_TRY(inlines(element, origin, depth + 1, *base, state, p.inlines));
    // What the state still holds back at the end is written only when edge space is kept, as
    // change_mark asks for deleted text.
    if (keep_edge_space) state.flush(p.inlines);
    // Closes in reverse so that the ranges nest: with A and then B open, B ends before A. Marks
    // without a revision write nothing but stay in the list, where their end mark looks for them.
    for (auto at = state.open_marks.rbegin(); at != state.open_marks.rend(); ++at) {
        if (at->second)
            p.inlines.emplace_back(tavrinel_text_model::Inline::RevisionEnd{at->second->kind, at->second->id});
    }
    // Moved only after the closing loop has read the list. The next paragraph opens these changes
    // again.
    carried_marks = std::move(state.open_marks);
    return {};
}

}  // namespace codec_odf::read
