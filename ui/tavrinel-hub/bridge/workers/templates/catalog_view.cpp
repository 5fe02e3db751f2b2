/*
 * Turns a failed reply's status byte into the gallery's message: 3 means a scan limit was passed,
 * two worker outcomes have their own texts, other values share one.
 */
#include "tavrinel-hub/bridge/workers/templates/catalog_view.h"

namespace tavrinel_hub::template_catalog_worker {

const char* status_message(std::uint8_t status) {
    switch (status) {
        case 3:
            return TEXT_OVER_LIMIT;
        case static_cast<std::uint8_t>(content_worker::Outcome::TimedOut):
            return TEXT_TIMED_OUT;
        case static_cast<std::uint8_t>(content_worker::Outcome::Unavailable):
            return TEXT_NOT_STARTED;
        default:
            return TEXT_NOT_READ;
    }
}

}  // namespace tavrinel_hub::template_catalog_worker
