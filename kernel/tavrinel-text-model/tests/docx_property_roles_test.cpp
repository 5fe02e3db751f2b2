/*
 * Checks how a property role is derived from a relationship type, first for a raw part, where the
 * part it starts from counts too, then from the type alone, and last which root element name
 * belongs to a role.
 */
#include "tavrinel-text-model/properties/docx_property_roles.h"

#include <gtest/gtest.h>

using tavrinel_text_model::properties::docx_parts::DocxPropertyRole;

TEST(DocxPropertyRoles, RawPartsAndRelationships) {
    struct Case {
        std::string_view from, kind;
        // raw is the role expected when from and kind are judged together, rel when kind is judged
        // alone. The short kind custom-properties gives Custom only as a raw part with an empty
        // from; from_relationship wants the full URI. The short core-properties gives no role
        // either way.
        std::optional<DocxPropertyRole> raw, rel;
    } cases[] = {
        {"", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         DocxPropertyRole::Core, DocxPropertyRole::Core},
        {"", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
         DocxPropertyRole::App, DocxPropertyRole::App},
        {"", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
         DocxPropertyRole::Custom, DocxPropertyRole::Custom},
        {"", "custom-properties", DocxPropertyRole::Custom, std::nullopt},
        {"", "extended-properties", DocxPropertyRole::App, std::nullopt},
        {"", "core-properties", std::nullopt, std::nullopt},
        {"word/document.xml", "custom-properties", std::nullopt, std::nullopt},
        {"word/document.xml", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
         std::nullopt, DocxPropertyRole::Custom},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocxPropertyRole::from_raw_part(c.from, c.kind), c.raw) << c.kind;
        EXPECT_EQ(DocxPropertyRole::from_relationship(c.kind), c.rel) << c.kind;
    }
    tavrinel_text_model::RawPart related{"application/xml", {}, "word/document.xml", "custom-properties"};
    EXPECT_EQ(DocxPropertyRole::from_raw_part(related), std::nullopt);
    // With rel_from emptied and nothing else touched, the same part goes from no role to Custom.
    related.rel_from.clear();
    EXPECT_EQ(DocxPropertyRole::from_raw_part(related), DocxPropertyRole::Custom);
    EXPECT_EQ(DocxPropertyRole(DocxPropertyRole::App).root(),
              "{http://schemas.openxmlformats.org/officeDocument/2006/extended-properties}Properties");
}
