/*
 * A Corpus draws from one random stream and appends block after block to a document's sections,
 * filling the document's note maps as it goes. The setup done before the first block matters: the
 * list number, the media entry and the default face are what generated paragraphs and pictures
 * refer to. The generator, the note counter and the collected note words outlive a single call, so
 * a second document from the same object differs from the first and continues its note ids. The
 * text is built from words made of letters alone, which lets a test split laid-out text back into
 * words and compare.
 */
#pragma once
// Generated documents for the pagination tests and benches: headings, lists,
// tables with header rows and nested tables, sections of one to three
// columns, footnotes and endnotes, page and column breaks, floating pictures
// with every wrap kind, frames and long paragraphs with widow control, all
// from one seed.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-text-model/document.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace layout_corpus {

namespace tm = tavrinel_text_model;
using tavrinel_core::units::Length;
using Words = std::vector<std::string>;

// Both are in EMU: an inch is 72 points, and 72 * 12700 = 914400.
constexpr std::int64_t PT = 12700, INCH = 914400;

// The letters of a text, as words.
inline void words_of(std::string_view text, Words& out) {
    // Words are maximal runs of alphabetic characters, so digits, spaces and punctuation all
    // separate: "ab1cd, e" yields "ab", "cd", "e". New words are appended, and what out already
    // holds stays.
    std::string word;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t at = p;
        // next_utf8 moves p past the character, so at..p spans all its bytes and a multi-byte
        // letter is copied whole.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, p);
        if (tavrinel_unicode::props::is_alphabetic(c)) {
            word.append(text.substr(at, p - at));
        } else if (!word.empty()) {
            out.push_back(std::move(word));
            // A moved-from string has an unspecified value; clearing it makes it a known empty
            // word before the next letter is appended.
            word.clear();
        }
    }
    // A text that ends in a letter has no separator to flush its last word.
    if (!word.empty()) out.push_back(std::move(word));
}

// The size is in EMU, like the other lengths here: the default 11 * PT is 139700.
inline tm::CharProps face(std::int64_t size = 11 * PT) {
    tm::CharProps p;
    p.fonts = tm::styles::FontSet{"Liberation Serif", "Liberation Serif", "Liberation Serif", "Liberation Serif", {}};
    p.size = Length{size};
    return p;
}

// A one-pixel PNG for the floating pictures.
inline const tm::Bytes PNG = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                              0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The same seed and the same sequence of calls reproduce the same documents. Adding, removing or
// reordering a single draw changes everything generated after it.
class Corpus {
  public:
    explicit Corpus(unsigned seed) : rng_(seed) {}

    // Sections cycle through one, two and three columns and the start kinds;
    // each holds `blocks` to `blocks + spread - 1` generated blocks.
    tm::Document document(int sections = 5, int blocks = 30, int spread = 40) {
        tm::Document d;
        d.styles.char_defaults = face();
        tm::numbering::Level level;
        level.text = "%1.";
        // Number 1 points at abstract 1, whose level 0 prints "1.", "2." and so on. The list
        // paragraphs made in block() refer to it as NumRef{1, 0}, so the ids must stay in step.
        d.numbering.abstracts[1].levels[0] = level;
        d.numbering.nums[1].abstract_id = 1;
        // Pictures name this key in their media field, so it must match the string used in
        // block().
        d.media["media/dot.png"] = tm::Media{"image/png", PNG};
        // Note marks in digits, so they stay out of the words.
        d.settings.endnote_format = tm::numbering::NumFormat::Decimal;
        // The last section is continuous after a two-column one, so those columns are balanced.
        const std::uint16_t columns[] = {1, 2, 3, 2, 1};
        const tm::SectionStart starts[] = {tm::SectionStart::NextPage, tm::SectionStart::Continuous,
                                           tm::SectionStart::NextPage, tm::SectionStart::OddPage,
                                           tm::SectionStart::Continuous};
        // Columns and start kinds repeat after five sections, so the balanced pair, a two-column
        // section followed by a continuous one, needs at least five.
        for (int s = 0; s < sections; ++s) {
            tm::Section section;
            section.props.columns = columns[s % 5];
            section.props.start = starts[s % 5];
            section.props.column_separator = s % 5 == 2;
            // With the defaults n is 30 to 69. It counts calls to block(), and some calls append
            // several entries, so section.blocks can grow longer than n. The spread must be
            // positive, since it is a divisor.
            const int n = blocks + int(rng_() % unsigned(spread));
            for (int b = 0; b < n; ++b) block(d, section.blocks, 0);
            d.sections.push_back(std::move(section));
        }
        return d;
    }

