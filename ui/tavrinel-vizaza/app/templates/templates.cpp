// Applying a built-in template or a verified template file, and the style
// and format helpers every generator uses.
#include "tavrinel-vizaza/app/templates/templates.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <variant>
#include <vector>

#include "tavrinel-broker/template_request.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-file-platform/file_platform.h"
#include "tavrinel-file-platform/regular_file.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/templates/template_steps.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace tavrinel_vizaza::app::templates {

namespace fs = std::filesystem;
namespace tr = tavrinel_broker::template_request;
namespace tf = tavrinel_core::temp_folder;

// Turns the text of a template choice into the window's workbook. In apply a malformed request is
// refused, a file request passes to apply_file, and anything else is looked up as a catalogue id
// whose position picks the generator. Gallery pages take the same road, since first_page runs
// apply in a scratch App and make_template_page keeps the result in template_pages. The style
// helpers at the end write to the active sheet, so the right sheet must be current before they are
// called.
std::atomic<std::uint64_t> NEXT{0};

// Kept in step with CATALOGUE by position: find_template's index selects the generator here and
// the title there, so two swapped entries still compile but give a workbook the wrong title. An
// entry left out compiles too and leaves a null pointer at the end of the array.
const std::array<Generator, tavrinel_vizaza::templates::TEMPLATE_COUNT> GENERATORS = {
    budget,
    invoice,
    schedule,
    timesheet,
    sales,
    loan,
    expenses,
    stock,
    todo,
    salary,
    reconciliation,
    payments,
    tpl_project_budget,
    tpl_hours_log,
    tpl_purchases,
    tpl_contracts,
    tpl_suppliers,
    tpl_sales_plan,
    tpl_assets,
    tpl_vacations,
    tpl_kpi,
    tpl_cashbook,
    tpl_vat,
    tpl_depreciation,
    tpl_breakeven,
    tpl_trips,
    tpl_savings,
    tpl_events,
    tpl_requests,
    tpl_subscriptions,
};

namespace {

std::string errno_text(int code) {
    return std::strerror(code);
}

// The whole file, when it is a regular file within the limit. Opened
// without following a link and without waiting on a FIFO; the bytes hashed
// are the bytes copied, so a file swapped afterwards changes nothing.
std::expected<std::vector<std::uint8_t>, std::string> read_template(const std::string& path) {
    auto bytes = tavrinel_file_platform::read_regular_bytes(path, MAX_TEMPLATE_BYTES);
    if (bytes) return std::move(*bytes);
    using tavrinel_file_platform::RegularFault;
    switch (bytes.error().fault) {
        case RegularFault::NotRegular:
            return std::unexpected(std::string(NOT_REGULAR_TEXT));
        case RegularFault::TooLarge:
            return std::unexpected(std::string(TOO_LARGE_TEXT));
        default:
            return std::unexpected(errno_text(bytes.error().os_code));
    }
}

// Compares the spelling alone and never asks the file system, so it still works after the copy is
// unlinked: /tmp/./a equals /tmp/a, but a symbolic link and its target stay different.
bool same_path(const std::string& a, const std::string& b) {
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

void forget_copy(App& app, const std::string& copy) {
    const auto names_copy = [&](const App::RecentFile& r) { return same_path(r.path, copy); };
    std::erase_if(app.recent_queue, names_copy);
    std::erase_if(app.recent_files, names_copy);
}

// A path /home/u/plan.v2.xltx has the stem plan.v2, as only the last extension goes. A path ending
// in a slash, or a stem that files::shown leaves empty, gives DEFAULT_STEM.
std::string display_stem(std::string_view path) {
    const fs::path p{std::string(path)};
    if (!p.has_filename()) return std::string(DEFAULT_STEM);
    std::string stem = files::shown(p.stem().string());
    return stem.empty() ? std::string(DEFAULT_STEM) : stem;
}

}  // namespace

// Process id 412, counter 7 and xlsx give the prefix followed by 412-7.xlsx; the extension comes
// without its dot. The id keeps processes apart, the counter the attempts within one process.
std::string copy_name(std::uint64_t pid, std::uint64_t counter, std::string_view extension) {
    return std::string(COPY_PREFIX) + std::to_string(pid) + "-" + std::to_string(counter) + "." +
           std::string(extension);
}

std::optional<std::string> template_extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, so .xlsx alone has no extension, while Report.XLSX
    // goes on with XLSX.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string ext(name.substr(dot + 1));
    if (ext.empty() || !tavrinel_unicode::utf::valid_utf8(ext)) return std::nullopt;
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (std::string_view ok : {"xltx", "xltm", "xlsx", "xlsm"})
        if (ext == ok) return ext;
    return std::nullopt;
}

Done apply(App& app, std::string_view text) {
    const tr::Decoded decoded = tr::decode(text);
    if (const auto* bad = std::get_if<tr::Malformed>(&decoded)) return std::unexpected(bad->text);
    if (const auto* request = std::get_if<tr::Request>(&decoded))
        return apply_file(app, request->path, request->digest);
    const auto place = tavrinel_vizaza::templates::find_template(text);
    if (!place) return std::unexpected(std::string(UNKNOWN_ID_HEAD) + std::string(text) + std::string(UNKNOWN_ID_TAIL));
    // Reached only with a known id, so an unknown one returns while the current workbook is still
    // in place.
    if (auto made = app.new_book(); !made) return made;
    // The generator's own steps are no edits of the user's: nothing to undo,
    // whether it ends or stops half way.
    auto filled = GENERATORS[*place](app);
    app.clear_history();
    if (!filled) return filled;
    app.display_name = std::string(CATALOGUE[*place].title);
    steps::select(app, grid::Range::make(1, 1, 1, 1));
    // Cleared last, after the generator and the selection, so neither can leave an untouched new
    // workbook marked as changed.
    app.dirty = false;
    return {};
}

}  // namespace tavrinel_vizaza::app::templates

