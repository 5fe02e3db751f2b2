/*
 * Reads the header and footer references and the title-page switch of a section, and sets up the
 * reading context of a story part.
 */
#include "codec-ooxml/docx/context.h"

namespace codec_ooxml::docx {

namespace {

// Keeps file order and duplicates; an entry without a relationship id is dropped, and one without
// a type counts as "default".
std::vector<std::pair<std::string, std::string>> references(Nodes children, std::string_view name) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& n : children) {
        const auto* e = n.element();
        if (!e || e->name != name) continue;
        const auto id = e->attr("r:id");
        if (!id) continue;
        out.emplace_back(std::string(e->attr("w:type").value_or("default")), std::string(*id));
    }
    return out;
}

}  // namespace

SectRefs sect_refs(Nodes children) {
    SectRefs r{references(children, "w:headerReference"), references(children, "w:footerReference"), false};
    // The first such element decides; without one the switch stays false.
    for (const auto& n : children)
        if (const auto* e = n.element(); e && e->name == "w:titlePg") {
            r.title_page = on_off(e->attrs);
            break;
        }
    return r;
}

Ctx Ctx::make(const std::vector<opc::Relationship>& rels, const ThemeColors& colors,
              std::shared_ptr<SharedState> shared) {
    Ctx c;
    // Only the address is kept, so the relationships must outlive the context.
    c.rels = &rels;
    c.theme_colors = colors;
    c.shared = std::move(shared);
    return c;
}

}  // namespace codec_ooxml::docx
