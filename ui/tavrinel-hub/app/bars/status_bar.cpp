// The status bar: the background owners' errors joined, or what they are
// doing, the count of the page, and one retry for every failure.

#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;
using Style = tavrinel_ui::text::TextStyle;

// Composes the status message and draws the bar: the message, a count for the page and, after a
// failure, a retry button. The message takes the errors first, then the notice, then whatever is
// busy, and at rest the version. Three helpers decide whether a view's or the index's error is
// worth showing and return a pointer into its owner, or null. The bar asks two of them again to
// decide on the button and on what it retries.
constexpr const char* JOIN = " · ";
// The retry button and its margins.
constexpr float RETRY_ROOM = 120;

// Shown while the view has a folder or unconfirmed actions to speak of.
const std::optional<std::string>* dictionary_error(const App& a) {
    // The view is null until it is first needed, which counts as no error. The result points into
    // the view, so it must be used before the view changes or goes away.
    const auto& v = a.dictionary_view;
    if (!v || !v->error() || (!v->folder() && v->queue().empty())) return nullptr;
    return &v->error();
}

// Shown while the view has a folder or unconfirmed deletions to speak of.
const std::optional<std::string>* recovery_error(const App& a) {
    // With no folder and nothing queued the message is held back, even if the view still has one.
    const auto& v = a.recovery_view;
    if (!v || !v->message() || (!v->folder() && v->queued() == 0)) return nullptr;
    return &v->message();
}

// Shown while a search is typed and its documents' texts cannot be read.
const std::optional<std::string>* search_error(const App& a) {
    // A query that reduces to an empty search key counts as no search, so an unavailable index
    // stays silent.
    if (!a.content || !a.content->unavailable() || rows::search_key(a.query).empty()) return nullptr;
    return &a.content->unavailable();
}

}  // namespace

std::string App::status_text() const {
    std::vector<std::string> errors;
    if (auto e = recents->error()) errors.push_back(*e);
    if (auto e = launcher->error()) errors.push_back(*e);
    if (settings.error()) errors.push_back(*settings.error());
    if (auto* e = dictionary_error(*this)) errors.push_back(**e);
    if (auto* e = recovery_error(*this)) errors.push_back(**e);
    if (auto* e = search_error(*this)) errors.push_back(**e);
    std::string joined;
    for (const std::string& e : errors) joined += (joined.empty() ? "" : JOIN) + e;
    // Errors do not hide the notice: errors A and B with notice N give "A · B · N".
    if (!joined.empty()) return notice ? joined + JOIN + *notice : joined;
    if (notice) return *notice;
    // Reached only with no error and no notice. The first busy owner wins, so settings hide the
    // launcher, and the launcher hides the file list.
    if (settings.store() && settings.is_busy()) return "Загрузка и сохранение параметров…";
    if (launcher->is_busy()) return "Ожидание подтверждения команды…";
    if (recents->is_busy()) return "Обновление и сохранение списка файлов…";
    return std::string("Quobrix ") + VERSION + " · бета · " + PLATFORM_NAME;
}

void App::status_bar(Ui& ui, const Layout& l) {
    auto& p = ui.painter;
    const Rect bar = l.status;
    p.fill_rect(bar, ui.color(slot::surface));
    p.fill_rect({bar.x, bar.y, bar.w, 1}, ui.color(slot::border));
    const bool others = recents->error() || launcher->error() || settings.error();
    const bool dictionary_shown = dictionary_error(*this) != nullptr;
    const bool recovery_shown = recovery_error(*this) != nullptr;
    // The dictionary and recovery get their own label and retry only when each is the sole failure
    // among those that bring up the button.
    const bool dictionary_only = !others && dictionary_shown && !recovery_shown;
    const bool recovery_only = !others && recovery_shown && !dictionary_shown;
    // A search error is not counted here: it appears in the text but brings no button by itself.
    const bool failed = others || dictionary_shown || recovery_shown;
    const float room = failed ? RETRY_ROOM : 0;
    const Style style{11};

    const std::string text = status_text();
    // In a bar 1000 wide the text runs from 12 to 688 and the count from 688 to 988. With the
    // button both give up 120: the text ends at 568, the count at 868, and the button takes 882 to
    // 988. The clamp keeps the width from going negative in a narrow bar.
    const float fit = std::max(bar.w - 324 - room, 0.0f);
    const std::string shown = ui.painter.fonts.elide(text, style, fit, false);
    p.text_left({12, bar.y, fit, bar.h}, shown, style, ui.color(slot::secondary_text));
    // The label carries the full text, since the drawn one may be cut.
    ui.interaction.label(Id::of("status-text"), {12, bar.y, fit, bar.h}, text);

    std::string count;
    if (page == Page::Folder) {
        count = "Файлов и папок: " + std::to_string(folder_entries().size());
    } else if (page == Page::Recovery) {
        count = "Копий восстановления: " + std::to_string(recovery_copies());
    } else {
        count = "Файлов в списке: " + std::to_string(files.size());
    }
    const Rect count_rect{bar.w - 312 - room, bar.y, 300, bar.h};
    p.text_right(count_rect, count, style, ui.color(slot::secondary_text));
    ui.interaction.label(Id::of("status-count"), count_rect, count);

    if (!failed) return;
    const Id id = Id::of("status-retry");
    const auto hit = ui.button(id, {bar.w - 118, bar.y + 1, 106, 24}, "Повторить", "", 0,
                               tavrinel_ui::widgets::ButtonStyle::Outlined, false);
    // The first match names the button. A null name means that neither settings nor the launcher
    // failed, and the recents list then supplies the label or the default is used.
    const char* name = dictionary_only ? "Повторить действия словаря"
                       : recovery_only ? "Повторить действия восстановления"
                       : settings.error() ? "Повторить загрузку и сохранение параметров"
                       : launcher->error() ? "Повторить неподтверждённые команды"
                                           : nullptr;
    std::string label = name ? name : recents->retry_label().value_or("Повторить обновление списка");
    ui.interaction.name(id, label);
    if (hit.clicked && dictionary_only) {
        // A stopped view is left alone, and the click does not fall through to the general retry.
        if (!dictionary_view->stopped()) dictionary_view->retry();
    } else if (hit.clicked && recovery_only) {
        if (!recovery_view->stopped()) recovery_retry();
    } else if (hit.clicked) {
        recents->retry();
        launcher->retry();
        settings.retry();
    }
}

}  // namespace tavrinel_hub::app
