// The print view as a user works it: the settings written at once, the
// page navigation, the sheet list, the header menus and the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <sstream>

#include "app/dialog_clicks.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

// Drives the print view through a Window: View opens it with the Print command, the tests click
// controls by their accessible names, and the results are read from the app's records, the book
// and the access nodes. Page setup changes are written at once and leave the undo list empty,
// while a print area is an undoable step. The last part renders the same pages twice, once as the
// job's image and once from the exported PDF through pdftoppm, and compares the pixels. This sheet
// has its rows in column A and two further sheets of one cell, so that page navigation and sheet
// choice both have something to act on.
App long_sheet(std::uint32_t rows = 200) {
    App a = blank_app();
    for (std::uint32_t r = 0; r < rows; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, "строка " + std::to_string(r + 1)));
    EXPECT_TRUE(a.book.add_sheet("Второй"));
    EXPECT_TRUE(a.book.set_input(1, 0, 0, "второй"));
    EXPECT_TRUE(a.book.add_sheet("Третий"));
    EXPECT_TRUE(a.book.set_input(2, 0, 0, "третий"));
    a.reset_view();
    return a;
}

struct View {
    Window w;
    // Tall enough for the whole settings column.
    explicit View(App a) : w(std::move(a), 1400, 1400) {
        app::Requests r;
        w.app.run(app::cmd::Print{}, r);
        w.frame();
        w.frame();
    }
    // Finds the page label by the start of its name and returns the first match in node order, or
    // an empty string when no node carries it.
    std::string where() const {
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with("Страница ")) return n.name;
        return {};
    }
    // Counts afresh from the current setup and scope, so the number follows each click and must be
    // stored by a test that needs the earlier one.
    std::size_t pages() const { return w.app.paginate(w.app.scoped_setup(w.app.sheet_setup())).pages().size(); }
};

TEST(PrintView, OpensOnTheFirstPageOfTheSheet) {
    View v(long_sheet());
    ASSERT_TRUE(v.w.app.print_view);
    EXPECT_TRUE(v.w.app.file_view && v.w.app.file_view_print);
    EXPECT_TRUE(v.w.app.show_page_breaks);
    // Only the part before the colon is compared, as in "Страница 1 из 5"; what follows it is left
    // open.
    EXPECT_EQ(v.where().substr(0, v.where().find(':')), "Страница 1 из " + std::to_string(v.pages()));
    EXPECT_TRUE(node_named(v.w, "В PDF страниц: " + std::to_string(v.pages())));
}

TEST(PrintView, TheFirstAndLastPagesAreKept) {
    View v(long_sheet());
    const std::size_t n = v.pages();
    ASSERT_GT(n, 2u);
    // On page 0 a step back must leave the index alone; going below zero would wrap an unsigned
    // index to a huge page.
    ASSERT_TRUE(click_and_settle(v.w, "Предыдущая страница"));
    EXPECT_EQ(v.w.app.print_view->page, 0u);
    // From page 0 the last page is n - 1 clicks away, so n + 2 clicks push three times against the
    // end.
    for (std::size_t i = 0; i < n + 2; ++i) ASSERT_TRUE(click_and_settle(v.w, "Следующая страница"));
    EXPECT_EQ(v.w.app.print_view->page, n - 1);
    EXPECT_TRUE(v.where().starts_with("Страница " + std::to_string(n) + " из " + std::to_string(n))) << v.where();
}

