/*
 * Checks an image or a text against a reference kept in the source tree, or rewrites that
 * reference when write_references is set. For an image, the stored file and the freshly encoded
 * one go through the same small PNG decoder, so the comparison sees pixels and not compression. A
 * mismatch leaves the actual output in the build folder before the test failure is reported.
 */
#include "reference_images.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace ui_test {

namespace fs = std::filesystem;
using tavrinel_raster::pixmap::Pixmap;

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    // Big-endian, as PNG stores its numbers: 00 00 01 00 gives 256. The bytes are widened before
    // the shift so that a high first byte does not land in the sign bit of an int.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, as stored
};

// Eight-bit RGBA without interlacing: the form the encoder writes.
std::optional<Decoded> decode_png(const std::vector<std::uint8_t>& file) {
    if (file.size() < 8) return std::nullopt;
    Decoded out;
    std::vector<std::uint8_t> idat;
    // The walk starts after the 8-byte signature. The 12 bytes around a chunk's data are its
    // length, type and CRC, so a chunk with 13 bytes of data moves on by 25.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t len = be32(&file[at]);
        if (at + 12 + len > file.size()) return std::nullopt;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            out.width = be32(data);
            out.height = be32(data + 4);
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) return std::nullopt;
        } else if (type == "IDAT") {
            // The image data may be split over several chunks that form one zlib stream, so they
            // are joined before inflating.
            idat.insert(idat.end(), data, data + len);
        }
        at += 12 + len;
    }
    const std::size_t stride = std::size_t{out.width} * 4;
    // A filter byte leads each row: a 2 by 2 image has a stride of 8 and inflates to 18 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * out.height);
    uLongf raw_len = raw.size();
    // uncompress sets raw_len to the number of bytes it produced, so a stream that ends early is
    // refused too.
    if (uncompress(raw.data(), &raw_len, idat.data(), idat.size()) != Z_OK || raw_len != raw.size())
        return std::nullopt;
    out.rgba.resize(stride * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* row = &out.rgba[y * stride];
        const std::uint8_t* up = y ? &out.rgba[(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // The bytes to the left, above, and above left, with 0 outside the image. They come
            // from output already restored, so rows and bytes must be handled in order.
            const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
            int pred = 0;
            switch (filter) {
                case 0:
                    pred = 0;
                    break;
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    pred = (a + b) / 2;
                    break;
                case 4: {
                    // The neighbour nearest to a + b - c wins, ties going to a, then b. With a =
                    // 10, b = 20, c = 15, p is 15 and the distances are 5, 5 and 0, so c is taken.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    return std::nullopt;
            }
            // The sum wraps at 256, as the filter requires: 250 + 10 gives 4.
            row[i] = static_cast<std::uint8_t>(in[i] + pred);
        }
    }
    return out;
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is flushed before
    // anyone reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

void check_reference(const Pixmap& actual, const std::string& name) {
    const fs::path reference = fs::path(TAVRINEL_SOURCE_DIR) / "ui/tavrinel-ui/tests/reference" / (name + ".png");
    const auto encoded = actual.encode_png();
    if (write_references) {
        write_file(reference, encoded);
        return;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << reference << " missing: run the tests with --write-references and look at it";
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const auto want = decode_png(file);
    const auto got = decode_png(encoded);
    ASSERT_TRUE(want && got) << name;
    bool same = want->width == got->width && want->height == got->height && want->rgba == got->rgba;
    if (same) return;
    const fs::path out = fs::path(TAVRINEL_UI_BUILD_DIR) / "reference-failures";
    write_file(out / (name + ".png"), encoded);
    // A difference image needs both sides to have the same size, since one index walks both
    // buffers.
    if (want->width == got->width && want->height == got->height) {
        auto diff = *Pixmap::create(got->width, got->height);
        std::size_t count = 0;
        for (std::size_t i = 0; i < got->rgba.size(); i += 4) {
            bool differs = false;
            for (int k = 0; k < 4; ++k) differs |= got->rgba[i + k] != want->rgba[i + k];
            std::uint8_t* d = diff.data_mut().data() + i;
            // Differing pixels become opaque with full red, the rest faint, so a lone wrong pixel
            // stands out.
            d[0] = differs ? 255 : 0;
            d[3] = differs ? 255 : 40;
            count += differs;
        }
        write_file(out / (name + "-diff.png"), diff.encode_png());
        ADD_FAILURE() << name << ": " << count << " pixels differ; see " << out.string();
    } else {
        ADD_FAILURE() << name << ": size " << got->width << "x" << got->height << " against " << want->width << "x"
                      << want->height;
    }
}

void check_text_reference(const std::string& actual, const std::string& name) {
    const fs::path reference = fs::path(TAVRINEL_SOURCE_DIR) / "ui/tavrinel-ui/tests/reference" / (name + ".txt");
    if (write_references) {
        write_file(reference, std::vector<std::uint8_t>(actual.begin(), actual.end()));
        return;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << reference << " missing: run the tests with --write-references and look at it";
    const std::string want{std::istreambuf_iterator<char>(in), {}};
    if (want == actual) return;
    const fs::path out = fs::path(TAVRINEL_UI_BUILD_DIR) / "reference-failures";
    write_file(out / (name + ".txt"), std::vector<std::uint8_t>(actual.begin(), actual.end()));
    EXPECT_EQ(actual, want) << name << ": see " << out.string();
}

}  // namespace ui_test
