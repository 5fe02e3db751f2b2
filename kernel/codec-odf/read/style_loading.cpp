// The style sections of one part into the registry, and the document-wide
// defaults of the default paragraph style.
#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"

namespace codec_odf::read {

using tavrinel_text_model::numbering::NumFormat;
using tavrinel_xml::Element;
using tavrinel_xml::Node;

namespace {

// Looks at direct children only, passes over nodes that are not elements, and takes the first
// match. A second section of the same name in one part is therefore not read. Returns null when
// there is none, which the callers treat as an empty section.
const Element* first_named(const std::vector<Node>& children, std::string_view name) {
    for (const Node& node : children) {
        if (const Element* e = node.element(); e && e->name == name) return e;
    }
    return nullptr;
}

bool data_style(std::string_view name) {
    return name == "number:date-style" || name == "number:time-style" || name == "number:number-style" ||
           name == "number:currency-style" || name == "number:percentage-style" || name == "number:boolean-style" ||
           name == "number:text-style";
}

// A missing attribute means decimal, while an empty one means no number at all, so the two must
// stay apart. Text that matches none of the known formats falls back to decimal rather than
// failing the load.
NumFormat note_format(std::optional<std::string_view> v) {
    if (!v || *v == "1") return NumFormat::Decimal;
    if (*v == "01") return NumFormat::DecimalZero;
    if (*v == "a") return NumFormat::LowerLetter;
    if (*v == "A") return NumFormat::UpperLetter;
    if (*v == "i") return NumFormat::LowerRoman;
    if (*v == "I") return NumFormat::UpperRoman;
    if (v->empty()) return NumFormat::None;
    return NumFormat::Decimal;
}

}  // namespace

// Works on one part at a time and adds to what earlier calls have stored. Definitions that must be
// unique are compared with the stored ones and fail the load when they differ; for the others a
// later definition replaces the earlier one.
std::expected<void, OdtError> Reader::load_styles(const std::vector<Node>& children, styles::Origin origin) {
    if (const Element* faces = first_named(children, "office:font-face-decls")) {
        for (const Element& face : faces->children_named("style:font-face")) {
            auto name = face.attr("style:name");
            auto family = face.attr("svg:font-family");
            if (!name || !family) continue;
            styles.font_faces.insert_or_assign(std::string(*name), std::string(unquoted(*family)));
        }
    }

    // `target` receives only the "style:style" elements. List and data styles are filed in shared
    // maps under `scope` instead, and the remaining kinds go to registry or document fields that
    // carry no scope.
    auto section = [&](const Element& list, styles::Scope scope,
                       std::map<styles::StyleKey, Element, std::less<>>& target) -> std::expected<void, OdtError> {
        for (const Element& e : list.elements()) {
            std::string_view n = e.name;
            if (n == "style:style") {
                auto name = e.attr("style:name");
                if (!name) return std::unexpected(bad("стиль без имени"));
                auto family = e.attr("style:family");
                if (!family) return std::unexpected(bad("стиль без семейства"));
                // An exact repeat of a style is accepted and the first copy stays. The same family
                // and name with different content is an error, because a reference could not tell
                // the two apart.
                auto [at, added] = target.try_emplace(styles::StyleKey(*family, *name), e);
                if (!added && !(at->second == e)) return std::unexpected(bad("повторное определение стиля"));
            } else if (n == "style:default-style") {
                // Defaults of the other families are skipped without a warning.
                if (e.attr("style:family") != "paragraph") continue;
                if (const Element* text = e.child("style:text-properties")) {
                    auto hyphenate = text->attr("fo:hyphenate");
                    // Cleared first, so that a default style without "fo:hyphenate" leaves the
                    // setting unset instead of keeping a value from an earlier one.
                    doc.settings.auto_hyphenation.reset();
                    if (hyphenate)
                        doc.settings.auto_hyphenation = tavrinel_core::trim::trim_white_space(*hyphenate) == "true";
                    // Nothing lies above the defaults, so no inherited size is passed. A size
                    // still unset here is filled in by `finish_styles`.
                    TAVRINEL_TRY_SET(doc.styles.char_defaults, chars(text->attrs, std::nullopt));
                }
                if (const Element* para = e.child("style:paragraph-properties")) {
                    TAVRINEL_TRY_SET(doc.styles.para_defaults, para_props(*para));
                }
            } else if (n == "text:list-style") {
                auto name = e.attr("style:name");
                if (name) styles.list_styles.insert_or_assign(std::pair(scope, std::string(*name)), e);
            } else if (n == "style:page-layout") {
                auto name = e.attr("style:name");
                if (name) styles.page_layouts.insert_or_assign(std::string(*name), e);
            } else if (n == "draw:fill-image") {
                auto name = e.attr("draw:name");
                auto href = e.attr("xlink:href");
                if (name && href) styles.fill_images.insert_or_assign(std::string(*name), std::string(*href));
            } else if (data_style(n)) {
                auto name = e.attr("style:name");
                if (!name) return std::unexpected(bad("формат без имени"));
                // One name may hold several kinds, for example a date style and a time style both
                // called N1, but at most one of each kind. `Styles::visit` relies on this when it
                // takes the first candidate whose element name fits.
                auto& kinds = styles.data_styles[std::pair(scope, std::string(*name))];
                bool other_kinds = false;
                bool same = false;
                for (const Element& known : kinds) {
                    if (known.name != e.name) {
                        other_kinds = true;
                        continue;
                    }
                    if (!(known == e)) return std::unexpected(bad("повторное определение формата поля"));
                    same = true;
                }
                // An identical repeat adds nothing and gives no second warning about mixed kinds.
                if (same) continue;
                kinds.push_back(e);
                if (other_kinds) {
                    warn("Разные виды формата имеют имя " + std::string(*name) +
                         "; ссылка разрешается по виду поля, неоднозначная ссылка отклоняется.");
                }
            } else if (n == "text:notes-configuration") {
                // Only the endnote configuration is carried over; those of other note classes are
                // passed over silently.
                if (e.attr("text:note-class") != "endnote") continue;
                doc.settings.endnote_format = note_format(e.attr("style:num-format"));
            } else if (n == "text:outline-style") {
                // The outline has no name to file it under, so there can be one per document: a
                // repeat must be equal to the stored one, whichever part it comes from.
                if (styles.outline_style && !(*styles.outline_style == e))
                    return std::unexpected(bad("неоднозначные определения структуры заголовков"));
                styles.outline_style = e;
            } else if (n == "text:linenumbering-configuration") {
            } else {
                warn("Неподдержанное определение стиля: " + std::string(n));
            }
        }
        return {};
    };
    if (const Element* common = first_named(children, "office:styles")) {
        TAVRINEL_TRY(section(*common, styles::COMMON, styles.common));
    }
    if (const Element* automatic = first_named(children, "office:automatic-styles")) {
        // `origin` serves as the scope too, which works because the two automatic scopes have the
        // same values, 0 and 1, as the two origins.
        TAVRINEL_TRY(section(*automatic, origin, styles.automatic[origin]));
    }
    if (const Element* masters = first_named(children, "office:master-styles")) {
        for (const Element& page : masters->children_named("style:master-page")) {
            auto name = page.attr("style:name");
            if (!name) continue;
            // Set once and kept over later calls, so the part loaded first decides it if that part
            // has a named master page.
            if (!styles.first_master_page) styles.first_master_page = std::string(*name);
            styles.master_pages.insert_or_assign(std::string(*name), page);
        }
    }
    return {};
}

}  // namespace codec_odf::read
