// Pictures inside a floating VML group, as LibreOffice prints them: each
// picture of the fixture (one inline, one floating, a group of two) is drawn
// in its own colour, and the page picture of LibreOffice's PDF of the file
// and of our save shows each colour where our reader places it, within a
// point. One soffice call for both files.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "libreoffice.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
namespace fs = std::filesystem;
using offcrypto_test::quote;

constexpr int DPI = 144;
constexpr double PX_PER_PT = DPI / 72.0;

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// A binary PPM ("P6", 8 bits) read whole.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

std::optional<Image> read_ppm(const fs::path& path) {
    const auto bytes = offcrypto_test::read_file(path);
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int maxval = 0;
    Image image;
    if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
    const size_t start = size_t(in.tellg()) + 1;
    const size_t size = size_t(image.width) * size_t(image.height) * 3;
    if (bytes.size() < start + size) return std::nullopt;
    image.rgb.assign(bytes.begin() + long(start), bytes.begin() + long(start + size));
    return image;
}

// The points the pixels of the colour cover, give or take the edge blending.
std::optional<Box> box_of(const Image& image, std::array<int, 3> colour) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            if (std::abs(p[0] - colour[0]) < 40 && std::abs(p[1] - colour[1]) < 40 && std::abs(p[2] - colour[2]) < 40) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    if (x1 < 0) return std::nullopt;
    return Box{x0 / PX_PER_PT, y0 / PX_PER_PT, (x1 + 1 - x0) / PX_PER_PT, (y1 + 1 - y0) / PX_PER_PT};
}

struct Shown {
    std::string media;
    std::array<int, 3> colour;
};

// The fixture's colours, as make_corpus.py paints them.
const Shown COLOURS[] = {{"word/media/image1.png", {230, 20, 20}},
                         {"word/media/image2.png", {20, 200, 20}},
                         {"word/media/image3.png", {20, 20, 230}},
                         {"word/media/image4.png", {250, 150, 0}}};

TEST(VmlGroupPeers, LibreOfficePrintsEachPictureWhereWePlaceIt) {
    TAVRINEL_REQUIRE_REFERENCE(
        offcrypto_test::run("command -v soffice >/dev/null") && offcrypto_test::run("command -v pdftoppm >/dev/null"),
        "libreoffice-writer-nogui and poppler-utils");
    const fs::path source = fs::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-vml-group.docx";
    const auto bytes = offcrypto_test::read_file(source);
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();

    const fs::path root = offcrypto_test::scratch() / "vml-group";
    fs::create_directories(root / "pdf");
    offcrypto_test::write_file(root / "original.docx", bytes);
    offcrypto_test::write_file(root / "ours.docx", *saved);
    ASSERT_TRUE(libreoffice::convert({root / "original.docx", root / "ours.docx"}, "pdf", root / "pdf"));

    std::map<std::string, const Inline::Picture*> placed;
    for (const Block& b : read->sections.at(0).blocks)
        if (const auto* p = b.paragraph())
            for (const Inline& i : p->inlines)
                if (const auto* pic = i.as<Inline::Picture>()) placed[pic->media] = pic;
    ASSERT_EQ(placed.size(), 4u) << "one inline, one floating and the group's two";

    for (const std::string name : {"original", "ours"}) {
        SCOPED_TRACE(name);
        const fs::path pdf = root / "pdf" / (name + ".pdf");
        ASSERT_TRUE(offcrypto_test::run("pdftoppm -r " + std::to_string(DPI) + " -singlefile " + quote(pdf.string()) +
                                        " " + quote((root / name).string())));
        const auto image = read_ppm(root / (name + ".ppm"));
        ASSERT_TRUE(image);
        for (const Shown& s : COLOURS) {
            SCOPED_TRACE(s.media);
            const auto box = box_of(*image, s.colour);
            ASSERT_TRUE(box) << "LibreOffice shows the picture";
            const Inline::Picture& pic = *placed.at(s.media);
            const auto pt = [](Length l) { return double(l.emu) / 12700; };
            EXPECT_NEAR(box->width, pt(pic.width), 1.0);
            EXPECT_NEAR(box->height, pt(pic.height), 1.0);
            // The fixture's floating pictures are placed from the page's corner.
            if (pic.anchor) {
                EXPECT_NEAR(box->x, pt(pic.anchor->x), 1.0);
                EXPECT_NEAR(box->y, pt(pic.anchor->y), 1.0);
            }
        }
    }
}

