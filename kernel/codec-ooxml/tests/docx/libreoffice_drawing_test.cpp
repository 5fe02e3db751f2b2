// The LibreOffice-written drawing corpus (tests/data/drawing, made once by
// make_libreoffice_drawings.sh from its flat ODT source): pictures, shapes
// with text boxes and a kept preset shape, each with the sizes, anchor codes,
// colours and insets its DrawingML gives, read through LibreOffice's
// markup-compatibility wrapping; the footnote and comment beside them too.
#include "codec-ooxml/docx/docx.h"

#include "references.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_text_model;

// Writes an anchor as one line, with enumerators as integers and lengths in EMU, so that it can be
// compared as text. An object without an anchor sits in the line and prints "inline". An axis with
// no alignment prints "-", and its offset after "at" gives the position.
std::string anchor(const std::optional<Anchor>& a) {
    if (!a) return "inline";
    const auto align = [](const std::optional<styles::Alignment>& x) {
        return x ? std::to_string(int(*x)) : std::string("-");
    };
    return "rel " + std::to_string(int(a->rel_x)) + "/" + std::to_string(int(a->rel_y)) + " at " +
           std::to_string(a->x.emu) + "/" + std::to_string(a->y.emu) + " align " + align(a->align_x) + "/" +
           align(a->align_y) + " wrap " + std::to_string(int(a->wrap)) + (a->behind ? " behind" : "") + " dist " +
           std::to_string(a->dist_top.emu) + "/" + std::to_string(a->dist_bottom.emu);
}

// Describes a picture, a shape or a kept object. Other inlines give an empty string, which the
// caller uses to leave them out.
std::string show(const Inline& i) {
    const auto size = [](Length w, Length h) { return std::to_string(w.emu) + "x" + std::to_string(h.emu); };
    if (const auto* p = i.as<Inline::Picture>())
        return "picture " + p->media + " " + size(p->width, p->height) + " " + anchor(p->anchor) + " \"" + p->alt +
               "\"";
    if (const auto* s = i.as<Inline::Shape>()) {
        const Shape& x = *s->shape;
        // Both buffers start as "-", which stays when there is no fill or no line. The longest
        // line entry is eight hex digits, a slash, a twenty-character number and the terminator,
        // 30 characters in a buffer of 40.
        char fill[16] = "-", line[40] = "-";
        if (x.fill) std::snprintf(fill, sizeof fill, "%06X", *x.fill);
        if (x.line) std::snprintf(line, sizeof line, "%06X/%lld", x.line->color, (long long)x.line->width.emu);
        std::string text;
        // Paragraphs of the text box run together without a separator, and blocks of other kinds
        // are passed over.
        for (const Block& b : x.blocks)
            if (const auto* p = b.paragraph()) text += p->text();
        return "shape " + std::to_string(int(x.kind)) + " " + size(x.width, x.height) + " " + anchor(x.anchor) +
               " fill " + fill + " line " + line + " insets " + std::to_string(x.insets[0].emu) + "," +
               std::to_string(x.insets[1].emu) + "," + std::to_string(x.insets[2].emu) + "," +
               std::to_string(x.insets[3].emu) + " \"" + text + "\"";
    }
    if (const auto* f = i.as<Inline::Foreign>())
        return "kept " + std::to_string(int(f->foreign->kind)) + " " + size(f->foreign->width, f->foreign->height) +
               " " + anchor(f->foreign->anchor);
    return "";
}

// Checks the drawings in document order. Sizes are in EMU, 914400 to the inch, so the first
// picture at 1828800x914400 is two inches by one.
TEST(LibreOfficeCorpus, Drawings) {
    auto doc = codec_ooxml::docx::read_docx(offcrypto_test::test_data("drawing/drawing-shapes.docx"));
    ASSERT_TRUE(doc) << doc.error();
    std::vector<std::string> got;
    // Just the paragraphs directly in the first section are walked; at() throws if the document
    // has no section.
    for (const Block& b : doc->sections.at(0).blocks)
        if (const auto* p = b.paragraph())
            for (const Inline& i : p->inlines)
                if (auto s = show(i); !s.empty()) got.push_back(s);
    // Codes: relative-from 0 page, 2 column, 3 paragraph; alignment 1 centre;
    // wrap 0 none, 1 top and bottom, 2 square; shapes 0 rectangle, 2 ellipse;
    // kept 4 another drawing (the star preset).
    const std::vector<std::string> want = {
        "picture word/media/image1.png 1828800x914400 inline \"red bar\"",
        "picture word/media/image1.png 914400x457200 rel 2/3 at 0/457200 align 1/- wrap 2 behind dist 91440/182880 "
        "\"\"",
        "shape 0 1047750x267335 rel 0/0 at 1304925/1828800 align -/- wrap 1 behind dist 0/0 fill 3366FF line "
        "FF0000/18360 insets 91440,45720,91440,45720 \"Inside the box\"",
        "shape 2 1371600x685800 rel 2/3 at 457200/228600 align -/- wrap 0 behind dist 0/0 fill - line 00AA00/0 insets "
        "91440,45720,91440,45720 \"\"",
        "kept 4 914400x914400 rel 2/3 at 2743200/635 align -/- wrap 0 behind dist 0/0",
        "shape 0 1828800x685800 rel 2/3 at 0/635 align 1/- wrap 2 behind dist 91440/182880 fill 729FCF line 3465A4/0 "
        "insets 0,0,0,0 \"Framed text\"",
    };
    // Whole lists are compared, so a missing, extra or reordered drawing fails as surely as a
    // wrong size.
    EXPECT_EQ(got, want);
    // One picture part, however often it is used.
    ASSERT_EQ(doc->media.size(), 1u);
    EXPECT_EQ(doc->media.begin()->second.content_type, "image/png");
    ASSERT_EQ(doc->footnotes.size(), 1u);
    std::string note;
    // The note's blocks are dereferenced as paragraphs without a check, so the corpus note must
    // hold nothing else.
    for (const Block& b : doc->footnotes.begin()->second) note += b.paragraph()->text();
    // A search for the sentence, not an equality, lets the note carry other text around it.
    EXPECT_NE(note.find("A footnote from the drawing set."), std::string::npos) << note;
    ASSERT_EQ(doc->comments.size(), 1u);
    EXPECT_EQ(doc->comments.begin()->second.author, "Олег");
}

}  // namespace TAVRINEL_FILE_LOCAL
