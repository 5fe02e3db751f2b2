/*
 * Collects the relationships of a part and writes them as XML. find_or_add looks a link up in the
 * index and creates an entry only when it is new, while append_all takes over the entries of
 * another list.
 */
#include "codec-ooxml/docx_write/rels.h"

#include "codec-ooxml/docx_write/xml_text.h"

namespace codec_ooxml::docx_write {

namespace {
constexpr std::string_view TYPE_BASE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
}

std::string Rels::find_or_add(std::string_view type, std::string_view target, bool external) {
    auto key = std::make_tuple(std::string(type), std::string(target), external);
    if (auto it = index_.find(key); it != index_.end()) return entries_[it->second].id;
    // Both the id and the index value come from the size before the push: with prefix "rId" and
    // two entries, the new one is "rId3" at index 2.
    Entry entry{prefix_ + std::to_string(entries_.size() + 1), std::string(type), std::string(target), external};
    index_.emplace(std::move(key), entries_.size());
    entries_.push_back(std::move(entry));
    return entries_.back().id;
}

void Rels::append_all(const Rels& other) {
    for (const Entry& e : other.entries_) {
        // An existing key keeps its first id.
        index_.emplace(std::make_tuple(e.type, e.target, e.external), entries_.size());
        entries_.push_back(e);
    }
}

std::string Rels::xml() const {
    std::string out(DECLARATION);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Entry& e : entries_) {
        out += "<Relationship Id=\"";
        out += e.id;
        out += "\" Type=\"";
        // A colon marks a full URI; a short word such as "image" gets the base in front.
        if (e.type.find(':') == std::string::npos) out += TYPE_BASE;
        out += e.type;
        out += "\" Target=\"";
        append_esc(out, e.target);
        out += e.external ? "\" TargetMode=\"External\"/>" : "\"/>";
    }
    out += "</Relationships>";
    return out;
}

}  // namespace codec_ooxml::docx_write
