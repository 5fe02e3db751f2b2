#include "tavrinel-write/app/find/find.h"

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::edit {

std::optional<std::string> seed_of(std::optional<std::string> selection) {
    if (!selection || selection->find('\n') != std::string::npos) return std::nullopt;
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < selection->size() && chars < SEED_LIMIT; ++chars)
        (void)tavrinel_unicode::utf::next_utf8(*selection, pos);
    if (chars >= SEED_LIMIT) return std::nullopt;
    return selection;
}

}  // namespace tavrinel_write::app::edit

namespace tavrinel_write::app {

void App::open_find(bool replace) {
    auto seed = edit::seed_of(selected_text());
    if (!find_bar) find_bar.emplace();
    if (seed) find_bar->query = std::move(*seed);
    // Replace starts in its "Найти" field until there is something to find.
    find_bar->replace_active = replace && !find_bar->query.empty();
    find_bar->focused = true;
}

void App::find_run(edit::FindMode mode, std::uint64_t at) {
    if (!find_bar) return;
    const std::string query = find_bar->query, replacement = find_bar->replacement;
    if (query.empty() || !active || *active >= docs.size()) return;
    const std::size_t tab = *active;
    std::string message;
    {
        auto guard = docs[tab].document->lock();
        if (!guard) {
            message = guard.error().text;
        } else {
            kernel::KernelDoc& doc = **guard;
            if (mode == edit::REPLACE) {
                const auto found = doc.replace(query, replacement, 0);
                message = !found ? found.error().text : std::string(*found ? edit::REPLACED_NEXT : edit::NO_MORE);
            } else if (mode == edit::REPLACE_ALL) {
                const auto count = doc.replace_all(query, replacement, 0);
                message = !count ? count.error().text : std::string(edit::REPLACED_COUNT) + std::to_string(*count);
            } else {
                const auto found = doc.find(query, mode == edit::FIND_PREVIOUS ? edit::SEARCH_BACKWARD : 0);
                message = !found ? found.error().text : *found ? std::string() : std::string(edit::NOT_FOUND);
            }
        }
    }
    find_bar->message = std::move(message);
    after_edit(tab, at);
}

}  // namespace tavrinel_write::app
