// A document made in the editor and saved as ODT opens again without a
// note of anything simplified: what the writer writes, the reader takes.
#include <gtest/gtest.h>

#include <functional>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "picture_bytes.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-text-model/builtin.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_edit::editor::Editor;

// The edit returns false as soon as one editor step is refused, and the name labels the failure.
struct Made {
    const char* name;
    std::function<bool(Editor&)> edit;
};

TEST(ReopenedNotes, AnEditorsDocumentComesBackWithoutNotes) {
    // Steps joined by && run in order and stop at the first that fails, so text goes in only after
    // the table or note exists.
    const std::vector<Made> cases = {
        {"typed text", [](Editor& e) { return e.insert_text("Привет, мир").has_value(); }},
        {"a table", [](Editor& e) { return e.insert_table(3, 3) && e.insert_text("ячейка"); }},
        {"a table with a row and a column more",
         [](Editor& e) { return e.insert_table(2, 2) && e.insert_row(true) && e.insert_column(false); }},
        {"a picture",
         [](Editor& e) {
             return e.insert_picture(picture_bytes::png_signature_and_ihdr(4, 4), "image/png", 914400, 914400, "рис")
                 .has_value();
         }},
        {"a footnote", [](Editor& e) { return e.insert_text("a") && e.insert_footnote() && e.insert_text("b"); }},
        {"a list",
         [](Editor& e) { return e.insert_text("a") && e.set_list(tavrinel_edit::editor::lists::ListKind::Bullet); }},
        {"a page number", [](Editor& e) { return e.insert_page_field(false).has_value(); }},
    };
    for (const Made& c : cases) {
        // Each case starts from a fresh document and editor, so no edit reaches the next case.
        tavrinel_text_model::Document d;
        d.styles = tavrinel_text_model::builtin::new_document_styles(std::nullopt);
        Editor e(std::move(d));
        // A refused edit ends the whole test here; otherwise an unchanged document would be saved
        // and pass without testing anything.
        ASSERT_TRUE(c.edit(e)) << c.name;
        auto read = codec_odf::read::read_odt(codec_odf::write::write_odt(e.doc));
        ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().display();
        // Comparing with an empty list, not asking empty(), makes a failure print the notes
        // themselves.
        EXPECT_EQ(read->warnings, std::vector<std::string>{}) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
