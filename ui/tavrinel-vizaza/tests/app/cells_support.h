// Small sheets typed into a blank window, and what its cells hold after.
#pragma once

#include <string>
#include <vector>

#include "app_support.h"

namespace app_test {

using Rows = std::vector<std::vector<std::string>>;

// Writes the block with its top-left corner at (row, col) of the active
// sheet, as one step that is then forgotten, so tests start with no history.
inline void put(App& a, std::uint32_t row, std::uint32_t col, const Rows& rows) {
    std::vector<app::Edit> edits;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                edits.push_back(app::Edit{.input = rows[r][c],
                                          .sheet = a.active_sheet,
                                          .row = row + static_cast<std::uint32_t>(r),
                                          .col = col + static_cast<std::uint32_t>(c)});
    const auto refused = a.apply(std::move(edits));
    ASSERT_FALSE(refused) << *refused;
    a.undo.clear();
    a.undo_names.clear();
    a.undo_weights.clear();
}

// The inputs of a block of the active sheet.
inline Rows inputs(const App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    Rows out;
    for (std::uint32_t r = r1; r <= r2; ++r) {
        auto& row = out.emplace_back();
        for (std::uint32_t c = c1; c <= c2; ++c) row.push_back(a.book.input(a.active_sheet, r, c));
    }
    return out;
}

// One column of inputs, top to bottom.
inline std::vector<std::string> column(const App& a, std::uint32_t col, std::uint32_t r1, std::uint32_t r2) {
    std::vector<std::string> out;
    for (std::uint32_t r = r1; r <= r2; ++r) out.push_back(a.book.input(a.active_sheet, r, col));
    return out;
}

inline std::string notice_of(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

}  // namespace app_test
