/*
 * Builds documents in memory with alignment set at known places, and flattens a document's
 * alignments into labelled strings that can be compared before and after a write and read. `cases`
 * calls `document` for its combinations of mode, source and inherited value, and `alignments` is
 * meant to run on both the built document and the one read back. A paragraph's label is its own
 * text, so the texts within one document must stay distinct and must survive the trip.
 */
#pragma once
// Documents whose every default, style, list level and paragraph alignment is
// known, one per way a paragraph can inherit alignment, and the alignments a
// document holds, named by where they are.

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "tavrinel-text-model/document.h"

#include <string>
#include <utility>
#include <vector>

namespace alignment_set {

using namespace tavrinel_text_model;
using styles::Alignment;
using styles::Style;
using styles::StyleKind;
using A = std::optional<Alignment>;

// The catalogue binds a list paragraph's inherited alignment only where the
// list comes from its style: the reading leaves out the paragraph's own
// properties. With the qualifiers gone, such a paragraph without an alignment
// of its own reads the alignment the file shows for it.
inline const std::string DIRECT_LIST = " direct list";

// The enumerator order is also the index into the names in `source_name`; change both together.
enum class Source { None, Defaults, Style, TableStyle, ListLevel, LevelOverride };

// The empty first entry gives the paragraph that has nothing of its own and so shows what it
// inherits. Eight entries in two directions make 16 paragraphs, or 32 for the two list sources,
// which add a copy of each.
inline const A OWN[] = {std::nullopt,   Alignment::Left,   Alignment::Right,   Alignment::Start,
                        Alignment::End, Alignment::Center, Alignment::Justify, Alignment::Distribute};
// Justify and Distribute are tried as a paragraph's own alignment but not as an inherited one.
inline const A INHERITED[] = {Alignment::Left, Alignment::Right, Alignment::Start, Alignment::End, Alignment::Center};

// An absent alignment gets a name of its own, so losing a value and gaining one both show as a
// difference. Left and Start also stay apart, though they look alike in left-to-right text.
inline std::string name_of(A a) {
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

// The id doubles as the name. With `align` empty the style says nothing about alignment and leaves
// it to whatever it inherits from.
inline Style style(std::string id, StyleKind kind, A align) {
    Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.para_props.align = align;
    return s;
}

// One paragraph per own alignment and direction, all inheriting from `source`.
inline Document document(uint8_t mode, Source source, A inherited) {
    Document doc;
    doc.settings.compat_mode = mode;
    // The default style has no alignment, so it does not hide a value set in the document
    // defaults.
    doc.styles.styles.emplace("Normal", style("Normal", StyleKind::Paragraph, std::nullopt));
    doc.styles.styles.at("Normal").is_default = true;
    if (source == Source::Defaults) doc.styles.para_defaults.align = inherited;
    if (source == Source::Style) {
        doc.styles.styles.emplace("P", style("P", StyleKind::Paragraph, inherited));
        // Q has no alignment and is based on P, which puts the inherited value one step further up
        // the style chain.
        doc.styles.styles.emplace("Q", style("Q", StyleKind::Paragraph, std::nullopt));
        doc.styles.styles.at("Q").based_on = "P";
    }
    if (source == Source::TableStyle) doc.styles.styles.emplace("T", style("T", StyleKind::Table, inherited));
    if (source == Source::ListLevel || source == Source::LevelOverride) {
        numbering::Level level;
        level.text = "%1.";
        // For an override the abstract level gets Center as a contrast. With Right inherited,
        // "abstract 1/0" must read center and "num 1/0" right, so mixing the two up shows.
        level.para_props.align = source == Source::ListLevel ? inherited : Alignment::Center;
        doc.numbering.abstracts[1].levels[0] = level;
        Style listed = style("L", StyleKind::Paragraph, std::nullopt);
        listed.para_props.numbering = styles::NumRef{1, 0};
        doc.styles.styles.emplace("L", std::move(listed));
        doc.numbering.nums[1].abstract_id = 1;
        if (source == Source::LevelOverride) {
            // The abstract list already holds its own copy of `level`, so changing it here affects
            // the override alone.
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
            // `n` runs from 0 to 15 over both directions. As there are eight own alignments, each
            // one meets the same style both times: none, index 0 and 8, takes P, and left, index 1
            // and 9, takes Q.
            if (source == Source::Style) p.style = n++ % 2 ? "Q" : "P";
            std::string text = "p " + name_of(own) + (rtl ? " rtl" : "");
            if (source == Source::ListLevel || source == Source::LevelOverride) {
                // The list through a style, and a copy with its own reference.
                Paragraph direct = p;
                // The copy is taken before `p` gets style L, so its list comes from the paragraph
                // itself. The suffix on its text keeps the two labels apart.
                direct.props.numbering = styles::NumRef{1, 0};
                direct.inlines.push_back(Inline::Text{text + DIRECT_LIST, {}});
                paragraphs.push_back(std::move(direct));
                p.style = "L";
            }
            p.inlines.push_back(Inline::Text{text, {}});
            paragraphs.push_back(std::move(p));
        }
    Section section;
    // A table style reaches only paragraphs inside its table, so all of them go into one cell. The
    // empty paragraph after the table has no text and gets no entry in `alignments`.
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
inline std::vector<std::pair<std::string, std::string>> alignments(const Document& d) {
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
        // Text is joined over all text inlines, so a paragraph whose text comes back in several
        // pieces keeps its label.
        std::string text;
        for (const auto& in : p.inlines)
            if (const auto* t = in.as<Inline::Text>()) text += t->text;
        if (!text.empty()) out.emplace_back(text, name_of(p.props.align));
    });
    return out;
}

inline std::string source_name(Source s) {
    constexpr const char* NAMES[] = {"none", "defaults", "style", "table style", "list level", "level override"};
    return NAMES[static_cast<int>(s)];
}

// `what` names the combination in failure messages.
struct Case {
    std::string what;
    Document doc;
};

// Every source and inherited alignment in compatibility modes 12 and 15.
inline std::vector<Case> cases() {
    std::vector<Case> out;
    for (const uint8_t mode : {uint8_t{12}, uint8_t{15}})
        for (const Source source : {Source::None, Source::Defaults, Source::Style, Source::TableStyle,
                                    Source::ListLevel, Source::LevelOverride})
            for (const A inherited : INHERITED) {
                // Without a source the inherited value is not used, so five documents would be
                // equal and one is kept. That makes 1 + 5 × 5 = 26 cases per mode, 52 in all.
                if (source == Source::None && inherited != Alignment::Left) continue;
                out.push_back({"mode " + std::to_string(mode) + ", " + source_name(source) + " " +
                                   (source == Source::None ? "" : name_of(inherited)),
                               document(mode, source, inherited)});
            }
    return out;
}

}  // namespace alignment_set
