// The picture cache: keys, the pixel budget and its restoring, the byte cap,
// quarantine, fingerprints made once per media generation, and the area
// average that brings a decoded picture to its drawn size.
#include "tavrinel-render/media.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tavrinel-core/id.h"
#include "tavrinel-raster/png.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_render::media;
using Bytes = std::vector<std::uint8_t>;

// An opaque PNG whose pixels depend on `seed`.
Media png_media(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    Bytes px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // The sums wrap modulo 256: with seed 1, pixel 40 gets red 281 - 256 = 25. Alpha stays
        // 255, so premultiplied and straight colours are equal and the PNG round trip has nothing
        // to round.
        px[i] = static_cast<std::uint8_t>(i / 4 * 7 + seed);
        px[i + 1] = seed;
        px[i + 2] = static_cast<std::uint8_t>(i / 4);
        px[i + 3] = 255;
    }
    return Media{"image/png", tavrinel_raster::png::encode(*Pixmap::from_vec(px, w, h))};
}

// A PNG header announcing a size, with nothing to decode behind it.
Media header_only(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h}) {
        // PNG stores sizes big-endian, so the top byte goes first: 9000 is written as 00 00 23 28.
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    }
    // Eight bits a channel, colour type 6 (RGBA) and three zero method bytes end the header; the
    // last four zeros fill the place of the chunk's CRC.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return Media{"image/png", b};
}

TEST(Minify, AreaAverageWeights) {
    // Premultiplied red 0, 90, 255 to two samples: weights 2, 1 and 1, 2 over 3.
    Bytes row = {0, 0, 0, 255, 90, 0, 0, 255, 255, 0, 0, 255};
    // Each sample spans 1.5 source pixels: (2·0 + 1·90) / 3 = 30 and (1·90 + 2·255) / 3 = 200.
    const Pixmap out = minify(*Pixmap::from_vec(row, 3, 1), 2, 1);
    ASSERT_EQ(out.width(), 2u);
    EXPECT_EQ(out.data()[0], 30);
    EXPECT_EQ(out.data()[4], 200);
}

TEST(Minify, NeverEnlargesAndIgnoresUnusableSizes) {
    const Pixmap p = *Pixmap::from_vec(Bytes(4 * 6, 9), 3, 2);
    // Each axis is limited by itself: 2 × 10 on a 3 × 2 picture narrows it to 2 and leaves the
    // height. Fractions round up, so 0.2 gives one pixel and 2.5 keeps all three. A zero,
    // negative, NaN or infinite width leaves both axes as they were.
    struct Case {
        float w, h;
        std::uint32_t ow, oh;
    } cases[] = {
        {10, 10, 3, 2}, {2, 10, 2, 2},  {10, 1, 3, 1},       {0.2f, 0.2f, 1, 1}, {0, 1, 3, 2},
        {-1, 1, 3, 2},  {NAN, 1, 3, 2}, {INFINITY, 1, 3, 2}, {2.5f, 1.5f, 3, 2},
    };
    for (const auto& c : cases) {
        const Pixmap out = minify(p, c.w, c.h);
        EXPECT_EQ(out.width(), c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(out.height(), c.oh) << c.w << "x" << c.h;
    }
}

TEST(FilterAxis, VerticalAndRefusals) {
    // A column of 0, 90, 255 alphas to two rows.
    Bytes col = {0, 0, 0, 0, 0, 0, 0, 90, 0, 0, 0, 255};
    // The column is one pixel wide, so a row is four bytes and the two alphas lie at 3 and 7.
    const auto out = filter_axis(*Pixmap::from_vec(col, 1, 3), 2, Axis::Vertical);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->height(), 2u);
    EXPECT_EQ(out->data()[3], 30);
    EXPECT_EQ(out->data()[7], 200);
    // Zero samples yield no pixmap instead of an empty one, so callers must test the result.
    EXPECT_FALSE(filter_axis(*Pixmap::from_vec(col, 1, 3), 0, Axis::Vertical));
    // Enlarging is an area average too: each sample copies the pixel it lies in.
    const auto wide = filter_axis(*Pixmap::from_vec(col, 1, 3), 2, Axis::Horizontal);
    // Rows are now two pixels, or 8 bytes: index 7 is the alpha of the top row's second copy, and
    // 8 + 3 that of the middle row's first.
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->data()[7], 0);
    EXPECT_EQ(wide->data()[8 + 3], 90);
}

