#pragma once
// The close-wait dialog's words: which title, body and buttons a close that
// waits for background work shows.

#include <string_view>

namespace tavrinel_hub::app::dialogs {

struct CloseWaitState {
    // A settings error is shown and the store is not busy.
    bool settings_failed = false;
    bool recovery_pending = false;
    bool recovery_failed = false;
    bool dictionary_pending = false;
    bool dictionary_failed = false;
};

struct CloseWaitTexts {
    std::string_view title;
    std::string_view body;
    // Both empty unless something failed: then the dialog offers them.
    std::string_view retry;
    std::string_view close_anyway;
};

inline constexpr std::string_view STAY_TEXT = "Остаться";

CloseWaitTexts close_wait_texts(const CloseWaitState& s);

}  // namespace tavrinel_hub::app::dialogs
