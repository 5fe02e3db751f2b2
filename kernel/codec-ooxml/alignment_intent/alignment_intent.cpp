#include "codec-ooxml/alignment_intent/alignment_intent.h"

namespace codec_ooxml::alignment_intent {

std::optional<char> carrier_token(std::optional<std::string_view> jc) {
    if (!jc) return std::nullopt;
    static constexpr std::pair<std::string_view, char> CODES[] = {
        {"left", 'S'},   {"start", 'S'}, {"right", 'E'},      {"end", 'E'},
        {"center", 'C'}, {"both", 'B'},  {"distribute", 'D'},
    };
    for (const auto& [word, code] : CODES)
        if (*jc == word) return code;
    return std::nullopt;
}

std::optional<std::pair<char, char>> carrier(std::string_view name) {
    if (name.size() != 37 || !name.starts_with("_zqalign1_") || name[12] != '_') return std::nullopt;
    const char kind = name[10], code = name[11];
    if (kind != 'I' && kind != 'L' && kind != 'R') return std::nullopt;
    const bool side = code == 'E' || code == 'S';
    const bool inherited_only = code == 'B' || code == 'C' || code == 'D';
    if (!side && !(kind == 'I' && inherited_only)) return std::nullopt;
    for (char c : name.substr(13))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    return std::pair{kind, code};
}

std::optional<Import> Import::read(const opc::Package&) {
    return std::nullopt;
}

void Import::styles(const std::optional<Import>&, const tavrinel_xml::Element&,
                    tavrinel_text_model::styles::StyleSheet&) {}

void Import::restore(const std::optional<Import>&, std::string_view, std::string_view, std::string_view,
                     const tavrinel_xml::Element*, std::optional<tavrinel_text_model::styles::Alignment>&) {}

void Import::strip_parts(const std::optional<Import>&, tavrinel_text_model::Document&) {}

Observations Observations::make(const std::optional<Import>& import) {
    Observations o;
    if (!import || !import->catalogue) return o;
    std::map<std::string, int, std::less<>> counts;
    for (const auto& row : import->catalogue->children_named("zq:bookmark")) {
        const auto name = row.attr("name");
        if (name && carrier(*name)) ++counts[std::string(*name)];
    }
    // A token listed twice is never trusted.
    for (const auto& [name, count] : counts)
        if (count == 1) o.expected_.insert(name);
    return o;
}

void Observations::start(const tavrinel_xml::Element& marker) {
    if (marker.name != "w:bookmarkStart") return;
    const auto name = marker.attr("w:name");
    if (!name || !expected_.contains(*name)) return;
    ++starts_[std::string(*name)];
}

void Observations::record_paragraph(const tavrinel_xml::Element& paragraph) {
    if (expected_.empty()) return;
    int32_t code = NO_ALIGNMENT;
    const tavrinel_xml::Element* ppr = nullptr;
    int pprs = 0;
    for (const auto& child : paragraph.children_named("w:pPr")) {
        if (!ppr) ppr = &child;
        ++pprs;
    }
    if (pprs >= 2) {
        code = AMBIGUOUS;
    } else if (ppr) {
        const tavrinel_xml::Element* jc = nullptr;
        int jcs = 0;
        for (const auto& child : ppr->children_named("w:jc")) {
            if (!jc) jc = &child;
            ++jcs;
        }
        if (jcs >= 2)
            code = AMBIGUOUS;
        else if (jc) {
            const auto value = jc->attr("w:val");
            const auto letter = value ? carrier_token(*value) : std::nullopt;
            code = letter ? *letter : AMBIGUOUS;
        }
    }
    for (const auto& child : paragraph.children_named("w:bookmarkStart")) {
        const auto name = child.attr("w:name");
        if (name && expected_.contains(*name)) observed_[std::string(*name)].push_back(code);
    }
}

void Observations::restore(Observations&, const std::optional<Import>&, tavrinel_text_model::Document&) {}

}  // namespace codec_ooxml::alignment_intent
