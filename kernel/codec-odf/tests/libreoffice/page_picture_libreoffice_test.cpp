// A tiled page picture read from DOCX, as others see our saves: python-docx
// finds the tiled fill and the same picture bytes in our DOCX as in the
// original, and LibreOffice draws our ODT's pages with the picture's tiles.
// One soffice call for the set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before a command is started on it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The RGB pixels of a binary PPM, as pdftoppm writes it.
struct Ppm {
    std::uint32_t width = 0, height = 0;
    std::string pixels;

    // A missing or malformed file gives an empty `Ppm` of width 0 rather than an error, so callers
    // check the size before they ask for a pixel.
    static Ppm read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        Ppm p;
        std::string magic;
        int depth = 0;
        in >> magic >> p.width >> p.height >> depth;
        // Takes the single whitespace byte that ends the header. Left in, it would become the
        // first pixel byte and shift every channel by one.
        in.get();
        p.pixels.assign(std::istreambuf_iterator<char>(in), {});
        // The product is widened to `size_t` before multiplying so that it can't wrap at 32 bits.
        if (magic != "P6" || depth != 255 || p.pixels.size() < std::size_t{p.width} * p.height * 3) p = {};
        return p;
    }
    // Packs a pixel as 0xRRGGBB. `x` and `y` must lie inside the picture, as nothing is checked
    // here.
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        // Rows follow one another from the top, three bytes a pixel: in a page 596 wide, (6, 6)
        // starts at byte (6 * 596 + 6) * 3 = 10746.
        const std::size_t i = (std::size_t{y} * width + x) * 3;
        // Through `unsigned char` first: where `char` is signed, 0xE9 would otherwise widen to
        // 0xFFFFFFE9 and spill over the other channels.
        auto c = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(pixels[i + k])); };
        return c(0) << 16 | c(1) << 8 | c(2);
    }
};

// Compares channel by channel, each within 24. The two tile colours differ by at least 111 in
// every channel, so no pixel passes for both, and blank white fails against the light one by its
// green, 255 to 212.
bool near(std::uint32_t got, std::uint32_t want) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(a - b) > 24) return false;
    }
    return true;
}

TEST(PagePictureLibreOffice, OurSavesKeepTheTiledPicture) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("soffice --version").status == 0 &&
                                   reference::run("pdftoppm -v").status == 0 && reference::python_has("docx"),
                               "libreoffice-writer-nogui, poppler-utils and python3-docx");
    const fs::path source =
        fs::path(TAVRINEL_SOURCE_DIR) / "kernel" / "codec-ooxml" / "tests" / "corpus" / "data" / "hw-page-picture.docx";
    const std::string original = reference::read_file(source);
    const std::vector<std::uint8_t> bytes(original.begin(), original.end());
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read->settings.page_picture);
    auto docx = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(docx) << docx.error();

    reference::TempDir dir("page-picture");
    write_file(dir.path() / "original.docx", bytes);
    write_file(dir.path() / "ours.docx", *docx);
    write_file(dir.path() / "ours.odt", codec_odf::write::write_odt(*read));

    // The fill's kind, colour and its picture's digest.
    const std::string listed_by_python =
        "/usr/bin/python3 -c \"import docx, hashlib, sys; "
        "d = docx.Document(sys.argv[1]); "
        "v = '{urn:schemas-microsoft-com:vml}'; "
        "r = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'; "
        "f = d.element.find('.//' + v + 'fill'); "
        "print(f.get('type'), d.element.find('.//' + v + 'background').get('fillcolor').lower(), "
        "hashlib.sha256(d.part.related_parts[f.get(r + 'id')].blob).hexdigest())\" ";
    const auto of_original = reference::run(listed_by_python + "'" + (dir.path() / "original.docx").string() + "'");
    const auto of_ours = reference::run(listed_by_python + "'" + (dir.path() / "ours.docx").string() + "'");
    ASSERT_EQ(of_original.status, 0);
    EXPECT_TRUE(of_original.out.starts_with("tile #ffc ")) << of_original.out;
    // The same colour as the original's: our save writes the short form #ffc out in full, so the
    // two lines can't be compared whole.
    EXPECT_TRUE(of_ours.out.starts_with("tile #ffffcc ")) << of_ours.out;
    // From the last space on, only the digest is left.
    EXPECT_EQ(of_ours.out.substr(of_ours.out.find_last_of(' ')),
              of_original.out.substr(of_original.out.find_last_of(' ')));

    // A profile inside the temporary folder keeps the run apart from the user's own settings. A
    // failed conversion shows in the next step, which then has no PDF to draw.
    reference::run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                   " --headless --norestore --convert-to pdf --outdir '" + dir.path().string() + "' '" +
                   (dir.path() / "ours.odt").string() + "'");
    ASSERT_EQ(reference::run("pdftoppm -r 72 -f 1 -l 1 '" + (dir.path() / "ours.pdf").string() + "' '" +
                             (dir.path() / "page").string() + "'")
                  .status,
              0);
    fs::path drawn;
    // pdftoppm adds a page number to the name it is given, so the one drawn page is found by its
    // extension.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".ppm") drawn = e.path();
    const Ppm page = Ppm::read(drawn);
    ASSERT_EQ(page.width, 596u);  // A4 at 72 dpi
    ASSERT_EQ(page.height, 842u);
    // Each 24-point tile is dark on its left half and light on its right,
    // across the margins as under the text.
    const std::uint32_t dark = 0x7A5228, light = 0xE9D4A8;
    struct Spot {
        std::uint32_t x, y, color;
    };
    // The tiles count from the page's corner: 582 is 24 * 24 + 6, in a dark half, and 594 is 24 *
    // 24 + 18, in a light one. Every x is 6 points from the nearest colour change, clear of
    // blurred edges.
    const Spot spots[] = {{6, 6, dark},    {18, 6, light},   {30, 30, dark},
                          {42, 30, light}, {582, 780, dark}, {594, 400, light}};
    for (const Spot& s : spots)
        EXPECT_TRUE(near(page.at(s.x, s.y), s.color)) << s.x << "," << s.y << ": " << std::hex << page.at(s.x, s.y);
}

}  // namespace TAVRINEL_FILE_LOCAL
