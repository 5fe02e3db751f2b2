// Lists into numbered paragraphs, and list styles, the outline style and the
// implicit default list into numbering definitions.
#include <charconv>
#include <set>

#include "codec-odf/default_list.h"
#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-text-model/symbols.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::read {

using tavrinel_text_model::numbering::AbstractNum;
using tavrinel_text_model::numbering::Level;
using tavrinel_text_model::numbering::Num;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::numbering::OutlineLink;
using tavrinel_text_model::numbering::Suffix;
using tavrinel_xml::Element;

namespace {

// ODF's lists have ten levels, as the model has.
constexpr std::uint8_t MAX_LEVEL = 9;

Num instance_of(std::uint32_t abstract) {
    Num num;
    num.abstract_id = abstract;
    return num;
}

}  // namespace

// Looks in the given origin first and then among the common styles, so a local style hides a
// common one of the same name. Null means that neither has it. Otherwise the pointer refers into
// styles.list_styles and is good only while that entry stays.
const Element* Reader::list_style(styles::Origin origin, std::string_view name) const {
    auto found = styles.list_styles.find(std::pair(styles::Scope(origin), std::string(name)));
    if (found == styles.list_styles.end())
        found = styles.list_styles.find(std::pair(styles::COMMON, std::string(name)));
    return found == styles.list_styles.end() ? nullptr : &found->second;
}

// An item's text:style-override gives its paragraphs the other style's
// look while they go on counting in their list, as LibreOffice shows them.
std::expected<std::uint32_t, OdtError> Reader::item_override(std::uint32_t instance, const Element& item,
                                                             styles::Origin origin) {
    auto name = item.attr("text:style-override");
    if (!name || name->empty()) return instance;
    if (!list_style(origin, *name)) {
        warn("Стиль list/" + std::string(*name) + " не найден; использовано оформление по умолчанию.");
        return instance;
    }
    // The same override on several items of one list yields one shared instance. A restart changes
    // the instance id and with it the key, so the override then gets another instance that carries
    // the new start.
    auto key = std::pair(instance, std::to_string(origin) + ":" + std::string(*name));
    if (auto found = override_lists.find(key); found != override_lists.end()) return found->second;
    TAVRINEL_LET(id, new_list(*name, origin));
    const Num& base = doc.numbering.nums.at(instance);
    Num& styled = doc.numbering.nums.at(id);
    // counts_with names the list that does the counting, not another follower: if instance 5
    // already counts with 3, the new one gets 3, and if it has no counts_with, the new one gets 5.
    styled.start_overrides = base.start_overrides;
    styled.counts_with = base.counts_with.value_or(instance);
    override_lists.emplace(std::move(key), id);
    return id;
}

// The id is not entered in style_lists. list() uses that set to recognise lists made from a style,
// and inside a default list it still looks at the paragraphs of an unnamed nested list for a
// style.
std::uint32_t Reader::new_default_list() {
    std::uint32_t id = next_num++;
    doc.numbering.abstracts.insert_or_assign(id, default_list());
    doc.numbering.nums.insert_or_assign(id, instance_of(id));
    return id;
}

// A missing style is an error here, so item_override() and list() look the style up and fall back
// before they call.
std::expected<std::uint32_t, OdtError> Reader::new_list(std::string_view name, styles::Origin origin) {
    const Element* style = list_style(origin, name);
    if (!style) return std::unexpected(bad("нет стиля списка " + std::string(name)));
    return new_numbering_style(*style, false);
}

