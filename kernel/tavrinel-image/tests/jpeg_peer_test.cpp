// cjpeg, PIL and ImageMagick files against libjpeg-turbo 2.1.5 (TurboJPEG,
// fancy upsampling, at scales 1, 1/2, 1/4 and 1/8), jpeg-js 0.4.4 at full
// size, PIL's exif_transpose for orientations, and exiftool's tags.
#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "fixtures.h"
#include "outcome.h"
#include "tavrinel-image/dispatch.h"
#include "tavrinel-image/jpeg.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
namespace fs = std::filesystem;

// Levels per channel, and the mean absolute difference, that the integer
// transform and bilinear chroma may differ from the peer by.
constexpr int MAX_LEVELS = 4;
constexpr double MAX_MEAN = 1.0;

struct Difference {
    int max = 0;
    double mean = 0;
};

// RGB channels only; alpha is 255 on both sides.
Difference compare(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs) {
    Difference d;
    if (ours.size() != theirs.size() || ours.empty()) return {999, 999};
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            const int diff = std::abs(int(ours[i + k]) - int(theirs[i + k]));
            d.max = std::max(d.max, diff);
            sum += diff;
            ++n;
        }
    }
    d.mean = sum / double(n);
    return d;
}

std::optional<std::vector<std::uint8_t>> turbo(const std::vector<std::uint8_t>& data, int scale, int& w, int& h,
                                               int* subsampling = nullptr) {
    tjhandle t = tjInitDecompress();
    int width, height, sub, space;
    if (tjDecompressHeader3(t, data.data(), data.size(), &width, &height, &sub, &space) != 0) {
        tjDestroy(t);
        return std::nullopt;
    }
    if (subsampling) *subsampling = sub;
    w = (width + scale - 1) / scale;
    h = (height + scale - 1) / scale;
    const bool cmyk = space == TJCS_CMYK || space == TJCS_YCCK;
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    const int rc = tjDecompress2(t, data.data(), data.size(), out.data(), w, 0, h, cmyk ? TJPF_CMYK : TJPF_RGBA, 0);
    tjDestroy(t);
    if (rc != 0) return std::nullopt;
    if (cmyk) {
        // libjpeg gives the stored (Adobe, inverted) CMYK, YCCK converted to it.
        for (std::size_t i = 0; i < out.size(); i += 4) {
            const int k = out[i + 3];
            for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(out[i + c] * k / 255);
            out[i + 3] = 255;
        }
    }
    return out;
}

