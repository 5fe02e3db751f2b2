/*
 * Names automatic styles by their text and answers the style lookups that writing paragraphs and
 * runs repeats. A paragraph lookup tries the last few results first, then the merged base kept for
 * its pair of styles, and only then has the style sheet build that base. The caches hold what the
 * styles gave when first asked, so the document's styles must not change while a writer is in use.
 */
#include "codec-odf/write/writer.h"

namespace codec_odf::write {

// The style prefix is not part of the key: a text already known comes back under its first name,
// whichever prefix is asked for. With writer prefix "M" and style prefix "T", the first new text
// is named "MT1" and the next "MT2". `prefix` has to be set before the first call, since names
// already given are not rewritten.
std::string Autos::get(std::string_view family, std::string_view style_prefix, std::string_view attrs,
                       std::string_view children) {
    std::string key;
    key.reserve(family.size() + attrs.size() + children.size() + 2);
    key.append(family).append("|").append(attrs).append("|").append(children);
    if (auto found = by_key.find(key); found != by_key.end()) return found->second;
    auto counter = counters.find(style_prefix);
    if (counter == counters.end()) counter = counters.emplace(std::string(style_prefix), 0).first;
    ++counter->second;
    std::string name = prefix + std::string(style_prefix) + std::to_string(counter->second);
    xml.append("<style:style style:name=\"").append(name).append("\" style:family=\"").append(family).append("\"");
    xml.append(attrs).append(">").append(children).append("</style:style>");
    by_key.emplace(std::move(key), name);
    return name;
}

// The document and the media paths are held by reference, so both must outlive the writer; the
// names table is its own.
Writer::Writer(const tavrinel_text_model::Document& d, std::string prefix, const MediaPaths& media, Names n)
    : doc(d), media_paths(media), names(std::move(n)) {
    autos.prefix = std::move(prefix);
    chars_.sync(doc.styles);
    for (const auto& [id, style] : doc.styles.styles) {
        if (style.kind == tavrinel_text_model::styles::StyleKind::Paragraph && style.is_default) {
            default_para_style = names.style(id);
            break;
        }
    }
}

Writer::Writer(const tavrinel_text_model::Document& d, std::string prefix, const MediaPaths& media)
    : Writer(d, std::move(prefix), media, Names(d)) {}

using tavrinel_text_model::styles::StyleId;

tavrinel_text_model::styles::ParaCascade Writer::cascade(StyleId table_style, StyleId para_style,
                                                         const tavrinel_text_model::ParaProps* level,
                                                         const tavrinel_text_model::ParaProps& direct) const {
    // The level is not in the memo's key, so a call with one neither reads nor fills the memo; it
    // still shares the merged base below.
    if (!level) {
        for (const auto& memo : cascade_memo_) {
            if (memo && same_key(memo->table, table_style) && same_key(memo->para, para_style) &&
                memo->direct == direct)
                return memo->result;
        }
    }
    auto found = para_bases_.find(std::pair(table_style, para_style));
    if (found == para_bases_.end()) {
        found = para_bases_
                    .emplace(std::pair(key_of(table_style), key_of(para_style)),
                             doc.styles.para_base(table_style, para_style))
                    .first;
    }
    auto result = tavrinel_text_model::styles::StyleSheet::cascade_from(found->second, level, direct);
    if (!level) {
        cascade_memo_[cascade_memo_next_] = CascadeMemo{key_of(table_style), key_of(para_style), direct, result};
        cascade_memo_next_ = (cascade_memo_next_ + 1) % cascade_memo_.size();
    }
    return result;
}

tavrinel_text_model::styles::ResolvedPara Writer::resolve(StyleId table_style, StyleId para_style,
                                                          const tavrinel_text_model::ParaProps& direct) const {
    return tavrinel_text_model::styles::StyleSheet::resolve_from(cascade(table_style, para_style, nullptr, direct));
}

tavrinel_text_model::styles::ResolvedChar Writer::resolve_char(StyleId table_style, StyleId para_style,
                                                               const tavrinel_text_model::CharProps& direct) const {
    return chars_.resolve_char_in(table_style, para_style, direct);
}

tavrinel_core::units::Length Writer::paragraph_size(StyleId table_style, StyleId para_style) {
    for (const auto& memo : size_memo_) {
        if (memo && same_key(memo->table, table_style) && same_key(memo->para, para_style)) return memo->size;
    }
    // Empty direct formatting goes in, so the two style ids are the whole key. The two slots are
    // filled in turn: a third pair overwrites the older one.
    auto size = resolve_char(table_style, para_style, {}).size;
    size_memo_[size_memo_next_] = SizeMemo{key_of(table_style), key_of(para_style), size};
    size_memo_next_ = (size_memo_next_ + 1) % size_memo_.size();
    return size;
}

}  // namespace codec_odf::write
