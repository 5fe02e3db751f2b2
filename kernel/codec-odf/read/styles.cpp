#include "codec-odf/read/styles.h"

#include "tavrinel-base/try.h"

namespace codec_odf::read::styles {

using tavrinel_xml::Element;

std::expected<std::vector<Element>, OdtError> Styles::field_formats(Scope scope, std::string_view name,
                                                                    std::optional<std::string_view> filter) const {
    Walk walk;
    TAVRINEL_TRY(visit(scope, name, filter, walk));
    return std::move(walk.out);
}

std::expected<void, OdtError> Styles::visit(Scope scope, std::string_view name, std::optional<std::string_view> filter,
                                            Walk& walk) const {
    if (walk.done.contains(name)) return {};
    auto too_many = [] { return std::unexpected(OdtError::structure("цикл или слишком много форматов поля")); };
    if (walk.in_progress.size() >= MAX_DATA_STYLE_CHAIN) return too_many();
    if (!walk.in_progress.emplace(name).second) return too_many();
    if (walk.done.size() >= MAX_DATA_STYLES) return too_many();

    auto found = data_styles.find(std::pair(scope, std::string(name)));
    if (found == data_styles.end()) found = data_styles.find(std::pair(COMMON, std::string(name)));
    if (found == data_styles.end())
        return std::unexpected(OdtError::structure("не найден формат поля " + std::string(name)));
    const std::vector<Element>& candidates = found->second;

    auto ambiguous = [&] {
        return std::unexpected(OdtError::structure("неоднозначный формат поля " + std::string(name)));
    };
    const Element* chosen = nullptr;
    if (filter) {
        if (candidates.empty()) return ambiguous();
        for (const Element& c : candidates) {
            if (c.name == *filter) {
                chosen = &c;
                break;
            }
        }
    }
    if (!chosen) {
        if (candidates.size() != 1) return ambiguous();
        chosen = &candidates.front();
    }

    for (const Element& map : chosen->children_named("style:map")) {
        auto target = map.attr("style:apply-style-name");
        if (!target) return std::unexpected(OdtError::structure("условный формат поля без целевого стиля"));
        TAVRINEL_TRY(visit(scope, *target, std::string_view(chosen->name), walk));
    }

    walk.in_progress.erase(walk.in_progress.find(name));
    walk.done.emplace(name);
    walk.out.push_back(*chosen);
    return {};
}

}  // namespace codec_odf::read::styles
