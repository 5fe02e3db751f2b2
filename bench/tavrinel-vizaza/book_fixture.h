// The 100,000-row workbook and its one-cell neighbour the book, save and
// print benches share, made once by make_book_bench.py in one folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace bench {

struct BookFixture {
    std::filesystem::path dir, big, small;
};

// Empty when the script failed.
inline std::optional<BookFixture> book_fixture() {
    BookFixture f;
    f.dir = std::filesystem::temp_directory_path() / "vizaza-book-bench";
    std::filesystem::create_directories(f.dir);
    f.big = f.dir / "book-100k.xlsx";
    f.small = f.dir / "one-cell.xlsx";
    if (std::filesystem::exists(f.big) && std::filesystem::exists(f.small)) return f;
    std::printf("making %s\n", f.big.c_str());
    const std::string cmd = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/make_book_bench.py' '" + f.big.string() +
                            "' '" + f.small.string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    return f;
}

}  // namespace bench
