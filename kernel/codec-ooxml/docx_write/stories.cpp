/*
 * Builds the notes and comments parts from the document and the ids held in the package state.
 * Each part gets a PartWriter of its own, which writes the blocks and gathers the relationships
 * they need, so the relationship text is taken only after the blocks are written. Comments yield a
 * second XML text, tied to the first by paragraph ids.
 */
#include "codec-ooxml/docx_write/stories.h"

#include "codec-ooxml/docx_write/parts.h"
#include "codec-ooxml/docx_write/xml_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;

// The fixed offset keeps the id from being zero: comment 26 becomes 1000001A.
std::string comment_para_id(uint64_t number) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08llX", static_cast<unsigned long long>(0x10000000ull + number));
    return buffer;
}

std::optional<StoryPart> notes_part(PackageState& state, bool endnotes) {
    const Document& doc = state.document;
    const auto& notes = endnotes ? doc.endnotes : doc.footnotes;
    const auto& ids = endnotes ? state.endnote_ids : state.footnote_ids;
    const bool separator = !endnotes && doc.footnote_separator;
    if (notes.empty() && !separator) return std::nullopt;

    const std::string_view element = endnotes ? "w:endnote" : "w:footnote";
    PartWriter writer(state, "rId");
    std::string xml(DECLARATION);
    xml += endnotes ? "<w:endnotes" : "<w:footnotes";
    xml += NAMESPACES;
    xml += ">";
    if (separator) {
        // The two separators take the ids just below the lowest note id, so they can't collide
        // with a note. Starting from 1, ordinary notes give -1 and 0; a note numbered 0 moves them
        // to -2 and -1.
        int64_t low = 1;
        for (const auto& [_, id] : ids) low = std::min(low, id.number);
        xml += "<w:footnote w:type=\"separator\" w:id=\"" + std::to_string(low - 2) + "\">";
        writer.blocks(xml, *doc.footnote_separator);
        xml += "</w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"" + std::to_string(low - 1) +
               "\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
    }
    std::vector<std::pair<const NoteId*, const std::vector<Block>*>> order;
    // The lookup throws if a note has no id, so ids must be assigned before this runs.
    for (const auto& [key, blocks] : notes) order.emplace_back(&ids.at(key), &blocks);
    // Ids are unique, so the number alone orders them; the text only breaks
    // ties nobody can make.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first->number < b.first->number; });
    for (const auto& [id, blocks] : order) {
        xml += "<";
        xml += element;
        xml += " w:id=\"" + id->text + "\">";
        writer.blocks(xml, *blocks);
        xml += "</";
        xml += element;
        xml += ">";
    }
    xml += endnotes ? "</w:endnotes>" : "</w:footnotes>";
    // The offset is that of the root element, right behind the XML declaration.
    writer.declare_kept_namespaces(xml, DECLARATION.size());
    return StoryPart{std::move(xml), writer.rels().empty() ? std::string() : writer.rels().xml()};
}

std::optional<CommentParts> comment_parts(PackageState& state) {
    const Document& doc = state.document;
    if (doc.comments.empty()) return std::nullopt;
    PartWriter writer(state, "rId");
    std::string xml(DECLARATION);
    xml += "<w:comments";
    xml += NAMESPACES;
    xml += " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">";
    std::string ext(DECLARATION);
    ext +=
        "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\">";

    // Pairs each comment's number with a pointer into the document's own container, so sorting
    // moves no comment content.
    std::vector<std::pair<uint64_t, const std::pair<const std::string, Comment>*>> order;
    for (const auto& entry : doc.comments) order.emplace_back(state.comment_numbers.at(entry.first), &entry);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, entry] : order) {
        const Comment& c = entry->second;
        const std::string para_id = comment_para_id(number);
        xml += "<w:comment w:id=\"" + std::to_string(number) + "\" w:author=\"" + esc(c.author) + "\" w:initials=\"" +
               esc(c.initials) + "\"";
        if (c.date) xml += " w:date=\"" + esc(*c.date) + "\"";
        xml += ">";
        std::string content;
        // A comment without blocks still gets an empty paragraph, which gives the paragraph id a
        // place to go.
        if (c.blocks.empty())
            content = "<w:p/>";
        else
            writer.blocks(content, c.blocks);
        size_t at = content.rfind("<w:p>");
        if (at == std::string::npos) at = content.rfind("<w:p/>");
        // Four characters is the length of "<w:p", so the attribute lands inside the tag for both
        // forms searched: <w:p> becomes <w:p w14:paraId="10000001"> for comment 1. The extended
        // part refers to the comment by this id.
        if (at != std::string::npos) content.insert(at + 4, " w14:paraId=\"" + para_id + "\"");
        xml += content;
        xml += "</w:comment>";
        ext += "<w15:commentEx w15:paraId=\"" + para_id + "\"";
        // A parent that is not among the document's comments is dropped, and the reply is written
        // as a comment of its own.
        if (c.parent)
            if (const auto p = doc.comments.find(*c.parent); p != doc.comments.end())
                ext += " w15:paraIdParent=\"" + comment_para_id(state.comment_numbers.at(p->first)) + "\"";
        ext += c.resolved ? " w15:done=\"1\"/>" : " w15:done=\"0\"/>";
    }
    xml += "</w:comments>";
    writer.declare_kept_namespaces(xml, DECLARATION.size());
    ext += "</w15:commentsEx>";
    return CommentParts{{std::move(xml), writer.rels().empty() ? std::string() : writer.rels().xml()}, std::move(ext)};
}

}  // namespace codec_ooxml::docx_write
