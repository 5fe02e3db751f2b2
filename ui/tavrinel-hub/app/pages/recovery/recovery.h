#pragma once
// The recovery page's texts chosen from the view's state.

#include <cstddef>
#include <string>

#include "tavrinel-hub/bridge/workers/recovery/recovery_view.h"

namespace tavrinel_hub::app {

std::string recovery_subtitle(const recovery_worker::RecoveryView& v, std::size_t copies);
// Empty when the page shows no note.
std::string recovery_note(const recovery_worker::RecoveryView& v);

}  // namespace tavrinel_hub::app