// Builds an abstract definition from the entries of a list style, or of the outline style when
// outline is set, and stores it with one instance under the same id. Storing comes last, so an
// error midway leaves no half-filled definition in the document, only an unused id.
std::expected<std::uint32_t, OdtError> Reader::new_numbering_style(const Element& style, bool outline) {
    std::uint32_t id = next_num++;
    AbstractNum abstract;
    for (const Element& entry : style.elements()) {
        TAVRINEL_LET(number, count(entry.attrs, "text:level", 10));
        // Levels count from 1 in the document and from 0 in the model: text:level 10 becomes index
        // 9, which is MAX_LEVEL.
        auto index = static_cast<std::uint8_t>(number - 1);
        std::string_view kind = entry.name;
        bool bullet = kind == "text:list-level-style-bullet";
        // Another kind of marker, such as an image, is reported and then goes down the number
        // branch below. An outline entry is expected only while the outline style is read.
        if (!bullet && kind != "text:list-level-style-number" && !(outline && kind == "text:outline-level-style"))
            warn("Графический маркер списка заменён обычным.");
        TAVRINEL_LET(shown, count(entry.attrs, "text:display-levels", 10));

        Level level;
        if (bullet) {
            level.text = entry.attr("text:bullet-char").value_or("•");
            level.format = NumFormat::Bullet;
        } else {
            level.text = entry.attr("style:num-prefix").value_or("");
            // The pattern runs from the highest level shown down to this one. At index 2 with two
            // levels shown, d is 2 and l goes from 2 to 3, giving "%2.%3". The minimum keeps a
            // level from showing more than exist: index 1 with ten asked for gives "%1.%2".
            std::uint64_t d = std::min<std::uint64_t>(shown, index + 1);
            for (std::uint64_t l = index + 2 - d; l <= index + 1u; ++l) {
                if (l != index + 2 - d) level.text += '.';
                // The tenth level's placeholder is "%0".
                level.text += "%" + std::to_string(l % 10);
            }
            level.text += entry.attr("style:num-suffix").value_or("");
            level.format = number_format(entry.attr("style:num-format"));
        }
        TAVRINEL_LET(start, count(entry.attrs, "text:start-value", 4294967295u));
        level.start = static_cast<std::uint32_t>(start);

        level.suffix = Suffix::Tab;
        if (const Element* props = entry.child("style:list-level-properties")) {
            auto indent = [](std::optional<std::string_view> v,
                             bool negate) -> std::expected<std::optional<Length>, OdtError> {
                if (!v) return std::nullopt;
                TAVRINEL_LET(l, styles::length(*v));
                if (negate) l.emu = -l.emu;
                return l;
            };
            if (const Element* align = props->child("style:list-level-label-alignment")) {
                TAVRINEL_TRY_SET(level.para_props.indent_left, indent(align->attr("fo:margin-left"), false));
                TAVRINEL_TRY_SET(level.para_props.indent_first, indent(align->attr("fo:text-indent"), false));
                // A missing or unfamiliar value ends in Tab, the same as a level without
                // properties.
                auto followed = align->attr("text:label-followed-by");
                level.suffix = followed == "nothing" ? Suffix::Nothing
                               : followed == "space" ? Suffix::Space
                                                     : Suffix::Tab;
            } else {
                TAVRINEL_TRY_SET(level.para_props.indent_left, indent(props->attr("text:space-before"), false));
                TAVRINEL_TRY_SET(level.para_props.indent_first, indent(props->attr("text:min-label-width"), true));
            }
        }
        if (const Element* text = entry.child("style:text-properties")) {
            TAVRINEL_TRY_SET(level.char_props, chars(text->attrs, std::nullopt));
        }
        // This has to follow the reading of char_props, since the font is an input to the symbol
        // mapping. bullets is a view into level.text, so the result gathers in mapped and replaces
        // the text only after the loop.
        if (bullet) {
            std::string font;
            if (level.char_props.fonts && level.char_props.fonts->ascii) font = *level.char_props.fonts->ascii;
            std::string mapped;
            std::string_view bullets = level.text;
            for (std::size_t at = 0; at < bullets.size();) {
                tavrinel_unicode::utf::append_utf8(mapped, tavrinel_text_model::symbols::symbol_to_unicode(
                                                               font, tavrinel_unicode::utf::next_utf8(bullets, at)));
            }
            level.text = std::move(mapped);
        }
        // level is copied here, not moved, because a duplicate still needs it below. In a list
        // style the last entry for a level wins; in the outline a second one is an error.
        auto [at, added] = abstract.levels.try_emplace(index, level);
        if (!added) {
            if (outline) return std::unexpected(bad("повторный уровень структуры заголовков"));
            at->second = std::move(level);
        }
    }
    if (outline) {
        // try_emplace leaves defined levels as they are and fills just the gaps, so the outline
        // ends with all ten levels and the undefined ones show no number.
        for (std::uint8_t i = 0; i <= MAX_LEVEL; ++i) {
            Level none;
            none.format = NumFormat::None;
            none.suffix = Suffix::Nothing;
            abstract.levels.try_emplace(i, std::move(none));
        }
    }
    doc.numbering.abstracts.insert_or_assign(id, std::move(abstract));
    doc.numbering.nums.insert_or_assign(id, instance_of(id));
    style_lists.insert(id);
    return id;
}

std::expected<void, OdtError> Reader::init_outline() {
    if (!styles.outline_style) return {};
    TAVRINEL_LET(id, new_numbering_style(*styles.outline_style, true));
    doc.numbering.nums[id].outline = OutlineLink{.base = id, .restart_each = false};
    outline_num = id;
    return {};
}