TEST(PrintView, PaperKeepsThePageUnlessFewerAndTheScopeResetsIt) {
    View v(long_sheet());
    ASSERT_TRUE(click_and_settle(v.w, "Следующая страница"));
    ASSERT_EQ(v.w.app.print_view->page, 1u);
    // Landscape gives more pages: the index stays.
    ASSERT_TRUE(click_and_settle(v.w, "Альбомная"));
    EXPECT_TRUE(v.w.app.sheet_setup().landscape);
    EXPECT_EQ(v.w.app.print_view->page, 1u);
    ASSERT_TRUE(click_and_settle(v.w, "Книжная"));
    const std::size_t a4 = v.pages();
    // The page is 1 here, so a4 clicks are more than enough to reach the last one, a4 - 1.
    for (std::size_t i = 0; i < a4; ++i) ASSERT_TRUE(click_and_settle(v.w, "Следующая страница"));
    ASSERT_EQ(v.w.app.print_view->page, a4 - 1);
    // A3 holds more rows a page: the last page index is clamped.
    ASSERT_TRUE(click_and_settle(v.w, "A3"));
    // The book holds the paper's code, 8 for A3, and not the position of the button.
    EXPECT_EQ(v.w.app.book.page_setup(0).paper_size, 8u);
    // Without fewer pages the old index would still be valid and the next check would prove
    // nothing.
    ASSERT_LT(v.pages(), a4);
    EXPECT_EQ(v.w.app.print_view->page, v.pages() - 1);
    ASSERT_TRUE(click_and_settle(v.w, "Выделенный фрагмент"));
    EXPECT_EQ(v.w.app.print_view->page, 0u);
    EXPECT_TRUE(v.w.app.print_scope.selection);
    EXPECT_TRUE(v.w.app.undo.empty());
}

TEST(PrintView, TheScaleStepperStopsAt10And400) {
    struct Case {
        std::uint16_t from;
        const char* button;
        std::uint16_t to;
    };
    // A step is 10 and the result stays within 10 to 400: 100 goes up to 110, 15 goes down to 10
    // and not to 5, and the two ends do not move.
    for (const Case c : {Case{10, "Мельче", 10}, Case{20, "Мельче", 10}, Case{400, "Крупнее", 400},
                         Case{100, "Крупнее", 110}, Case{15, "Мельче", 10}}) {
        App a = long_sheet(10);
        print::SheetSetup s = a.sheet_setup();
        s.scale = c.from;
        // The start value is set before the view opens, so the click is the first step taken from
        // it.
        a.set_page_setup(s);
        View v(std::move(a));
        ASSERT_TRUE(click_and_settle(v.w, c.button)) << c.from;
        EXPECT_EQ(v.w.app.sheet_setup().scale, c.to) << c.from << " " << c.button;
    }
}

TEST(PrintView, TickRowsFlipTheirFlags) {
    View v(long_sheet(10));
    ASSERT_TRUE(click_and_settle(v.w, "Печатать сетку"));
    EXPECT_TRUE(v.w.app.sheet_setup().gridlines);
    EXPECT_EQ(v.w.app.book.page_setup(0).grid_lines, 1);
    ASSERT_TRUE(click_and_settle(v.w, "Вписать все столбцы на одну страницу"));
    EXPECT_TRUE(v.w.app.sheet_setup().fit);
    EXPECT_EQ(v.w.app.sheet_setup().fit_width, 1u);
    // While fitting is on the scale stepper is gone from the view, so its button has no node.
    EXPECT_FALSE(node_named(v.w, "Мельче"));
    ASSERT_TRUE(click_and_settle(v.w, "Вписать все столбцы на одну страницу"));
    EXPECT_FALSE(v.w.app.sheet_setup().fit);
    EXPECT_TRUE(v.w.app.undo.empty());
}

TEST(PrintView, MarginsFromAFileMatchAPresetWithinAFraction) {
    struct Case {
        double top;
        bool own;
    };
    // The cases differ only in the top margin. 19.12 still counts as a preset together with 19.1
    // and 17.8 on the other sides, while 19.3 is too far off and the view names the margins as the
    // file's own.
    for (const Case c : {Case{19.12, false}, Case{19.3, true}}) {
        App a = long_sheet(10);
        TavrinelPageSetup k = a.book.page_setup(0);
        k.margin_top_mm = c.top;
        k.margin_bottom_mm = 19.1;
        k.margin_left_mm = k.margin_right_mm = 17.8;
        ASSERT_TRUE(a.book.set_page_setup(0, k));
        // The margins went into the book directly, as a file would bring them; the app's record
        // has to be read again before the view can show them.
        a.reload_setup(0);
        View v(std::move(a));
        EXPECT_EQ(node_named(v.w, "свои (из файла)").has_value(), c.own) << c.top;
    }
}

