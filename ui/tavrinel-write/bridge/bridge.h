#pragma once
// How the writer talks to the text-document kernel: texts in (NUL-checked
// copies, paths that must be UTF-8), texts out (lossy UTF-8, two ways of
// sizing the buffer), the calling thread's last error and the version.
// Only this folder's sources include the kernel's C header.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_write::kernel {

struct Error {
    enum class Kind : std::uint8_t {
        Nul,       // a NUL byte in a text argument; the kernel was not called
        Path,      // a path that is not UTF-8; the kernel was not called
        Kernel,    // the kernel failed; the text is its last error on this thread
        Poisoned,  // the document's lock: an earlier holder failed inside it
    };
    Kind kind = Kind::Kernel;
    std::string text;

    bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

inline constexpr char NUL_TEXT[] = "nul byte found in provided data at position: ";
inline constexpr char PATH_NOT_UTF8_TEXT[] = "путь не UTF-8 / path is not UTF-8";
inline constexpr char TEMPLATE_NOT_UTF8_TEXT[] = "Путь шаблона не UTF-8 / template path is not UTF-8";
// Short texts (labels, paragraph and line texts) fit here in one call.
inline constexpr std::size_t FIRST_BUFFER = 256;

// The calling thread's last kernel failure, decoded lossily; "" before the
// first. Reading it does not clear it.
std::string last_error();
// An error of kind Kernel carrying last_error(), for the call that just failed.
Error kernel_error();

// A NUL-terminated copy (the string's own terminator), or the NUL error with
// the byte offset of the first NUL.
Result<std::string> cstr(std::string_view text);
// A path as the kernel takes it: its bytes unchanged when they are UTF-8,
// else PATH_NOT_UTF8_TEXT; then as cstr.
Result<std::string> path_text(const std::filesystem::path& path);

// "0.9.4", from the kernel.
std::string version();
// False for a name holding a NUL without asking the kernel.
bool valid_bookmark_name(std::string_view name);

// Bytes as UTF-8 text, every ill-formed sequence U+FFFD.
std::string lossy(std::span<const char> bytes);
// A fixed text field of a kernel record: the bytes before the first NUL, or
// the whole field.
std::string fixed_field(std::span<const char> field);

// How many kernel calls this thread has made through the bridge; tests and
// diagnostics compare it before and after.
std::uint64_t kernel_calls();
// Counts one call; every entry into the kernel goes through `call`.
void count_call();
template <class F, class... Args>
auto call(F f, Args... args) {
    count_call();
    return f(args...);
}

// One kernel text read: fills up to `capacity` bytes of `dst` and writes the
// full length to `*length`; 0 on success.
template <class F>
concept TextCall = requires(F f, char* dst, std::size_t capacity, std::size_t* length) {
    { f(dst, capacity, length) } -> std::convertible_to<int>;
};

// Texts whose size varies widely: ask the length with no buffer, then read
// exactly that many bytes. "" when the length is 0 or the read fails.
template <TextCall F>
std::string read_utf8(F&& read) {
    std::size_t length = 0;
    count_call();
    (void)read(nullptr, 0, &length);
    if (length == 0) return {};
    std::vector<char> buffer(length, '\0');
    std::size_t again = 0;
    count_call();
    if (read(buffer.data(), buffer.size(), &again) != 0) return {};
    return lossy(std::span<const char>(buffer.data(), std::min(buffer.size(), again)));
}

// Short texts: one call with FIRST_BUFFER bytes, and a second one only when
// the kernel reports more. "" when it still fails.
template <TextCall F>
std::string read_utf8_retry(F&& read) {
    std::vector<char> buffer(FIRST_BUFFER, '\0');
    std::size_t length = 0;
    count_call();
    if (read(buffer.data(), buffer.size(), &length) == 0)
        return lossy(std::span<const char>(buffer.data(), std::min(buffer.size(), length)));
    if (length <= FIRST_BUFFER) return {};
    buffer.resize(length, '\0');
    std::size_t again = 0;
    count_call();
    if (read(buffer.data(), buffer.size(), &again) != 0) return {};
    return lossy(std::span<const char>(buffer.data(), std::min(buffer.size(), again)));
}

}  // namespace tavrinel_write::kernel
