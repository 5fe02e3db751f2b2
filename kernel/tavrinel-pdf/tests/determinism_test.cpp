// Pages of every operation on awkward 32-bit values, pinned by the SHA-256
// of their objects: the same with every compiler and processor the
// library is built for (g++ and clang were checked against each other).
#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-pdf/page.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
using tavrinel_pdf::Page;
using tavrinel_pdf::Pdf;

// The font must exist at this path before probe runs. The guard at the top of the test sees to
// that, since probe has no check of its own.
constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Any change to the collected bytes, even one digit of a coordinate, gives another hash, so a
// deliberate change of output needs a new value here.
constexpr const char* PINNED = "a2220e0f426150d3ad74b1728d312990da05ac078bb3f46ca33a1b555c12d9d2";

Bytes probe() {
    Pdf pdf;
    const auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(read_file(DEJAVU)), 0);
    const auto font = pdf.add_font(*face);
    const auto png = pdf.add_image(fixture("alpha.png"));
    const auto jpeg = pdf.add_image(fixture("rotated6.jpg"));
    for (int p = 0; p < 3; ++p) {
        // About 0.3333, 0.4333 and 0.5333 on the three pages. None of these has an exact binary
        // form, so the coordinates built from them depend on how floats are rounded.
        const float third = 1.0f / 3.0f + static_cast<float>(p) * 0.1f;
        Page page(pdf, 595.2756f, 841.8898f);
        page.rect(10.1f * third, 20.7f, 33.3333f, 0.1f, 0xA1B2C3);
        page.ellipse(third * 97.0f, 13.37f, 71.1f, 0.3f + third, 0x102030, tavrinel_pdf::Stroke{0.7071f, 0x7F7F7F});
        page.shape_affine({86.6025f, 50.0001f, -50.0001f, 86.6025f, 123.456f, 654.321f}, true, 0xFF00FF,
                          tavrinel_pdf::Stroke{third, 0}, {1.5f, 2.25f, 590.125f, 830.0625f});
        page.shape_affine({0.3f, 0.7f, -0.7f, 0.3f, 300.1f, 400.9f}, false, std::nullopt,
                          tavrinel_pdf::Stroke{0, 0x123456}, {0, 0, 595, 842});
        page.image_affine(*png, {33.7f, -12.1f, 12.1f, 33.7f, 77.7f, 88.8f}, {3333, 6667, 1234, 9876},
                          {50.5f, 60.6f, 200.2f, 100.1f});
        page.image(*jpeg, 400.4f * third, 500.5f, 60.06f, 120.12f);
        std::vector<tavrinel_pdf::TextGlyph> glyphs;
        float x = 72.3f;
        for (std::uint16_t g = 36; g < 60; ++g) {
            // Each glyph covers one byte of the text: glyph 36 bytes 0 to 1, glyph 59 bytes 23 to
            // 24, which leaves y and z uncovered.
            glyphs.push_back({static_cast<std::size_t>(g - 36), static_cast<std::size_t>(g - 35), x,
                              static_cast<float>(g % 3) * 0.00007f, g});
            x += 5.1234f + static_cast<float>(g % 5) * third;
        }
        page.text(font, 9.7f + third, 0x336699, 700.3f - 17.1f * static_cast<float>(p), glyphs,
                  "abcdefghijklmnopqrstuvwxyz");
        std::move(page).finish();
    }
    // The objects the pages and pictures made; the fonts are written by finish.
    Bytes bodies;
    // Object numbers start at 1. A number without a body is skipped, and bodies are joined in
    // number order, so the hash also fixes the order of the objects.
    for (std::uint64_t n = 1; n <= pdf.objects.size(); ++n)
        if (const std::string* body = pdf.objects.body(n)) bodies.insert(bodies.end(), body->begin(), body->end());
    return bodies;
}

TEST(Determinism, PinnedBytesOfEveryOperation) {
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(DEJAVU), "fonts-dejavu-core");
    const Bytes one = probe();
    // A second run in the same process shows up state carried over between documents; the hash
    // below shows up differences between builds.
    EXPECT_EQ(one, probe());
    EXPECT_EQ(hex_of(tavrinel_cipher::sha256::sha256(one)), PINNED);
}

}  // namespace TAVRINEL_FILE_LOCAL