// A group of a picture and a text box holding a paragraph and a picture:
// python-docx finds the box's text and counts the pictures of the file and
// of our save alike, as many as our model holds, and LibreOffice prints
// both pictures, the group's where we place it and the box's inside our box
// (it fills the box with it, and shows no text beside a picture there).
TEST(VmlGroupPeers, TextBoxOfAGroupAsOthersSeeIt) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v soffice >/dev/null") &&
                                   offcrypto_test::run("command -v pdftoppm >/dev/null") &&
                                   offcrypto_test::run("/usr/bin/python3 -c 'import docx'"),
                               "libreoffice-writer-nogui, poppler-utils and python3-docx");
    const fs::path source = fs::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-vml-group-text-box.docx";
    const auto bytes = offcrypto_test::read_file(source);
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();

    const Inline::Picture* group_picture = nullptr;
    const Shape* box = nullptr;
    for (const Block& b : read->sections.at(0).blocks)
        if (const auto* p = b.paragraph())
            for (const Inline& i : p->inlines) {
                if (const auto* pic = i.as<Inline::Picture>()) group_picture = pic;
                if (const auto* shape = i.as<Inline::Shape>()) box = shape->shape.get();
            }
    ASSERT_TRUE(group_picture && box);
    size_t in_box = 0;
    for (const Block& b : box->blocks)
        for (const Inline& i : b.paragraph()->inlines) in_box += i.as<Inline::Picture>() != nullptr;
    ASSERT_EQ(in_box, 1u);

    const fs::path root = offcrypto_test::scratch() / "vml-group-text-box";
    fs::create_directories(root / "pdf");
    offcrypto_test::write_file(root / "original.docx", bytes);
    offcrypto_test::write_file(root / "ours.docx", *saved);
    ASSERT_TRUE(libreoffice::convert({root / "original.docx", root / "ours.docx"}, "pdf", root / "pdf"));

    const auto pt = [](Length l) { return double(l.emu) / 12700; };
    for (const std::string name : {"original", "ours"}) {
        SCOPED_TRACE(name);
        const fs::path docx = root / (name + ".docx");
        const fs::path count = root / (name + ".count");
        ASSERT_TRUE(
            offcrypto_test::run("/usr/bin/python3 -c \"import docx, sys; b = docx.Document(sys.argv[1]).element.body; "
                                "print(sum(1 for e in b.iter() if str(e.tag).endswith('}imagedata')), "
                                "[''.join(t.text for t in x.iter() if str(t.tag).endswith('}t')) for x in b.iter() "
                                "if str(x.tag).endswith('}txbxContent')])\" " +
                                quote(docx.string()) + " > " + quote(count.string())));
        const auto counted = offcrypto_test::read_file(count);
        EXPECT_EQ(std::string(counted.begin(), counted.end()), "2 ['Caption in the box']\n")
            << "the group's picture and the box's, and the box's text";

        const fs::path pdf = root / "pdf" / (name + ".pdf");

        ASSERT_TRUE(offcrypto_test::run("pdftoppm -r " + std::to_string(DPI) + " -singlefile " + quote(pdf.string()) +
                                        " " + quote((root / name).string())));
        const auto image = read_ppm(root / (name + ".ppm"));
        ASSERT_TRUE(image);
        const auto red = box_of(*image, {230, 20, 20});
        ASSERT_TRUE(red) << "the group's picture";
        EXPECT_NEAR(red->x, pt(group_picture->anchor->x), 1.0);
        EXPECT_NEAR(red->y, pt(group_picture->anchor->y), 1.0);
        EXPECT_NEAR(red->width, pt(group_picture->width), 1.0);
        const auto blue = box_of(*image, {20, 20, 230});
        ASSERT_TRUE(blue) << "the box's picture";
        EXPECT_GE(blue->x, pt(box->anchor->x) - 1);
        EXPECT_GE(blue->y, pt(box->anchor->y) - 1);
        EXPECT_LE(blue->x + blue->width, pt(box->anchor->x) + pt(box->width) + 1);
        EXPECT_LE(blue->y + blue->height, pt(box->anchor->y) + pt(box->height) + 1);
    }
}

// A text box that defines its shape type, written back as a DrawingML
// anchor, then a kept group whose boxes name that type: LibreOffice fills
// the group's boxes in our save as in the file (without the type's
// definition it draws their text alone, with no box around it).
TEST(VmlGroupPeers, AGroupKeepsTheShapeTypesOfEarlierDrawings) {
    TAVRINEL_REQUIRE_REFERENCE(
        offcrypto_test::run("command -v soffice >/dev/null") && offcrypto_test::run("command -v pdftoppm >/dev/null"),
        "libreoffice-writer-nogui and poppler-utils");
    const fs::path source = fs::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-vml-after-anchors.docx";
    const auto bytes = offcrypto_test::read_file(source);
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();

    const fs::path root = offcrypto_test::scratch() / "vml-after-anchors";
    fs::create_directories(root / "pdf");
    offcrypto_test::write_file(root / "original.docx", bytes);
    offcrypto_test::write_file(root / "ours.docx", *saved);
    ASSERT_TRUE(libreoffice::convert({root / "original.docx", root / "ours.docx"}, "pdf", root / "pdf"));
    for (const std::string name : {"original", "ours"}) {
        SCOPED_TRACE(name);
        const fs::path pdf = root / "pdf" / (name + ".pdf");
        ASSERT_TRUE(offcrypto_test::run("pdftoppm -r " + std::to_string(DPI) + " -singlefile " + quote(pdf.string()) +
                                        " " + quote((root / name).string())));
        const auto image = read_ppm(root / (name + ".ppm"));
        ASSERT_TRUE(image);
        // The boxes' fill reaches the group's foot (400 pt down) and its
        // right side (372 pt across) only when the group's boxes are drawn.
        const auto filled = box_of(*image, {255, 255, 204});
        ASSERT_TRUE(filled);
        EXPECT_NEAR(filled->y + filled->height, 400, 2);
        EXPECT_NEAR(filled->x + filled->width, 372, 2);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
