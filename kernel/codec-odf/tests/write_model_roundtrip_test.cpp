// Whole models written as ODT and read back by our reader: seeded random
// models, our small documents, the DOCX writer's model fixtures and every
// committed DOCX as our DOCX reader reads it give back the model that was
// written, compared story by story with the formatting the cascade gives
// (model_view.h), except for these losses:
//
// | written                                | read back                           | why |
// |----------------------------------------|-------------------------------------|---------------------------------------|
// | a complex field's markers and          | the field's result alone            | ODF fields carry no instruction
// text; | |   instruction text                     |                                     |   preserved ODF fields come
// back whole| | a comment's initials, parent and       | none; no reference                  | office:annotation holds
// author, date  | |   resolved flag; the reference of a    |                                     |   and body; a ranged
// one is its start | |   comment that has a range             |                                     |   and
// office:annotation-end           | | a comment at a point                   | a comment on an empty range         |
// the same annotation element           | | the formatting of a paragraph mark     | none (an empty paragraph's goes |
// ODF has no paragraph mark             | |                                        |   into its paragraph style) | | |
// a run's character style                | its formatting, no style            | the reader resolves text styles into |
// |                                        |                                     |   the runs | | a typeface set above
// a theme typeface  | the set typeface                    | ODF names faces, not theme slots      | | a kerning
// threshold                    | none                                | ODF text properties have none         | | how
// far a raised or lowered run moves  | superscript or subscript alone      | written as "super 58%"/"sub 58%", and | |
// |                                     |   the reader reads only the kind      | | a run's right-to-left flag | none
// | ODF takes the direction from the text | | a paragraph border's spacing           | 0 | the reader reads borders
// only         | | a page break at a paragraph's start    | its break-before                    |
// fo:break-before="page"                | | a page or column break inside one      | two paragraphs, the second
// starting | ODF breaks only between paragraphs    | |                                        |   on the new page | |
// | a column break before a paragraph      | none                                | the reader reads only page breaks |
// | tabs and line feeds inside a run       | tabs and line breaks                | text:tab and text:line-break | |
// characters XML cannot carry            | nothing                             | not allowed in XML | | a framed
// paragraph                     | a text box at the start of the next | written as a draw:frame that the next | | |
// paragraph, holding it             |   paragraph holds                     | | a floating object's relations, | its
// offsets, from the column and    | the reader places floating objects by | |   alignments, wrap, behind-text flag   |
// the paragraph                     |   their offsets alone                 | |   and distances | | | | a shape outline
// of no width            | no outline                          | written as none                       | | foreign
// content but object previews    | nothing                             | ODF has no place for another format's | | | |
// markup; a preview is a picture      | | a note's own reference mark (no id)    | nothing | citations are numbered
// afresh         | | the content of a cell a vertical merge | an empty covered cell               |
// table:covered-table-cell              | |   covers                               | | | | grid columns a row skips |
// empty cells there                   | ODF rows have no skipped columns      | | a cell's own width | none (the column
// widths stay)       | ODF sizes columns, not cells          | | table borders and cell margins         | each cell's
// own, as the table style | ODF has no table-level borders        | |                                        |   chain,
// the table and the cell     |                                       | |                                        | give
// them                         |                                       | | a table without column widths          | the
// text width shared out           | rel-column-width="1*"                 | |                                        |
// (not compared: our models have    |                                       | | |   widths)                           |
// | | a section's first page number          | none                                | the reader does not read | | | |
// style:page-number                   | | a section starting on an even or odd   | a next-page section | a master page
// break has no parity     | |   page                                 |                                     | | | a
// continuous section after the first   | its blocks in the section before    | text:section holds no page setup or   |
// |                                        |                                     |   headers | | a header or footer
// distance without a  | 0.5 in                              | ODF keeps it in the header style      | |   header or
// footer                     |                                     |                                       | | an empty
// header or footer              | one empty paragraph                 | a story always has a paragraph        | | the
// footnote separator story           | none                                | ODF has only a separator line         | |
// style ids; notes', comments', changes' | the reader's "odt:" forms; fresh    | ODF names are NCNames; the display |
// |   and bookmarks' ids                   |   ids                               |   names, what each style gives and |
// |                                        |                                     |   what each id points at are
// compared | | an outline-numbered heading's style    | a heading style between it and its  | the outline level lives
// in a style    | |                                        |   own                               | | | no page number
// format                  | decimal                             | the same numbers                      |
// An object's width or height below one EMU comes back as one EMU: readers
// refuse an object with no extent, so the writer gives it the smallest one.
#include <gtest/gtest.h>

