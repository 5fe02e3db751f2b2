#pragma once
// The kernel's own version text, as the about block shows it.

#include <string>

namespace tavrinel_hub::about {

std::string kernel_version();

}  // namespace tavrinel_hub::about