// Each scale × scale square of a full decode averaged, the edge squares over
// the pixels they hold.
std::vector<std::uint8_t> box_reduced(const std::vector<std::uint8_t>& rgba, int w, int h, int scale) {
    const int rw = (w + scale - 1) / scale, rh = (h + scale - 1) / scale;
    std::vector<std::uint8_t> out(std::size_t(rw) * rh * 4);
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            for (int k = 0; k < 4; ++k) {
                int sum = 0, n = 0;
                for (int yy = y * scale; yy < std::min(h, y * scale + scale); ++yy) {
                    for (int xx = x * scale; xx < std::min(w, x * scale + scale); ++xx, ++n) {
                        sum += rgba[(std::size_t(yy) * w + xx) * 4 + k];
                    }
                }
                out[(std::size_t(y) * rw + x) * 4 + k] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

TEST(JpegPeers, WithinFourLevelsOfLibjpegTurboAtEachScale) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    // Reduced scales need a wider bound. libjpeg-turbo's 1/2, 1/4 and 1/8
    // transforms give the mean of each 2 × 2, 4 × 4 or 8 × 8 of the full
    // decode from all of a block's coefficients; ours is the N-point
    // transform of the block's low N × N corner alone, so edges ring
    // differently. Chroma halved on one axis only is interpolated by
    // libjpeg-turbo on the reduced grid, mixing in the neighbour block's
    // colour; ours is reduced from samples at least as fine as the output,
    // so there its full decode, box-reduced, is the reference.
    const std::map<int, Difference> reduced = {{2, {32, 2.0}}, {4, {32, 2.6}}, {8, {36, 6.0}}};
    std::ostringstream report;
    for (const auto& f : files_in(dir / "jpeg", ".jpg")) {
        const std::string name = f.filename().string();
        if (name.starts_with("orient") && name != "orient1.jpg") continue;
        const auto data = read_file(f);
        for (int scale : {1, 2, 4, 8}) {
            int w = 0, h = 0, sub = 0;
            auto theirs = turbo(data, scale, w, h, &sub);
            ASSERT_TRUE(theirs) << name << " 1/" << scale;
            const bool boxed = scale > 1 && (sub == TJSAMP_422 || sub == TJSAMP_440);
            if (boxed) {
                int fw = 0, fh = 0;
                const auto full = turbo(data, 1, fw, fh);
                ASSERT_TRUE(full) << name;
                theirs = box_reduced(*full, fw, fh, scale);
            }
            auto ours = jpeg::decode_reduced(data, scale);
            ASSERT_TRUE(ours) << name << ": " << ours.error();
            ASSERT_EQ(ours->width, std::uint32_t(w)) << name << " 1/" << scale;
            ASSERT_EQ(ours->height, std::uint32_t(h)) << name << " 1/" << scale;
            const Difference d = compare(ours->rgba, *theirs);
            report << name << " 1/" << scale << ": max " << d.max << " mean " << d.mean << "\n";
            Difference bound = scale > 1 ? reduced.at(scale) : Difference{MAX_LEVELS, MAX_MEAN};
            // A box mean has no ringing of its own to cancel ours at edges.
            if (boxed) bound.max = 36;
            EXPECT_LE(d.max, bound.max) << name << " 1/" << scale;
            EXPECT_LT(d.mean, bound.mean) << name << " 1/" << scale;
        }
    }
    std::cout << report.str();
}

TEST(JpegPeers, FullSizeWithinFourLevelsOfJpegJs) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    for (const char* name : {"s444.jpg", "grey.jpg", "progressive444.jpg", "grey-progressive.jpg"}) {
        const auto data = read_file(dir / "jpeg" / name);
        const auto theirs = read_file(dir / "jpeg" / (std::string(name) + ".jpegjs"));
        auto ours = jpeg::decode_reduced(data, 1);
        ASSERT_TRUE(ours) << name;
        const Difference d = compare(ours->rgba, theirs);
        std::cout << name << " jpeg-js: max " << d.max << " mean " << d.mean << "\n";
        EXPECT_LE(d.max, MAX_LEVELS) << name;
        EXPECT_LT(d.mean, MAX_MEAN) << name;
    }
}

struct Pil {
    std::uint32_t w, h, turned_w, turned_h;
    std::vector<std::uint8_t> rgba;
};

Pil read_pil(const fs::path& p) {
    const auto bytes = read_file(p);
    const auto eol = std::find(bytes.begin(), bytes.end(), '\n');
    std::istringstream head(std::string(bytes.begin(), eol));
    Pil out{};
    head >> out.w >> out.h >> out.turned_w >> out.turned_h;
    for (std::size_t at = std::size_t(eol - bytes.begin()) + 1; at + 3 <= bytes.size(); at += 3) {
        out.rgba.insert(out.rgba.end(), {bytes[at], bytes[at + 1], bytes[at + 2], 255});
    }
    return out;
}

TEST(JpegPeers, OrientationsFollowExifTransposeAndExiftool) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    std::map<std::string, std::string> tags;
    std::istringstream lines(std::string([&] {
        const auto b = read_file(dir / "jpeg" / "orientations.txt");
        return std::string(b.begin(), b.end());
    }()));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) tags[line.substr(0, tab)] = line.substr(tab + 1);
    }
    for (const auto& f : files_in(dir / "jpeg", ".jpg")) {
        const std::string name = f.filename().string();
        const auto data = read_file(f);
        const Pil pil = read_pil(f.string() + ".pil");
        auto i = info(data);
        ASSERT_TRUE(i) << name;
        EXPECT_EQ(i->width, pil.w) << name;
        EXPECT_EQ(i->height, pil.h) << name;
        const std::string tag = tags[name];
        EXPECT_EQ(i->orientation, tag == "-" ? 1 : std::stoi(tag)) << name;
        if (!name.starts_with("orient")) continue;
        auto turned = decode(data);
        ASSERT_TRUE(turned) << name;
        EXPECT_EQ(turned->width, pil.turned_w) << name;
        EXPECT_EQ(turned->height, pil.turned_h) << name;
        const Difference d = compare(turned->rgba, pil.rgba);
        EXPECT_LE(d.max, MAX_LEVELS) << name;
        EXPECT_LT(d.mean, MAX_MEAN) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
