/*
 * Opens, creates and closes document tabs, works through the close queue and tells which toggles
 * show as checked. Tabs live in docs, with active as the index of the current one; closing shifts
 * indices, so the queue and the renderer go by serial. request_close and request_quit only fill
 * closing; work_close_queue does the closing and must be called again after each return that waits
 * for an answer or a save dialog. It takes closing out first, so a return that does not put it
 * back ends the whole run.
 */
#include <algorithm>
#include <limits>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/review/review.h"

namespace tavrinel_write::app {

// What the tab caches is read while document is still held directly, since it is moved into the
// locked wrapper near the end. The new tab goes last and becomes active.
void App::add_doc(std::string title, std::optional<std::filesystem::path> path, kernel::KernelDoc document) {
    Doc doc;
    doc.title = std::move(title);
    doc.path = std::move(path);
    // The kernel's count is already a 32-bit number.
    doc.page_count = document.page_count();
    // Only page 0 is measured; when it has no size, page_w and page_h keep the values Doc starts
    // with.
    if (const auto size = document.page_size(0)) {
        doc.page_w = static_cast<float>(static_cast<double>(size->first) / EMU_PER_POINT);
        doc.page_h = static_cast<float>(static_cast<double>(size->second) / EMU_PER_POINT);
    }
    doc.outline = document.outline();
    doc.page_paragraphs.reserve(doc.page_count);
    doc.page_prints.reserve(doc.page_count);
    // Each print is computed from the paragraphs just pushed, so both vectors stay aligned by page
    // number.
    for (std::uint32_t p = 0; p < doc.page_count; ++p) {
        doc.page_paragraphs.push_back(document.page_paragraphs(p));
        doc.page_prints.push_back(page_print(doc.page_paragraphs.back()));
    }
    doc.comments = document.comments();
    // A file saved tracking goes on tracking, now in this user's name.
    if (document.saved_tracking() && !document.tracking())
        if (auto on = document.set_tracking(review::user_name().name); !on) notices.push_back(on.error().text);
    doc.serial = next_serial++;
    doc.document = kernel::LockedDoc::make(std::move(document));
    docs.push_back(std::move(doc));
    active = docs.size() - 1;
    edit.doc_focus = true;
}

void App::new_doc() {
    std::uint64_t n = 1;
    // With numbers 1 and 3 in use the search stops at 2, so a number freed by closing a tab is
    // given out again.
    const auto taken = [&](std::uint64_t k) {
        const std::string title = std::string(UNTITLED_PREFIX) + std::to_string(k);
        return std::any_of(docs.begin(), docs.end(), [&](const Doc& d) { return d.title == title; });
    };
    while (taken(n)) ++n;
    auto made = kernel::KernelDoc::new_locale(NEW_DOC_LOCALE);
    if (!made) {
        notices.push_back(made.error().text);
        return;
    }
    add_doc(std::string(UNTITLED_PREFIX) + std::to_string(n), std::nullopt, std::move(*made));
}

void App::close_doc(std::size_t index, kernel::Renderer& renderer) {
    if (index >= docs.size()) return;
    // Read before the erase, after which this index names the next tab or nothing, while the
    // renderer still needs the serial.
    const std::uint64_t serial = docs[index].serial;
    drop_copy(serial);
    // The record goes first; render workers may still hold the document a moment.
    docs.erase(docs.begin() + static_cast<std::ptrdiff_t>(index));
    renderer.forget(serial);
    if (docs.empty() || !active) {
        active.reset();
    } else if (index < *active) {
        *active -= 1;
    } else {
        // Closing the active tab passes focus to its right neighbour, which slides into the same
        // index; with three tabs and the last one closed, min(2, 1) gives 1. Closing a tab further
        // right changes nothing.
        active = std::min(*active, docs.size() - 1);
    }
}

// Indices become serials here, before any close can shift them; those out of range are skipped. A
// close already under way is replaced.
void App::request_close(const std::vector<std::size_t>& indices, bool quit) {
    closing::Closing c;
    c.quit = quit;
    for (const std::size_t i : indices)
        if (i < docs.size()) c.queue.push_back(docs[i].serial);
    closing = std::move(c);
}

// With no tabs open the queue is empty, and work_close_queue returns true at its next call.
void App::request_quit() {
    std::vector<std::size_t> all(docs.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    request_close(all, true);
}

std::optional<std::size_t> App::index_of(std::uint64_t serial) const {
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].serial == serial) return i;
    return std::nullopt;
}

