/*
 * Saves a tab to KZX or DOCX and runs the file dialog that serves saving, opening, pictures and
 * exports. A save with a known path goes straight to a writer; otherwise the dialog is opened and
 * file_dialog_pass, run per frame, hands the chosen path back to save_to. The tab's state changes
 * only after the kernel reports a good write, so a failed save leaves its path and modified flag
 * alone. file_dialog and file_purpose are a pair: the purpose tells what the chosen path is for,
 * and names the tab by serial.
 */
#include "tavrinel-write/app/files/save.h"

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/open.h"

namespace tavrinel_write::app {

void App::save(std::uint64_t at) {
    if (!active) return;
    const std::size_t i = *active;
    if (!docs[i].path) {
        open_save_dialog_for(i);
        return;
    }
    // A copy, not a reference into the tab: save_to takes the path by reference, compares it with
    // d.path and then overwrites d.path.
    const std::filesystem::path path = *docs[i].path;
    const std::string ext = opening::extension_of(path);
    if (ext == "kzx") {
        save_to(i, path, at);
    } else if (ext == "docx") {
        save_docx_in_place(i, path, at);
    } else {
        // A document opened from another format, for example .odt, cannot be written back in
        // place, so the user picks a new file.
        open_save_dialog_for(i);
    }
}

void App::save_to(std::size_t index, const std::filesystem::path& path, std::uint64_t at) {
    if (index >= docs.size()) return;
    const std::string ext = opening::extension_of(path);
    // This refusal happens before the document is locked and leaves file_dialog open.
    // file_dialog_pass recognises the case by comparing last_error with this exact text.
    if (ext != "kzx" && ext != "docx") {
        edit.last_error = std::string(saving::WRONG_TYPE_TEXT);
        return;
    }
    Doc& d = docs[index];
    std::optional<std::string> password = d.password;
    std::optional<std::string> failure;
    std::string losses;
    {
        // The lock covers the loss report and the write together, so the losses shown later
        // describe the same content that went into the file. It is released before the tab's
        // fields change.
        auto guard = d.document->lock();
        if (!guard) {
            failure = guard.error().text;
        } else {
            const kernel::KernelDoc& doc = **guard;
            if (ext == "docx") losses = doc.docx_warnings();
            kernel::Result<void> written = ext == "kzx" ? doc.save_kzx(path, password)
                                           : password   ? doc.save_docx_with_password(path, *password)
                                                        : doc.save_docx(path);
            if (!written) failure = written.error().text;
        }
    }
    // Reached after success and failure alike, so the working copy is wiped on both; d.password
    // stays for the next save.
    if (password) protect::wipe(*password);
    edit.last_edit_time = at;
    if (failure) {
        // last_error keeps its own copy because the text is moved into the dialog below. The new
        // dialog starts with the copy suffix on its name, steering the retry away from the file
        // that just failed.
        edit.last_error = failure;
        open_save_dialog_for(index);
        if (file_dialog) {
            file_dialog->name += saving::COPY_SUFFIX;
            file_dialog->message = std::move(failure);
        }
        return;
    }
    // The first save of the tab to this DOCX file: its check starts.
    const bool scan = ext == "docx" && (!compat_record(d.serial) || d.path != path);
    // Must come after the scan test, which needs the old path. A tab going from a.docx to b.docx
    // is checked again; a second save to b.docx is not, once a record for it exists.
    d.path = path;
    if (scan) compat_start(d.serial, path, d.password);
    if (auto name = opening::name_text(path)) d.title = std::move(*name);
    d.modified = false;
    // The saved file is the document's safe place now.
    drop_copy(d.serial);
    edit.last_error.reset();
    file_dialog.reset();
    file_purpose.reset();
    recent_touch(path);
    // What the file could not keep is named once it is written.
    if (!losses.empty())
        export_confirm = exporting::ExportConfirm{std::string(saving::LOSSES_TITLE) + d.title,
                                                  exporting::split_lines(losses), std::nullopt, 0};
}

void App::open_save_dialog_for(std::size_t index) {
    if (index >= docs.size()) return;
    // Any earlier purpose or export is dropped first. A leftover pending_export would otherwise
    // take the path chosen here, since file_dialog_pass tests it before the save purpose.
    file_purpose.reset();
    export_confirm.reset();
    pending_export.reset();
    const Doc& d = docs[index];
    std::optional<std::filesystem::path> start;
    if (d.path) start = opening::parent_folder(*d.path);
    if (!start) start = opening::home_folder();
    const std::filesystem::path title(d.title);
    // Drops an extension carried in the title, so "report.docx" suggests "report". A title without
    // a file name part, such as an empty one, is used as it is.
    const std::string suggested =
        title.has_filename() ? tavrinel_ui::filedialog::lossy_utf8(title.stem().native()) : d.title;
    const edit::SaveOptions made = edit::save_options(suggested);
    namespace fd = tavrinel_ui::filedialog;
    std::vector<fd::Filter> types;
    for (const auto& type : made.types)
        types.push_back(fd::Filter::make(std::string(type.name), {std::string(type.extension)}));
    fd::Options options = fd::Options::with_types(
        fd::Options::save_as(std::string(made.title), std::string(made.letter), types.front(), made.suggested), types);
    file_dialog.emplace(std::move(options), std::move(start), std::vector<std::filesystem::path>{});
    if (d.path && opening::extension_of(*d.path) == "docx") file_dialog->set_type(1);
    // The serial, not the index, is kept: tabs may close while the dialog is open, and an index
    // could then point at another document.
    file_purpose = FilePurpose{FilePurpose::Kind::Save, d.serial};
}

bool App::save_dialog_shown() const {
    // An open dialog alone is not enough, because the same file_dialog also serves opening and
    // pictures.
    return file_dialog && file_purpose && file_purpose->kind == FilePurpose::Kind::Save;
}

void App::file_dialog_pass(Ui& ui, float width, float height) {
    if (!file_dialog) return;
    namespace fd = tavrinel_ui::filedialog;
    const fd::FileDialogOutcome outcome = file_dialog->frame(ui, {0, 0, width, height});
    switch (outcome.action) {
        case fd::Action::Pending:
            return;
        case fd::Action::Cancel:
            file_dialog.reset();
            file_purpose.reset();
            pending_export.reset();
            return;
        case fd::Action::Open:
            // Opened to insert a picture: a refusal keeps the dialog, still for a picture.
            if (file_purpose && file_purpose->kind == FilePurpose::Kind::Picture) {
                if (auto inserted = insert_picture_file(outcome.path); !inserted) {
                    file_dialog->message = std::move(inserted.error());
                } else {
                    file_dialog.reset();
                    file_purpose.reset();
                }
                return;
            }
            if (auto opened = open_path(outcome.path); !opened) {
                // The dialog stays open with the reason, so another file can be picked at once.
                file_dialog->message = std::move(opened.error());
            } else {
                file_dialog.reset();
                file_purpose.reset();
                backstage_page.reset();
            }
            return;
        case fd::Action::Save: {
            if (pending_export) {
                export_chosen(outcome.path);
                return;
            }
            if (!file_purpose || file_purpose->kind != FilePurpose::Kind::Save) {
                file_dialog->message = std::string(saving::NOT_ASKED_TEXT);
                return;
            }
            const auto at = index_of(file_purpose->serial);
            if (!at) {
                file_dialog->message = std::string(saving::TAB_CLOSED_TEXT);
                return;
            }
            // Afterwards the dialog is in one of three states: gone after success, replaced by a
            // fresh one after a failed write, or untouched after a wrong type. That is why
            // file_dialog is tested again before it is used.
            save_to(*at, outcome.path, now);
            // A wrong type keeps the dialog as it was, with the reason in it.
            if (file_dialog && edit.last_error && *edit.last_error == saving::WRONG_TYPE_TEXT)
                file_dialog->message = edit.last_error;
            return;
        }
    }
}

}  // namespace tavrinel_write::app
