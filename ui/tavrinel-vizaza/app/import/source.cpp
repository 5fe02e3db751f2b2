/*
 * Reads a regular file of limited size whole into a string, or gives the text to show on failure.
 * read_source looks at the path first and refuses a wrong type or size, then calls the platform
 * reader and maps its faults to messages. The cancel flag is checked between the two steps and
 * also handed to the reader; a null one never cancels.
 */
#include "tavrinel-vizaza/app/import/source.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app::import {

namespace {

std::string system_text(int error) {
    return std::system_category().message(error);
}

bool cancelled(const Cancel* cancel) {
    return cancel != nullptr && cancel->requested();
}

}  // namespace

std::expected<std::string, std::string> read_source(const std::string& path, const Cancel* cancel) {
    // lstat, not stat: a link is refused here instead of failing later on
    // O_NOFOLLOW with a system message.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(path + ": " + system_text(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(ONLY_REGULAR_TEXT));
    if (static_cast<std::uint64_t>(st.st_size) > MAX_SOURCE_BYTES)
        return std::unexpected(std::string(SOURCE_LIMIT_TEXT));
    if (cancelled(cancel)) return std::unexpected(std::string(IMPORT_CANCELLED_TEXT));

    // The file may have changed since lstat, so the reader gets the limit again and its type and
    // size faults are still handled.
    auto bytes = tavrinel_file_platform::read_regular(path, MAX_SOURCE_BYTES, [cancel] { return cancelled(cancel); });
    if (!bytes) {
        using tavrinel_file_platform::RegularFault;
        switch (bytes.error().fault) {
            case RegularFault::Link:
            case RegularFault::NotRegular:
                return std::unexpected(std::string(NOT_REGULAR_SOURCE_TEXT));
            case RegularFault::TooLarge:
                return std::unexpected(std::string(SOURCE_LIMIT_TEXT));
            case RegularFault::Cancelled:
                return std::unexpected(std::string(IMPORT_CANCELLED_TEXT));
            case RegularFault::Missing:
            case RegularFault::Io:
                break;
        }
        // Missing and Io end here with the system's message alone, without the path that the lstat
        // failure puts in front.
        return std::unexpected(system_text(bytes.error().os_code));
    }
    return std::move(*bytes);
}

}  // namespace tavrinel_vizaza::app::import
