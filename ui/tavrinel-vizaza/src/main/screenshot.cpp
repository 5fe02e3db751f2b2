/*
 * Answers every call with the not-built text as an error and writes no picture.
 */
#include "tavrinel-vizaza/src/main/screenshot.h"

#include "tavrinel-vizaza/src/main/open_initial.h"

namespace tavrinel_vizaza {

std::expected<void, std::string> screenshot(const std::string&, const Opts&) {
    return std::unexpected(std::string(NOT_BUILT_YET_TEXT));
}

}  // namespace tavrinel_vizaza
