/*
 * Guards a decoding job against files that are not plain or that change meanwhile. examine takes a
 * version before the work, unchanged compares it with one already held, and recheck looks again
 * afterwards so that a result from an altered file can be told apart. The remaining functions fit
 * paths, names and errors to the kernel interface.
 */
#include "tavrinel-hub/bridge/workers/documents/doc_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::doc_file {

namespace fs = std::filesystem;
using content_worker::FileVersion;

Examined examine(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {static_cast<std::uint8_t>(errno == ELOOP ? 2 : 1), std::nullopt};
    struct stat st {};
    // Asked of the descriptor, not the path, so type and version describe the very file that was
    // opened.
    int got = ::fstat(fd, &st);
    ::close(fd);
    if (got != 0) return {1, std::nullopt};
    if (!S_ISREG(st.st_mode)) return {2, std::nullopt};
    if (static_cast<std::uint64_t>(st.st_size) > content_worker::MAX_STAMPED_BYTES) return {3, std::nullopt};
    if (st.st_mtim.tv_sec < 0) return {1, std::nullopt};
    return {0, content_worker::version_of(st)};
}

bool unchanged(const std::optional<FileVersion>& held, const FileVersion& now) {
    return held && held->len == now.len && held->modified_secs == now.modified_secs &&
           held->modified_nanos == now.modified_nanos && held->reserved1 == 0 && held->reserved2 == 0;
}

Examined recheck(const fs::path& path, const FileVersion& before) {
    // Any failure of the second look becomes 4: a file deleted during the work counts as changed,
    // not as unreadable.
    auto again = examine(path);
    if (again.status != 0) return {4, std::nullopt};
    if (!unchanged(before, *again.stamp)) return {4, again.stamp};
    return {0, again.stamp};
}

std::optional<std::string> kernel_path(const fs::path& path) {
    const std::string& s = path.native();
    if (!tavrinel_unicode::utf::valid_utf8(s) || s.find('\0') != std::string::npos) return std::nullopt;
    return s;
}

std::uint8_t open_failed(int rc) {
    return rc == tavrinel_ffi::sandbox::INTERNAL ? static_cast<std::uint8_t>(content_worker::FileStatus::Unavailable)
                                                 : 1;
}

std::string open_cause(const std::string& path) {
    std::string_view said = tavrinel_last_error();
    const std::string lead = path + ": ";
    if (said.starts_with(lead)) said.remove_prefix(lead.size());
    return std::string(said);
}

bool plain_text_name(const fs::path& p) {
    const std::string name = p.filename().native();
    auto dot = name.rfind('.');
    // The dot and three letters make 4: "a.txt" gives 5 - 1 and passes, "a.text" gives 6 - 1 and
    // does not, and ".txt" is refused for its dot at 0.
    if (dot == std::string::npos || dot == 0 || name.size() - dot != 4) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "txt" || ext == "csv";
}

void confine_decoding() {
    tavrinel_ffi::sandbox::init();
}

std::optional<std::string> decoding_unavailable() {
    return tavrinel_ffi::sandbox::unavailable_reason();
}

}  // namespace tavrinel_hub::doc_file
