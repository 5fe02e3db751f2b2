// Generated GIF files against giflib 5.2's DGifSlurp (the palette index of
// every pixel of the first image) and PIL's first frame.
#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "fixtures.h"
#include "tavrinel-image/gif.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_image;
using namespace image_test;
namespace fs = std::filesystem;

struct Memory {
    const std::vector<std::uint8_t>* data;
    std::size_t pos = 0;
};

int read_memory(GifFileType* g, GifByteType* out, int n) {
    auto* m = static_cast<Memory*>(g->UserData);
    const std::size_t take = std::min<std::size_t>(n, m->data->size() - m->pos);
    std::memcpy(out, m->data->data() + m->pos, take);
    m->pos += take;
    return static_cast<int>(take);
}

TEST(GifPeers, FirstImageIndicesMatchGiflib) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    const auto files = files_in(dir / "gif", ".gif");
    ASSERT_GT(files.size(), 10u);
    for (const auto& f : files) {
        const std::string name = f.filename().string();
        const auto data = read_file(f);
        auto ours = gif::decode(data);
        ASSERT_TRUE(ours) << name << ": " << ours.error();
        Memory m{&data};
        int error = 0;
        GifFileType* g = DGifOpen(&m, read_memory, &error);
        ASSERT_NE(g, nullptr) << name;
        // The cut end code is a stream giflib refuses at the end; its pixels are complete.
        const int slurped = DGifSlurp(g);
        ASSERT_GT(g->ImageCount, 0) << name;
        if (name != "cut-end.gif") EXPECT_EQ(slurped, GIF_OK) << name;
        const SavedImage& first = g->SavedImages[0];
        const GifImageDesc& d = first.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        ASSERT_NE(map, nullptr) << name;
        std::size_t differing = 0;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = first.RasterBits[y * d.Width + x];
                const GifColorType c = map->Colors[index];
                const std::uint8_t* p = ours->rgba.data() + ((std::size_t(d.Top) + y) * ours->width + d.Left + x) * 4;
                differing += p[0] != c.Red || p[1] != c.Green || p[2] != c.Blue;
            }
        }
        EXPECT_EQ(differing, 0u) << name;
        DGifCloseFile(g, &error);
    }
}

// Inside the first image PIL agrees on every byte. Outside it, the decoder
// fills the screen with the global table's background entry (alpha 0 under a
// transparency flag), where PIL fills with its own choice: those pixels are
// checked against that rule instead.
TEST(GifPeers, FirstFrameMatchesPil) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixture_tools(), "cjpeg, exiftool, ImageMagick, python3-pil, pngjs, jpeg-js");
    const fs::path dir = fixture_dir();
    ASSERT_FALSE(dir.empty());
    struct Rect {
        std::uint32_t left, top, w, h;
        std::array<std::uint8_t, 4> outside;
    };
    // The rectangles and background rule the fixture script writes.
    const std::map<std::string, Rect> smaller = {
        {"smaller.gif", {7, 9, 21, 17, {33, (33 * 7 + 3) & 255, 255 - 33, 255}}},
        {"smaller-transparent.gif", {40, 30, 10, 10, {5, (5 * 7 + 3) & 255, 255 - 5, 0}}},
    };
    for (const auto& f : files_in(dir / "gif", ".gif")) {
        const std::string name = f.filename().string();
        auto ours = gif::decode(read_file(f));
        ASSERT_TRUE(ours) << name;
        const auto pil = read_file(f.string() + ".pil");
        const auto eol = std::find(pil.begin(), pil.end(), '\n');
        std::istringstream head(std::string(pil.begin(), eol));
        std::uint32_t w = 0, h = 0;
        head >> w >> h;
        ASSERT_EQ(ours->width, w) << name;
        ASSERT_EQ(ours->height, h) << name;
        const std::uint8_t* theirs = &*(eol + 1);
        ASSERT_EQ(std::size_t(pil.end() - (eol + 1)), ours->rgba.size()) << name;
        const auto rect = smaller.find(name);
        std::size_t differing = 0;
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::size_t at = (std::size_t(y) * w + x) * 4;
                const bool inside =
                    rect == smaller.end() || (x >= rect->second.left && x < rect->second.left + rect->second.w &&
                                              y >= rect->second.top && y < rect->second.top + rect->second.h);
                const std::uint8_t* want = inside ? theirs + at : rect->second.outside.data();
                // PIL gives transparent pixels its own colour; their alpha still agrees.
                const int from = inside && theirs[at + 3] == 0 ? 3 : 0;
                for (int k = from; k < 4; ++k) differing += ours->rgba[at + k] != want[k];
            }
        }
        EXPECT_EQ(differing, 0u) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
