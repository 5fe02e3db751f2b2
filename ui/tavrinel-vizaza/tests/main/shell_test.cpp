// The window's shell in the toolkit's headless host: what a Paint does to an
// iconic window, a measuring run to its report, a close to the App, a drop
// on an untouched workbook, and the theme.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app_support.h"
#include "tavrinel-ui/host/headless.h"
#include "tavrinel-vizaza/main/shell.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace host = tavrinel_ui::host;
namespace ev = tavrinel_platform::event;
using namespace app_test;
using tavrinel_vizaza::Opts;
using tavrinel_vizaza::Shell;

// Runs the shell inside the headless host: a test posts platform events, lets the host pump or
// draw a frame, then reads the outcome from the App, the Shell or the host's counters. Window
// builds the three on each other, the shell over the App and the host over the shell. The fonts
// are loaded once, on first use, and the same object serves each window.
const tavrinel_ui::text::Fonts& fonts() {
    static const tavrinel_ui::text::Fonts f = *tavrinel_ui::text::Fonts::bundled();
    return f;
}

// The order of the members matters: the shell is built from app and the host from the shell, and
// they are destroyed in reverse, the host first. The default size, 480 by 300 at scale 1, is what
// the measuring test finds in its report.
struct Window {
    App app = blank_app();
    std::unique_ptr<Shell> shell;
    std::unique_ptr<host::Headless> host;
    explicit Window(Opts opts = {}, double width = 480, double height = 300) {
        shell = std::make_unique<Shell>(app, std::move(opts), nullptr, nullptr);
        host::Options options;
        options.queue_f10 = false;
        host = std::move(*host::Headless::create(*shell, fonts(), width, height, 1, options));
    }
};

TEST(Shell, AnIconicWindowDrawsNothingButItsFrameTimeMoves) {
    Window r;
    // The first frame may draw again once the ribbon has measured its groups.
    r.host->frame();
    const std::uint64_t presents = r.host->surface().presents;
    const std::uint64_t frames = r.host->frames();
    // Without one present before, the unchanged count below would also hold for a window that
    // never draws.
    ASSERT_GE(presents, 1u);
    const auto first = r.shell->last_frame();
    ASSERT_TRUE(first);
    r.host->surface().minimized = true;
    // A key gives the window a reason to repaint, so the unchanged counters below come from the
    // iconic state and not from idleness.
    r.host->post(ev::Key{'a', {}, std::string("a")});
    r.host->frame();
    EXPECT_EQ(r.host->surface().presents, presents);
    EXPECT_EQ(r.host->frames(), frames);
    ASSERT_TRUE(r.shell->last_frame());
    EXPECT_GT(*r.shell->last_frame(), *first);
    r.host->surface().minimized = false;
    // No new event is posted: being restored is enough for the next frame to draw.
    r.host->frame();
    EXPECT_GT(r.host->surface().presents, presents);
}

