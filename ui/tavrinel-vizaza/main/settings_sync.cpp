#include "tavrinel-vizaza/main/settings_sync.h"

#include "tavrinel-vizaza/model/settings.h"

namespace tavrinel_vizaza {

SettingsSync::SettingsSync(const app::App& app, std::optional<std::filesystem::path> path)
    : path_(std::move(path)),
      status_(app.settings.status_items),
      options_(options_of(app)),
      recent_(app.recent_functions) {}

SettingsSync::Options SettingsSync::options_of(const app::App& app) {
    return {app.settings.enter_move, app.settings.fill_handle, app.settings.new_book_vizaza, app.settings.autocorrect};
}

void SettingsSync::after_frame(app::App& app) {
    const auto fresh = [&] { return path_ ? settings::Settings::load(*path_) : settings::Settings::standard(); };
    // A failed write is not retried: the choice holds in this window until it closes.
    if (app.settings.status_items != status_) {
        status_ = app.settings.status_items;
        fresh().set_vizaza_status(status_);
    }
    if (const Options now = options_of(app); now != options_) {
        options_ = now;
        settings::Settings s = fresh();
        s.set_vizaza_enter(now.enter);
        s.set_vizaza_fill_handle(now.fill_handle);
        s.set_vizaza_new_vizaza(now.new_sheets);
        s.set_autocorrect(now.autocorrect);
        // The dialog closed as if all went well: the user must hear that
        // the next window will not have these choices.
        if (s.error()) app.say(*s.error(), true);
    }
    if (app.recent_functions != recent_) {
        recent_ = app.recent_functions;
        fresh().set_vizaza_recent_fns(recent_);
    }
}

}  // namespace tavrinel_vizaza
