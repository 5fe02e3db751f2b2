// The registry's paragraph and text styles into the document's style sheet,
// once both parts are loaded and before the body is read.
#include <set>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::styles::Style;
using tavrinel_text_model::styles::StyleKind;
using tavrinel_xml::Element;

std::expected<void, OdtError> Reader::finish_styles() {
    auto known = [this](const styles::StyleKey& key) { return styles.common.contains(key); };
    std::set<styles::StyleKey> missing;
    for (auto* map :
         {&styles.common, &styles.automatic[styles::CONTENT_PART], &styles.automatic[styles::STYLES_PART]}) {
        styles::MissingParents walk(*map, known);
        while (auto pair = walk.next()) missing.insert(std::move(*pair));
    }
    for (const auto& [family, parent] : missing) {
        warn("Родительский стиль " + family + "/" + parent +
             " отсутствует; используются свойства потомка и умолчания семейства.");
    }
    // An automatic style whose parent is missing stands alone from here on.
    for (auto& map : styles.automatic) {
        for (auto& [key, element] : map) {
            auto parent = element.attr("style:parent-style-name");
            if (!parent || !missing.contains(styles::StyleKey(key.first, *parent))) continue;
            std::erase_if(element.attrs,
                          [](const Element::Attribute& a) { return a.first == "style:parent-style-name"; });
        }
    }

    struct Entry {
        std::optional<styles::Origin> origin;  // none for a common style
        const styles::StyleKey* key;
        const Element* element;
    };
    std::vector<Entry> work;
    for (const auto& [key, element] : styles.common) work.push_back({std::nullopt, &key, &element});
    for (styles::Origin origin : {styles::CONTENT_PART, styles::STYLES_PART}) {
        for (const auto& [key, element] : styles.automatic[origin]) work.push_back({origin, &key, &element});
    }

    // ODF's default paragraph properties set 12 pt, as every program that
    // reads it does, where no style sets a size.
    constexpr Length TWELVE_POINTS{152400};
    if (!doc.styles.char_defaults.size) doc.styles.char_defaults.size = TWELVE_POINTS;
    if (!doc.styles.char_defaults.size_cs) doc.styles.char_defaults.size_cs = TWELVE_POINTS;
    const std::optional<Length> default_size = doc.styles.char_defaults.size;
    for (const Entry& entry : work) {
        const auto& [family, name] = *entry.key;
        const Element& element = *entry.element;
        auto parent = element.attr("style:parent-style-name");
        if (parent && !styles.common.contains(styles::StyleKey(family, *parent))) {
            warn("Родительский стиль " + family + "/" + std::string(*parent) +
                 " отсутствует: сохранены явные свойства дочернего стиля, остальные используют значения по "
                 "умолчанию.");
        }
        // Automatic styles stay out of the sheet: a paragraph takes its own
        // as direct formatting over the parent, a span its text style's.
        if (entry.origin || (family != "paragraph" && family != "text")) continue;

        std::vector<const Element*> chain{&element};
        std::set<std::string_view> visited;
        for (const Element* at = &element;;) {
            auto up = at->attr("style:parent-style-name");
            if (!up) break;
            if (!visited.insert(*up).second) return std::unexpected(bad("цикл стилей / a circle of styles"));
            if (visited.size() >= styles::Styles::MAX_PARENT_CHAIN)
                return std::unexpected(bad("цепочка стилей длиннее 32 / a chain of more than 32 styles"));
            auto found = styles.common.find(styles::StyleKey(family, *up));
            if (found == styles.common.end()) break;
            at = &found->second;
            chain.push_back(at);
        }
        std::reverse(chain.begin(), chain.end());

        std::optional<Length> inherited = default_size;
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            if (const Element* text = chain[i]->child("style:text-properties")) {
                TAVRINEL_LET(c, chars(text->attrs, inherited));
                if (c.size) inherited = c.size;
            }
        }

        Style style;
        style.id = "odt:" + family + ":" + name;
        style.name = std::string(element.attr("style:display-name").value_or(name));
        style.kind = family == "paragraph" ? StyleKind::Paragraph : StyleKind::Character;
        if (parent && styles.common.contains(styles::StyleKey(family, *parent)))
            style.based_on = "odt:" + family + ":" + std::string(*parent);
        if (auto next = element.attr("style:next-style-name")) style.next = "odt:" + family + ":" + std::string(*next);
        if (const Element* para = element.child("style:paragraph-properties"))
            TAVRINEL_TRY_SET(style.para_props, para_props(*para));
        if (const Element* text = element.child("style:text-properties"))
            TAVRINEL_TRY_SET(style.char_props, chars(text->attrs, inherited));
        // The outline level a heading of this style has; LibreOffice also
        // writes it empty, which means none.
        if (auto level = element.attr("style:default-outline-level"); level && family == "paragraph") {
            if (auto n = unsigned32(*level); n && *n >= 1 && *n <= 10)
                style.para_props.outline_level = static_cast<std::uint8_t>(*n - 1);
        }
        std::string id = style.id;
        doc.styles.styles.insert_or_assign(std::move(id), std::move(style));
    }
    return {};
}

}  // namespace codec_odf::read