// A restart needs a new instance, since earlier paragraphs refer to the old id and must keep their
// numbers. The copy shares the abstract definition and keeps the overrides of other levels:
// restart(4, 1, 7) gives a twin of 4 whose level 1 starts at 7. The caller has to carry the new id
// into style_lists, list_history and list_ids.
std::uint32_t Reader::restart(std::uint32_t instance, std::uint8_t level, std::uint32_t start) {
    Num copy = doc.numbering.nums.at(instance);
    copy.start_overrides[level] = start;
    std::uint32_t id = next_num++;
    doc.numbering.nums.insert_or_assign(id, std::move(copy));
    return id;
}

std::expected<std::vector<Block>, OdtError> Reader::list_header(const Element& element, styles::Origin origin,
                                                                std::size_t depth, Enclosing enclosing) {
    if (depth > MAX_DEPTH) return std::unexpected(bad("слишком глубокая структура ODT"));
    std::vector<Block> out;
    // A header's paragraphs stay in their list at its level, unnumbered.
    Membership unnumbered;
    // Both the level and the instance are needed; without an instance the header's paragraphs get
    // no membership at all.
    if (enclosing.instance && enclosing.level)
        unnumbered = NumRef{.num_id = *enclosing.instance, .level = *enclosing.level, .unnumbered = true};
    for (const Element& child : element.elements()) {
        // A nested list gets enclosing unchanged, because list() adds the one level itself.
        std::expected<std::vector<Block>, OdtError> got = child.name == "text:list"
                                                              ? list(child, origin, depth + 1, enclosing)
                                                              : blocks(child, origin, depth + 1, unnumbered);
        if (!got) return std::unexpected(std::move(got).error());
        std::move(got->begin(), got->end(), std::back_inserter(out));
    }
    return out;
}

