// The window over the committed styling workbook, and reading its styles.
#pragma once

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace styling_test {

using namespace app_test;
using tavrinel_vizaza::app::CellStyle;

inline App styling_app() {
    App a = blank_app();
    auto opened = book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/styling.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

inline CellStyle style_at(const App& a, std::uint32_t row, std::uint32_t col) {
    return book::cell_style(a.book, a.active_sheet, row, col);
}

inline std::string error_of(const std::optional<std::string>& e) {
    return e.value_or("");
}

// The command as the window runs it; its notice when it failed.
inline std::string run(App& a, const tavrinel_vizaza::app::Cmd& c) {
    tavrinel_vizaza::app::Requests req;
    a.notice.reset();
    a.run(c, req);
    return a.notice && a.notice->error ? a.notice->text : "";
}

}  // namespace styling_test