namespace tavrinel_vizaza::app {

// Fills one slot on first demand; an index past the catalogue does nothing. When no page can be
// made an empty one is stored, so the slot counts as filled and later calls don't run the
// generator again.
void App::make_template_page(std::size_t index) {
    if (index >= templates::CATALOGUE.size()) return;
    if (template_pages.size() < templates::CATALOGUE.size()) template_pages.resize(templates::CATALOGUE.size());
    if (template_pages[index]) return;
    template_pages[index] = templates::first_page(templates::CATALOGUE[index].id).value_or(TemplatePage{});
}

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app::templates {

std::optional<App::TemplatePage> first_page(std::string_view id) {
    auto made = App::make({});
    if (!made) return std::nullopt;
    App& scratch = *made;
    if (!apply(scratch, id)) return std::nullopt;
    App::TemplatePage page;
    page.rows = PAGE_ROWS;
    page.cols = PAGE_COLS;
    for (std::uint32_t r = 0; r < PAGE_ROWS; ++r)
        for (std::uint32_t c = 0; c < PAGE_COLS; ++c) {
            // Cells are stored row after row: row 2, column 3 lands at 2 * 5 + 3 = 13, counting
            // from zero.
            const book::CellStyle style = book::cell_style(scratch.book, 0, r, c);
            page.cells.push_back({scratch.book.text(0, r, c), style.fill, style.bold});
        }
    for (std::uint32_t c = 0; c < PAGE_COLS; ++c)
        page.widths.push_back(static_cast<float>(book::col_width(scratch.book, 0, c).value_or(DEFAULT_WIDTH)));
    return page;
}

// The file is read and hashed in memory, then written to a private copy, which is opened and
// deleted. No copy is created on disk until the digest matches.
Done apply_file(App& app, std::string_view path, const Digest& digest) {
    const auto extension = template_extension(path);
    if (!extension) return std::unexpected(std::string(FILE_TYPE_TEXT));
    auto bytes = read_template(std::string(path));
    if (!bytes) return std::unexpected(std::string(NOT_READ_TEXT) + bytes.error());
    tavrinel_cipher::sha256::Sha256 hash;
    hash.update(*bytes);
    if (hash.finish() != digest) return std::unexpected(std::string(DIGEST_TEXT));
    const std::string stem = display_stem(path);

    // The user's own folder, not the shared one: another account could take
    // the name first there, plant a link under it or read the copy.
    auto folder = tf::private_folder();
    if (!folder) return std::unexpected(std::string(NO_COPY_TEXT) + ": " + folder.error().text);
    std::optional<tf::PrivateFile> copy;
    const auto pid = static_cast<std::uint64_t>(::getpid());
    // Each round takes a fresh counter value, so a clash moves on to the next name; any other kind
    // of error ends the search at once.
    for (int i = 0; i < COPY_NAMES && !copy; ++i) {
        auto made = tf::create_named(*folder, copy_name(pid, NEXT++, *extension));
        if (made)
            copy = std::move(*made);
        else if (made.error().kind != tavrinel_file_platform::IoKind::AlreadyExists)
            return std::unexpected(std::string(NO_COPY_TEXT) + ": " + made.error().text);
    }
    if (!copy) return std::unexpected(std::string(NO_COPY_TEXT));
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto written = tavrinel_file_platform::write_all(copy->file, data);
    if (written) written = tavrinel_file_platform::flush(copy->file);
    copy->file.close();
    if (!written) {
        ::unlink(copy->path.c_str());
        return std::unexpected(std::string(NOT_WRITTEN_TEXT) + written.error().text);
    }
    // The copy now holds the data, so the bytes, up to 512 MiB, are released before the workbook
    // is opened; clear alone would keep the capacity.
    bytes->clear();
    bytes->shrink_to_fit();
    // A value here means failure, the reverse of the Done results. The copy is unlinked and
    // forgotten before the check, so that happens on both outcomes.
    const auto failed = app.open_path(copy->path);
    ::unlink(copy->path.c_str());
    forget_copy(app, copy->path);
    if (failed) return std::unexpected(*failed);
    // Without a saved path the deleted copy can't be taken for the workbook's place on disk.
    app.saved_path.reset();
    app.display_name = stem + " 1";
    app.dirty = false;
    return {};
}

// Both ends are inclusive, so columns 2 to 4 of one row are three cells. The first refused cell
// stops the loop, and the cells before it keep the new format.
Done fmt(App& app, std::uint32_t first_row, std::uint32_t first_col, std::uint32_t last_row, std::uint32_t last_col,
         std::string_view code) {
    if (last_row < first_row || last_col < first_col) return {};
    for (std::uint32_t r = first_row; r <= last_row; ++r)
        for (std::uint32_t c = first_col; c <= last_col; ++c)
            if (auto set = app.book.set_format(app.active_sheet, r, c, code); !set) return set;
    return {};
}

// Border 3 is the bottom edge, where total uses 2 for the top one; h_align 2 centres.
Done header(App& app, std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col, std::uint32_t fill) {
    book::CellStyle s;
    s.bold = true;
    s.fill = fill;
    s.h_align = 2;
    s.borders[3] = book::Border{0x808080, 1};
    return app.book.set_style(app.active_sheet, row, first_col, row, last_col, s);
}

Done total(App& app, std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) {
    book::CellStyle s;
    s.bold = true;
    s.borders[2] = book::Border{0x000000, 1};
    return app.book.set_style(app.active_sheet, row, first_col, row, last_col, s);
}

}  // namespace tavrinel_vizaza::app::templates