// Names the queue's front tab only if it is open and modified, the same case in which
// work_close_queue stops to ask.
std::optional<std::uint64_t> App::prompt_serial() const {
    if (!closing || closing->stage != closing::Closing::Stage::Next || closing->queue.empty()) return std::nullopt;
    const auto at = index_of(closing->queue.front());
    if (!at || !docs[*at].modified) return std::nullopt;
    return closing->queue.front();
}

// True comes only when the queue has run out and quit was set; false covers waiting, cancelled and
// finished without quitting.
bool App::work_close_queue(closing::Answer answer, kernel::Renderer& renderer) {
    if (!closing) return false;
    closing::Closing c = std::move(*closing);
    closing.reset();
    using Stage = closing::Closing::Stage;
    if (c.stage == Stage::AwaitingSave) {
        if (save_dialog_shown()) {
            closing = std::move(c);
            return false;
        }
        const auto at = index_of(c.awaiting);
        // The dialog has gone but the tab is still modified, or no longer open: the remaining
        // queue is dropped, and a quit with it.
        if (!at || docs[*at].modified) return false;
        close_doc(*at, renderer);
        std::erase(c.queue, c.awaiting);
        c.stage = Stage::Next;
    }
    while (!c.queue.empty()) {
        if (docs.empty()) {
            c.queue.erase(c.queue.begin());
            continue;
        }
        const std::uint64_t serial = c.queue.front();
        const auto at = index_of(serial);
        if (!at) {
            c.queue.erase(c.queue.begin());
            continue;
        }
        if (!docs[*at].modified) {
            close_doc(*at, renderer);
            c.queue.erase(c.queue.begin());
            continue;
        }
        active = *at;
        // Enter or a click count only once the prompt was drawn for this tab
        // in an earlier frame; the answer's source makes that call.
        switch (answer) {
            case closing::Answer::None:
                c.prompt_for = serial;
                closing = std::move(c);
                return false;
            case closing::Answer::Cancel:
                return false;
            case closing::Answer::DontSave:
                close_doc(*at, renderer);
                c.queue.erase(c.queue.begin());
                // DontSave serves one tab; without this reset the next modified tab would be
                // closed unasked.
                answer = closing::Answer::None;
                continue;
            case closing::Answer::Save:
                save(now);
                if (save_dialog_shown()) {
                    c.stage = Stage::AwaitingSave;
                    c.awaiting = serial;
                    closing = std::move(c);
                    return false;
                }
                // No dialog is open and the tab is still modified, so the run ends here and the
                // unsaved work stays open.
                if (const auto still = index_of(serial); still && docs[*still].modified) return false;
                if (const auto still = index_of(serial)) close_doc(*still, renderer);
                c.queue.erase(c.queue.begin());
                answer = closing::Answer::None;
                continue;
        }
    }
    return c.quit;
}

// arg matters only for kinds 3 and 4; a kind without a case, such as 2, reads as unchecked.
bool App::checked(std::uint8_t kind, std::uint8_t arg) const {
    switch (kind) {
        case 0:
            return row_pagination.keep != 2 && row_pagination.keep == 1;
        case 1:
            return row_pagination.keep != 2 && row_pagination.repeat == 1;
        case 3:
            return view_mode == arg;
        case 4:
            // With no theme chosen the comparison is against 255, so smaller args all read as
            // unchecked.
            return theme_choice.value_or(255) == arg;
        case 5:
            return nav_pane_shown;
        case 6:
            return styles_pane_shown;
        case 7:
            return comments_pane_shown;
        case 8:
            return ruler_shown;
        case 9:
            return hyphenation_on();
        case 10:
            return marks_shown;
        case 11:
            return section_flag_on(true);
        case 12:
            return section_flag_on(false);
        case 13:
            return tracking_on();
        default:
            return false;
    }
}

}  // namespace tavrinel_write::app
