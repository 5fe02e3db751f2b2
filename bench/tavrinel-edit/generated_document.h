// Generated documents for the editor benchmarks: N pages of 20 paragraphs of
// the same sentences in four sections, with fields, links, bookmarks,
// comments and a small table every 50 paragraphs.
#pragma once

#include <string>

#include "tavrinel-text-model/document.h"

namespace edit_bench {

namespace tm = tavrinel_text_model;
using I = tm::Inline;

// About what a page of body text holds.
constexpr int PARAGRAPHS_PER_PAGE = 20;
// The paragraph total is 20 per page, so dividing it by four leaves no remainder: generated(1)
// puts 5 paragraphs in each section.
constexpr int SECTIONS = 4;

inline tm::Inline text(std::string s) {
    return I::Text{std::move(s), {}};
}

// The number alone decides what a paragraph holds, so a given n gives the same paragraph on each
// run. Paragraph 0 passes all the "== 0" tests and carries a field, a link, a bookmark start and a
// comment at once.
inline tm::Paragraph paragraph(int n) {
    static const char* sentence = "The quick brown fox jumps over the lazy dog while the editor keeps count. ";
    tm::Paragraph p;
    if (n % 10 == 0) {
        I::FieldStart f;
        f.code = " PAGE ";
        p.inlines = {f, text(" PAGE "), I::FieldSeparator{}, text("12"), I::FieldEnd{}};
    }
    if (n % 5 == 0) p.inlines.push_back(I::LinkStart{{tm::LinkTarget::Kind::Url, "https://example.org/"}, ""});
    p.inlines.push_back(text(std::string(sentence) + sentence));
    if (n % 5 == 0) p.inlines.push_back(I::LinkEnd{});
    if (n % 7 == 0) p.inlines.push_back(I::BookmarkStart{static_cast<std::uint32_t>(n), "b" + std::to_string(n)});
    // A bookmark spans into the next paragraph: 7 opens id 7, and 8 closes it with 8 - 1 = 7.
    if (n % 7 == 1) p.inlines.push_back(I::BookmarkEnd{static_cast<std::uint32_t>(n - 1)});
    if (n % 13 == 0) p.inlines.push_back(I::CommentStart{std::to_string(n)});
    p.inlines.push_back(text(sentence));
    if (n % 13 == 0) p.inlines.push_back(I::CommentEnd{std::to_string(n)});
    if (n % 13 == 0) p.inlines.push_back(I::CommentRef{std::to_string(n), {}});
    return p;
}

inline tm::Document generated(int pages) {
    tm::Document doc;
    int total = pages * PARAGRAPHS_PER_PAGE;
    // Runs on across sections, since bookmark and comment ids are made from it and would repeat if
    // it restarted.
    int n = 0;
    for (int s = 0; s < SECTIONS; ++s) {
        tm::Section section;
        for (int i = 0; i < total / SECTIONS; ++i, ++n) {
            section.blocks.emplace_back(paragraph(n));
            if (n % 13 == 0) {
                tm::Comment c;
                c.author = "bench";
                // Keyed by the same string that paragraph() gives its comment marks, so the two
                // tests on 13 must change together.
                doc.comments[std::to_string(n)] = std::move(c);
            }
            if (n % 50 == 25) {
                tm::Table t;
                t.rows.resize(2);
                for (auto& row : t.rows) {
                    row.cells.resize(2);
                    for (auto& cell : row.cells) cell.blocks.emplace_back(paragraph(1));
                }
                section.blocks.emplace_back(std::move(t));
            }
        }
        doc.sections.push_back(std::move(section));
    }
    // Here n is one past the last paragraph. Six pages end at paragraph 119 = 7 * 17, whose
    // bookmark has no following paragraph to close it.
    if ((n - 1) % 7 == 0) {  // the last bookmark still open
        tm::Paragraph close;
        close.inlines.push_back(I::BookmarkEnd{static_cast<std::uint32_t>(n - 1)});
        doc.sections.back().blocks.emplace_back(std::move(close));
    }
    return doc;
}

}  // namespace edit_bench
