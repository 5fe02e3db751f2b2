/*
 * Runs document_fault over a small document that one change per case makes unsound, or leaves
 * sound. The answer is an optional text: nullopt for a sound document, otherwise the message with
 * the offending id at its end where there is one. The texts are compared whole, so rewording a
 * message means changing it here too.
 */
#include "tavrinel-ffi/sandbox/check.h"

#include <gtest/gtest.h>

#include <functional>

#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
using tavrinel_ffi::sandbox::document_fault;

tm::Inline::Picture picture(std::string media) {
    tm::Inline::Picture p;
    p.media = std::move(media);
    return p;
}

tm::Inline::NoteRef note(std::string id, bool endnote) {
    tm::Inline::NoteRef n;
    n.id = std::move(id);
    n.endnote = endnote;
    return n;
}

// Needs a first section whose first block is a paragraph, which one_paragraph supplies. The result
// points into the document, so it must not be used after its sections or blocks are replaced.
tm::Paragraph& first(tm::Document& d) {
    return *d.sections[0].blocks[0].paragraph();
}

TEST(DocumentCheck, EveryReferenceResolves) {
    struct Case {
        const char* name;
        std::function<void(tm::Document&)> change;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"sound", [](tm::Document&) {}, std::nullopt},
        {"no sections", [](tm::Document& d) { d.sections.clear(); }, "в документе нет разделов / no sections"},
        {"picture without media", [](tm::Document& d) { first(d).inlines.push_back(picture("a.png")); },
         "рисунок без данных / picture without media: a.png"},
        {"picture with media",
         [](tm::Document& d) {
             // An empty entry is enough: the check looks for the name among the media and does not
             // judge the bytes.
             d.media["a.png"] = {};
             first(d).inlines.push_back(picture("a.png"));
         },
         std::nullopt},
        {"footnote missing", [](tm::Document& d) { first(d).inlines.push_back(note("1", false)); },
         "сноска без текста / note not found: 1"},
        {"endnote found among endnotes only",
         [](tm::Document& d) {
             // The id exists, but among the footnotes. The reference is marked as an endnote, so a
             // lookup that ignored the mark would wrongly find it.
             d.footnotes["1"] = {};
             first(d).inlines.push_back(note("1", true));
         },
         "сноска без текста / note not found: 1"},
        {"comment missing",
         [](tm::Document& d) {
             first(d).inlines.push_back(tm::Inline::CommentRef{"c", {}});
         },
         "примечание не найдено / comment not found: c"},
        {"list level 10",
         [](tm::Document& d) {
             // Levels count from 0, so 10 would be an eleventh level.
             first(d).props.numbering = tm::styles::NumRef{1, 10};
         },
         "уровень списка вне диапазона / list level out of range"},
        // The tenth of ODF's ten levels.
        {"list level 9",
         [](tm::Document& d) {
             first(d).props.numbering = tm::styles::NumRef{1, 9};
         },
         std::nullopt},
        {"picture in a header",
         [](tm::Document& d) {
             tm::Paragraph p;
             p.inlines.push_back(picture("h.png"));
             // The body holds no picture here, so the fault can come from nowhere but the header:
             // the check has to walk headers too.
             d.sections[0].headers.default_page = std::vector<tm::Block>{tm::Block{std::move(p)}};
         },
         "рисунок без данных / picture without media: h.png"},
    };
    for (const auto& c : cases) {
        // A new document for each case, since the changes are made in place and would otherwise
        // pile up.
        auto d = ffi_test::one_paragraph("x");
        c.change(d);
        EXPECT_EQ(document_fault(d), c.fault) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
