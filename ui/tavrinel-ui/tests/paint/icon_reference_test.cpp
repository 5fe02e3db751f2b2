// The built-in icons as the painter draws them against librsvg (over cairo)
// rendering the same bodies: a sheet of all of them, one run per size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/paint/painter.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::paint;
namespace fs = std::filesystem;

// The sheet's layout, the painter's loop and the icon named in a failure all divide by this count,
// so entry 10 lies in column 1 of row 1 for each of them.
constexpr int columns = 9;

// Filled shapes are filled only, as the painter draws them.
std::string reference_body(std::string_view body) {
    std::string out(body);
    // The inserted text is 14 characters long, so stepping on by 14 lands on the same fill again
    // and the loop's own 6 go past it; without the 14 the search would find that fill forever.
    for (std::size_t at = 0; (at = out.find("fill=\"", at)) != std::string::npos; at += 6)
        if (out.compare(at, 12, "fill=\"none\"") != 0) out.insert(at, "stroke=\"none\" "), at += 14;
    return out;
}

TEST(IconReference, SheetMatchesLibrsvg) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("rsvg-convert --version >/dev/null 2>&1") == 0 &&
                                   std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0,
                               "rsvg-convert (librsvg2-bin) and python3-pil");
    // The icons, then the marks drawn for symbols in interface texts.
    std::vector<IconSource> table(icon_table().begin(), icon_table().end());
    table.insert(table.end(), mark_table().begin(), mark_table().end());
    for (int size : {20, 40}) {
        // A cell leaves 4 pixels on each side of its icon: at size 20 a cell is 28 and the sheet
        // 252 wide. Adding columns - 1 rounds the rows up, so 80 entries would take 9.
        const int cell = size + 8, rows = static_cast<int>((table.size() + columns - 1) / columns);
        const int width = columns * cell, height = rows * cell;
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                          "\" height=\"" + std::to_string(height) + "\">";
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int x = static_cast<int>(i % columns) * cell + 4, y = static_cast<int>(i / columns) * cell + 4;
            // The nested viewBox stretches 20 units over the size, so the stroke of 1.5 is 3
            // pixels wide at size 40.
            svg += "<svg x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                   std::to_string(size) + "\" height=\"" + std::to_string(size) +
                   "\" viewBox=\"0 0 20 20\"><g fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\">" +
                   reference_body(table[i].body) + "</g></svg>";
        }
        svg += "</svg>";
        // The process id and the size keep runs side by side from writing over each other's files.
        const fs::path dir =
            fs::path(testing::TempDir()) / ("icons-" + std::to_string(::getpid()) + "-" + std::to_string(size));
        fs::create_directories(dir);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the converter reads the file.
        std::ofstream(dir / "sheet.svg") << svg;
        // Pillow turns the PNG into bare RGBA bytes, so the test needs no decoder; with && a
        // failure of either program shows in the exit status.
        const std::string cmd = "rsvg-convert '" + (dir / "sheet.svg").string() + "' -o '" +
                                (dir / "sheet.png").string() + "' && /usr/bin/python3 -c \"import sys; " +
                                "from PIL import Image; open(sys.argv[2], 'wb').write(Image.open(sys.argv[1])." +
                                "convert('RGBA').tobytes())\" '" + (dir / "sheet.png").string() + "' '" +
                                (dir / "sheet.rgba").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream raw(dir / "sheet.rgba", std::ios::binary);
        const std::vector<std::uint8_t> want{std::istreambuf_iterator<char>(raw), {}};
        // Everything below indexes want by width and height, so a short or missing file has to
        // stop the test here.
        ASSERT_EQ(want.size(), static_cast<std::size_t>(width) * height * 4);

        Pixmap canvas = *Pixmap::create(width, height);
        Icons icons;
        MaskCache masks;
        Painter painter{{}, canvas, ui_test::fonts(), icons, masks, 1};
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The row is a whole-number division before the cast. The painter takes the icon's
            // centre where the sheet took its corner, hence the half size added.
            const float x = static_cast<float>(i % columns) * cell + 4, y = static_cast<float>(i / columns) * cell + 4;
            painter.icon(table[i].name, x + size / 2.0f, y + size / 2.0f, static_cast<float>(size), {0, 0, 0, 255});
        }
        // Black ink leaves nothing in the colour bytes, so alpha alone is compared.
        auto alpha = [&](const std::uint8_t* px, int x, int y) { return px[(y * width + x) * 4 + 3]; };
        int worst = 0, wrong_solid = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int theirs = alpha(want.data(), x, y), mine = alpha(canvas.data().data(), x, y);
                // Wholly inside or outside: the reference's pixel and all its neighbours agree.
                bool solid = theirs == 0 || theirs == 255;
                for (int dy = -1; dy <= 1 && solid; ++dy)
                    for (int dx = -1; dx <= 1 && solid; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < width && ny < height)
                            solid = alpha(want.data(), nx, ny) == theirs;
                    }
                if (solid) {
                    // Each wrong pixel is counted, but only the first five of a size are printed.
                    if (mine != theirs && ++wrong_solid <= 5)
                        ADD_FAILURE() << "size " << size << " icon " << table[(y / cell) * columns + x / cell].name
                                      << " at " << x << ',' << y << ": " << mine << " vs " << theirs;
                } else {
                    worst = std::max(worst, std::abs(mine - theirs));
                }
            }
        EXPECT_EQ(wrong_solid, 0);
        // Boundary pixels: two scan converters and two stroke outlines.
        EXPECT_LE(worst, 32) << "size " << size;
        std::ofstream(dir / "ours.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(canvas.encode_png().data()), canvas.encode_png().size());
        RecordProperty("worst_boundary_" + std::to_string(size), worst);
        std::printf("icons at %d px: largest boundary difference %d of 255\n", size, worst);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
