// Measuring 10,000 pictures held in memory (PNG, JPEG and GIF of 1 KB to
// 8 MB; JPEGs with 64 KB of EXIF and ICC data before the frame header), ours
// and Pillow's Image.open reading .size and .info, median of several runs.
#include "codec-odf/pictures/image_crop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "../common/median.h"
#include "../common/shell.h"

namespace {

// Compares our size reader with a Python script on the same files. The script first makes the
// pictures in a folder; they are loaded before the clock starts, so reading from disk is not part
// of our time. The script is then called again to time itself with the same count and rounds, and
// prints seconds.
constexpr int COUNT = 10'000;
constexpr int ROUNDS = 7;

using bench::shell;

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "bench-natural-size";
    // The folder has a fixed name, so pictures left by an interrupted run are removed before new
    // ones are made.
    fs::remove_all(folder);
    shell("/usr/bin/python3 " PICTURES_SCRIPT " make " + folder.string());

    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path());
    // A directory is listed in no set order; sorting gives the same sequence in every run.
    std::sort(names.begin(), names.end());
    std::size_t bytes = 0;
    for (const fs::path& p : names) {
        std::ifstream in(p, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += pictures.back().size();
    }
    // Also guards the modulo below, which would divide by zero with an empty list.
    if (pictures.empty()) {
        std::fprintf(stderr, "no pictures: is python3-pil installed?\n");
        return 1;
    }

    double checksum = 0;
    const double ours = bench::median_seconds(ROUNDS, [&] {
        for (int k = 0; k < COUNT; ++k) {
            // Goes around the list until the count is reached: with 30 pictures, k = 31 measures
            // number 1 again.
            auto s = codec_odf::image_crop::natural_size(pictures[k % pictures.size()]);
            if (!s) std::abort();
            // The sum is tested after the timing, so the compiler cannot drop the calls as unused.
            checksum += s->width;
        }
    });
    const double pillow = std::atof(shell("/usr/bin/python3 " PICTURES_SCRIPT " time " + folder.string() + " " +
                                          std::to_string(COUNT) + " " + std::to_string(ROUNDS))
                                        .c_str());
    std::printf("natural_size: %d pictures (%zu distinct, %.1f MB) in memory, median of %d runs\n", COUNT,
                pictures.size(), bytes / 1e6, ROUNDS);
    // A median of 0.001 s prints as 1.000 ms, or 100 ns for each of the 10,000 pictures.
    std::printf("  ours    %10.3f ms  (%.1f ns a picture)\n", ours * 1e3, ours / COUNT * 1e9);
    std::printf("  Pillow  %10.3f ms  (%.1f us a picture)\n", pillow * 1e3, pillow / COUNT * 1e6);
    std::printf("  ratio   %10.1f x\n", pillow / ours);
    if (checksum < 0) std::puts("");
    fs::remove_all(folder);
    return 0;
}
