/*
 * Carries text across the kernel's C interface: arguments are checked before a call, and returned
 * bytes are copied into owned strings that are valid UTF-8. Failures come back as Error values,
 * and a per-thread counter records calls made through call.
 */
#include "tavrinel-write/bridge/bridge.h"

#include <cstring>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::kernel {

namespace {
// One counter per thread, so it needs no lock and never shows another thread's calls.
thread_local std::uint64_t calls_made = 0;
}  // namespace

void count_call() {
    ++calls_made;
}

std::uint64_t kernel_calls() {
    return calls_made;
}

std::string lossy(std::span<const char> bytes) {
    const std::string_view text(bytes.data(), bytes.size());
    if (tavrinel_unicode::utf::valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    // The loop has no step of its own: next_utf8 moves pos forward past what it decoded.
    for (std::size_t pos = 0; pos < text.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

std::string fixed_field(std::span<const char> field) {
    if (field.empty()) return {};
    // The search is bounded by the field, which may be full and have no NUL; bytes "ab", NUL, "c"
    // give "ab".
    const void* nul = std::memchr(field.data(), '\0', field.size());
    const std::size_t size =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : field.size();
    return lossy(field.first(size));
}

std::string last_error() {
    const char* text = tavrinel_last_error();
    if (!text) return {};
    return lossy(std::span<const char>(text, std::strlen(text)));
}

Error kernel_error() {
    return Error{Error::Kind::Kernel, last_error()};
}

Result<std::string> cstr(std::string_view text) {
    // For "a", NUL, "b" the reported position is 1.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return std::unexpected(Error{Error::Kind::Nul, NUL_TEXT + std::to_string(nul)});
    return std::string(text);
}

Result<std::string> path_text(const std::filesystem::path& path) {
    // Replacing what is not UTF-8 would name another file than the one asked for.
    const std::string& bytes = path.native();
    if (!tavrinel_unicode::utf::valid_utf8(bytes)) return std::unexpected(Error{Error::Kind::Path, PATH_NOT_UTF8_TEXT});
    return cstr(bytes);
}

std::string version() {
    const char* text = call(tavrinel_version);
    return text ? lossy(std::span<const char>(text, std::strlen(text))) : std::string();
}

bool valid_bookmark_name(std::string_view name) {
    const auto text = cstr(name);
    // The checked copy must outlive the call below, which reads it through c_str().
    if (!text) return false;
    return call(tavrinel_doc_valid_bookmark_name, text->c_str()) != 0;
}

}  // namespace tavrinel_write::kernel
