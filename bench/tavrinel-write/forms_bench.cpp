// The paragraph form and the page-size menu at 1920 × 1080, scale 1, beside
// LibreOffice Writer through python3-uno with a forced layout: the form
// applied to a paragraph of page 250 of a 500-page DOCX, from Enter to the
// frame that shows it, and a page-size choice on a one-section 100-page
// DOCX, to the first frame that paints a page. The machine is shared: the
// load average is printed first.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-write/app/app.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
using tavrinel_write::app::App;

constexpr std::uint32_t PAGE = 249;
constexpr int ROUNDS = 9;

using bench_write::Screen;

bool open_into(App& app, const fs::path& docx) {
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) {
        std::printf("no document: %s\n", opened.error().text.c_str());
        return false;
    }
    app.add_doc(docx.filename().string(), docx, std::move(*opened));
    return true;
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-forms-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path long_docx = dir / "long.docx", hundred = dir / "hundred.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + long_docx.string() + "'");
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + hundred.string() + "' 100");
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) {
        std::printf("no fonts: %s\n", fonts.error().c_str());
        return 1;
    }
    kernel::Renderer renderer(0);
    Screen screen;
    screen.step = 500;

    // The paragraph form: the left indent switched between 1 and 1,5 cm.
    App app("bench");
    if (!open_into(app, long_docx)) return 1;
    screen.frame(app, renderer, *fonts);
    app.apply([](kernel::KernelDoc& d) { return d.click(PAGE, 3'000'000, 2'500'000, 1, false); }, 0);
    screen.frame(app, renderer, *fonts);
    int turn = 0;
    const double para = bench::median_seconds(ROUNDS, [&] {
        app.open_para_form();
        app.form->second.fields[0].value = turn++ % 2 == 0 ? "1" : "1,5";
        screen.ia.on_key(tavrinel_platform::key::Enter, {});
        screen.frame(app, renderer, *fonts);
    });
    const bool closed = !app.form;

    // The page size: A5 and A4 in turn, to the first frame that paints a page.
    App pages("bench");
    if (!open_into(pages, hundred)) return 1;
    screen.frame(pages, renderer, *fonts);
    const double size = bench::median_seconds(ROUNDS, [&] {
        pages.choose(2, turn++ % 2 == 0 ? 1 : 0);
        screen.frame(pages, renderer, *fonts);
    });

    const std::string office = bench::shell(
        "/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/writer_page.py' '" + long_docx.string() + "' '" + hundred.string() +
        "' '" + (dir / "profile").string() + "' 'Страница 250, абзац 1' " + std::to_string(ROUNDS) + " 2>&1");
    std::printf(
        "paragraph form on page %u, Enter to frame: App %8.3f ms%s, LibreOffice ParaLeftMargin + layout %8.3f ms "
        "(line 20 ms)\n",
        PAGE + 1, para * 1e3, closed ? "" : " (the form stayed open)", bench::figure(office, "paragraph") * 1e3);
    std::printf(
        "page size of a 100-page section, choice to first painted frame: App %8.3f ms, LibreOffice page style + "
        "layout %8.3f ms (line 500 ms)\n",
        size * 1e3, bench::figure(office, "page-size") * 1e3);
    fs::remove_all(dir);
    return 0;
}
