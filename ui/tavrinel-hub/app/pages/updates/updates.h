#pragma once
// The updates page's status card and the home card, read from the updater.

#include <cstddef>
#include <string>

#include "tavrinel-hub/model/update_panel.h"

namespace tavrinel_hub::app {

struct UpdateStatus {
    std::size_t colour = 0;  // a place in the theme table
    std::string title;
    std::string detail;
};

// A check, a download or a restart is running: the page's other actions wait.
bool update_busy(const updates::Updater& u);
UpdateStatus update_status(const updates::Updater& u);
// An offered release that was not skipped.
bool update_card_shown(const updates::Updater& u);

}  // namespace tavrinel_hub::app
