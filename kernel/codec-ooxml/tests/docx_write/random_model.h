/*
 * Turns one seed into a whole Document by drawing every choice from a single engine. document()
 * fills comments, media and styles before any section, because the blocks refer to those media
 * names and style ids. Paragraphs draw their inlines from item(), which can call back into
 * paragraph() for the content of a shape; a depth that falls by one each time ends that recursion.
 * Changes that were opened are remembered between items so that later ends can name them.
 */
#pragma once
// A seeded generator of documents for the writer: every inline kind, links,
// changes and fields whose ranges cross, change ends out of order, and
// quotes, ampersands and characters XML cannot carry in every text the
// writer copies (style ids and names, authors, dates, targets, tooltips,
// field instructions, bookmark names, typefaces), ids that are not numbers.

#include "pictures.h"
#include "writer_fixture.h"

#include <random>
#include <string>

namespace docx_write_test {

// Use a new object for each document: styles_ is not cleared, and its first three entries are the
// ones paragraphs and runs refer to.
class RandomModel {
  public:
    explicit RandomModel(uint32_t seed) : rng_(seed) {}

    Document document() {
        Document doc;
        for (int i = 0; i < 3; ++i)
            doc.comments["c" + std::to_string(i)] = Comment{word(), word(), word(), {}, {}, false};
        doc.media["word/media/r.png"] = Media{"image/png", tiny_png()};
        doc.media["word/media/r.gif"] = Media{"image/gif", tiny_gif()};
        // The number in the id keeps the three styles distinct whatever word() adds. The first two
        // are paragraph styles and the third is a character style, an order that paragraph() and
        // props() index by.
        for (int i = 0; i < 3; ++i) {
            Style s;
            s.id = "S" + std::to_string(i) + word();
            s.name = "Name " + word();
            s.kind = i == 2 ? StyleKind::Character : StyleKind::Paragraph;
            // The first pass has already stored a style, so begin() is valid here.
            if (i == 1) s.based_on = doc.styles.styles.begin()->first;
            s.char_props.fonts = FontSet{word(), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            if (pick(2)) s.para_props.align = pick(2) ? Alignment::Left : Alignment::Center;
            styles_.push_back(s.id);
            doc.styles.styles[s.id] = s;
        }
        const int sections = 1 + pick(3);
        for (int i = 0; i < sections; ++i) {
            Section s;
            const int blocks = 1 + pick(5);
            // One block in six is a table on average. Depth 2 lets a shape hold a paragraph whose
            // own shape holds another.
            for (int b = 0; b < blocks; ++b) s.blocks.push_back(pick(6) == 0 ? Block(table()) : Block(paragraph(2)));
            if (pick(2)) s.headers.default_page = std::vector<Block>{paragraph(0)};
            if (pick(3) == 0) s.footers.even_page = std::vector<Block>{paragraph(0)};
            s.props.start = static_cast<SectionStart>(pick(5));
            doc.sections.push_back(std::move(s));
        }
        return doc;
    }

  private:
    // The bounds are inclusive, hence n - 1, and n must be at least 1. The distribution's
    // algorithm is left to the standard library, so a seed may give different documents on
    // different ones.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Letters, markup characters, controls, U+FFFE and Cyrillic.
    std::string word() {
        // Tab, CR and LF are legal in XML, but a parser turns them into spaces in an attribute
        // unless they are written as character references. A word is never empty, yet it may hold
        // nothing except characters that XML forbids.
        static const char* const FRAGMENTS[] = {"a",        "b",
                                                "z",        " ",
                                                "&",        "<",
                                                ">",        "\"",
                                                "'",        "\t",
                                                "\x01",     "\x0B",
                                                "\x1F",     "\xEF\xBF\xBE",
                                                "\xD0\xB6", "\xE2\x82\xAC",
                                                "\r",       "\n"};
        std::string out;
        const int n = 1 + pick(6);
        for (int i = 0; i < n; ++i) out += FRAGMENTS[pick(static_cast<int>(std::size(FRAGMENTS)))];
        return out;
    }

    // Numeric ids come from 0 to 19, so repeats within a document are likely.
    std::string id() { return pick(2) ? std::to_string(pick(20)) : "id" + word(); }

    CharProps props() {
        CharProps c;
        // Gives all three states: unset, true and false.
        if (pick(3) == 0) c.bold = pick(2) == 0;
        if (pick(3) == 0) c.italic = true;
        // 16 to 35 half points plus an offset below 3175, half a unit, so the size rounds back to
        // its base: 101600 + 2999 still gives 16.
        if (pick(4) == 0) c.size = Length{6350 * (16 + pick(20)) + pick(3000)};
        if (pick(4) == 0) c.highlight = std::optional<uint32_t>(static_cast<uint32_t>(rng_() & 0xFFFFFF));
        if (pick(5) == 0) c.fonts = FontSet{word(), word(), std::nullopt, std::nullopt, std::nullopt};
        if (pick(6) == 0) c.style = styles_[2];
        return c;
    }

    Inline item(int depth) {
        // Seven of the 18 values give text, counting the default.
        switch (pick(18)) {
            case 0:
                return Inline::Tab{props()};
            case 1:
                return Inline::Break{static_cast<BreakType>(pick(3)), props()};
            case 2: {
                Inline::Picture p;
                p.media = pick(2) ? "word/media/r.png" : "word/media/r.gif";
                p.width = p.height = Length{360000};
                p.alt = word();
                if (pick(2)) p.anchor = Anchor{};
                return p;
            }
            case 3:
                return Inline::Field{static_cast<FieldKind>(pick(2)), props()};
            case 4: {
                Shape s;
                s.width = s.height = Length{720000};
                // At depth 0 the shape stays empty, which stops the recursion.
                if (depth > 0) s.blocks.push_back(paragraph(depth - 1));
                return Inline::Shape{s};
            }
            case 5:
            case 6:
            case 7:
                return Inline::Text{word(), props()};
            case 8:
                return Inline::LinkStart{LinkTarget{pick(2) ? LinkTarget::Kind::Url : LinkTarget::Kind::Bookmark,
                                                    "https://e.test/" + word()},
                                         word()};
            case 9:
                return Inline::LinkEnd{};
            case 10:
                return Inline::BookmarkStart{static_cast<uint32_t>(pick(50)), "b" + word()};
            case 11:
                return Inline::BookmarkEnd{static_cast<uint32_t>(pick(50))};
            case 12: {
                Revision r;
                r.kind = static_cast<RevisionKind>(pick(4));
                r.id = id();
                r.author = word();
                if (pick(2)) r.date = "2024-" + word();
                open_.push_back({r.kind, r.id});
                return Inline::RevisionStart{r};
            }
            case 13: {
                // Ends in any order, and now and then for nothing open.
                if (open_.empty() || pick(5) == 0) return Inline::RevisionEnd{RevisionKind::Insert, id()};
                const size_t k = static_cast<size_t>(pick(static_cast<int>(open_.size())));
                // A copy, not a reference, as the entry is erased before its values are used.
                const auto [kind, rid] = open_[k];
                open_.erase(open_.begin() + static_cast<ptrdiff_t>(k));
                return Inline::RevisionEnd{kind, rid};
            }
            default:
                return Inline::Text{word(), props()};
        }
    }

    Paragraph paragraph(int depth) {
        Paragraph p;
        open_.clear();
        if (pick(3) == 0) p.style = styles_[static_cast<size_t>(pick(2))];
        if (pick(4) == 0) p.props.align = static_cast<Alignment>(pick(7));
        if (pick(5) == 0) p.props.indent_left = Length{pick(100000)};
        const int n = pick(12);
        for (int i = 0; i < n; ++i) p.inlines.push_back(item(depth));
        // A field's instruction is its start's; its result runs from the
        // separator to the end, across whatever ranges lie there.
        if (pick(2)) {
            // Both positions may equal the size, and end is never before start; when they are
            // equal the field has an empty result.
            const auto size = static_cast<int>(p.inlines.size());
            const int start = pick(size + 1);
            const int end = start + pick(size - start + 1);
            Inline::FieldStart f;
            f.code = " HYPERLINK \"" + word() + "\" ";
            // Inserted from the back so that start stays valid, then twice at start so the field's
            // start lands before its separator. With 4 inlines, start 1 and end 3, the order is:
            // inline, start, separator, two inlines, end, inline.
            p.inlines.insert(p.inlines.begin() + end, Inline::FieldEnd{});
            p.inlines.insert(p.inlines.begin() + start, Inline::FieldSeparator{});
            p.inlines.insert(p.inlines.begin() + start, f);
        }
        return p;
    }

    Table table() {
        Table t;
        // Two columns, to match the two cells in each row below.
        t.grid = {Length{1000000}, Length{1000000}};
        for (int r = 0; r < 2; ++r) {
            TableRow row;
            for (int c = 0; c < 2; ++c) {
                TableCell cell;
                cell.blocks.push_back(paragraph(1));
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    // Shared by every draw, so adding or moving one changes all that follows it for a given seed.
    std::mt19937 rng_;
    std::vector<std::string> styles_;
    std::vector<std::pair<RevisionKind, std::string>> open_;
};

}  // namespace docx_write_test