TEST(PrintView, EverySheetUntickedSaysChooseOne) {
    View v(long_sheet(10));
    ASSERT_TRUE(click_and_settle(v.w, "Вся книга / выбор листов"));
    EXPECT_TRUE(v.w.app.pdf_workbook);
    // The switch to the workbook leaves each sheet ticked, so one click on each takes it out.
    for (const char* sheet : {"Лист1", "Второй", "Третий"})
        ASSERT_TRUE(click_and_settle(v.w, std::string("Печатать лист: ") + sheet)) << sheet;
    // An empty list is not the same as no list: without a list the whole workbook is printed,
    // while an empty one means that nothing is chosen and the job is refused.
    ASSERT_TRUE(v.w.app.print_sheets);
    EXPECT_TRUE(v.w.app.print_sheets->empty());
    // With nothing to print the label still reads page 1 of 1.
    EXPECT_TRUE(v.where().starts_with("Страница 1 из 1")) << v.where();
    const auto job = v.w.app.scoped_print_job(v.w.app.sheet_setup());
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error(), print::NO_SHEETS_TEXT);
    ASSERT_TRUE(click_and_settle(v.w, "Печатать лист: Второй"));
    // The list holds sheet indexes from 0, so the second sheet is 1.
    EXPECT_EQ(*v.w.app.print_sheets, std::vector<std::uint32_t>{1});
}

TEST(PrintView, TheHeaderMenuStoresAPreset) {
    View v(long_sheet(10));
    ASSERT_TRUE(click_and_settle(v.w, "Верхний колонтитул: Нет"));
    ASSERT_TRUE(v.w.app.print_view->hf_menu);
    ASSERT_TRUE(click_and_settle(v.w, "Страница 1 из N"));
    // The menu's wording is stored as header codes: &C starts the centre section, &P is the page
    // number and &N the number of pages.
    EXPECT_EQ(v.w.app.book.header_footer(0, 0), "&CСтраница &P из &N");
    EXPECT_FALSE(v.w.app.print_view->hf_menu);
    EXPECT_TRUE(node_named(v.w, "Верхний колонтитул: Страница 1 из N"));
    // The button's name contains the current choice, so after a change it has to be looked up
    // under the new one.
    ASSERT_TRUE(click_and_settle(v.w, "Верхний колонтитул: Страница 1 из N"));
    ASSERT_TRUE(click_and_settle(v.w, "Нет"));
    EXPECT_EQ(v.w.app.book.header_footer(0, 0), "");
    EXPECT_TRUE(node_named(v.w, "Верхний колонтитул: Нет"));
    ASSERT_TRUE(click_and_settle(v.w, "Нижний колонтитул: Нет"));
    ASSERT_TRUE(click_and_settle(v.w, "Настроить…"));
    ASSERT_TRUE(v.w.app.hf_dialog);
    // Kind 0 is the header, as in header_footer(0, 0) above, and kind 1 the footer.
    EXPECT_EQ(v.w.app.hf_dialog->kind, 1);
}

TEST(PrintView, RangesOpensItsDialogAndAnAreaSetsTheDescription) {
    View v(long_sheet(30));
    EXPECT_TRUE(node_named(v.w, "весь лист (занятая часть)"));
    // Rows and columns count from 0, so rows 2 to 9 of column 0 are A3:A10.
    select(v.w.app, 2, 0, 9, 0);
    ASSERT_TRUE(click_and_settle(v.w, "Задать по выделению"));
    EXPECT_TRUE(node_named(v.w, "A3:A10"));
    EXPECT_EQ(v.w.app.undo.size(), 1u);
    ASSERT_TRUE(click_and_settle(v.w, "Области и повторяемые заголовки"));
    ASSERT_TRUE(v.w.app.print_ranges);
    // The view shows the short A3:A10, while the dialog gets the stored text with the sheet's name
    // and absolute references.
    EXPECT_EQ(v.w.app.print_ranges->areas.text, "Лист1!$A$3:$A$10");
}

