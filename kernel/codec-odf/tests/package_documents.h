// Documents that exercise every part of a saved package: section starts with
// page breaks to fold, the six header and footer kinds, lists with overrides,
// an outline, styles with outline levels and list references, changes in the
// body and a header, fields, pictures whose keys share a file name, a foreign
// property source and the compatibility switches.
#pragma once

#include <map>
#include <string>

#include "write_fixtures.h"
#include "write_support.h"

namespace package_documents {

using namespace write_support;

// The number of Length units in one point. The fixtures give sizes in points and multiply: a width
// of 595 becomes 595 × 12700 = 7556500.
inline constexpr std::int64_t PT = 12700;

inline Section page(std::vector<Block> blocks, std::int64_t width_pt, std::int64_t height_pt,
                    SectionStart start = SectionStart::NextPage) {
    Section s;
    s.blocks = std::move(blocks);
    s.props.start = start;
    s.props.page_width = Length{width_pt * PT};
    s.props.page_height = Length{height_pt * PT};
    // Landscape follows from the sizes and cannot contradict them: 842 by 595 sets it, 595 by 842
    // does not, and equal sides would not either.
    s.props.landscape = width_pt > height_pt;
    return s;
}

// Author and date are fixed, so a saved package does not depend on when the test runs.
inline Revision change(std::string id, RevisionKind kind = RevisionKind::Insert) {
    Revision r;
    r.kind = kind;
    r.id = std::move(id);
    r.author = "Ред";
    r.date = "2024-05-01T10:00:00Z";
    return r;
}

// The inserted words stand between a start and an end marker that must share id and kind. That is
// why id is copied into change() and not moved, as it is needed again for the end, and why the end
// names Insert, the default kind of change().
inline Paragraph changed(std::string before, std::string words, std::string id) {
    return para({text(std::move(before)), Inline::RevisionStart{change(id)}, text(std::move(words)),
                 Inline::RevisionEnd{RevisionKind::Insert, id}});
}

inline std::vector<Block> story(std::string words) {
    return {para({text(std::move(words))})};
}

inline Document sections() {
    Document doc;
    // The break is followed by a blank run only, so it still counts as the end of its section and
    // can fold into the continuous start after it.
    Paragraph breaking = para({text("first page words"), Inline::Break{BreakType::Page, {}}, text(" ")});
    Section two_columns = page({para({text("continuous columns")})}, 595, 842, SectionStart::Continuous);
    two_columns.props.columns = 2;
    two_columns.props.column_spacing = Length{18 * PT};
    two_columns.props.column_separator = true;
    Paragraph before = para({text("folded break before")});
    before.props.page_break_before = true;
    // Two continuous starts have a break to fold: the second section takes the trailing break of
    // the first, and the fourth takes the page break before its own paragraph. The two-column
    // section has neither and stays continuous, although its page size differs from the landscape
    // one before it.
    doc.sections = {
        page({para({text("opening words")}), breaking}, 595, 842),
        page({para({text("landscape after a folded break")})}, 842, 595, SectionStart::Continuous),
        two_columns,
        page({before}, 420, 595, SectionStart::Continuous),
        page({para({text("odd page start")}), para({})}, 612, 792, SectionStart::OddPage),
        page({para({text("even page start")})}, 595, 842, SectionStart::EvenPage),
        page({para({text("next column start")})}, 500, 700, SectionStart::NextColumn),
    };
    // Sections are picked by position here: 4 is the odd page start and 6 the next column start.
    // Inserting a section earlier in the list shifts both.
    doc.sections[4].props.page_number_format = numbering::NumFormat::LowerRoman;
    doc.sections[4].props.page_number_start = 3;
    doc.sections[6].props.gutter = Length{18 * PT};
    return doc;
}

inline Document headers() {
    Document doc;
    Section titled = page({para({text("titled section body")})}, 595, 842);
    titled.title_page = true;
    titled.props.margin_top = Length{72 * PT};
    titled.props.header_distance = Length{30 * PT};
    // The stories are given by position, in the order default, first, even, and their words name
    // the slot, so a mix-up shows in the saved text.
    titled.headers = {story("default header"), story("first header"), story("even header")};
    titled.footers = {story("default footer"), story("first footer"), story("even footer")};
    // This section has the same six stories but no title page flag, so it holds a first header
    // that the flag does not call for.
    Section plain = page({para({text("untitled section body")})}, 842, 595);
    plain.headers = titled.headers;
    plain.footers = titled.footers;
    // The opposite case: the flag is set, but there is no first header to show.
    Section first_only = page({para({text("flag without a first header")})}, 595, 842);
    first_only.title_page = true;
    first_only.headers.default_page = story("only default");
    doc.sections = {titled, plain, first_only};
    return doc;
}

inline numbering::Level level(numbering::NumFormat format, std::string label, std::uint32_t start = 1) {
    numbering::Level l;
    l.format = format;
    l.text = std::move(label);
    l.start = start;
    return l;
}

inline Document lists() {
    Document doc;
    add_list(doc, 2);
    numbering::AbstractNum bullets;
    for (std::uint8_t n = 0; n < 9; ++n) bullets.levels[n] = level(numbering::NumFormat::Bullet, "•");
    doc.numbering.abstracts[3] = bullets;
    // Num 4 changes its abstract list in two ways. Level 1 is replaced as a whole by upper Roman,
    // where %2 means the second level because placeholders count from one. Level 0 keeps its
    // definition and only starts at 5. One paragraph below uses each level.
    numbering::Num overridden;
    overridden.abstract_id = 1;
    overridden.level_overrides[1] = level(numbering::NumFormat::UpperRoman, "%2.");
    overridden.start_overrides[0] = 5;
    doc.numbering.nums[4] = overridden;
    doc.numbering.nums[6] = numbering::Num{.abstract_id = 3};
    numbering::AbstractNum outline;
    // Each of the nine levels shows %1, the number of the first level. The document itself uses
    // level 0 only, through the heading style.
    for (std::uint8_t n = 0; n < 9; ++n) outline.levels[n] = level(numbering::NumFormat::Decimal, "%1.");
    doc.numbering.abstracts[9] = outline;
    doc.numbering.nums[8] = numbering::Num{.abstract_id = 9, .outline = numbering::OutlineLink{8, false}};
    // Heading paragraphs carry no list reference of their own: the number and the outline level
    // both come from the style. Paragraphs refer to the key "Heading1", while the display name
    // differs from it and is not ASCII.
    auto heading = style("Heading1");
    heading.name = "Заголовок 1";
    heading.para_props.outline_level = 0;
    heading.para_props.numbering = styles::NumRef{8, 0};
    heading.next = "Body";
    doc.styles.styles["Heading1"] = heading;
    auto body = style("Body");
    body.para_props.space_after = Length{6 * PT};
    doc.styles.styles["Body"] = body;
    // This style takes its spacing from Body and its bullets from num 6, so the paragraph using it
    // gets a list through a style without a heading's outline level.
    auto listed = style("Listed");
    listed.based_on = "Body";
    listed.para_props.numbering = styles::NumRef{6, 0};
    doc.styles.styles["Listed"] = listed;
    Section s = page({}, 595, 842);
    s.blocks.push_back(para({text("Chapter one")}, "Heading1"));
    s.blocks.push_back(numbered("plain first", 2, 0));
    s.blocks.push_back(numbered("plain nested", 2, 1));
    s.blocks.push_back(numbered("overridden start", 4, 0));
    s.blocks.push_back(numbered("overridden roman", 4, 1));
    s.blocks.push_back(para({text("bullet through style")}, "Listed"));
    s.blocks.push_back(para({text("Chapter two")}, "Heading1"));
    s.blocks.push_back(para({text("body text")}, "Body"));
    doc.sections.push_back(s);
    return doc;
}

inline Document changes() {
    Document doc;
    Section s = page({changed("kept ", "inserted words", "1"), para({text("plain words")})}, 595, 842);
    // The header change has its own id, 2, so it cannot be confused with change 1 in the body.
    s.headers.default_page = std::vector<Block>{changed("header ", "inserted header", "2")};
    doc.sections.push_back(s);
    return doc;
}

inline Document pictures() {
    Document doc;
    // The first two keys end in the same file name, so one must be renamed in the package: they
    // become img.png and 2_img.png. Their sizes, 40 by 20 and 20 by 40, let a test notice if the
    // two were swapped.
    doc.media["a/img.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(40, 20)};
    doc.media["b/img.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(20, 40)};
    // No paragraph refers to this picture, and the space in its name has to be cleaned for the
    // package.
    doc.media["c/un used.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(10, 10)};
    Section s = page({}, 595, 842);
    for (const char* key : {"a/img.png", "b/img.png"}) {
        Inline::Picture pic;
        pic.media = key;
        pic.width = Length{40 * PT};
        pic.height = Length{20 * PT};
        s.blocks.push_back(para({text(std::string("picture ") + key[0]), pic}));
    }
    doc.sections.push_back(s);
    return doc;
}

inline Document foreign_properties() {
    Document doc;
    auto got = properties::DocumentProperties::from_xml(
        properties::PropertySource::Docx,
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
        R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Отчёт</dc:title><dc:creator>Борис</dc:creator>)"
        R"(</cp:coreProperties>)");
    // A failed parse leaves the default properties in place, and the document is returned all the
    // same.
    if (got) doc.properties = *got;
    doc.sections.push_back(page({para({text("properties from elsewhere")})}, 595, 842));
    return doc;
}

// Each switch has three states: on, off and not set. Passing nullopt leaves a switch unset, which
// is not the same as false.
inline Document compatibility(std::optional<bool> suppress, std::optional<bool> split) {
    Document doc;
    doc.settings.suppress_spacing_before_after_page_break = suppress;
    doc.settings.split_page_break_and_paragraph_mark = split;
    doc.sections.push_back(page({para({text("compatibility switches")})}, 595, 842));
    return doc;
}

// The map is sorted by name, so a loop over it visits the documents alphabetically and not in the
// order they are added here.
inline std::map<std::string, Document> all() {
    std::map<std::string, Document> out;
    out["sections"] = sections();
    out["headers"] = headers();
    out["lists"] = lists();
    out["changes"] = changes();
    out["pictures"] = pictures();
    out["properties"] = foreign_properties();
    out["compat-suppress"] = compatibility(true, std::nullopt);
    out["compat-split"] = compatibility(std::nullopt, false);
    // drawings() needs a path map as an argument. Only the document it returns is kept.
    codec_odf::write::MediaPaths unused;
    out["drawings-fields"] = write_fixtures::drawings(unused);
    return out;
}

}  // namespace package_documents