TEST(MediaDecode, FullSizePremultiplied) {
    // The PNG holds straight colours; decoding premultiplies them again.
    Bytes png = tavrinel_raster::png::encode(*Pixmap::from_vec({100, 50, 25, 128}, 1, 1));
    // Rounding has to survive both ways: red 100 at alpha 128 is stored as 199, and 199 · 128 /
    // 255 = 99.9 must come back as 100, not 99.
    auto p = decode(Media{"image/png", png});
    ASSERT_TRUE(p);
    EXPECT_EQ(Bytes(p->data().begin(), p->data().end()), (Bytes{100, 50, 25, 128}));
    EXPECT_FALSE(decode(Media{"image/png", {1, 2, 3}}));
}

TEST(ImageCache, FractionalSizesShareAKey) {
    ImageCache cache;
    const Media m = png_media(600, 400, 1);
    auto a = cache.get("a", 0, m, 300.2f, 200);
    auto b = cache.get("a", 0, m, 301, 200);
    ASSERT_TRUE(a);
    // The two handles are compared, not the pixels: 300.2 rounds up to 301, so the second call is
    // served from the first one's entry.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.entry_count(), 1u);
    EXPECT_EQ(a->width(), 301u);
    EXPECT_EQ(a->height(), 200u);
}

TEST(ImageCache, TwoSizesTwoEntriesOneCharge) {
    ImageCache cache = ImageCache::with_budget(1000);
    const Media m = png_media(20, 20, 2);
    ASSERT_TRUE(cache.get("a", 0, m, 10, 10));
    ASSERT_TRUE(cache.get("a", 0, m, 5, 5));
    EXPECT_EQ(cache.entry_count(), 2u);
    // The charge is the source's 20 × 20 = 400 pixels, whatever size is drawn, and is taken once
    // for both entries: 1000 - 400 = 600.
    EXPECT_EQ(cache.budget_remaining(), 600u);
}

TEST(ImageCache, QuarantineHidesCachedPictures) {
    ImageCache cache;
    const Media m = png_media(4, 4, 3);
    ASSERT_TRUE(cache.get("a", 0, m, 4, 4));
    cache.quarantine("a");
    cache.quarantine("a");
    EXPECT_FALSE(cache.get("a", 0, m, 4, 4));
    EXPECT_FALSE(cache.get("a", 0, m, 2, 2));
    // The count follows refused requests, not quarantine calls: naming "a" twice adds nothing, and
    // each of the two gets adds one. The second get asks for a size never cached, so the ban holds
    // for the name and not for an entry.
    EXPECT_EQ(cache.skipped(), 2u);
    EXPECT_TRUE(cache.get("b", 0, m, 4, 4));
}

TEST(ImageCache, BudgetOfOneMillionPixels) {
    ImageCache cache = ImageCache::with_budget(1'000'000);
    const Media first = png_media(1000, 1000, 4);
    // 1000 × 1000 uses the budget to the last pixel; a picture that exactly fits is still
    // accepted, and afterwards even four pixels are too many.
    ASSERT_TRUE(cache.get("a", 0, first, 100, 100));
    EXPECT_FALSE(cache.get("b", 0, png_media(2, 2, 5), 2, 2));
    EXPECT_FALSE(cache.get("a", 1, png_media(2, 2, 6), 2, 2));  // other bytes under the same name
    EXPECT_EQ(cache.skipped(), 2u);
    // With nothing left, new sizes of a picture already paid for still succeed, even after other
    // bytes were refused under its name.
    EXPECT_TRUE(cache.get("a", 0, first, 37, 900));
    EXPECT_TRUE(cache.get("a", 0, first, 0, 0));
}

TEST(ImageCache, OversizedPictureRefusedUnread) {
    ImageCache cache = ImageCache::with_budget(std::uint64_t{1} << 40);
    // 72 million pixels are far below the budget of 2^40, so this refusal comes from a limit on
    // the single picture, and the budget stays untouched.
    EXPECT_FALSE(cache.get("huge", 0, header_only(9000, 8000), 10, 10));
    EXPECT_EQ(cache.skipped(), 1u);
    EXPECT_EQ(cache.budget_remaining(), std::uint64_t{1} << 40);
    // An unreadable header is refused too, but it is not a skip.
    EXPECT_FALSE(cache.get("junk", 0, Media{"", {1, 2, 3}}, 10, 10));
    EXPECT_EQ(cache.skipped(), 1u);
}

TEST(ImageCache, ZeroSizeCachesTheFullPicture) {
    ImageCache cache;
    const Media m = png_media(64, 48, 7);
    for (auto [w, h] : {std::pair{0.f, 0.f}, {NAN, 3.f}, {-5.f, 10.f}}) {
        auto p = cache.get("a", 0, m, w, h);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width(), 64u);
        EXPECT_EQ(p->height(), 48u);
    }
    // Keys (0, 0), (0, 3) and (0, 10): each holds the unreduced picture.
    EXPECT_EQ(cache.entry_count(), 3u);
}