TEST(PrintView, PrintHandsOnePrivateFileOver) {
    const fs::path folder = scratch("-print");
    fs::create_directories(folder);
    // Replaces the folder's permissions with full rights for its owner and none for others.
    fs::permissions(folder, fs::perms::owner_all);
    View v(long_sheet(10));
    v.w.app.print_folder = folder.string();
    const auto n = node_named(v.w, "Печать…");
    ASSERT_TRUE(n);
    // The click is made by hand because the request comes out of the very frame that handles it,
    // and the test needs that frame's return value.
    v.w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    const app::Requests r = v.w.frame();
    ASSERT_TRUE(r.print_pdf);
    EXPECT_EQ(fs::path(r.print_pdf->path).parent_path(), folder);
    // No error is passed, so the handover counts as done, and the PDF must then be gone from the
    // folder.
    v.w.app.print_handed(r.print_pdf->path, std::nullopt);
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().extension(), ".pdf") << e.path();
    fs::remove_all(folder);
}

TEST(PrintView, ExportOpensTheDialogAndClosesTheView) {
    View v(long_sheet(10));
    ASSERT_TRUE(click_and_settle(v.w, "Экспорт в PDF…"));
    EXPECT_TRUE(v.w.app.file_dialog);
    EXPECT_TRUE(v.w.app.file_dialog_exports_pdf);
    EXPECT_FALSE(v.w.app.print_view);
    EXPECT_FALSE(v.w.app.file_view);
}

TEST(PrintView, AnotherFileViewPageClosesIt) {
    View v(long_sheet(10));
    app::Requests r;
    v.w.app.run(app::cmd::FileViewCreate{}, r);
    v.w.frame();
    EXPECT_FALSE(v.w.app.print_view);
}

TEST(PrintErrors, ShowTheRussianPartOnly) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // The text is cut at the first " / ": "а / б / c" leaves "а", a text that begins with the
    // separator leaves nothing, and one without it is shown whole.
    for (const Case c : {Case{"Выберите лист / Choose a sheet", "Выберите лист"},
                         Case{"только русский", "только русский"}, Case{" / English", ""}, Case{"а / б / c", "а"}})
        EXPECT_EQ(app::print_error_text(c.text), c.shown) << c.text;
}

// Asks the shell whether it can find the program; a status of 0 means yes, and the output is
// thrown away.
bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A binary PPM (P6) as pdftoppm writes it: width, height and RGB bytes.
struct Ppm {
    std::uint32_t width = 0, height = 0;
    std::string rgb;
};