std::expected<std::vector<Block>, OdtError> Reader::list(const Element& element, styles::Origin origin,
                                                         std::size_t depth, Enclosing enclosing) {
    if (depth > MAX_DEPTH) return std::unexpected(bad("слишком глубокая структура ODT"));
    // The outermost list is level 0 and a nested one is one deeper. The sum is kept in a wider
    // type so that 9 + 1 can be compared with MAX_LEVEL before it is narrowed.
    unsigned level_number = enclosing.level ? *enclosing.level + 1u : 0u;
    // Deeper lists than ODF's ten levels read at the tenth.
    if (level_number > MAX_LEVEL) {
        warn("Уровни списка глубже десятого прочитаны на десятом уровне.");
        level_number = MAX_LEVEL;
    }
    auto level = static_cast<std::uint8_t>(level_number);

    std::optional<std::string_view> named = element.attr("text:style-name");
    if (named && named->empty()) named.reset();
    auto xml_id = element.attr("xml:id");
    auto continue_list = element.attr("text:continue-list");
    auto continue_numbering = element.attr("text:continue-numbering");

    std::vector<Block> out;
    // A bare list of headers alone numbers nothing, so it creates no instance and leaves
    // list_history untouched; its headers get this level and whatever instance encloses it. all_of
    // is also true for a list without children, which then returns no blocks.
    bool headers_only =
        std::ranges::all_of(element.elements(), [](const Element& c) { return c.name == "text:list-header"; });
    if (!named && !xml_id && !continue_list && !continue_numbering && headers_only) {
        for (const Element& child : element.elements()) {
            TAVRINEL_LET(got, list_header(child, origin, depth + 1, {level, enclosing.instance}));
            std::move(got.begin(), got.end(), std::back_inserter(out));
        }
        return out;
    }

    // A list style named nowhere reads as none, as other readers take it.
    if (named && !list_style(origin, *named)) {
        warn("Стиль list/" + std::string(*named) + " не найден; использовано оформление по умолчанию.");
        // From here on the list counts as unnamed, so its paragraphs may still supply a list
        // style.
        named.reset();
    }
    std::optional<std::string> style_name;
    if (named) {
        style_name = std::string(*named);
    } else if (!(enclosing.instance && style_lists.contains(*enclosing.instance))) {
        std::set<std::string, std::less<>> found;
        for (const Element& item : element.children_named("text:list-item")) {
            for (const Element& p : item.elements()) {
                if (p.name != "text:p" && p.name != "text:h") continue;
                auto pstyle = p.attr("text:style-name");
                if (!pstyle) continue;
                TAVRINEL_LET(chain, named_chain(origin, "paragraph", *pstyle));
                if (!chain) continue;
                // The chain is walked from its end, and the first style that has the attribute
                // decides. An empty value also ends the search, so a style can cancel the list
                // style that an earlier one in the chain names.
                for (auto at = chain->rbegin(); at != chain->rend(); ++at) {
                    auto ls = (*at)->attr("style:list-style-name");
                    if (!ls) continue;
                    if (!ls->empty()) found.emplace(*ls);
                    break;
                }
            }
        }
        // Paragraphs naming different list styles: LibreOffice opens such a
        // list with its default look, so it is read, not refused.
        if (found.size() > 1) {
            warn("Абзацы списка называют разные стили списка; использовано оформление по умолчанию.");
        } else if (!found.empty() && list_style(origin, *found.begin())) {
            style_name = *found.begin();
        } else if (!found.empty()) {
            warn("Стиль list/" + *found.begin() + " не найден; использовано оформление по умолчанию.");
        }
    }
    std::string key = std::to_string(origin) + ":" + style_name.value_or("");
    bool follows = !style_name && enclosing.instance;

    auto fresh = [&]() -> std::expected<std::uint32_t, OdtError> {
        if (style_name) return new_list(*style_name, origin);
        return new_default_list();
    };
    std::uint32_t instance = 0;
    bool record = true;
    // The order of the cases matters: a list with no attributes does not look anything up in
    // list_history, continue-list goes before continue-numbering, and an unnamed nested list
    // otherwise shares the enclosing instance.
    if (element.attrs.empty()) {
        if (follows) {
            instance = *enclosing.instance;
            record = false;
        } else {
            TAVRINEL_TRY_SET(instance, fresh());
        }
    } else if (continue_list) {
        // Only lists already read are in list_ids, so a reference forward starts a new list. When
        // found, the instance brings its own look, whatever style this list names.
        auto found = list_ids.find(*continue_list);
        if (found == list_ids.end()) {
            warn("Продолжаемый список " + std::string(*continue_list) + " не найден; список начат заново.");
            TAVRINEL_TRY_SET(instance, fresh());
        } else {
            instance = found->second;
        }
    } else if (!follows) {
        auto found = list_history.find(key);
        if (continue_numbering == "true" && found != list_history.end()) {
            instance = found->second;
        } else {
            TAVRINEL_TRY_SET(instance, fresh());
        }
    } else {
        instance = *enclosing.instance;
    }
    if (record) {
        // The id is recorded even for a list that shares the enclosing instance, so that a later
        // list can continue it. list_history is left alone in that case, as the instance belongs
        // to the outer list.
        if (xml_id) list_ids.insert_or_assign(std::string(*xml_id), instance);
        if (!follows) list_history.insert_or_assign(key, instance);
    }

    for (const Element& child : element.elements()) {
        if (child.name == "text:list-item") {
            if (auto start = child.attr("text:start-value")) {
                auto value = unsigned32(*start);
                if (!value) return std::unexpected(bad("неверное начало списка"));
                if (*value != 0) {
                    std::uint32_t id = restart(instance, level, *value);
                    // The restarted instance takes the old one's place in each table. Otherwise a
                    // later list that continues this one would go on from the count before the
                    // restart.
                    if (style_lists.contains(instance)) style_lists.insert(id);
                    if (!follows) list_history.insert_or_assign(key, id);
                    if (xml_id) list_ids.insert_or_assign(std::string(*xml_id), id);
                    instance = id;
                }
            }
            // Worked out after the restart so that the override copies the new start values.
            TAVRINEL_LET(own, item_override(instance, child, origin));
            // Only the first paragraph or heading of an item carries a number: in an item made of
            // a paragraph, a nested list and another paragraph, the last one is unnumbered.
            bool numbered = false;
            for (const Element& part : child.elements()) {
                bool paragraph = part.name == "text:p" || part.name == "text:h";
                // The item's later paragraphs stay in it, unnumbered; a list
                // inside it keeps the list's own style.
                Membership membership = NumRef{.num_id = own, .level = level, .unnumbered = numbered};
                if (part.name == "text:list") membership = NumRef{instance, level};
                TAVRINEL_LET(got, blocks(part, origin, depth + 1, membership));
                std::move(got.begin(), got.end(), std::back_inserter(out));
                if (paragraph) numbered = true;
            }
        } else if (child.name == "text:list-header") {
            // The header gets the current instance, which may be one made by a restart in an
            // earlier item.
            TAVRINEL_LET(got, list_header(child, origin, depth + 1, {level, instance}));
            std::move(got.begin(), got.end(), std::back_inserter(out));
        } else {
            warn("Неизвестный элемент списка: " + std::string(child.name.str()));
        }
    }
    return out;
}

}  // namespace codec_odf::read