    // The words of the notes, as the description gives them.
    const Words& note_words() const { return note_words_; }

    // n words of the vocabulary, separated by spaces.
    std::string words(int n) {
        // Entries must consist of letters only: words_of would cut one with a hyphen or digit in
        // two, and note_words() would no longer match the words written.
        static const char* const vocabulary[] = {
            "layout",   "paragraph", "column",   "margin", "footnote", "table",   "heading", "balance", "widow",
            "orphan",   "keep",      "section",  "float",  "picture",  "wrap",    "border",  "a",       "the",
            "of",       "and",       "строка",   "абзац",  "колонка",  "сноска",  "таблица", "поле",    "лист",
            "страница", "offset",    "baseline", "glyph",  "kerning",  "justify", "hyphen",  "break",   "continuous"};
        std::string s;
        // Each word costs one draw. A count of zero gives an empty string and leaves the generator
        // untouched.
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += vocabulary[rng_() % std::size(vocabulary)];
        }
        return s;
    }

  private:
    // The standard fixes the output of mt19937, and the code reduces it with % rather than a
    // distribution, whose results may differ between library implementations.
    std::mt19937 rng_;
    int notes_ = 0;
    Words note_words_;

    // The text becomes inline 0, which the heading case of block() relies on when it changes that
    // run's size.
    tm::Paragraph para(std::string text, tm::styles::ParaProps props = {}) {
        tm::Paragraph p;
        p.props = std::move(props);
        p.mark = face();
        p.inlines.push_back(tm::Inline::Text{std::move(text), face()});
        return p;
    }

    // Stores the note's body in the document and returns the reference to place in a paragraph.
    // Footnotes and endnotes share one counter, so an id occurs in just one of the two maps: if
    // note 1 is a footnote, an endnote made next is "2". Their words go to note_words_ in order of
    // creation, both kinds mixed.
    tm::Inline note(tm::Document& d, bool endnote) {
        const std::string id = std::to_string(++notes_);
        const std::string text = words(5 + int(rng_() % 30));
        words_of(text, note_words_);
        tm::Paragraph p;
        p.mark = face(9 * PT);
        p.inlines.push_back(tm::Inline::Text{text, face(9 * PT)});
        (endnote ? d.endnotes : d.footnotes)[id] = {tm::Block(std::move(p))};
        return tm::Inline::NoteRef{id, face(), false, endnote};
    }

    // An outer table has 3 to 32 rows and a nested one 3 to 5. Columns are 1.5 inches wide, so two
    // or three of them make 3 or 4.5 inches.
    tm::Table table(int depth) {
        tm::Table t;
        const int cols = 2 + int(rng_() % 2);
        for (int c = 0; c < cols; ++c) t.grid.push_back(Length{INCH + INCH / 2});
        const int rows = 3 + int(rng_() % (depth ? 3 : 30));
        for (int r = 0; r < rows; ++r) {
            tm::TableRow row;
            if (r == 0) row.header = true;
            for (int c = 0; c < cols; ++c) {
                tm::TableCell cell;
                cell.blocks.push_back(para(words(1 + int(rng_() % 8))));
                // Nesting stops at one level because the inner call passes depth 1. The conditions
                // short-circuit, so header rows and nested tables make no draw here; reordering
                // the tests would shift the whole stream.
                if (depth == 0 && r > 0 && rng_() % 12 == 0) cell.blocks.push_back(table(1));
                // A cell that would end in a nested table gets a closing paragraph, so the last
                // block of a cell is a paragraph.
                if (cell.blocks.back().table()) cell.blocks.push_back(para(words(2)));
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    void block(tm::Document& d, std::vector<tm::Block>& out, int) {
        // Cases 0 to 6 come up about one time in ten each; 7, 8 and 9 fall to the default, so
        // about three in ten are long plain paragraphs.
        switch (rng_() % 10) {
            case 0: {
                tm::styles::ParaProps props;
                props.outline_level = std::uint8_t(rng_() % 2);
                props.keep_next = true;
                tm::Paragraph p = para(words(2 + int(rng_() % 5)), props);
                // Only the text run grows to 16 points; the paragraph mark keeps the 11 points
                // para() gave it.
                p.inlines[0].as<tm::Inline::Text>()->props.size = Length{16 * PT};
                out.push_back(std::move(p));
                break;
            }
            case 1: {
                tm::styles::ParaProps props;
                props.numbering = tm::styles::NumRef{1, 0};
                // n is drawn once in the loop's initializer, giving 2 to 6 items. All lists of the
                // document refer to the same number.
                for (int i = 0, n = 2 + int(rng_() % 5); i < n; ++i)
                    out.push_back(para(words(3 + int(rng_() % 12)), props));
                break;
            }
            case 2:
                out.push_back(table(0));
                break;
            case 3: {
                tm::Paragraph p = para(words(10 + int(rng_() % 20)));
                // About one note in three is an endnote. Text follows the reference, so the mark
                // falls inside the paragraph rather than at its end.
                p.inlines.push_back(note(d, rng_() % 3 == 0));
                p.inlines.push_back(tm::Inline::Text{" " + words(5 + int(rng_() % 20)), face()});
                out.push_back(std::move(p));
                break;
            }
            case 4: {
                tm::Paragraph p = para(words(5 + int(rng_() % 10)) + " ");
                // The break sits between two runs of one paragraph, so layout has to split the
                // paragraph itself, not just start a new one.
                p.inlines.push_back(
                    tm::Inline::Break{rng_() % 2 ? tm::BreakType::Page : tm::BreakType::Column, face()});
                p.inlines.push_back(tm::Inline::Text{words(5 + int(rng_() % 10)), face()});
                out.push_back(std::move(p));
                break;
            }
            case 5: {
                // A floating picture with one of the wrap kinds, then text.
                tm::Paragraph p = para(words(20 + int(rng_() % 40)));
                tm::Inline::Picture pic;
                pic.media = "media/dot.png";
                pic.width = Length{INCH};
                pic.height = Length{INCH * (1 + int(rng_() % 2))};
                tm::Anchor a;
                a.rel_x = tm::styles::AnchorRel::Column;
                a.rel_y = tm::styles::AnchorRel::Paragraph;
                // The cast covers the enumerator values 0 to 3; a wrap kind with a higher value
                // would not be generated.
                a.wrap = static_cast<tm::Wrap>(rng_() % 4);
                // The second draw happens only for Wrap::None, so a picture that wraps text is
                // never placed behind it.
                a.behind = a.wrap == tm::Wrap::None && rng_() % 2;
                pic.anchor = a;
                pic.props = face();
                // The picture goes in front of the text, so its anchor is at the paragraph's start
                // and the 20 to 59 words come after it.
                p.inlines.insert(p.inlines.begin(), tm::Inline(std::move(pic)));
                out.push_back(std::move(p));
                break;
            }
            case 6: {
                tm::styles::ParaProps props;
                tm::styles::Frame frame;
                frame.width = Length{2 * INCH};
                frame.height = tm::styles::FrameHeight{tm::styles::FrameHeight::Kind::AtLeast, Length{INCH / 2}};
                frame.rel_x = tm::styles::AnchorRel::Column;
                frame.rel_y = tm::styles::AnchorRel::Paragraph;
                frame.wrap = tm::Wrap::Square;
                props.frame = frame;
                out.push_back(para(words(4 + int(rng_() % 12)), props));
                // An unframed paragraph follows, giving the square-wrapped frame body text to sit
                // beside.
                out.push_back(para(words(20 + int(rng_() % 30))));
                break;
            }
            default: {
                tm::styles::ParaProps props;
                // The paragraph has 30 to 179 words, so many are long enough to cross a column or
                // page end, where widow control matters.
                props.widow_control = true;
                out.push_back(para(words(30 + int(rng_() % 150)), props));
                break;
            }
        }
    }
};

}  // namespace layout_corpus
