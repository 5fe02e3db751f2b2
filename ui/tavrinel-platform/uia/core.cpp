#include "tavrinel-platform/uia/core.h"

namespace tavrinel_platform::uia {

Core* loaded_core() {
    // Screen readers here listen on another protocol family; a bridge to it
    // would be a Core of its own.
    return nullptr;
}

}  // namespace tavrinel_platform::uia
