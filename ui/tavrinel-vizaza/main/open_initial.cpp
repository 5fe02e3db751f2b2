/*
 * Fills a fresh App from the command line before anything is drawn. Each path is a template id, a
 * text file to import or a workbook to open, and all go into the same App, so a later workbook
 * replaces an earlier one. The interactive flag decides two things: whether a failure is printed
 * or returned, and whether a workbook is opened with its stored values.
 */
#include "tavrinel-vizaza/main/open_initial.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/main/demo.h"

namespace tavrinel_vizaza {

namespace {

void error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

std::expected<void, std::string> apply_template(app::App& app, std::string_view text) {
    return app::templates::apply(app, text);
}

// Compares what follows the last dot, folding only the path's ASCII capitals, so `ext` must be
// given in lower case. For "report.CSV" the dot is at 6 and 10 - 6 - 1 = 3 characters remain,
// which match "csv".
bool has_extension(const std::string& path, std::string_view ext) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot - 1 != ext.size()) return false;
    return std::equal(ext.begin(), ext.end(), path.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The kernel takes UTF-8 paths only; a name in another encoding is opened
// here by its bytes and handed over as the descriptor's name.
book::Result<book::Book> open_bytes(const std::string& path, bool stored) {
    const auto open = stored ? book::Book::open_stored : book::Book::open;
    if (tavrinel_unicode::utf::valid_utf8(path)) return open(path, app::LOCALE);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(shown(path) + ": " + std::strerror(errno));
    // Linux gives each open descriptor a name here, in plain ASCII whatever bytes the real path
    // has.
    const std::string alias = "/proc/self/fd/" + std::to_string(fd);
    // The descriptor has to stay open until this returns, since the alias names nothing once it is
    // closed.
    auto opened = open(alias, app::LOCALE);
    ::close(fd);
    if (opened) return opened;
    std::string text = opened.error();
    // An error that starts with the alias would mean nothing to the user, so the real name takes
    // its place and the rest of the message is kept.
    if (text.starts_with(alias)) text = shown(path) + text.substr(alias.size());
    return std::unexpected(std::move(text));
}

}  // namespace

bool is_template_id(std::string_view text) {
    return templates::find_template(text).has_value();
}

std::expected<void, std::string> open_path(app::App& app, const std::string& path, bool stored) {
    // Text files become a new workbook through the import, whatever their size.
    if (has_extension(path, "csv") || has_extension(path, "tsv")) {
        if (auto failed = app.import_csv(path)) return std::unexpected(std::move(*failed));
        return {};
    }
    auto opened = open_bytes(path, stored);
    // Returns before the App is touched, so a workbook that fails to open leaves the present book,
    // path and dirty flag as they were.
    if (!opened) return std::unexpected(opened.error());
    app.book = std::move(*opened);
    // The raw bytes are kept, not the shown text, because a name with replaced characters would no
    // longer lead to the file.
    app.saved_path = path;
    app.display_name.reset();
    app.dirty = false;
    ++app.book_generation;
    app.reset_view();
    app.recalc_job.reset();
    // As an open from the window does: a cycle in the file is listed and
    // warned of, found beside the window while it shows the book.
    if (stored) {
        app.start_open_jobs();
        app.await_recalc(app::OPEN_WAIT_MS);
        app.take_cycle_scan();
    } else {
        app.scan_circular();
    }
    return {};
}

std::expected<void, std::string> open_initial(app::App& app, const Opts& opts, bool interactive) {
    for (const std::string& path : opts.paths) {
        const std::string text = shown(path);
        struct stat st {};
        // An existing file wins over a template of the same name: the id counts only when stat
        // fails.
        if (::stat(path.c_str(), &st) != 0 && is_template_id(text)) {
            if (auto made = apply_template(app, text); !made) {
                if (!interactive) return std::unexpected(made.error());
                error_line(TEMPLATE_TEXT + made.error());
            }
            // Also reached after a printed failure, so a template id is not then tried as a file.
            continue;
        }
        if (auto opened = open_path(app, path, interactive); !opened) {
            std::string line = text + ": " + opened.error();
            if (!interactive) return std::unexpected(std::move(line));
            // Printed for every kind of file; the record below is kept only for workbooks, not for
            // csv or tsv.
            error_line(line);
            // The window shows a workbook that did not open as opening from it would.
            if (!has_extension(path, "csv") && !has_extension(path, "tsv"))
                app.import_failure = app::App::ImportFailure{
                    shown(std::filesystem::path(path).filename().string()), opened.error(), path, {}, 0};
        }
    }
    if (opts.paths.empty() && opts.demo) {
        if (auto filled = demo::fill_demo(app); !filled) {
            if (!interactive) return std::unexpected(filled.error());
            error_line(DEMO_TEXT + filled.error());
        }
    }
    if (opts.template_text) {
        if (auto made = apply_template(app, *opts.template_text); !made) {
            if (!interactive) return std::unexpected(made.error());
            error_line(TEMPLATE_TEXT + made.error());
        }
    }
    // Set after the loading and without a condition: no --theme gives 255, whatever the App held
    // before.
    app.theme = opts.theme.value_or(NO_THEME);
    app.pdf_workbook = opts.pdf_workbook;
    return {};
}

}  // namespace tavrinel_vizaza
