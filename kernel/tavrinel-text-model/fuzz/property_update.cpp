// Reads arbitrary bytes as a stored property source and applies a fixed set
// of edits chosen by the first bytes. An update that succeeds must hold the
// values it set, read back from the patched source, and the patched source
// must pass the strict parser whatever prefixes the stored one used.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-text-model/properties/property_updates.h"
#include "tavrinel-xml/parser.h"

namespace props = tavrinel_text_model::properties;

namespace {

using Keyword = props::PropertyEntryUpdate<std::string>;
using Custom = props::PropertyEntryUpdate<props::CustomProperty>;

props::PropertyUpdates request(std::uint8_t recipe, const props::PropertyValues& current, bool core_only) {
    props::PropertyUpdates u;
    if (recipe & 1) u.title = props::set_to<std::string>("T <&> \"x\"");
    if (recipe & 2) u.creator = props::cleared<std::string>();
    if (recipe & 4) u.creation_date = props::set_to<std::string>("2024-01-02T03:04:05Z");
    if (core_only) return u;
    if (recipe & 8) u.editing_duration = props::set_to<std::string>("PT5M");
    if (recipe & 16) {
        std::vector<Keyword> keywords;
        for (std::size_t i = current.keywords.size(); i-- > 0;) keywords.push_back({Keyword::Keep{i}});
        keywords.push_back({Keyword::Insert{"k"}});
        u.keywords = std::move(keywords);
    }
    if (recipe & 32) u.custom = std::vector<Custom>{{Custom::Insert{{"n", "string", "v"}}}};
    if (recipe & 64) u.template_ = props::set_to(props::DocumentTemplate{"t.ott", std::nullopt});
    return u;
}

std::vector<std::string> expected_keywords(const props::PropertyUpdates& u, const props::PropertyValues& current) {
    std::vector<std::string> out;
    for (const auto& k : *u.keywords) {
        if (const auto* keep = std::get_if<Keyword::Keep>(&k.entry))
            out.push_back(current.keywords[keep->index]);
        else
            out.push_back(std::get<Keyword::Insert>(k.entry).value);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    auto format = static_cast<props::PropertySource>(data[0] % 3);
    std::string_view source(reinterpret_cast<const char*>(data + 2), size - 2);
    auto read = props::DocumentProperties::from_xml(format, source);
    if (!read) return 0;
    (void)read->to_odf_xml();
    auto u = request(data[1], *read->values, format == props::PropertySource::Docx);
    auto updated = read->with_updates(u);
    if (!updated) return 0;
    const auto& v = *updated->values;
    if (u.title && v.title != **u.title) std::abort();
    if (u.creator && v.creator) std::abort();
    if (u.keywords && v.keywords != expected_keywords(u, *read->values)) std::abort();
    if (!updated->source_format) return 0;  // read back as the empty properties
    std::string_view patched(reinterpret_cast<const char*>(updated->source->data()), updated->source->size());
    if (!tavrinel_xml::parse_complete(patched)) std::abort();
    auto again = props::DocumentProperties::from_xml(*updated->source_format, patched);
    if (!again || !(*again->values == v)) std::abort();
    return 0;
}
