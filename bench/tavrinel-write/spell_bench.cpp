// The spell checker with Debian's full ru_RU and en_US: the pair loaded as
// the load thread does (beside libhunspell loading it through python3's
// binding), the marks of one visible page of the 500-page DOCX (beside
// `hunspell -l` over that page's text, its start-up subtracted), and the
// spelling panel's scan of the whole document to its done view through the
// App's frames (beside the sum of the per-paragraph checks, with the
// slowest frame). Medians; the load average is printed first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "median.h"
#include "screen.h"
#include "shell.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/spelling/misses.h"

namespace {

namespace fs = std::filesystem;
namespace kernel = tavrinel_write::kernel;
namespace spell = tavrinel_write::app::spell;
using Clock = std::chrono::steady_clock;
using tavrinel_write::app::App;

// A macro and not a constant, because it is pasted between string literals in the python command
// below.
#define DEBIAN "/usr/share/hunspell"

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Includes starting the shell and the program, which is why the hunspell figure below has an empty
// run subtracted.
double shell_ms(const std::string& cmd) {
    const auto t = Clock::now();
    (void)bench::shell(cmd);
    return ms_since(t);
}

}  // namespace

int main() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    std::printf("load average %s", bench::shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    // Checked before the temporary folder is made, so this exit leaves nothing behind.
    if (!fs::exists(fs::path(DEBIAN) / "ru_RU.dic") || !fs::exists(fs::path(DEBIAN) / "en_US.dic")) {
        std::printf("Debian's hunspell-ru and hunspell-en-us are needed\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-spell-" + std::to_string(::getpid()));
    fs::create_directories(dir / "dicts");
    // A folder with just these two pairs keeps other dictionaries installed on the system out of
    // the load. The hunspell command further down reads the same copies.
    for (const char* name : {"ru_RU", "en_US"})
        for (const char* ext : {".aff", ".dic"})
            fs::copy_file(fs::path(DEBIAN) / (std::string(name) + ext), dir / "dicts" / (std::string(name) + ext),
                          fs::copy_options::overwrite_existing);

    // 1. The pair loaded.
    std::vector<double> loads;
    // Kept outside the loop because the last round's dictionaries are given to the App later.
    // Replacing the previous round's result falls inside the timed span.
    spell::Loaded loaded;
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        loaded = spell::load({dir / "dicts"}, std::nullopt, false);
        loads.push_back(ms_since(t));
    }
    std::vector<double> theirs;
    for (int i = 0; i < 5; ++i) {
        // The clock runs inside python, after the import, so the interpreter's start is left out.
        // Errors are discarded; without the binding nothing is printed, the sample is dropped, and
        // with no samples at all the report shows -1.0.
        const std::string out = bench::shell(
            "/usr/bin/python3 -c \"import time,hunspell; t=time.perf_counter(); "
            "hunspell.HunSpell('" DEBIAN "/ru_RU.dic','" DEBIAN
            "/ru_RU.aff'); "
            "hunspell.HunSpell('" DEBIAN "/en_US.dic','" DEBIAN
            "/en_US.aff'); "
            "print((time.perf_counter()-t)*1000)\" 2>/dev/null");
        if (!out.empty()) theirs.push_back(std::atof(out.c_str()));
    }
    std::printf("dictionary load ru_RU + en_US: %.1f ms (libhunspell through python3: %.1f ms); %zu loaded\n",
                bench::median(loads), theirs.empty() ? -1.0 : bench::median(theirs), loaded.list.size());

    // 2. One page's marks.
    const fs::path docx = dir / "long.docx";
    (void)bench::shell("/usr/bin/python3 '" TAVRINEL_BENCH_DIR "/long_docx.py' '" + docx.string() + "'");
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return 1;
    kernel::Renderer renderer(0);
    App app("bench");
    auto opened = kernel::KernelDoc::open(docx);
    if (!opened) return 1;
    app.add_doc("long.docx", docx, std::move(*opened));
    // The list is moved out here, so its size had to be printed before this point. The
    // dictionaries are put in directly, and the generation is raised along with them.
    app.speller.dicts = std::make_shared<const spell::Dicts>(spell::Dicts{std::move(loaded.list)});
    ++app.speller.generation;
    bench_write::Screen screen;
    screen.ia.reduced_motion = true;
    screen.frame(app, renderer, *fonts);
    std::vector<double> pages;
    std::string page_text;
    std::size_t marks = 0;
    {
        // Locked once for the whole block, so locking is not in the page times, and released
        // before the App draws again.
        auto guard = app.docs[0].document->lock();
        if (!guard) return 1;
        for (const auto& line : (*guard)->page_lines(100)) page_text += line.text + "\n";
        // Times 21 different pages, indices 100 to 120, so no page is met twice within the median.
        // The text saved for hunspell is that of index 100, while marks keeps the count from the
        // last page timed.
        for (int i = 0; i < 21; ++i) {
            const auto t = Clock::now();
            marks = spell::page_squiggles(app.speller, **guard, 100 + static_cast<std::uint32_t>(i)).size();
            pages.push_back(ms_since(t));
        }
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before hunspell is started on it.
    std::ofstream(dir / "page.txt") << page_text;
    std::ofstream(dir / "empty.txt") << "";
    // The two dictionaries are given as one comma-separated list of paths without extensions; the
    // trailing space separates the file name added later.
    const std::string hun = "hunspell -i utf-8 -l -d '" + (dir / "dicts" / "ru_RU").string() + "," +
                            (dir / "dicts" / "en_US").string() + "' ";
    std::vector<double> hun_page, hun_start;
    // Empty and full runs alternate, so a change in the machine's load tends to touch both
    // medians. With medians of 50 ms empty and 60 ms full, the report gives 10 ms.
    for (int i = 0; i < 5; ++i) {
        hun_start.push_back(shell_ms(hun + "'" + (dir / "empty.txt").string() + "' >/dev/null"));
        hun_page.push_back(shell_ms(hun + "'" + (dir / "page.txt").string() + "' >/dev/null"));
    }
    std::printf(
        "marks of one page: %.2f ms (%zu lines, %zu marks); hunspell -l over its text: %.2f ms after its "
        "start-up\n",
        bench::median(pages), static_cast<std::size_t>(std::count(page_text.begin(), page_text.end(), '\n')), marks,
        bench::median(hun_page) - bench::median(hun_start));

    // 3. The panel's scan to its done view.
    double per_paragraph = 0;
    {
        // The baseline for the panel: every paragraph checked in a row under one lock, with no
        // drawing. The block ends the lock before the panel is opened.
        auto guard = app.docs[0].document->lock();
        if (!guard) return 1;
        const std::uint32_t n = (*guard)->para_count();
        const auto t = Clock::now();
        for (std::uint32_t i = 0; i < n; ++i) (void)spell::para_misses(app.speller, **guard, i);
        per_paragraph = ms_since(t);
    }
    app.open_spelling();
    double slowest = 0;
    std::size_t frames = 0;
    const auto began = Clock::now();
    // Frames run back to back with no wait, while the screen's clock moves its fixed step of 16 ms
    // each time: 100 frames are 1600 ms to the App however long they really took. The loop also
    // ends if the panel goes away, hence the checks in the report below.
    while (app.spell_panel && !app.spell_panel->scanned()) {
        const auto t = Clock::now();
        screen.frame(app, renderer, *fonts);
        slowest = std::max(slowest, ms_since(t));
        ++frames;
    }
    const double scan = ms_since(began);
    // The ratio sets the whole scan against the bare checks: 300 ms of scanning over 200 ms of
    // checks prints 1.50.
    std::printf(
        "panel scan of %u paragraphs: %.0f ms in %zu frames (per-paragraph checks alone: %.0f ms, ratio %.2f); "
        "slowest frame %.1f ms; %zu misses\n",
        app.spell_panel ? app.spell_panel->count : 0, scan, frames, per_paragraph, scan / per_paragraph, slowest,
        app.spell_panel ? app.spell_panel->misses.size() : 0);
    // With an error code a failed removal does not throw, so the run still ends with 0 after its
    // figures are printed.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