// Returns nothing for another magic, a maximum other than 255 (which would not be one byte per
// channel as expected here) or a pixel count that does not fit the header. For 595 by 842 pixels
// exactly 1,502,970 bytes must follow.
std::optional<Ppm> read_ppm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    Ppm out;
    if (!(in >> magic >> out.width >> out.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    // One whitespace byte separates the header from the pixels. The rest is read unformatted,
    // since a pixel byte may itself equal a space or newline and must not be skipped.
    in.get();
    out.rgb.assign(std::istreambuf_iterator<char>(in), {});
    if (out.rgb.size() != std::size_t{out.width} * out.height * 3) return std::nullopt;
    return out;
}

// The preview draws the job's page image; that image against the PDF's page
// as poppler renders it at the same size. Glyph edges differ between the two
// rasterisers, so pixels within 2 of ink on either side are masked and the
// rest agree within 48 per channel; and the rows that carry ink are the same
// rows on both sides but for 10 % of them.
TEST(PrintPreview, ThePageImageIsThePdfsPage) {
    TAVRINEL_REQUIRE_REFERENCE(have_program("pdftoppm"), "poppler-utils");
    App a = long_sheet(120);
    print::SheetSetup s = a.sheet_setup();
    s.gridlines = true;
    a.set_page_setup(s);
    const fs::path pdf = scratch(".pdf");
    ASSERT_TRUE(a.export_print_pdf(pdf.string()));
    auto job = a.scoped_print_job(a.sheet_setup());
    ASSERT_TRUE(job);
    for (std::uint32_t page = 0; page < 2; ++page) {
        constexpr std::uint32_t width = 595;
        auto image = (*job)->image(page, width);
        ASSERT_TRUE(image) << image.error();
        const fs::path stem = scratch("-page");
        // pdftoppm counts pages from 1 and the job from 0, hence page + 1. The height is taken
        // from our image so that both pictures have the same size, and -singlefile keeps a page
        // number out of the output name.
        ASSERT_EQ(std::system(("pdftoppm -f " + std::to_string(page + 1) + " -l " + std::to_string(page + 1) +
                               " -scale-to-x " + std::to_string(width) + " -scale-to-y " +
                               std::to_string((*image)->height()) + " -singlefile '" + pdf.string() + "' '" +
                               stem.string() + "'")
                                  .c_str()),
                  0);
        const auto ppm = read_ppm(read_all(stem.string() + ".ppm"));
        fs::remove(stem.string() + ".ppm");
        ASSERT_TRUE(ppm);
        ASSERT_EQ(ppm->width, (*image)->width());
        ASSERT_EQ(ppm->height, (*image)->height());
        const auto& ours = (*image)->data();
        const std::uint32_t w = ppm->width, h = ppm->height;
        // Our image has 4 bytes a pixel and the PPM 3. At width 595 the pixel (1, 1) is number
        // 596, so it starts at byte 2384 here and at 1788 there.
        const auto ours_at = [&](std::uint32_t x, std::uint32_t y, int c) {
            return int{ours[(std::size_t{y} * w + x) * 4 + c]};
        };
        const auto theirs_at = [&](std::uint32_t x, std::uint32_t y, int c) {
            // char may be signed, and a channel of 200 would then read as -56 and pass for ink;
            // the cast keeps it in 0 to 255.
            return int{static_cast<std::uint8_t>(ppm->rgb[(std::size_t{y} * w + x) * 3 + c])};
        };
        const auto dark = [](auto at, std::uint32_t x, std::uint32_t y) {
            return at(x, y, 0) < 200 || at(x, y, 1) < 200 || at(x, y, 2) < 200;
        };
        std::size_t compared = 0, off = 0, ink_rows = 0, ink_rows_apart = 0;
        // Two pixels on each border are left out so that the 5 by 5 neighbourhood below stays
        // inside the image. Writing y + 2 < h avoids h - 2, which would wrap for a height under 2.
        for (std::uint32_t y = 2; y + 2 < h; ++y) {
            bool ours_ink = false, theirs_ink = false;
            for (std::uint32_t x = 2; x + 2 < w; ++x) {
                ours_ink = ours_ink || dark(ours_at, x, y);
                theirs_ink = theirs_ink || dark(theirs_at, x, y);
                bool near_ink = false;
                for (int dy = -2; dy <= 2 && !near_ink; ++dy)
                    for (int dx = -2; dx <= 2 && !near_ink; ++dx)
                        near_ink = dark(ours_at, x + dx, y + dy) || dark(theirs_at, x + dx, y + dy);
                if (near_ink) continue;
                ++compared;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(ours_at(x, y, c) - theirs_at(x, y, c)) > 48) {
                        // A pixel counts once, however many of its channels differ.
                        ++off;
                        break;
                    }
            }
            ink_rows += ours_ink || theirs_ink;
            ink_rows_apart += ours_ink != theirs_ink;
        }
        // More than half the page must have been compared; otherwise a mask that covers nearly
        // everything would let the next check pass.
        EXPECT_GT(compared, std::size_t{w} * h / 2) << page;
        EXPECT_EQ(off, 0u) << page;
        EXPECT_GT(ink_rows, 0u) << page;
        // Whole numbers express the 10 %: with 30 rows of ink 3 may differ and 4 may not.
        EXPECT_LE(ink_rows_apart * 10, ink_rows) << page;
    }
    fs::remove(pdf);
}

}  // namespace TAVRINEL_FILE_LOCAL
