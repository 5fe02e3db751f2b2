/*
 * Reads and changes the active document's list and hyphenation settings, the changes going through
 * `apply`; with no active document they do nothing and the list kind reads as NOT_IN_LIST.
 */
#include "tavrinel-write/app/lists.h"

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

std::uint8_t App::list_kind_now() const {
    if (!active) return lists::NOT_IN_LIST;
    auto guard = docs[*active].document->lock();
    if (!guard) return lists::NOT_IN_LIST;
    const std::uint32_t kind = (*guard)->list_kind();
    // A kind above NUMBERED is reported as NUMBERED: 3 becomes 2, so the answer stays within 0 to
    // 2.
    return kind <= lists::NUMBERED ? static_cast<std::uint8_t>(kind) : lists::NUMBERED;
}

void App::restart_numbering() {
    if (!active) return;
    apply([](kernel::KernelDoc& d) { return d.restart_list(1); }, now);
}

void App::toggle_hyphenation() {
    if (!active) return;
    const bool on = hyphenation_on();
    apply([on](kernel::KernelDoc& d) { return d.set_hyphenation(!on); }, now);
}

void App::show_symbols() {
    popup = Popup{};
    popup->anchor = {canvas_rect.x + canvas_rect.w * 0.5f - lists::SYMBOLS_WIDTH / 2, canvas_rect.y, 0, 0};
}

}  // namespace tavrinel_write::app
