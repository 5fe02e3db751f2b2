// The start-up's read of a lists file of 10,000 user lists, as the window
// reads it before its first frame (four items each, within the file's size
// bound), beside the bare read of the same bytes: medians of five, with the
// load average.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_fixture.h"
#include "median.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/custom_lists.h"

namespace {

namespace app = tavrinel_vizaza::app;
namespace fs = std::filesystem;

constexpr int ROUNDS = 5;
constexpr int LISTS = 10'000;

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("bench-vizaza-lists-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / app::custom_lists::FILE_NAME;
    app::custom_lists::Lists lists;
    for (int i = 0; i < LISTS; ++i) {
        const std::string n = std::to_string(i);
        lists.push_back({"склад " + n, "цех " + n, "отдел " + n, "офис " + n});
    }
    {
        std::ofstream out(path, std::ios::binary);
        out << app::custom_lists::lists_text(lists);
    }
    const auto bytes = fs::file_size(path);
    app::App a = bench::make_app();
    a.load_custom_lists(path.string());
    if (a.custom_lists.size() != lists.size()) {
        std::fprintf(stderr, "read %zu lists of %zu\n", a.custom_lists.size(), lists.size());
        fs::remove_all(folder);
        return 1;
    }
    const double load = bench::median_seconds(ROUNDS, [&] { a.load_custom_lists(path.string()); });
    std::size_t read = 0;
    const double bare = bench::median_seconds(ROUNDS, [&] {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        read = text.size();
    });
    std::printf(
        "%d lists (%ju bytes): start-up read %.3f ms, the bytes alone %.3f ms (%zu); medians of %d, "
        "load average %s\n",
        LISTS, static_cast<std::uintmax_t>(bytes), load * 1e3, bare * 1e3, read, ROUNDS, bench::load_average().c_str());
    fs::remove_all(folder);
    return 0;
}
