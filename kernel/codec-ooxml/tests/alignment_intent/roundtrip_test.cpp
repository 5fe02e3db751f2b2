// Alignment written by our DOCX writer and read back by our reader: every
// default, style, list level and paragraph keeps the alignment it had, left
// and right as well as start and end, inherited or its own, and no carrier
// bookmark is left in the stories.
#include "alignment_intent/carrier_package.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "tavrinel-archive/zip.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace tavrinel_text_model;
using styles::Alignment;
using styles::Style;
using styles::StyleKind;
using A = std::optional<Alignment>;

// The catalogue binds a list paragraph's inherited alignment only where the
// list comes from its style: the reading leaves out the paragraph's own
// properties. With the qualifiers gone, such a paragraph without an alignment
// of its own reads the alignment the file shows for it.
const std::string DIRECT_LIST = " direct list";

enum class Source { None, Defaults, Style, TableStyle, ListLevel, LevelOverride };

const A OWN[] = {std::nullopt,   Alignment::Left,   Alignment::Right,   Alignment::Start,
                 Alignment::End, Alignment::Center, Alignment::Justify, Alignment::Distribute};
const A INHERITED[] = {Alignment::Left, Alignment::Right, Alignment::Start, Alignment::End, Alignment::Center};

std::string name_of(A a) {
    if (!a) return "none";
    switch (*a) {
        case Alignment::Left:
            return "left";
        case Alignment::Right:
            return "right";
        case Alignment::Start:
            return "start";
        case Alignment::End:
            return "end";
        case Alignment::Center:
            return "center";
        case Alignment::Justify:
            return "both";
        case Alignment::Distribute:
            return "distribute";
    }
    return "?";
}

Style style(std::string id, StyleKind kind, A align) {
    Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.para_props.align = align;
    return s;
}

// One paragraph per own alignment and direction, all inheriting from `source`.
Document document(uint8_t mode, Source source, A inherited) {
    Document doc;
    doc.settings.compat_mode = mode;
    doc.styles.styles.emplace("Normal", style("Normal", StyleKind::Paragraph, std::nullopt));
    doc.styles.styles.at("Normal").is_default = true;
    if (source == Source::Defaults) doc.styles.para_defaults.align = inherited;
    if (source == Source::Style) {
        doc.styles.styles.emplace("P", style("P", StyleKind::Paragraph, inherited));
        doc.styles.styles.emplace("Q", style("Q", StyleKind::Paragraph, std::nullopt));
        doc.styles.styles.at("Q").based_on = "P";
    }
    if (source == Source::TableStyle) doc.styles.styles.emplace("T", style("T", StyleKind::Table, inherited));
    if (source == Source::ListLevel || source == Source::LevelOverride) {
        numbering::Level level;
        level.text = "%1.";
        level.para_props.align = source == Source::ListLevel ? inherited : Alignment::Center;
        doc.numbering.abstracts[1].levels[0] = level;
        Style listed = style("L", StyleKind::Paragraph, std::nullopt);
        listed.para_props.numbering = styles::NumRef{1, 0};
        doc.styles.styles.emplace("L", std::move(listed));
        doc.numbering.nums[1].abstract_id = 1;
        if (source == Source::LevelOverride) {
            level.para_props.align = inherited;
            doc.numbering.nums[1].level_overrides[0] = level;
        }
    }

    std::vector<Block> paragraphs;
    int n = 0;
    for (const bool rtl : {false, true})
        for (const A own : OWN) {
            Paragraph p;
            p.props.align = own;
            if (rtl) p.props.bidi = true;
            if (source == Source::Style) p.style = n++ % 2 ? "Q" : "P";
            std::string text = "p " + name_of(own) + (rtl ? " rtl" : "");
            if (source == Source::ListLevel || source == Source::LevelOverride) {
                // The list through a style, and a copy with its own reference.
                Paragraph direct = p;
                direct.props.numbering = styles::NumRef{1, 0};
                direct.inlines.push_back(Inline::Text{text + DIRECT_LIST, {}});
                paragraphs.push_back(std::move(direct));
                p.style = "L";
            }
            p.inlines.push_back(Inline::Text{text, {}});
            paragraphs.push_back(std::move(p));
        }
    Section section;
    if (source == Source::TableStyle) {
        Table table;
        table.style = "T";
        table.grid = {styles::emu(914'400)};
        TableRow row;
        TableCell cell;
        cell.blocks = std::move(paragraphs);
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        section.blocks.push_back(std::move(table));
        section.blocks.push_back(Paragraph{});
    } else {
        section.blocks = std::move(paragraphs);
    }
    doc.sections.push_back(std::move(section));
    return doc;
}

// Every alignment the document holds, named by where it is.
std::vector<std::pair<std::string, std::string>> alignments(const Document& d) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("defaults", name_of(d.styles.para_defaults.align));
    for (const auto& [id, s] : d.styles.styles) out.emplace_back("style " + id, name_of(s.para_props.align));
    for (const auto& [id, a] : d.numbering.abstracts)
        for (const auto& [index, level] : a.levels)
            out.emplace_back("abstract " + std::to_string(id) + "/" + std::to_string(index),
                             name_of(level.para_props.align));
    for (const auto& [id, num] : d.numbering.nums)
        for (const auto& [index, level] : num.level_overrides)
            out.emplace_back("num " + std::to_string(id) + "/" + std::to_string(index),
                             name_of(level.para_props.align));
    codec_ooxml::alignment_intent::visit(d, [&](const Paragraph& p) {
        std::string text;
        for (const auto& in : p.inlines)
            if (const auto* t = in.as<Inline::Text>()) text += t->text;
        if (!text.empty()) out.emplace_back(text, name_of(p.props.align));
    });
    return out;
}

std::string source_name(Source s) {
    constexpr const char* NAMES[] = {"none", "defaults", "style", "table style", "list level", "level override"};
    return NAMES[static_cast<int>(s)];
}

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
    for (const uint8_t mode : {uint8_t{12}, uint8_t{15}})
        for (const Source source : {Source::None, Source::Defaults, Source::Style, Source::TableStyle,
                                    Source::ListLevel, Source::LevelOverride})
            for (const A inherited : INHERITED) {
                if (source == Source::None && inherited != Alignment::Left) continue;
                const std::string what = "mode " + std::to_string(mode) + ", " + source_name(source) + " " +
                                         (source == Source::None ? "" : name_of(inherited));
                const Document doc = document(mode, source, inherited);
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

}  // namespace

namespace {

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

}  // namespace
