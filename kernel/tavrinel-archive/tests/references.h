#pragma once
// Independent references for the archive tests: zlib, libdeflate, zopfli and
// the system's python3 with its Debian packages.

#include "corpus.h"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace archive_test {

// Raw DEFLATE (no zlib wrapper) from zlib with the given parameters.
inline Bytes zlib_deflate(const Bytes& in, int level, int strategy = Z_DEFAULT_STRATEGY, int mem_level = 8,
                          int window_bits = 15) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -window_bits, mem_level, strategy) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&zs, in.size()) + 16);
    zs.next_in = const_cast<uint8_t*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    return out;
}

// zlib's raw inflate; nothing when zlib rejects the stream.
inline std::optional<Bytes> zlib_inflate(const Bytes& in, size_t expected_size) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return std::nullopt;
    Bytes out(expected_size + 1);
    zs.next_in = const_cast<uint8_t*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(zs.total_out);
    return out;
}

inline Bytes libdeflate_deflate(const Bytes& in, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_deflate_compress_bound(c, in.size()));
    size_t n = libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    out.resize(n);
    return out;
}

inline std::string temp_path(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tavrinel-archive-" + std::to_string(getpid()) + "-" + name;
}

inline void write_file(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Runs a shell command; returns its exit status and standard output.
inline std::pair<int, std::string> run(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, {}};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool have_tool(const std::string& name) {
    return run("command -v " + name + " >/dev/null 2>&1").first == 0;
}

}  // namespace archive_test

namespace archive_test {

// Runs a python3 program under the system interpreter (Debian's packages
// import only there) with `args` appended; returns status and output.
inline std::pair<int, std::string> python(const std::string& program, const std::string& args = "") {
    std::string path = temp_path("script.py");
    write_file(path, Bytes(program.begin(), program.end()));
    auto r = run("/usr/bin/python3 '" + path + "' " + args + " 2>&1");
    std::remove(path.c_str());
    return r;
}

}  // namespace archive_test
