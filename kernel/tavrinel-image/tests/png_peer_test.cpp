// The generated PNG corpus against libpng 1.6 (expanded, 16-bit samples cut
// to their high byte, grey to RGB, tRNS to alpha) and pngjs 7.0.0, and
// reduced decoding against downscale of the full decode.
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <set>

#include "fixtures.h"
#include "outcome.h"
#include "tavrinel-image/png.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
namespace fs = std::filesystem;

// Borrows the vector by pointer, so the data must outlive the libpng reads that use it. The
// position advances only after a complete read.
struct Cursor {
    const std::vector<std::uint8_t>* data;
    std::size_t pos = 0;
};

// libpng expects exactly n bytes or an error from this callback. png_error does not return, so the
// copy below it runs only when the bytes are there.
void read_from(png_structp p, png_bytep out, png_size_t n) {
    auto* c = static_cast<Cursor*>(png_get_io_ptr(p));
    if (c->pos + n > c->data->size()) png_error(p, "read past the data");
    std::memcpy(out, c->data->data() + c->pos, n);
    c->pos += n;
}

// Returns nullopt on a libpng error, otherwise four bytes per pixel in RGBA order, the layout the
// tests compare with our own output.
std::optional<Image> libpng_decode(const std::vector<std::uint8_t>& data) {
    Cursor cursor{&data};
    Image image;
    std::vector<png_bytep> rows;
    // The null error handler selects libpng's default, which jumps to png_jmpbuf; the empty lambda
    // swallows warnings.
    png_structp p =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(p);
    // Errors raised by the calls below come back here through longjmp. The image, the rows and the
    // cursor are declared above this point and p and info do not change after it, so they still
    // hold usable values when the jump lands.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(p, &cursor, read_from);
    // Benign errors become warnings, which the empty handler drops, so slightly malformed corpus
    // files still decode.
    png_set_benign_errors(p, 1);
    png_read_info(p, info);
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    png_set_tRNS_to_alpha(p);
    // Files with neither an alpha channel nor tRNS get an opaque fourth byte, which the buffer of
    // width * height * 4 relies on.
    png_set_add_alpha(p, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(p);
    // Has to follow the transformation requests above, because it applies them to the info that
    // the size queries read.
    png_read_update_info(p, info);
    image.width = png_get_image_width(p, info);
    image.height = png_get_image_height(p, info);
    image.rgba.resize(std::size_t{image.width} * image.height * 4);
    rows.resize(image.height);
    // The row pointers lead straight into image.rgba, so the vector must not be resized again
    // before png_read_image has filled it.
    for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = image.rgba.data() + std::size_t{y} * image.width * 4;
    png_read_image(p, rows.data());
    // No png_read_end: a missing IEND is accepted here as in our decoder.
    png_destroy_read_struct(&p, &info, nullptr);
    return image;
}

TEST(PngPeers, CorpusMatchesLibpngByteForByte) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    const auto files = files_in(dir / "png", ".png");
    // A floor on the corpus size, so that an empty or half-generated directory cannot pass by
    // comparing nothing.
    ASSERT_GT(files.size(), 40u);
    for (const auto& f : files) {
        const auto data = read_file(f);
        auto ours = png::decode_reduced(data, 1);
        ASSERT_TRUE(ours) << f.filename() << ": " << ours.error();
        auto theirs = libpng_decode(data);
        ASSERT_TRUE(theirs) << f.filename();
        EXPECT_EQ(ours->width, theirs->width) << f.filename();
        EXPECT_EQ(ours->height, theirs->height) << f.filename();
        // Comparing inside EXPECT_TRUE reports the file name on failure instead of printing two
        // whole pixel buffers.
        EXPECT_TRUE(ours->rgba == theirs->rgba) << f.filename();
    }
}

// pngjs refuses what it is stricter about (wrong ancillary CRCs, a missing
// IEND, trailing bytes, indices past the palette) and clears the colour of
// pixels its tRNS key makes transparent; elsewhere every byte agrees.
TEST(PngPeers, CorpusMatchesPngjs) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    // Each of these must have a .pngjs-error file beside it, which proves that pngjs did refuse
    // it; they are then left out of the byte comparison.
    const std::set<std::string> refused = {"bad-ancillary-crc.png", "no-iend.png", "short-palette2.png",
                                           "short-palette8.png", "trailing.png"};
    for (const auto& f : files_in(dir / "png", ".png")) {
        const std::string name = f.filename().string();
        if (refused.contains(name)) {
            EXPECT_TRUE(fs::exists(f.string() + ".pngjs-error")) << name;
            continue;
        }
        // The .pngjs file holds bare pixel bytes with no dimensions, so the size check below is
        // what allows the loop to index both buffers by one offset.
        const auto theirs = read_file(f.string() + ".pngjs");
        auto ours = png::decode_reduced(read_file(f), 1);
        ASSERT_TRUE(ours) << name;
        ASSERT_EQ(ours->rgba.size(), theirs.size()) << name;
        // The file name tells which images use a colour key; palette transparency does not count
        // as keyed and is compared in full.
        const bool keyed = name.starts_with("trns-grey") || name.starts_with("trns-rgb");
        std::size_t differing = 0;
        for (std::size_t i = 0; i < theirs.size(); i += 4) {
            const bool cleared = keyed && theirs[i + 3] == 0;
            // For a pixel that pngjs cleared, k starts at 3 and only alpha is compared; otherwise
            // all four bytes are. Mismatches are summed, so a bad file gives one failure with a
            // count.
            for (int k = cleared ? 3 : 0; k < 4; ++k) differing += ours->rgba[i + k] != theirs[i + k];
        }
        EXPECT_EQ(differing, 0u) << name;
    }
}

TEST(PngPeers, ReducedDecodingEqualsDownscale) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    for (const auto& f : files_in(dir / "png", ".png")) {
        const auto data = read_file(f);
        auto full = png::decode_reduced(data, 1);
        ASSERT_TRUE(full) << f.filename();
        // Runs through each factor from 2 to 64, so sizes that r does not divide are covered too.
        // The comparison takes in whole images, and the first mismatch ends the test.
        for (std::uint32_t r = 2; r <= 64; ++r) {
            auto reduced = png::decode_reduced(data, r);
            ASSERT_TRUE(reduced) << f.filename() << " r " << r;
            ASSERT_TRUE(*reduced == downscale(*full, r)) << f.filename() << " r " << r;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
