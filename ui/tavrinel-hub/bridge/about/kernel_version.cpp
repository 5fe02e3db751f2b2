#include "tavrinel-hub/bridge/about/kernel_version.h"

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_hub::about {

std::string kernel_version() {
    const char* text = tavrinel_version();
    return text ? std::string(text) : std::string();
}

}  // namespace tavrinel_hub::about
