/*
 * Collects prefix and URI pairs from the start tags of kept XML and later writes them into the
 * root tag of a finished part. `note` has to see the fragments before `declare` runs, since
 * `declare` edits the part's text once, in place. Both search the text of the tag and do not parse
 * it, so they count on double quotes and a space before each attribute.
 */
#include "codec-ooxml/docx_write/kept_namespaces.h"

#include "codec-ooxml/xml/ns.h"

#include <algorithm>
#include <optional>

namespace codec_ooxml::docx_write {

namespace {

// Namespaces of later Word versions that the parts Word writes name in
// mc:Ignorable.
constexpr std::string_view IGNORABLE_PREFIXES[] = {"w14",    "w15",   "w16se",    "w16cid", "w16",
                                                   "w16cex", "w16du", "w16sdtdh", "wp14"};

// Goes by the URI, so a known namespace is recognised under any prefix a fragment binds it to.
bool ignorable(std::string_view uri) {
    return std::ranges::any_of(IGNORABLE_PREFIXES, [&](std::string_view p) { return ns::uri_of(p) == uri; });
}

// The value of attribute `name` in a start tag, if present.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // The leading space and the closing =" make the name match whole: "xmlns:w" does not hit
    // "xmlns:w14".
    const std::string key = " " + std::string(name) + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + key.size();
    return tag.substr(start, tag.find('"', start) - start);
}

}  // namespace

void KeptNamespaces::note(std::string_view xml) {
    // The kept XML declares its prefixes on its root, ahead of the
    // attributes; a declaration cut short at a ">" is passed over.
    const std::string_view tag = xml.substr(0, xml.find('>'));
    constexpr std::string_view XMLNS = " xmlns:";
    for (size_t at = tag.find(XMLNS); at != std::string_view::npos; at = tag.find(XMLNS, at + 1)) {
        const size_t name = at + XMLNS.size();
        const size_t eq = tag.find("=\"", name);
        if (eq == std::string_view::npos) break;
        const size_t end = tag.find('"', eq + 2);
        if (end == std::string_view::npos) break;
        const std::string_view prefix = tag.substr(name, eq - name);
        // The first binding of a prefix wins; a fragment that binds it to another URI relies on
        // its own declaration.
        if (std::ranges::none_of(seen_, [&](const auto& s) { return s.first == prefix; }))
            seen_.emplace_back(prefix, tag.substr(eq + 2, end - eq - 2));
    }
}

void KeptNamespaces::declare(std::string& part, size_t root) const {
    if (seen_.empty()) return;
    const size_t end = part.find('>', root);
    std::string tag = part.substr(root, end - root);
    const auto listed = attribute(tag, "mc:Ignorable");
    std::string names(listed.value_or(""));
    const auto named = [&](std::string_view prefix) {
        // Compares whole words, so "w16" is not found in "w16cex w14".
        for (size_t at = 0; at < names.size();) {
            const size_t next = std::min(names.find(' ', at), names.size());
            if (std::string_view(names).substr(at, next - at) == prefix) return true;
            at = next + 1;
        }
        return false;
    };
    for (const auto& [prefix, uri] : seen_) {
        const auto bound = attribute(tag, "xmlns:" + prefix);
        if (bound && *bound != uri) continue;
        if (!bound) tag += " xmlns:" + prefix + "=\"" + uri + "\"";
        // Also reached when the root already binds the prefix to the same URI: nothing is declared
        // then, but the prefix may still have to be listed.
        if (ignorable(uri) && !named(prefix)) names += (names.empty() ? "" : " ") + prefix;
    }
    if (listed) {
        // The additions above may have moved the text that `listed` views, so only its length is
        // used and the place is searched again. 15 is the length of the searched key.
        const size_t at = tag.find(" mc:Ignorable=\"") + 15;
        tag.replace(at, listed->size(), names);
    } else if (!names.empty()) {
        tag += " mc:Ignorable=\"" + names + "\"";
    }
    part.replace(root, end - root, tag);
}

}  // namespace codec_ooxml::docx_write