TEST(Shell, AMeasuringRunSamplesAfterTenFramesWritesItsReportAndCloses) {
    const fs::path report = scratch(".json");
    Opts opts;
    opts.frame_stats = report.string();
    opts.frame_count = 30;
    Window r(opts);
    testing::internal::CaptureStdout();
    // Each frame asks for the next: no input is needed.
    for (int i = 0; i < 10 && !r.host->closed(); ++i) r.host->frame();
    // The capture ends before the first ASSERT, which could otherwise leave the test with stdout
    // still captured.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.host->closed());
    // Ten warm-up frames leave no sample and 30 are measured, 10 + 30 = 40. The loop calls frame()
    // at most ten times, so one call runs several frames.
    EXPECT_EQ(r.host->frames(), 40u);
    EXPECT_EQ(r.shell->cpu_samples().size(), 30u);
    EXPECT_EQ(r.shell->interval_samples().size(), 30u);
    EXPECT_TRUE(out.starts_with("frame stats: " + report.string() + " (30 frames, CPU p95 ")) << out;
    std::ifstream in(report);
    const std::string json{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(json.find("\"width_px\": 480, \"height_px\": 300"), std::string::npos) << json;
    // The synthetic pointer over the grid.
    ASSERT_TRUE(r.host->interaction().pointer);
    // The point is fixed, not worked out from the size: 600, 400 lies outside this 480 by 300
    // window.
    EXPECT_EQ(r.host->interaction().pointer->x, 600.0f);
    EXPECT_EQ(r.host->interaction().pointer->y, 400.0f);
}

TEST(Shell, ACloseEndsAnUnchangedWorkbookAndAsksAboutAChangedOne) {
    Window clean;
    clean.host->frame();
    clean.host->post(ev::CloseRequested{});
    clean.host->pump();
    EXPECT_TRUE(clean.host->closed());

    Window changed;
    changed.host->frame();
    changed.app.dirty = true;
    changed.host->post(ev::CloseRequested{});
    changed.host->pump();
    // The changed flag turns the close into a question, kept in the App as close_warning, and the
    // host stays open.
    EXPECT_FALSE(changed.host->closed());
    EXPECT_TRUE(changed.app.close_warning);
}

TEST(Shell, AFileDroppedOnAnUntouchedWorkbookOpensHere) {
    App source = blank_app();
    ASSERT_TRUE(source.book.set_input(0, 0, 0, "dropped"));
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(source.book.save_xlsx(file.string()));
    Window r;
    r.host->frame();
    r.host->post(ev::DroppedFile{file.string()});
    r.host->pump();
    EXPECT_EQ(r.app.book.input(0, 0, 0), "dropped");
    // The window takes over the dropped file's path along with its cells.
    EXPECT_EQ(r.app.saved_path, file.string());

    // A file that does not open stays a notice; the workbook is kept.
    r.app.saved_path.reset();
    r.app.dirty = false;
    Window missing;
    // No frame is drawn first: pump alone handles the drop.
    missing.host->post(ev::DroppedFile{"/nonexistent/x.xlsx"});
    missing.host->pump();
    ASSERT_TRUE(missing.app.notice);
    EXPECT_TRUE(missing.app.notice->error);
    EXPECT_EQ(missing.app.notice->expires, tavrinel_vizaza::app::NEVER);
}

TEST(Shell, MenuItemsRunTheirCommandAndOthersNothing) {
    Window r;
    r.host->frame();
    const bool grid = r.app.show_gridlines();
    // None of these ids has a command, zero and the largest 32-bit value among them; each must
    // leave both the gridlines and the command count alone.
    for (const std::uint32_t none : {0u, 8u, 11u, 31u, 0xFFFFFFFFu}) {
        r.host->post(ev::Menu{none});
        r.host->pump();
        EXPECT_EQ(r.app.show_gridlines(), grid) << none;
        EXPECT_EQ(r.app.command_count, 0u) << none;
    }
    const auto frames = r.host->frames();
    r.host->post(ev::Menu{15});
    r.host->pump();
    EXPECT_NE(r.app.show_gridlines(), grid);
    EXPECT_GT(r.host->frames(), frames) << "a menu command repaints";
}

TEST(Shell, TheOverrideChoosesThePaletteWhateverTheDesktopSays) {
    using tavrinel_ui::widgets::Look;
    Window r;
    // 0, 1 and 2 fix the light, dark and high contrast looks whatever the desktop says; 255
    // follows the desktop, so it appears with both values of dark.
    for (const auto& [theme, dark, look] :
         std::vector<std::tuple<std::uint8_t, bool, Look>>{{2, false, Look::HighContrast},
                                                           {2, true, Look::HighContrast},
                                                           {0, true, Look::Light},
                                                           {1, false, Look::Dark},
                                                           {255, true, Look::Dark},
                                                           {255, false, Look::Light}}) {
        r.app.theme = theme;
        // The cast prints the theme as a number; a uint8_t would go to the stream as a character.
        EXPECT_EQ(r.shell->look(dark), look) << int(theme) << " " << dark;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
