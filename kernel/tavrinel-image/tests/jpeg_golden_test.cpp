// The decoded pixels of a seeded cjpeg set (tests/make_golden.py), pinned
// by hash at every scale: the transform's integer arithmetic is fixed, so a
// faster decoding path must give the very same bytes, on the portable path
// and on the processor's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "fixtures.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-image/jpeg.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
namespace fs = std::filesystem;

std::uint64_t fnv(const std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h) {
    std::uint64_t x = 0xcbf29ce484222325ULL;
    auto eat = [&](std::uint8_t b) { x = (x ^ b) * 0x100000001b3ULL; };
    for (int i = 0; i < 4; ++i) eat(static_cast<std::uint8_t>(w >> (8 * i)));
    for (int i = 0; i < 4; ++i) eat(static_cast<std::uint8_t>(h >> (8 * i)));
    for (const std::uint8_t b : bytes) eat(b);
    return x;
}

// File name → hashes at scales 1, 1/2, 1/4, 1/8.
const std::map<std::string, std::array<std::uint64_t, 4>> EXPECTED = {
#include "data/golden/hashes.inc"
};

class JpegGolden : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { tavrinel_base::cpu::force_portable(GetParam()); }
    void TearDown() override { tavrinel_base::cpu::force_portable(false); }
};

TEST_P(JpegGolden, PixelsStayTheSameAtEveryScale) {
    const fs::path dir = fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-image/tests/data/golden";
    std::size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".jpg") continue;
        const std::string name = entry.path().filename().string();
        const auto bytes = image_test::read_file(entry.path());
        const auto it = EXPECTED.find(name);
        std::array<std::uint64_t, 4> got{};
        for (std::uint32_t i = 0; i < 4; ++i) {
            const auto image = jpeg::decode_reduced(bytes, 1u << i);
            ASSERT_TRUE(image.has_value()) << name;
            got[i] = fnv(image->rgba, image->width, image->height);
        }
        ++seen;
        if (it == EXPECTED.end() || it->second != got) {
            ADD_FAILURE() << "{\"" << name << "\", {0x" << std::hex << got[0] << "ULL, 0x" << got[1] << "ULL, 0x"
                          << got[2] << "ULL, 0x" << got[3] << "ULL}},";
        }
    }
    EXPECT_EQ(seen, EXPECTED.size()) << "a pinned file is missing";
}

INSTANTIATE_TEST_SUITE_P(Paths, JpegGolden, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Native"; });

}  // namespace TAVRINEL_FILE_LOCAL
