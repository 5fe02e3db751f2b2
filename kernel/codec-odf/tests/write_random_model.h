// A seeded generator of small documents for the round trips: runs of
// bold and italic words in Latin, Cyrillic and Greek with markup characters
// and runs of spaces, tabs, line breaks, list items and tables.
#pragma once

#include <random>

#include "write_support.h"

namespace write_fixtures {

using namespace write_support;

// All choices come from one engine, so adding, removing or reordering a pick call changes which
// document a seed stands for.
inline Document random_document(std::uint32_t seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1; n must be positive, since the modulo is undefined for zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Document doc;
    // The numbering reference in paragraph uses the same id, 2.
    add_list(doc, 2);
    auto word = [&] {
        static const char* WORDS[] = {"alpha", "бета", "gamma", "δέλτα", "a&b", "<x>", "\"q\"", "x"};
        // The 8 has to match the number of entries in WORDS.
        return std::string(WORDS[pick(8)]);
    };
    auto paragraph = [&] {
        Paragraph p;
        int runs = 1 + pick(4);
        for (int r = 0; r < runs; ++r) {
            CharProps props;
            if (pick(3) == 0) props.bold = true;
            if (pick(4) == 0) props.italic = true;
            std::string t = word();
            int more = pick(3);
            for (int k = 0; k < more; ++k) t += std::string(1 + pick(3), ' ') + word();
            // Edge spaces let a run of spaces cross the boundary between two inlines.
            if (pick(5) == 0) t = " " + t;
            if (pick(5) == 0) t += " ";
            p.inlines.push_back(text(t, props));
            if (pick(6) == 0) p.inlines.push_back(Inline::Tab{});
            if (pick(8) == 0) p.inlines.push_back(Inline::Break{BreakType::Line, {}});
        }
        if (pick(4) == 0) p.props.numbering = styles::NumRef{2, static_cast<std::uint8_t>(pick(3))};
        return p;
    };
    Section s;
    int blocks = 3 + pick(10);
    for (int b = 0; b < blocks; ++b) {
        // About one block in six is a table; cells hold a single paragraph, so tables never nest.
        if (pick(6) == 0) {
            Table t;
            int rows = 1 + pick(3), cols = 1 + pick(3);
            // One grid entry per column, matching the cells in each row; 914400 * 2 is 144pt.
            t.grid.assign(static_cast<std::size_t>(cols), Length{914400 * 2});
            for (int r = 0; r < rows; ++r) {
                TableRow row;
                for (int c = 0; c < cols; ++c) {
                    TableCell cell;
                    cell.blocks.push_back(paragraph());
                    row.cells.push_back(cell);
                }
                t.rows.push_back(row);
            }
            s.blocks.push_back(t);
        } else {
            s.blocks.push_back(paragraph());
        }
    }
    doc.sections.push_back(s);
    return doc;
}

}  // namespace write_fixtures
