#pragma once
// Reading back what the writer stored: fixture files, a stream object's
// dictionary and data, and its data inflated by zlib.
#include <zlib.h>

#include <sys/wait.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-pdf/object.h"

namespace pdf_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes fixture(const std::string& name) {
    return read_file(std::string(TAVRINEL_TEST_DATA) + "/" + name);
}

struct Stream {
    std::string dict;  // between "<< " and " >>"
    Bytes data;        // as stored
};

inline Stream stream_of(const std::string& body) {
    const std::size_t close = body.find(" >>\nstream\n");
    Stream s;
    s.dict = body.substr(3, close - 3);
    const std::size_t start = close + 11, end = body.size() - 10;
    s.data.assign(body.begin() + static_cast<std::ptrdiff_t>(start), body.begin() + static_cast<std::ptrdiff_t>(end));
    return s;
}

// zlib checks the header and the Adler-32; empty on any error.
inline Bytes inflated(const Bytes& stored, std::size_t limit = 1 << 24) {
    Bytes out(limit);
    uLongf size = out.size();
    if (::uncompress(out.data(), &size, stored.data(), stored.size()) != Z_OK) return {};
    out.resize(size);
    return out;
}

inline std::string inflated_text(const Bytes& stored) {
    const Bytes b = inflated(stored);
    return std::string(b.begin(), b.end());
}

// Lower-case hexadecimal, as sha256sum prints a digest.
inline std::string hex_of(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : bytes) s += digits[v >> 4], s += digits[v & 15];
    return s;
}

struct Ran {
    int status = -1;  // the exit status, -1 when the command could not run
    std::string output;
};

// Runs a shell command; standard error joins the output.
inline Ran run(const std::string& command) {
    Ran r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

inline bool have_command(const std::string& name) {
    return run("command -v " + name).status == 0;
}

inline std::string source_path(const std::string& relative) {
    return std::string(TAVRINEL_SOURCE_DIR) + "/" + relative;
}

}  // namespace pdf_test
