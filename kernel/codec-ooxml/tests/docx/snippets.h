#pragma once
// Small WordprocessingML snippets for the reader tests, parsed with the
// namespaces declared around them.

#include "codec-ooxml/xml/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace snippets {

inline const std::string NAMESPACES =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\"";

// The one element the text holds, inside a root declaring the namespaces.
inline tavrinel_xml::Element element(std::string_view text, const std::string& namespaces = NAMESPACES) {
    auto root = codec_ooxml::xml::parse("<root" + namespaces + ">" + std::string(text) + "</root>");
    EXPECT_TRUE(root) << text;
    if (!root) return {};
    for (const auto& e : root->elements()) return e;
    return {};
}

}  // namespace snippets

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/docx/context.h"

namespace snippets {

// A reader context over the given relationships.
struct Reader {
    std::vector<codec_ooxml::opc::Relationship> rels;
    std::shared_ptr<codec_ooxml::docx::SharedState> shared = std::make_shared<codec_ooxml::docx::SharedState>();
    codec_ooxml::docx::Ctx ctx;
    tavrinel_xml::Element kept;

    explicit Reader(std::vector<codec_ooxml::opc::Relationship> r = {}, bool logical = false) : rels(std::move(r)) {
        shared->logical_alignment = logical;
        ctx = codec_ooxml::docx::Ctx::make(rels, codec_ooxml::docx::DEFAULT_THEME_COLORS, shared);
    }

    // The blocks of a container given as its children.
    std::vector<tavrinel_text_model::Block> blocks(std::string_view inner,
                                                   std::vector<tavrinel_text_model::Section>* sections = nullptr) {
        kept = element("<w:body>" + std::string(inner) + "</w:body>");
        std::vector<tavrinel_text_model::Block> out;
        std::vector<tavrinel_text_model::Section> scratch;
        codec_ooxml::docx::read_blocks(kept, ctx, out, sections ? *sections : scratch, sections != nullptr);
        return out;
    }

    // The inlines of one paragraph given as its children.
    std::vector<tavrinel_text_model::Inline> inlines(std::string_view inner) {
        auto b = blocks("<w:p>" + std::string(inner) + "</w:p>");
        EXPECT_EQ(b.size(), 1u);
        return b.empty() ? std::vector<tavrinel_text_model::Inline>{} : b[0].paragraph()->inlines;
    }
};

}  // namespace snippets
