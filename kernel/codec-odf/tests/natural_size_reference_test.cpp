// Picture sizes against Pillow and ImageMagick on pictures Pillow makes.
//
// Where the peers and the size reader differ by design:
// - 96 dpi wherever the picture has no density read here, whatever default a
//   peer reports (Pillow nothing or 72, ImageMagick 72 "Undefined"): PNGs
//   without pHYs, of unit 0, or with pHYs after the first IDAT; GIFs; JPEGs
//   with JFIF unit 0 or no JFIF.
// - An EXIF resolution is never read: Pillow takes it when JFIF gives no
//   dots per inch, ImageMagick even over a JFIF density.
// - JFIF unit 2 (dots per centimetre) counts ×2.54; Pillow keeps it only as
//   `jfif_density`, so that is what is compared.
// - More than 67,108,864 pixels give no size (8,193² here), which both
//   peers measure.
#include "codec-odf/pictures/image_crop.h"
#include "reference_support.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using codec_odf::image_crop::natural_size;

struct Row {
    std::string name;
    double pil_w, pil_h;
    std::optional<double> pil_dpi_x, pil_dpi_y;
    std::optional<int> jfif_unit;
    std::optional<double> jfif_x, jfif_y;
    double im_w, im_h, im_x, im_y;
    std::string im_unit;
};

std::optional<double> number(const std::string& s) {
    if (s == "-") return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

std::vector<Row> rows(const std::string& tsv) {
    std::vector<Row> out;
    std::istringstream lines(tsv);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        if (f.size() != 13) continue;
        Row r{f[0], *number(f[1]), *number(f[2]), number(f[3]), number(f[4])};
        if (auto u = number(f[5])) r.jfif_unit = static_cast<int>(*u);
        r.jfif_x = number(f[6]);
        r.jfif_y = number(f[7]);
        r.im_w = *number(f[8]);
        r.im_h = *number(f[9]);
        r.im_x = *number(f[10]);
        r.im_y = *number(f[11]);
        r.im_unit = f[12];
        out.push_back(r);
    }
    return out;
}

bool is_jpeg(const Row& r) {
    return r.name.ends_with(".jpg");
}

// The density the size reader should use, in the terms each peer reports it.
std::pair<double, double> pillow_density(const Row& r) {
    if (is_jpeg(r)) {
        if (r.jfif_unit == 1) return {*r.pil_dpi_x, *r.pil_dpi_y};
        if (r.jfif_unit == 2) return {*r.jfif_x * 2.54, *r.jfif_y * 2.54};
        return {96, 96};
    }
    if (r.pil_dpi_x) return {*r.pil_dpi_x, *r.pil_dpi_y};
    return {96, 96};
}

std::optional<std::pair<double, double>> magick_density(const Row& r) {
    if (is_jpeg(r) && r.name.find("exif") != std::string::npos) return std::nullopt;
    if (r.im_unit == "PixelsPerInch") return std::pair(r.im_x, r.im_y);
    if (r.im_unit == "PixelsPerCentimeter") return std::pair(r.im_x * 2.54, r.im_y * 2.54);
    return std::pair(96.0, 96.0);
}

void expect_close(double got, double want, const std::string& what) {
    EXPECT_LE(std::fabs(got - want), 1e-9 * std::fabs(want)) << what << ": " << got << " vs " << want;
}

class NaturalSizeReferenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TAVRINEL_REQUIRE_REFERENCE(reference::python_has("PIL"), "Pillow (python3-pil)");
        TAVRINEL_REQUIRE_REFERENCE(reference::run("identify -version").status == 0, "ImageMagick (imagemagick)");
        auto made = reference::run("/usr/bin/python3 '" + reference::data_script("pictures.py") + "' '" +
                                   dir.path().string() + "'");
        ASSERT_EQ(made.status, 0) << made.out;
        table = rows(reference::read_file(dir.path() / "peers.tsv"));
        ASSERT_GE(table.size(), 30u);
    }
    std::string bytes(const Row& r) const { return reference::read_file(dir.path() / r.name); }

    reference::TempDir dir{"pictures"};
    std::vector<Row> table;
};

std::span<const std::uint8_t> span(const std::string& b, std::size_t n) {
    return {reinterpret_cast<const std::uint8_t*>(b.data()), n};
}

TEST_F(NaturalSizeReferenceTest, AgreesWithPillowAndImageMagick) {
    for (const Row& r : table) {
        std::string b = bytes(r);
        auto got = natural_size(span(b, b.size()));
        ASSERT_EQ(r.pil_w, r.im_w) << r.name;
        ASSERT_EQ(r.pil_h, r.im_h) << r.name;
        if (r.pil_w * r.pil_h > 67'108'864) {
            EXPECT_FALSE(got.has_value()) << r.name;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << r.name;
        auto [px, py] = pillow_density(r);
        expect_close(got->width, r.pil_w * 72 / px, r.name + " width, Pillow");
        expect_close(got->height, r.pil_h * 72 / py, r.name + " height, Pillow");
        if (auto im = magick_density(r)) {
            expect_close(got->width, r.im_w * 72 / im->first, r.name + " width, ImageMagick");
            expect_close(got->height, r.im_h * 72 / im->second, r.name + " height, ImageMagick");
        }
    }
}

// The header of a file: up to the first IDAT's type, the start of scan, or
// the GIF screen descriptor.
std::size_t header_end(const std::string& b) {
    if (b.starts_with("GIF")) return 13;
    if (b.starts_with("\x89PNG")) return b.find("IDAT") + 4;
    return b.find("\xFF\xDA") + 2;
}

// Every cut gives no size, the whole picture's size, or (a PNG cut before its
// pHYs) the same pixels at 96 dpi; a GIF needs its 13 bytes, a JPEG its frame.
TEST_F(NaturalSizeReferenceTest, PeerPicturesCutShortAtEachByte) {
    for (const Row& r : table) {
        if (r.pil_w * r.pil_h > 67'108'864) continue;
        std::string b = bytes(r);
        auto whole = natural_size(span(b, b.size()));
        ASSERT_TRUE(whole.has_value()) << r.name;
        const codec_odf::image_crop::Size at_96{r.pil_w * 0.75, r.pil_h * 0.75};
        std::size_t end = header_end(b);
        std::size_t frame = b.find("\xFF\xC0");
        if (frame == std::string::npos) frame = b.find("\xFF\xC2");
        for (std::size_t n = 0; n < end; ++n) {
            auto got = natural_size(span(b, n));
            if (r.name.starts_with("gif")) {
                EXPECT_EQ(got.has_value(), n >= 13) << r.name << " cut at " << n;
            } else if (is_jpeg(r) && n <= frame) {
                EXPECT_FALSE(got.has_value()) << r.name << " cut at " << n;
            }
            if (!got) continue;
            bool allowed = *got == *whole || (r.name.starts_with("png") && *got == at_96);
            EXPECT_TRUE(allowed) << r.name << " cut at " << n;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
