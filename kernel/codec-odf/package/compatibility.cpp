/*
 * Converts the settings to and from a small XML part. Reading is strict, since an unknown,
 * repeated or malformed setting fails the whole part, and whatever write produces satisfies these
 * checks. Both directions share the element names below, which read compares after prefix has
 * mapped the namespace to "c".
 */
#include "codec-odf/package/compatibility.h"

#include "tavrinel-xml/parser.h"

namespace codec_odf::compatibility {

namespace {

constexpr std::string_view SUPPRESS = "c:suppressSpBfAfterPgBrk";
constexpr std::string_view SPLIT = "c:splitPgBreakAndParaMark";

}  // namespace

std::optional<std::string_view> prefix(std::string_view uri) {
    if (uri == NAMESPACE) return "c";
    return std::nullopt;
}

std::expected<Settings, OdtError> read(std::string_view bytes) {
    auto root = tavrinel_xml::parse_complete(bytes, prefix);
    if (!root) return std::unexpected(OdtError::xml(root.error()));
    if (root->name != "c:compatibility" || root->attr("version") != "1") {
        return std::unexpected(OdtError::part("unsupported VididadoDedude compatibility part"));
    }
    Settings settings;
    for (const tavrinel_xml::Element& child : root->elements()) {
        // Points at the field the element stands for, so that the duplicate check and the value
        // parsing are written once for both settings.
        std::optional<bool>* slot = nullptr;
        if (child.name == SUPPRESS) {
            slot = &settings.suppress_spacing_before_after_page_break;
        } else if (child.name == SPLIT) {
            slot = &settings.split_page_break_and_paragraph_mark;
        } else {
            return std::unexpected(OdtError::part("unknown VididadoDedude compatibility field"));
        }
        // Tested before the value is looked at, so a repeated setting is refused even if both
        // agree.
        if (slot->has_value()) return std::unexpected(OdtError::part("duplicate " + child.name + " value"));
        auto val = child.attr("val");
        if (val == "0" || val == "false") {
            *slot = false;
        } else if (val == "1" || val == "true") {
            *slot = true;
        } else {
            return std::unexpected(OdtError::part("invalid " + child.name + " value"));
        }
    }
    // An empty part is an error here because write never makes one: it returns nothing for the
    // same condition.
    if (!settings.suppress_spacing_before_after_page_break && !settings.split_page_break_and_paragraph_mark) {
        return std::unexpected(OdtError::part(
            "в части совместимости нет известной настройки / compatibility part requires a known setting"));
    }
    return settings;
}

std::optional<std::string> write(const Settings& settings) {
    if (!settings.suppress_spacing_before_after_page_break && !settings.split_page_break_and_paragraph_mark) {
        return std::nullopt;
    }
    std::string out = "<c:compatibility xmlns:c=\"";
    out += NAMESPACE;
    out += "\" version=\"1\">";
    // An unset value leaves no element, while false is written as val="0", so unset and false stay
    // apart after a round trip.
    auto setting = [&](std::string_view name, const std::optional<bool>& value) {
        if (!value) return;
        out += '<';
        out += name;
        out += *value ? " val=\"1\"/>" : " val=\"0\"/>";
    };
    setting(SUPPRESS, settings.suppress_spacing_before_after_page_break);
    setting(SPLIT, settings.split_page_break_and_paragraph_mark);
    out += "</c:compatibility>";
    return out;
}

}  // namespace codec_odf::compatibility
