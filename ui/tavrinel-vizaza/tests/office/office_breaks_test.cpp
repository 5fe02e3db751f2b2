// A page boundary dragged in the break preview, the workbook saved, and
// LibreOffice Calc's page count of that file against the grid's pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "app/frame_harness.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/grid/break_preview.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace sv = tavrinel_vizaza::app::sheet_view;

// Drags the boundary before row 41 in the page break preview with a press, a move and a release,
// then checks the breaks the book holds. The same book is paginated by the app and saved, and the
// page count Calc reports for the file must equal the app's. Each case loads the workbook anew, so
// one drag never starts from another's breaks.
TEST(OfficeBreaks, CalcPrintsTheDraggedBreaksOnAsManyPages) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v pdfinfo >/dev/null 2>&1") == 0, "pdfinfo");
    // The overlay book prints A1:F60 with breaks before rows 21 and 41.
    struct Case {
        const char* what;
        // Zero-based, as are the breaks: 34 is row 35, and a break of 20 stands before row 21.
        std::uint32_t target;
        std::vector<std::uint32_t> breaks;
    } cases[] = {
        {"row 41 to row 35", 34, {20, 34}},
        {"row 41 onto row 21", 20, {20}},
    };
    for (const auto& c : cases) {
        App a = app_over("overlay.xlsx");
        a.page_break_preview = true;
        a.show_formula_bar = false;
        Window w(std::move(a), 1200, 1400);
        w.frame();
        w.frame();
        const auto h = node_named(w, "Граница страниц перед строкой 41");
        ASSERT_TRUE(h) << c.what;
        // Five pixels past the target row's edge, so the pointer is let go inside that row and not
        // on the line between two.
        const float to = static_cast<float>(sv::row_y(w.app, w.app.cells_rect, c.target)) + 5;
        w.press(h->rect.cx(), h->rect.cy());
        w.frame();
        w.move(h->rect.cx(), to);
        w.frame();
        w.release(h->rect.cx(), to);
        w.frame();
        // In the second case the boundary lands on the break already at 20, and the list must hold
        // 20 once, not twice.
        ASSERT_EQ(w.app.book.page_breaks(0, 1), c.breaks) << c.what;
        const auto pages = w.app.paginate(w.app.sheet_setup()).pages().size();
        const fs::path file = scratch("-breaks.xlsx");
        ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
        // The script gets the bytes of the workbook itself, so the file can be removed before the
        // answer is checked.
        const auto theirs = vizaza_test::run_reference("office/office_print_reference.py", read_all(file));
        fs::remove(file);
        ASSERT_EQ(theirs.size(), 1u) << c.what;
        EXPECT_EQ(std::to_string(pages), theirs[0]) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