TEST(ImageCache, SmallPictureNotEnlarged) {
    ImageCache cache;
    auto p = cache.get("a", 0, png_media(10, 8, 8), 300, 200);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 10u);
    EXPECT_EQ(p->height(), 8u);
}

TEST(ImageCache, LeastRecentlyUsedGoesFirst) {
    ImageCache cache;
    cache.set_byte_cap(1000);  // two 10 × 10 pixmaps of 400 bytes
    const Media a = png_media(10, 10, 10), b = png_media(10, 10, 11), c = png_media(10, 10, 12);
    auto pa = cache.get("a", 0, a, 10, 10);
    auto pb = cache.get("b", 0, b, 10, 10);
    EXPECT_EQ(cache.get("a", 0, a, 10, 10), pa);  // a is now the more recent
    auto pc = cache.get("c", 0, c, 10, 10);
    // A third 400-byte pixmap would make 1200 bytes against a cap of 1000, so one has to go: b,
    // because the repeated get moved a ahead of it.
    EXPECT_EQ(cache.entry_count(), 2u);
    EXPECT_EQ(cache.bytes(), 800u);
    EXPECT_EQ(cache.get("a", 0, a, 10, 10), pa);
    // Holding pb keeps the evicted pixmap alive, so a new one cannot reuse its address and compare
    // equal by chance.
    EXPECT_NE(cache.get("b", 0, b, 10, 10), pb);  // decoded again
    // A pixmap above the cap is returned but not kept.
    cache.set_byte_cap(100);
    EXPECT_TRUE(cache.get("d", 0, png_media(10, 10, 13), 10, 10));
    EXPECT_EQ(cache.entry_count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

// A 1 MB JPEG whose quantiser sits in the middle: comments pad both ends, so a
// change there keeps the length and the first and last 4096 bytes.
Media padded_jpeg(std::uint8_t dc_quantiser) {
    Bytes b = {0xFF, 0xD8};
    auto segment = [&](std::uint8_t m, const Bytes& body) {
        // A JPEG segment's length is big-endian and counts its own two bytes: 60000 bytes of
        // padding announce 60002, which must stay within 16 bits.
        b.insert(b.end(), {0xFF, m, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                           static_cast<std::uint8_t>(body.size() + 2)});
        b.insert(b.end(), body.begin(), body.end());
    };
    const Bytes padding(60000, 'p');
    // Eighteen comments of 60004 bytes in all bring the file past 1 MB. Eight precede the
    // quantiser, putting it about 480 kB in.
    for (int i = 0; i < 8; ++i) segment(0xFE, padding);
    Bytes dqt = {0, dc_quantiser};
    // One byte for precision and table number, then 64 quantisers, of which only the first, for
    // DC, varies.
    dqt.resize(65, 1);
    segment(0xDB, dqt);
    for (int i = 0; i < 8; ++i) segment(0xFE, padding);
    segment(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    Bytes dc = {0x00, 1}, ac = {0x10, 1};
    dc.resize(17, 0);
    ac.resize(17, 0);
    dc.push_back(6);  // the only DC code, '0', is category 6
    ac.push_back(0);  // the only AC code, '0', ends the block
    segment(0xC4, dc);
    segment(0xC4, ac);
    segment(0xDA, {1, 1, 0, 0, 63, 0});
    // The single block is a flat grey of 50 · quantiser / 8 + 128: 178 for a quantiser of 8 and
    // 153 for 4.
    b.push_back(0x64);  // '0', 110010 (50), '0'
    for (int i = 0; i < 2; ++i) segment(0xFE, padding);
    b.insert(b.end(), {0xFF, 0xD9});
    return Media{"image/jpeg", b};
}

TEST(ImageCache, MiddleChangeUnderANewGenerationShowsNewPixels) {
    const Media before = padded_jpeg(8), after = padded_jpeg(4);
    ASSERT_EQ(before.data.size(), after.data.size());
    ASSERT_GT(before.data.size(), 1'000'000u);
    // These checks guard the test itself: a fingerprint of only the length and both ends could not
    // tell the files apart, so the differing pixels below prove the middle is read.
    ASSERT_TRUE(std::equal(before.data.begin(), before.data.begin() + 4096, after.data.begin()));
    ASSERT_TRUE(std::equal(before.data.end() - 4096, before.data.end(), after.data.end() - 4096));
    ImageCache cache;
    auto old_pixels = cache.get("photo", 1, before, 8, 8);
    auto new_pixels = cache.get("photo", 2, after, 8, 8);
    ASSERT_TRUE(old_pixels && new_pixels);
    EXPECT_NE(old_pixels->pixel(0, 0), new_pixels->pixel(0, 0));
    EXPECT_EQ(new_pixels->pixel(0, 0), decode(after)->pixel(0, 0));
}

TEST(ImageCache, OneGenerationHashesTheBytesOnce) {
    ImageCache cache;
    const Media m = png_media(32, 32, 14);
    // Five widths, 16 to 20, make five separate requests, yet the name and generation stay the
    // same and one fingerprint serves them.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(cache.get("a", 7, m, 16 + i, 16));
    EXPECT_EQ(cache.fingerprints_made(), 1u);
    ASSERT_TRUE(cache.get("b", 7, m, 16, 16));
    ASSERT_TRUE(cache.get("a", 8, m, 16, 16));
    // Another name or another generation costs a fresh hash even though the bytes are identical.
    EXPECT_EQ(cache.fingerprints_made(), 3u);
    // A quarantined name hashes nothing.
    cache.quarantine("c");
    EXPECT_FALSE(cache.get("c", 7, m, 16, 16));
    EXPECT_EQ(cache.fingerprints_made(), 3u);
}

TEST(ImageCache, RestoredBudgetPaysForNewPicturesOnly) {
    ImageCache cache = ImageCache::with_budget(100);
    const Media a = png_media(10, 6, 15), b = png_media(8, 8, 16), big = png_media(11, 10, 17);
    ASSERT_TRUE(cache.get("a", 0, a, 10, 6));
    EXPECT_FALSE(cache.get("b", 0, b, 8, 8));  // 64 > 40 left
    cache.restore_budget();
    EXPECT_EQ(cache.budget_remaining(), 100u);
    ASSERT_TRUE(cache.get("b", 0, b, 8, 8));
    EXPECT_EQ(cache.budget_remaining(), 36u);
    ASSERT_TRUE(cache.get("a", 0, a, 5, 3));  // charged before the restore: not again
    EXPECT_EQ(cache.budget_remaining(), 36u);
    cache.restore_budget();
    EXPECT_FALSE(cache.get("big", 0, big, 11, 10));  // 110 > 100 even at full budget
    // Restoring refills the budget but does not clear this count: b's first refusal is still in it
    // beside big's.
    EXPECT_EQ(cache.skipped(), 2u);
}

// Returns what the command printed, or an empty string when it could not start. The exit status is
// dropped, so a failed command shows up only as missing output.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// CPython's bytes hash is SipHash-1-3; PYTHONHASHSEED=0 makes its key zero.
TEST(Fingerprint, MatchesCPythonOverTheLengthAndEveryByte) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 1 >/dev/null 2>&1") == 0, "python3");
    std::vector<Bytes> inputs;
    // The lengths straddle SipHash's 8-byte words and the 4096-byte mark, where handling of a
    // partial tail would go wrong.
    for (std::size_t len : {0, 1, 7, 8, 9, 4095, 4096, 4097, 8193, 100000}) {
        Bytes v(len);
        for (std::size_t i = 0; i < len; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + len);
        inputs.push_back(v);
    }
    const auto dir = std::filesystem::temp_directory_path() / ("fingerprint-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string files;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto path = dir / std::to_string(i);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Python opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(inputs[i].data()), inputs[i].size());
        files += " " + path.string();
    }
    // The length goes in front as eight little-endian bytes, which also keeps the empty input from
    // reaching CPython's special case of 0 for empty bytes. The modulo turns Python's signed hash
    // into the unsigned value. Only single quotes appear, as the shell gets the script in double
    // quotes.
    const std::string script =
        "import sys\n"
        "for p in sys.argv[1:]:\n"
        "    d = open(p, 'rb').read()\n"
        "    print(hash(len(d).to_bytes(8, 'little') + d) % 2**64)\n";
    const std::string out = run("PYTHONHASHSEED=0 /usr/bin/python3 -c \"" + script + "\"" + files);
    // Removed before the checks, since a failing ASSERT leaves the test at once.
    std::filesystem::remove_all(dir);
    std::size_t pos = 0;
    for (const Bytes& v : inputs) {
        // One line is printed per file in argument order, so the lines pair up with the inputs.
        const std::size_t eol = out.find('\n', pos);
        ASSERT_NE(eol, std::string::npos) << out;
        std::uint64_t expected = std::stoull(out.substr(pos, eol - pos));
        std::uint64_t ours = fingerprint(v);
        // CPython reports -2 where the hash is -1.
        if (ours == ~std::uint64_t{0}) ours = ~std::uint64_t{1};
        EXPECT_EQ(ours, expected) << v.size();
        pos = eol + 1;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