#include <sstream>

#include "../../codec-ooxml/tests/docx_write/fixture_set.h"
#include "model_view.h"
#include "read_support.h"
#include "write_fixture_set.h"
#include "write_package_support.h"
#include "write_random_model.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

const model_view::Options LOSSES{.field_codes = false,
                                 .comment_extras = false,
                                 .foreign = false,
                                 .covered_cells = false,
                                 .paragraph_marks = false,
                                 .char_styles = false,
                                 .kerning = false,
                                 .raised_by = false,
                                 .border_spacing = false,
                                 .page_number_start = false,
                                 .column_break_before = false,
                                 .placement = false,
                                 .cell_widths = false,
                                 .boxed_frames = true,
                                 .run_direction = false,
                                 .footnote_separator = false,
                                 .page_starts = false,
                                 .continuous_sections = false,
                                 .skipped_cells = false,
                                 .theme_faces = false,
                                 .empty_extents = false};

void expect_same_model(const Document& doc, const std::string& what) {
    auto parts = write_package::write(doc);
    auto read = read_support::drive(parts.package);
    ASSERT_TRUE(read.has_value()) << what << ": " << read.error().message;
    const auto want = model_view::view(doc, LOSSES), got = model_view::view(read->doc, LOSSES);
    if (got == want) return;
    // The differing words of the first lines that differ.
    std::string report;
    int shown = 0;
    for (std::size_t k = 0; k < std::max(got.size(), want.size()) && shown < 6; ++k) {
        const std::string g = k < got.size() ? got[k] : "(end)", w = k < want.size() ? want[k] : "(end)";
        if (g == w) continue;
        ++shown;
        std::istringstream gs(g), ws(w);
        std::string gw, ww, gd, wd;
        while (true) {
            bool more_g = static_cast<bool>(gs >> gw), more_w = static_cast<bool>(ws >> ww);
            if (!more_g && !more_w) break;
            if (!more_g) gw = "";
            if (!more_w) ww = "";
            if (gw != ww) {
                gd += " " + gw;
                wd += " " + ww;
            }
        }
        report += "\n  line " + std::to_string(k) + " (" + w.substr(0, w.find_first_not_of(' ') + 12) + "): read back" +
                  gd + "; written" + wd;
    }
    ADD_FAILURE() << what << " (" << got.size() << " lines read back, " << want.size() << " written):" << report;
}

TEST(ModelRoundTripTest, SmallDocuments) {
    codec_odf::write::MediaPaths media;
    expect_same_model(write_fixtures::lists_tables_notes(), "lists");
    expect_same_model(write_fixtures::changes(), "changes");
    expect_same_model(write_fixtures::drawings(media), "drawings");
}

TEST(ModelRoundTripTest, DocxWriterModels) {
    for (const auto& [name, doc] : docx_write_test::fixture_set()) expect_same_model(doc, name);
}

TEST(ModelRoundTripTest, DocxFixtures) {
    auto docs = write_fixtures::docx_documents();
    EXPECT_GT(docs.size(), 3u);
    for (const auto& [path, doc] : docs) expect_same_model(doc, path.filename().string());
}

TEST(ModelRoundTripTest, RandomModels) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        expect_same_model(write_fixtures::random_document(seed), "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
