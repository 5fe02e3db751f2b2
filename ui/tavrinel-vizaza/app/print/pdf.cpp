// The PDF of what the print view shows: exported to a chosen file, or made
// in a private file and handed to the system's print program.
#include <unistd.h>
#include <filesystem>
#include <utility>

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace fd = tavrinel_ui::filedialog;

std::expected<std::uint32_t, std::string> App::export_print_pdf(const std::string& path) {
    // The PDF would replace the workbook's own file.
    if (is_open_here(path)) return std::unexpected(std::string(print::OVER_BOOK_TEXT));
    auto job = scoped_print_job(scoped_setup(sheet_setup()));
    if (!job) return std::unexpected(job.error());
    if (auto written = (*job)->export_pdf(path); !written) return std::unexpected(written.error());
    return static_cast<std::uint32_t>((*job)->pages().size());
}

void App::pdf_export_dialog() {
    commit_edit(0, 0);
    const std::string name = doc_name();
    // "a.2024.xlsx" offers "a.2024"; ".xlsx" and ".." stay whole.
    std::string suggested = std::filesystem::path(name).stem().string();
    if (suggested.empty()) suggested = name;
    std::vector<fd::Path> recent;
    for (const RecentFile& r : recent_files) recent.emplace_back(r.path);
    std::optional<fd::Path> start;
    if (auto dir = dialog_dir()) start = fd::Path(*dir);
    const std::string_view title = pdf_workbook ? print::PDF_BOOK_TITLE : print::PDF_SHEET_TITLE;
    file_dialog.emplace(
        fd::Options::save_as(std::string(title), "V", fd::Filter::make(std::string(print::PDF_FILTER), {"pdf"}),
                             std::move(suggested)),
        start, std::move(recent));
    file_dialog_compares = false;
    file_dialog_exports_pdf = true;
    file_view = false;
    file_view_print = false;
    print_view.reset();
}

std::optional<std::expected<void, std::string>> App::pdf_picked(std::string_view path) {
    if (!file_dialog_exports_pdf) return std::nullopt;
    auto written = export_print_pdf(std::string(path));
    if (!written) return std::unexpected(written.error());
    file_dialog_exports_pdf = false;
    return std::expected<void, std::string>{};
}

std::optional<std::string> App::prepare_print(Requests& requests) {
    namespace tf = tavrinel_core::temp_folder;
    std::string folder = print_folder;
    if (folder.empty()) {
        auto made = tf::private_folder();
        if (!made) return made.error().text;
        folder = std::move(*made);
    }
    // Made new and private before the kernel writes into it, so nothing
    // planted at a name is ever followed.
    auto made = tf::create_unique(folder, print::PRINT_FILE_PREFIX, print::PRINT_FILE_SUFFIX);
    if (!made) return made.error().text;
    const std::string path = made->path;
    made->file = {};
    if (auto written = export_print_pdf(path); !written) {
        ::unlink(path.c_str());
        return written.error();
    }
    // A request not taken yet is never handed over: its file goes now.
    if (requests.print_pdf) ::unlink(requests.print_pdf->path.c_str());
    requests.print_pdf = PrintHandOff{path, doc_name()};
    return {};
}

void App::print_handed(const std::string& path, std::optional<std::string> failure) {
    ::unlink(path.c_str());
    if (failure) say(std::move(*failure), true);
}

}  // namespace tavrinel_vizaza::app
