// Alignment written by our DOCX writer and read back by our reader: every
// default, style, list level and paragraph keeps the alignment it had, left
// and right as well as start and end, inherited or its own, and no carrier
// bookmark is left in the stories.
#include "alignment_intent/carrier_package.h"
#include "alignment_intent/roundtrip_set.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "tavrinel-archive/zip.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace alignment_set;

// The package with every "zq:alignment" element removed, as a program that
// drops markup it may ignore but keeps bookmarks and custom properties
// leaves it: only the catalogue and the tokens carry the intent then.
std::vector<uint8_t> without_qualifiers(const std::vector<uint8_t>& package) {
    auto zip = tavrinel_archive::zip::ZipArchive::open(package);
    EXPECT_TRUE(zip);
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& entry : zip->entries()) {
        const auto data = zip->read(entry, 1 << 28);
        EXPECT_TRUE(data);
        std::string text(data->begin(), data->end());
        for (size_t at = text.find("<zq:alignment "); at != std::string::npos; at = text.find("<zq:alignment ", at))
            text.erase(at, text.find("/>", at) + 2 - at);
        parts.emplace_back(entry.name, std::move(text));
    }
    return zip_builder::stored(parts);
}

TEST(AlignmentRoundTrip, EveryAlignmentSurvivesWriteAndRead) {
    for (const auto& [what, doc] : cases()) {
        const auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
        ASSERT_TRUE(bytes) << what;
        for (const bool qualified : {true, false}) {
            const std::string how = what + (qualified ? "" : ", catalogue and tokens only");
            const auto back = codec_ooxml::docx::read_docx(qualified ? *bytes : without_qualifiers(*bytes));
            ASSERT_TRUE(back) << how << ": " << back.error().display();
            auto want = alignments(doc);
            if (!qualified)
                for (auto& [where, alignment] : want)
                    if (where.starts_with("p none") && where.ends_with(DIRECT_LIST)) alignment = "shown";
            auto got = alignments(*back);
            if (!qualified)
                for (auto& [where, alignment] : got)
                    if (where.starts_with("p none") && where.ends_with(DIRECT_LIST)) alignment = "shown";
            EXPECT_EQ(got, want) << how;
            for (const std::string& name : carrier_package::bookmarks(*back))
                EXPECT_FALSE(name.starts_with("_zqalign1_")) << how << ": " << name;
            // The part existed only for the carrier, so it goes again.
            EXPECT_FALSE(back->raw_parts.contains("docProps/custom.xml")) << how;
        }
    }
}

// Own left paragraphs in every kind of story, a text box inside a paragraph
// that carries a token of its own among them: each comes back left from its
// token alone (compatibility mode 12 would read the bare "w:jc" as start).
TEST(AlignmentRoundTrip, TokensComeBackInEveryStory) {
    const auto left = [](const std::string& text) {
        Paragraph p;
        p.props.align = Alignment::Left;
        p.inlines.push_back(Inline::Text{text, {}});
        return p;
    };
    Document doc;
    doc.settings.compat_mode = 12;
    doc.styles.styles.emplace("T", style("T", StyleKind::Table, std::nullopt));
    Paragraph holder = left("holds a box");
    tavrinel_text_model::Shape box;
    box.blocks = {left("in the box")};
    holder.inlines.push_back(Inline::Shape{std::move(box)});
    Table inner;
    inner.grid = {styles::emu(457'200)};
    inner.rows.resize(1);
    inner.rows[0].cells.resize(1);
    inner.rows[0].cells[0].blocks = {left("in the inner table")};
    Table table;
    table.style = "T";
    table.grid = {styles::emu(914'400)};
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    table.rows[0].cells[0].blocks = {left("in the table"), std::move(inner), Paragraph{}};
    Paragraph noted = left("body");
    noted.inlines.push_back(Inline::NoteRef{"1", {}, false, false});
    Section section;
    section.blocks = {std::move(holder), std::move(table), std::move(noted)};
    section.headers.default_page = std::vector<Block>{left("in the header")};
    section.footers.default_page = std::vector<Block>{left("in the footer")};
    doc.sections.push_back(std::move(section));
    doc.footnotes["1"] = {left("in the note")};

    const auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    ASSERT_TRUE(bytes);
    const auto back = codec_ooxml::docx::read_docx(without_qualifiers(*bytes));
    ASSERT_TRUE(back) << back.error().display();
    std::vector<std::pair<std::string, std::string>> got;
    codec_ooxml::alignment_intent::visit(*back, [&](const Paragraph& p) {
        for (const Inline& in : p.inlines)
            if (const auto* text = in.as<Inline::Text>()) {
                got.emplace_back(text->text, name_of(p.props.align));
                break;
            }
    });
    const std::vector<std::pair<std::string, std::string>> want = {
        {"holds a box", "left"}, {"in the box", "left"},    {"in the table", "left"},  {"in the inner table", "left"},
        {"body", "left"},        {"in the header", "left"}, {"in the footer", "left"}, {"in the note", "left"}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(carrier_package::bookmarks(*back).empty());
}

TEST(AlignmentRoundTrip, IdsWithCharactersXmlCannotCarryOrNormalises) {
    // The styles part leaves out the control and U+FFFE and keeps tab and
    // carriage return as references; the catalogue must record the same id,
    // and its part must stay well-formed.
    const std::string id = "S\x01\t\r\xEF\xBF\xBE<&\"";
    const std::string shown = "S\t\r<&\"";
    Document doc;
    doc.settings.compat_mode = 12;
    doc.styles.styles.emplace(id, style(id, StyleKind::Paragraph, Alignment::Left));
    numbering::Level level;
    level.text = "%1\t\x02.";
    level.para_props.align = Alignment::Right;
    doc.numbering.abstracts[1].levels[0] = level;
    doc.numbering.nums[1].abstract_id = 1;
    Paragraph p;
    p.style = id;
    p.inlines.push_back(Inline::Text{"styled", {}});
    Paragraph q;
    q.props.numbering = styles::NumRef{1, 0};
    q.props.align = Alignment::Left;
    q.inlines.push_back(Inline::Text{"listed", {}});
    Section section;
    section.blocks = {std::move(p), std::move(q)};
    doc.sections.push_back(std::move(section));

    const auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    ASSERT_TRUE(bytes);
    const auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    ASSERT_TRUE(back->styles.styles.contains(shown));
    EXPECT_EQ(back->styles.styles.at(shown).para_props.align, Alignment::Left);
    EXPECT_EQ(back->numbering.abstracts.at(1).levels.at(0).para_props.align, Alignment::Right);
    EXPECT_EQ(back->paragraphs().at(1)->props.align, Alignment::Left);
    EXPECT_TRUE(carrier_package::bookmarks(*back).empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
