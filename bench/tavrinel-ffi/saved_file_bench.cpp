// Saves through the version cell against the foundation's plain atomic
// save of the same bytes, with and without the history step, and the
// fingerprint of a large file against sha256sum. Files live in a folder
// beside the build (the same disk), given as the first argument or
// "bench-ffi-files" in the current folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/median.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ffi/files/saved_file.h"

namespace {

namespace fs = std::filesystem;
namespace sf = tavrinel_ffi::saved_file;

constexpr int ROUNDS = 7;

std::string pattern(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void saves(const fs::path& folder, std::size_t size) {
    // Two contents, so every save changes the file and the history keeps one.
    std::string a = pattern(size, 1), b = pattern(size, 2);
    fs::path plain = folder / "plain.kzx", inner = folder / "inner.kzx", kept = folder / "kept.kzx";
    for (const fs::path& p : {plain, inner, kept}) {
        std::ofstream(p, std::ios::binary) << a;
        fs::remove_all(tavrinel_ffi::file_history::directory(p));
    }
    auto inner_cell = sf::SavedFile::read(inner).value().file;
    auto kept_cell = sf::SavedFile::read(kept).value().file;
    int n = 0, m = 0, k = 0;
    double atomic = bench::median_seconds(
        ROUNDS, [&] { (void)tavrinel_core::atomic_file::write_atomic(plain.string(), ++n % 2 ? b : a); });
    double without = bench::median_seconds(ROUNDS, [&] {
        if (!inner_cell.write_inner(inner, bytes(++m % 2 ? b : a), false)) std::abort();
    });
    double with = bench::median_seconds(ROUNDS, [&] {
        if (!kept_cell.write_inner(kept, bytes(++k % 2 ? b : a), true)) std::abort();
    });
    double mib = static_cast<double>(size) / (1 << 20);
    std::printf(
        "%6.0f MiB  write_atomic %8.2f ms  write_inner %8.2f ms (%.2fx)  with history %8.2f ms (%.2fx, "
        "history step %.0f%%)\n",
        mib, atomic * 1e3, without * 1e3, without / atomic, with * 1e3, with / atomic, 100.0 * (with - without) / with);
}

void fingerprint(const fs::path& folder) {
    constexpr std::size_t GIB = std::size_t{1} << 30;
    fs::path big = folder / "big.bin";
    if (!fs::exists(big) || fs::file_size(big) != GIB) {
        std::ofstream out(big, std::ios::binary);
        std::string piece = pattern(64 << 20, 3);
        for (std::size_t done = 0; done < GIB; done += piece.size()) out << piece;
    }
    double ours = bench::median_seconds(5, [&] {
        if (!sf::fingerprint(big)) std::abort();
    });
    std::string command = "sha256sum '" + big.string() + "' > /dev/null";
    double theirs = bench::median_seconds(5, [&] {
        if (std::system(command.c_str()) != 0) std::abort();
    });
    std::printf("fingerprint of 1 GiB  %7.0f MiB/s   sha256sum %7.0f MiB/s  (%.2fx)\n", 1024 / ours, 1024 / theirs,
                theirs / ours);
    fs::remove(big);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-files");
    fs::create_directories(folder);
    saves(folder, std::size_t{1} << 20);
    saves(folder, std::size_t{64} << 20);
    fingerprint(folder);
    fs::remove_all(folder);
    return 0;
}
