/*
 * Picks one mode for the process from its arguments and turns the outcome into an exit status. The
 * spelling worker is recognised first and skips everything else; the other modes share the sandbox
 * setup and the parsed options. Screenshot, PDF export and window each report failure as text,
 * which is printed to stderr in one place.
 */
#include "tavrinel-vizaza/main/modes.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/screenshot.h"

namespace tavrinel_vizaza {

namespace {

void error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

int finish(const std::expected<void, std::string>& ran) {
    if (ran) return 0;
    error_line(ran.error());
    return 1;
}

}  // namespace

std::expected<void, std::string> export_pdf(const Opts& opts, const std::string& path) {
    auto app = app::App::make();
    if (!app) return std::unexpected(app.error());
    // Not interactive, so the first path, template or demo that fails ends the export before a PDF
    // is written.
    if (auto opened = open_initial(*app, opts, false); !opened) return opened;
    app->pdf_workbook = opts.pdf_workbook;
    auto pages = app->export_print_pdf(path);
    if (!pages) return std::unexpected(pages.error());
    std::printf("pdf saved: %s (%u pages)\n", path.c_str(), static_cast<unsigned>(*pages));
    return {};
}

int main(int argc, char** argv) {
    // Tested on the raw arguments because the option parser does not have this word and would
    // refuse it as unknown.
    if (argc >= 2 && std::strcmp(argv[1], SPELLING_WORKER_WORD) == 0) {
        if (argc != 2) return 1;
        // A vanished reader is a write error, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        return spelling_worker::run_stdio() ? 0 : 1;
    }
    // Before init, so that the worker, this same program, knows the job too.
    tavrinel_ffi::sandbox::register_job(app::import::CSV_JOB, app::import::csv_job);
    tavrinel_ffi::sandbox::init();

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    auto parsed = parse_options(args);
    if (!parsed) {
        error_line(parsed.error());
        return 2;
    }
    Opts& opts = *parsed;
    // With both options given the screenshot wins and no PDF is written.
    if (opts.screenshot) return finish(screenshot(*opts.screenshot, opts));
    if (opts.export_pdf) return finish(export_pdf(opts, *opts.export_pdf));
    // The environment can only switch the log on; a --frame-log already given stays in force
    // without it.
    if (tavrinel_ui::host::frame_log_from_environment("tavrinel-vizaza")) opts.frame_log = true;
    return finish(run_window(opts));
}

}  // namespace tavrinel_vizaza
