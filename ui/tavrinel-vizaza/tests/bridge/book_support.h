// A call table that counts what the adapter asks of the kernel and can make
// a call fail, put back to the real functions when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace book_test {

using namespace tavrinel_vizaza::book;
namespace fs = std::filesystem;

class KernelGuard {
  public:
    KernelGuard() = default;
    ~KernelGuard() { kernel() = Kernel{}; }
};

// Per-call counters, reset by each test that reads them.
inline std::map<std::string, int>& counts() {
    static std::map<std::string, int> c;
    return c;
}

inline Book fresh() {
    auto b = Book::make();
    EXPECT_TRUE(b) << b.error();
    return std::move(*b);
}

class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("vizaza-book-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    fs::path path_;
};

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace book_test
