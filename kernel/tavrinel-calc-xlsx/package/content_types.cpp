/*
 * Loads the package's content type list into two tables and answers which type a part has. Filling
 * and lookup pass part names through the same normalisation, so letter case and leading slashes
 * make no difference. A lookup tries the whole part name first, then the extension, and falls back
 * to the generic binary type.
 */
#include "tavrinel-calc-xlsx/package/content_types.h"

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"

namespace tavrinel_calc_xlsx::drawing {

namespace {

std::string_view local_name(std::string_view name) {
    const auto cut = name.find_last_of(":}");
    // Cuts after a prefix colon or a closing namespace brace, so "ct:Override" and "{uri}Override"
    // both give "Override".
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::string part_key(std::string_view name) {
    while (name.starts_with('/')) name.remove_prefix(1);
    return tavrinel_base::ascii::to_lower(name);
}

}  // namespace

ContentTypes ContentTypes::read(const codec_ooxml::opc::Package& package) {
    ContentTypes out;
    auto bytes = package.part("[Content_Types].xml");
    if (!bytes || !*bytes) return out;
    auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**bytes));
    if (!root) return out;
    for (const tavrinel_xml::Node& node : root->children) {
        const tavrinel_xml::Element* e = node.element();
        if (!e) continue;
        auto type = e->attr("ContentType");
        if (!type) continue;
        const std::string_view local = local_name(e->name.str());
        if (local == "Override") {
            // A repeated part name replaces the earlier entry, so the last one listed wins.
            if (auto name = e->attr("PartName")) out.overrides.insert_or_assign(part_key(*name), std::string(*type));
        } else if (local == "Default") {
            if (auto ext = e->attr("Extension"))
                out.defaults.insert_or_assign(tavrinel_base::ascii::to_lower(*ext), std::string(*type));
        }
    }
    return out;
}

std::string ContentTypes::of(std::string_view part_name) const {
    const std::string key = part_key(part_name);
    if (auto it = overrides.find(key); it != overrides.end()) return it->second;
    // The text after the last "." of the whole name, so a dotted folder
    // counts when the file name has none.
    const auto dot = key.rfind('.');
    // "xl/a.b/c" looks up "b/c"; a name with no dot is looked up whole.
    const std::string_view ext =
        dot == std::string::npos ? std::string_view(key) : std::string_view(key).substr(dot + 1);
    if (auto it = defaults.find(ext); it != defaults.end()) return it->second;
    return std::string(OCTET_STREAM);
}

}  // namespace tavrinel_calc_xlsx::drawing
