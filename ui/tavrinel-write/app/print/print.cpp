/*
 * Exports the active document to a temporary PDF and leaves it in `print_request` as a job for the
 * print program. `prepare_print` makes the file and the job, and `print_handed` takes the outcome
 * and deletes the file. `print_files` owns every path from creation until removal, so files of
 * failed, replaced or abandoned jobs go as well. `print_status` holds the latest message, which
 * the backstage page draws.
 */
#include "tavrinel-write/app/print/print.h"

#include <unistd.h>

#include <algorithm>

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace print {

std::string sent_text(std::string_view title) {
    return "«" + std::string(title) + "» отправлен на печать";
}

std::string page_text(std::string_view title, std::uint32_t pages) {
    return "«" + std::string(title) + "» — страниц: " + std::to_string(pages) +
           ". Печать идёт через системный диалог ОС.";
}

// Unlinks only paths in the list, so a second removal of the same path, or a path never added,
// does nothing.
void Files::remove(const std::string& path) {
    const auto at = std::find(paths_.begin(), paths_.end(), path);
    if (at == paths_.end()) return;
    ::unlink(path.c_str());
    paths_.erase(at);
}

// Moving a `Files` empties or swaps the source's list, so two objects don't both unlink the same
// path here.
Files::~Files() {
    for (const auto& path : paths_) ::unlink(path.c_str());
}

}  // namespace print

// A failure on the way sets only the status and returns before `print_request` is touched, so an
// earlier job still waiting keeps its file and stays queued.
void App::prepare_print() {
    if (!active) {
        print_status = std::string(print::NO_TAB_STATUS);
        return;
    }
    const Doc& d = docs[*active];
    const std::string title = d.title;
    const auto failed = [&](const std::string& text) { print_status = std::string(print::PREPARE_FAILED) + text; };
    namespace tf = tavrinel_core::temp_folder;
    std::string folder = print_folder;
    // A configured `print_folder` is used as it is; a private folder is made only when none is
    // set.
    if (folder.empty()) {
        auto made = tf::private_folder();
        if (!made) return failed(made.error().text);
        folder = std::move(*made);
    }
    // Made new and private before the kernel writes into it.
    auto made = tf::create_unique(folder, print::FILE_PREFIX, print::FILE_SUFFIX);
    if (!made) return failed(made.error().text);
    const std::string path = made->path;
    made.value().file = {};
    // Registered before the export, so a partly written file is still removed on failure or when
    // the window's state goes.
    print_files.add(path);
    // The error text is copied out of the locked block, so the file is removed and the status set
    // after the lock is released.
    std::optional<std::string> failure;
    {
        auto guard = d.document->lock();
        if (!guard) {
            failure = guard.error().text;
        } else if (auto written = (*guard)->export_pdf(path); !written) {
            failure = written.error().text;
        }
    }
    if (failure) {
        print_files.remove(path);
        return failed(*failure);
    }
    // A job not taken yet is never handed over: its file goes now.
    if (print_request) print_files.remove(print_request->pdf);
    print_status = print::sent_text(title);
    print_request = PrintJob{path, title};
}

// No outcome means success, and the "sent" text set by `prepare_print` then stays.
void App::print_result(std::optional<std::string> outcome) {
    if (outcome) print_status = std::string(print::HAND_OVER_FAILED) + *outcome;
}

// The file is deleted whether the hand-over worked or not; a retry has to export again.
void App::print_handed(const std::string& path, std::optional<std::string> outcome) {
    print_files.remove(path);
    print_result(std::move(outcome));
}

void App::backstage_print(Ui& ui, float width, float top) {
    using tavrinel_ui::widgets::ButtonStyle;
    using tavrinel_ui::widgets::TextStyle;
    const TextStyle body{13}, medium{12, tavrinel_ui::text::Weight::Medium};
    const std::string info =
        active ? print::page_text(docs[*active].title, docs[*active].page_count) : std::string(print::NO_TAB_PAGE);
    ui.painter.text(256, top, info, body, ui.color(8));
    ui.interaction.passive(ui::Id::of("bs-print-info"), {256, top, width, 24}, ui::Role::Text, info);
    const float button_w = ui.text_width(print::BUTTON, medium) + 42;
    if (ui.button(ui::Id::of("bs-print"), {256, top + 36, button_w, 36}, print::BUTTON, "print", 16,
                  ButtonStyle::Primary, false)
            .clicked)
        prepare_print();
    // Read after the button, so the result of a click shows in the same pass.
    if (print_status) {
        const float lh = ui.painter.fonts.line_height(body);
        ui.painter.text(256, top + 96 + (22 - lh) / 2, *print_status, body, ui.color(8));
        ui.interaction.passive(ui::Id::of("bs-print-result"), {256, top + 96, width, 22}, ui::Role::Text,
                               *print_status);
    }
}

}  // namespace tavrinel_write::app
