// Written PNG files through pngcheck, python's zlib and binascii, and PIL:
// random pixmaps with opaque, translucent and fully transparent pixels and
// colours above their alpha, checked in one run of the reference script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <unistd.h>

#include "support.h"
#include "tavrinel-raster/png.h"
#include "testing/reference.h"

using namespace raster_test;
namespace fs = std::filesystem;
namespace png = tavrinel_raster::png;

namespace TAVRINEL_FILE_LOCAL {

// Round-trips pixmaps through the PNG encoder and a Python script run as a child process. The test
// writes one .png per picture into a temporary directory named after the process id, runs the
// script once over that directory, then compares the .rgba file beside each .png with the source
// pixels after unpremultiplying them. The script has to finish before those files are read. This
// function gates the test on pngcheck and PIL both being present.
bool have_tools() {
    return std::system("command -v pngcheck >/dev/null 2>&1") == 0 &&
           std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Alpha is opaque for a quarter of the pixels, zero for another quarter and random for the rest.
// Pictures drawn from one generator depend on the order of the calls.
Pixmap random_pixmap(std::mt19937& rng, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint8_t a;
        switch (rng() % 4) {
            case 0:
                a = 255;
                break;
            case 1:
                a = 0;
                break;
            default:
                a = static_cast<std::uint8_t>(rng());
                break;
        }
        // One pixel in eight breaks the premultiplied rule: a colour above its alpha.
        const bool above = rng() % 8 == 0;
        // The modulus a + 1 allows 0 to a inclusive, so alpha 255 leaves all 256 values open.
        for (int k = 0; k < 3; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(above ? rng() : (a == 0 ? 0 : rng() % (a + 1u)));
        bytes[i + 3] = a;
    }
    return *Pixmap::from_vec(std::move(bytes), w, h);
}

// A file that cannot be opened reads as empty, which then fails the caller's size assertion.
std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngReference, FilesPassPngcheckAndReadBackAsStraightPixels) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "pngcheck and python3-pil");
    const fs::path dir = fs::temp_directory_path() / ("raster-png-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id could hold old .rgba files.
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::mt19937 rng(2026);
    // A raw row is one filter byte plus four per pixel: 1387 pixels make 5549 bytes and 1388 make
    // 5553, one on each side of the block.
    struct Size {
        std::uint32_t w, h;
    };
    // Widths around the Adler-32 block of 5552 bytes and a large picture for
    // a multi-block DEFLATE stream.
    const Size sizes[] = {{1, 1}, {2, 1}, {1, 7}, {13, 11}, {1387, 1}, {1388, 2}, {64, 64}, {300, 200}};
    std::vector<std::pair<std::string, Pixmap>> pictures;
    for (const Size& s : sizes)
        pictures.emplace_back(std::to_string(s.w) + "x" + std::to_string(s.h), random_pixmap(rng, s.w, s.h));
    Pixmap transparent = blank(5, 5);
    pictures.emplace_back("transparent", std::move(transparent));
    Pixmap drawn = blank(40, 30);
    drawn.fill_path(*PathBuilder::from_circle(20, 15, 12), {{200, 30, 60, 180}, true}, FillRule::NonZero, {});
    pictures.emplace_back("drawn", std::move(drawn));
    for (const auto& [name, p] : pictures) {
        const auto bytes = png::encode(p);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the script starts.
        std::ofstream(dir / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    const std::string command = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                "/kernel/tavrinel-raster/tests/png_reference.py " + dir.string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // The output was read to its end first, so the child cannot block on a full pipe while this
    // waits.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("pngcheck ok"), std::string::npos) << out;

    for (const auto& [name, p] : pictures) {
        EXPECT_NE(out.find("ok " + name + ".png"), std::string::npos) << out;
        const auto got = read_file(dir / (name + ".rgba"));
        // The loop indexes the pixmap by the size of the file, so the sizes must agree first.
        ASSERT_EQ(got.size(), p.data().size()) << name;
        for (std::size_t i = 0; i < got.size(); i += 4) {
            const Rgba want = png::unpremultiply({p.data()[i], p.data()[i + 1], p.data()[i + 2], p.data()[i + 3]});
            ASSERT_EQ((Rgba{got[i], got[i + 1], got[i + 2], got[i + 3]}), want) << name << " pixel " << i / 4;
        }
    }
    // A failed ASSERT returns before this line and leaves the files for inspection.
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
