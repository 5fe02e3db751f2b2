// The built-in templates' pictures: the shipped rows and the cache over them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "python.h"
#include "tavrinel-hub/model/template_gallery.h"
#include "tavrinel-hub/model/template_thumbs.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
namespace thumbs = template_thumbs;

// Ends in a slash, so callers can append a file name or a pattern directly.
const std::string THUMBS_DIR = std::string(TAVRINEL_HUB_TESTS_DIR) + "/../model/thumbs/";

// The default-made second iterator marks the end of the stream. A file that cannot be opened gives
// an empty vector, which then fails the comparison with a non-empty picture.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TemplateThumbs, EveryBuiltInKeyHasItsShippedPicture) {
    const auto rows = thumbs::rows();
    ASSERT_EQ(rows.size(), 60u);
    // Text keys first, sheet keys after them: the shipped rows must keep this same order, since
    // they are compared index by index.
    std::vector<std::string_view> keys;
    for (const auto& t : template_gallery::write_templates()) keys.push_back(t.id);
    for (const auto& t : template_gallery::sheet_templates()) keys.push_back(t.id);
    // Stops the test before the loop could read keys past their end.
    ASSERT_EQ(keys.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].app, i < 30 ? "write" : "vizaza");
        EXPECT_EQ(rows[i].name, keys[i]);
        // The row carries the picture of its own name, not a neighbour's.
        const auto expected =
            file_bytes(THUMBS_DIR + std::string(rows[i].app) + "-" + std::string(rows[i].name) + ".png");
        // The form with four iterators compares lengths as well, so a truncated row fails.
        EXPECT_TRUE(std::equal(rows[i].png.begin(), rows[i].png.end(), expected.begin(), expected.end()));
    }
}

TEST(TemplateThumbs, ShippedPicturesAre360By180RgbForPil) {
    // Pillow serves as a second decoder, independent of the program's own. With -c, the directory
    // arrives as sys.argv[1].
    const auto r = run("/usr/bin/python3", {"-c", R"(
import glob, sys
from PIL import Image
names = sorted(glob.glob(sys.argv[1] + "*.png"))
bad = []
for n in names:
    im = Image.open(n)
    if im.format != "PNG" or im.size != (360, 180) or im.mode != "RGB" or im.info.get("interlace"):
        bad.append((n, im.format, im.size, im.mode))
print(len(names), bad)
)",
                                            THUMBS_DIR});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count covers the whole directory, so a picture without a row would fail here too; the
    // empty list means no misfits.
    EXPECT_EQ(r.out, "60 []\n");
}

TEST(TemplateThumbs, GetFromTheProgramsRows) {
    struct Row {
        std::uint8_t kind;
        std::string_view name;
        bool found;
    };
    const Row rows[] = {
        {template_gallery::APP_WRITE, "business-letter", true},
        {template_gallery::APP_WRITE, "reconciliation-act-a4", true},
        {template_gallery::APP_SHEETS, "budget", true},
        {template_gallery::APP_SHEETS, "subscriptions", true},
        // A key of the other program, a case change, a stray space, the blank card.
        {template_gallery::APP_SHEETS, "business-letter", false},
        {template_gallery::APP_WRITE, "Business-letter", false},
        {template_gallery::APP_WRITE, "budget ", false},
        {template_gallery::APP_WRITE, "", false},
        {template_gallery::APP_SLIDES, "budget", false},
        {200, "budget", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto before = thumbs::searches();
        const auto first = thumbs::get(r.kind, r.name);
        const auto searched = thumbs::searches();
        // At most one, not exactly one: an earlier request for the same key may already have left
        // its answer in the shared cache.
        EXPECT_LE(searched - before, 1u);
        ASSERT_EQ(first != nullptr, r.found);
        if (first) {
            EXPECT_EQ(first->width(), thumbs::WIDTH);
            EXPECT_EQ(first->height(), thumbs::HEIGHT);
        }
        // Asked again: the kept answer, no second search.
        EXPECT_EQ(thumbs::get(r.kind, r.name), first);
        // Holds for failed lookups too: a null answer is kept like a picture.
        EXPECT_EQ(thumbs::searches(), searched);
    }
}

TEST(TemplateThumbs, DamagedRowsGiveNothingAndAreKept) {
    const auto good = thumbs::rows()[0].png;
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<std::uint8_t> flipped(good.begin(), good.end());
    // A PNG has 8 signature bytes, then 4 of length and 4 of type, so the width fills bytes 16 to
    // 19, high byte first. 360 is 0x0168; flipping byte 18 turns 01 into FE, and 0xFE68 is 65,128.
    flipped[18] ^= 0xFF;  // the width in the header: 65,128 columns the data cannot fill
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t> text = {'G', 'I', 'F', '8'};
    const thumbs::Row rows[] = {
        {"write", "whole", good}, {"write", "cut", cut},   {"write", "flipped", flipped},
        {"write", "empty", none}, {"write", "text", text},
    };
    // A cache of its own over these rows, so its counter is independent of the one behind
    // thumbs::get.
    thumbs::Cache cache(rows);
    struct Row {
        std::string_view name;
        bool found;
    };
    for (const Row r : {Row{"whole", true}, Row{"cut", false}, Row{"flipped", false}, Row{"empty", false},
                        Row{"text", false}, Row{"missing", false}}) {
        SCOPED_TRACE(r.name);
        const auto before = cache.searches();
        // Kind 0 selects the rows whose app is "write".
        EXPECT_EQ(cache.get(0, r.name) != nullptr, r.found);
        EXPECT_EQ(cache.get(0, r.name) != nullptr, r.found);
        // Two requests cost one search, for damaged pictures and for a name that has no row alike.
        EXPECT_EQ(cache.searches(), before + 1);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
