// Exports checked by programs that are not ours. One test writes the corpus
// (pages of every kind of item, and the DOCX fixtures laid out), each file
// with the text its runs were given and, for the hand-made pages, the word
// positions and our own renderer's image; tests/pdf_check.py and
// tests/pdf_check.mjs then read the whole set in one call each.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "codec-ooxml/docx/docx.h"
#include "command.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-render/pdf.h"
#include "testing/font_bundle.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace doc = tavrinel_layout::document;
using doc::Length;
using tavrinel_render::raster::MediaTable;
using Bytes = std::vector<std::uint8_t>;

// A point is 12700 EMU, so 300 pt is 3810000. Rounding to the nearest unit, not truncating, keeps
// fractional and negative values such as -27.5 pt exact to half a unit.
Length pt(double points) {
    return Length{static_cast<std::int64_t>(std::llround(points * 12700))};
}

// A file that cannot be opened gives an empty vector, not an error, so it shows up only where the
// bytes are used.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// checker starts. An existing file is replaced.
void write_file(const std::filesystem::path& path, std::string_view data) {
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void write_file(const std::filesystem::path& path, const Bytes& data) {
    write_file(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::filesystem::path source(const std::string& relative) {
    return std::filesystem::path(TAVRINEL_SOURCE_DIR) / relative;
}

using render_test::have;
using render_test::run;

// The text a run's drawn glyphs stand for, its clusters in text order (a
// right-to-left run draws them the other way), without white space.
std::string drawn_text(const doc::Glyphs& run) {
    // The set puts clusters in byte order and keeps one of each, so two glyphs sharing the cluster
    // 0 to 2 of "ab" give "ab" once, whichever is drawn first. Glyph 0 stands for a missing
    // character and is left out, and the range test keeps substr inside the text.
    std::set<doc::ByteRange> clusters;
    for (const doc::PageGlyph& g : run.glyphs)
        if (g.glyph != 0 && g.cluster.first <= g.cluster.second && g.cluster.second <= run.text->size())
            clusters.insert(g.cluster);
    std::string out;
    for (const auto& [start, end] : clusters)
        for (char c : run.text->substr(start, end - start))
            if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Runs in drawing order: left to right on a line, as a reader takes a line
// of a left-to-right paragraph.
std::string drawn_text(std::span<const doc::Page> pages) {
    // Runs, lines and pages are joined with nothing between them, in keeping with the white space
    // dropped from each run.
    std::string out;
    for (const doc::Page& p : pages)
        for (const doc::PageItem& item : p.items)
            if (const auto* run = std::get_if<doc::Glyphs>(&item)) out += drawn_text(*run);
    return out;
}

// Takes the first face of the family that is neither bold nor italic. Null means the store has
// none, so callers must ask for families the bundle holds.
const tavrinel_layout::font::FontFace* face_with(const std::string& family) {
    const auto& store = layout_test::store();
    for (const auto& f : store.faces)
        if (f.family == family && !f.bold && !f.italic) return &f;
    return nullptr;
}

// A font's id is its index in the store's faces, so the pointer must point into that very vector,
// as face_with's does, and not at a copy.
tavrinel_layout::font::FontId id_of(const tavrinel_layout::font::FontFace* face) {
    return static_cast<tavrinel_layout::font::FontId>(face - layout_test::store().faces.data());
}

// One line of glyphs, each with its cluster, laid at the face's advances.
struct Line {
    const tavrinel_layout::font::FontFace* face;
    std::string text;
    std::vector<std::pair<doc::ByteRange, std::uint16_t>> glyphs;
    // In points. The glyphs start at x, and both values also go into the words file.
    double x, baseline;
};

// Turns a Line into a page item and appends its expected word to words, so that what is drawn and
// what the checker looks for come from the same numbers.
doc::Glyphs run_of(const Line& line, double size, std::string& words) {
    doc::Glyphs run;
    run.text = std::make_shared<const std::string>(line.text);
    run.size = pt(size);
    run.baseline = pt(line.baseline);
    run.font = id_of(line.face);
    double x = line.x;
    for (const auto& [cluster, glyph] : line.glyphs) {
        run.glyphs.push_back({cluster, pt(x), pt(0), glyph});
        // Advances are in font units: 1024 in a face of 2048 units per em moves the pen 10 pt at
        // size 20. The pen stays a double, so rounding to EMU does not add up along the line.
        x += line.face->face.advance(glyph) * size / line.face->units_per_em;
    }
    // One line for each run: text, x and baseline, as in "fi 20.000000 40.000000".
    words += drawn_text(run) + " " + std::to_string(line.x) + " " + std::to_string(line.baseline) + "\n";
    return run;
}

// The spans are kept apart from the pages because they are exported to a file of their own, with
// its own words and a marker for the pdf.js check. The media serve the pages alone.
struct Edges {
    std::vector<doc::Page> pages;
    std::vector<doc::Page> spans;
    MediaTable media;
    std::string words, span_words;
};

// Builds the hand-made pages. Their order matters: the test renders the first two for comparison,
// so shapes and pictures must stay ahead of the sharp pictures and the text, which are exported
// only.
Edges edge_pages() {
    Edges e;
    // The file name is the key under which the picture items below look up their bytes, so a new
    // picture has to be added here too.
    for (const char* name : {"alpha.png", "rotated6.jpg", "grey.jpg", "transparent.gif", "rgb.jpg", "cmyk.jpg",
                             "smooth.png", "smooth.jpg", "smooth6.jpg"})
        e.media[name] = {"image", read_file(source(std::string("kernel/tavrinel-pdf/tests/data/") + name))};

    doc::Page shapes;
    shapes.width = pt(300), shapes.height = pt(200);
    // An Affine gives the x axis, the y axis and the origin of a unit square. The turned one has
    // axes (52, 30) and (-30, 52), both about 60 pt long, from (60, 90), so its lowest corner is
    // at (82, 172). The clip ends at y = 160 and cuts that corner off.
    shapes.items = {
        doc::Rect{pt(10), pt(10), pt(80), pt(30), 0x3366CC},
        doc::Ellipse{doc::Outline{pt(3), 0x000000}, 0xFFCC00, pt(110), pt(10), pt(80), pt(50)},
        doc::Ellipse{doc::Outline{pt(2), 0xCC0000}, std::nullopt, pt(210), pt(10), pt(60), pt(60)},
        // A square turned by 30 degrees, filled and outlined, its clip cutting a corner.
        doc::Drawing{doc::Shape{doc::Outline{pt(2), 0x004400}, 0x66CC66, false},
                     doc::Affine{pt(52), pt(30), pt(-30), pt(52), pt(60), pt(90)},
                     doc::Clip{pt(20), pt(90), pt(100), pt(70)}},
        doc::Drawing{doc::Shape{std::nullopt, 0x9933CC, true},
                     doc::Affine{pt(80), pt(0), pt(20), pt(50), pt(150), pt(110)},
                     doc::Clip{pt(0), pt(0), pt(300), pt(200)}},
    };
    e.pages.push_back(std::move(shapes));

    // Smooth pictures near their own size, so that the two renderers' sampling agrees.
    doc::Page pictures;
    pictures.width = pt(300), pictures.height = pt(200);
    // The rectangle comes first so that it lies under the pictures. Crops count in
    // hundred-thousandths: 20000 is a fifth. For the quarter turn the x axis (0, 48) runs down the
    // page and the y axis (-32, 0) to the left, so from (160, 10) the picture fills x 128 to 160
    // and y 10 to 58.
    pictures.items = {
        doc::Rect{pt(0), pt(0), pt(300), pt(200), 0xDDEEFF},
        doc::Image{"smooth.png", pt(10), pt(10), pt(48), pt(32)},
        doc::Image{"smooth6.jpg", pt(70), pt(10), pt(32), pt(48)},
        // Passed through, cropped by a fifth on the left and a tenth at the bottom, turned a quarter.
        doc::Drawing{doc::Picture{"smooth.jpg", {20000, 0, 0, 10000}, true},
                     doc::Affine{pt(0), pt(48), pt(-32), pt(0), pt(160), pt(10)},
                     doc::Clip{pt(0), pt(0), pt(300), pt(200)}},
        // Turned by 30 degrees and clipped.
        doc::Drawing{doc::Picture{"smooth.png", {0, 0, 0, 0}, false},
                     doc::Affine{pt(41.57), pt(24), pt(-16), pt(27.71), pt(200), pt(100)},
                     doc::Clip{pt(180), pt(100), pt(60), pt(40)}},
    };
    e.pages.push_back(std::move(pictures));

    doc::Page sharp;
    sharp.width = pt(300), sharp.height = pt(200);
    // This page is not compared with our own image. The clip of grey.jpg, 230 to 270 across and
    // 130 to 170 down, takes 10 pt off each side of a picture that spans 220 to 280 and 120 to
    // 180.
    sharp.items = {
        doc::Image{"alpha.png", pt(10), pt(10), pt(60), pt(60)},
        doc::Image{"rotated6.jpg", pt(90), pt(10), pt(40), pt(80)},
        doc::Image{"transparent.gif", pt(150), pt(10), pt(90), pt(30)},
        doc::Drawing{doc::Picture{"rgb.jpg", {20000, 0, 0, 10000}, true},
                     doc::Affine{pt(0), pt(80), pt(-120), pt(0), pt(180), pt(100)},
                     doc::Clip{pt(0), pt(0), pt(300), pt(200)}},
        doc::Drawing{doc::Picture{"grey.jpg", {0, 0, 0, 0}, false},
                     doc::Affine{pt(60), pt(0), pt(0), pt(60), pt(220), pt(120)},
                     doc::Clip{pt(230), pt(130), pt(40), pt(40)}},
        doc::Drawing{doc::Picture{"cmyk.jpg", {0, 0, 0, 0}, false},
                     doc::Affine{pt(30), pt(0), pt(0), pt(30), pt(20), pt(120)},
                     doc::Clip{pt(0), pt(0), pt(300), pt(200)}},
    };
    e.pages.push_back(std::move(sharp));

    const auto* sans = face_with("Liberation Sans");
    const auto* emoji = face_with("Noto Emoji");
    auto g = [](const tavrinel_layout::font::FontFace* f, char32_t c) { return f->face.glyph_index(c); };
    doc::Page text;
    text.width = pt(300), text.height = pt(300);
    // A cluster is a byte range of the line's UTF-8 text: U+FB01 covers both letters of "fi", and
    // the emoji all four of its bytes. The second line starts without glyphs and gets them below.
    std::vector<Line> lines = {
        {sans, "fi", {{{0, 2}, g(sans, 0xFB01)}}, 20, 40},
        {sans, "Привет", {}, 20, 80},
        {emoji, "\xF0\x9F\x98\x80", {{{0, 4}, g(emoji, 0x1F600)}}, 20, 120},
    };
    const char32_t privet[] = {0x41F, 0x440, 0x438, 0x432, 0x435, 0x442};
    // Each of these Cyrillic letters takes two bytes, so the letter at i = 1 has the cluster 2 to
    // 4. The index 1 is tied to the line's place in the list above.
    for (std::size_t i = 0; i < 6; ++i) lines[1].glyphs.push_back({{2 * i, 2 * i + 2}, g(sans, privet[i])});
    for (const Line& line : lines) text.items.push_back(run_of(line, 20, e.words));
    e.pages.push_back(std::move(text));

    // Clusters whose glyphs cannot give their text back, so ActualText does.
    doc::Page spans;
    spans.width = pt(300), spans.height = pt(300);
    // The words keep the source text whatever glyph is drawn: the second line expects "ffi" at 20,
    // 80 though its glyph is the one used for "fi". In the last, a base letter and a combining
    // accent share the two bytes of one character.
    const std::vector<Line> span_lines = {
        {sans, "fi", {{{0, 2}, g(sans, 0xFB01)}}, 20, 40},
        // The ligature glyph again, for another text.
        {sans, "ffi", {{{0, 3}, g(sans, 0xFB01)}}, 20, 80},
        // Drawn in reverse, as a right-to-left shaper would.
        {sans, "ab", {{{0, 2}, g(sans, 'b')}, {{0, 2}, g(sans, 'a')}}, 20, 120},
        {sans, "\xC3\xA9", {{{0, 2}, g(sans, 'e')}, {{0, 2}, g(sans, 0x301)}}, 20, 160},
    };
    for (const Line& line : span_lines) spans.items.push_back(run_of(line, 20, e.span_words));
    e.spans.push_back(std::move(spans));
    return e;
}

// Writes name.pdf and the expected name.txt side by side. A failed ASSERT leaves only this helper,
// so the test carries on with the next export, without files for this name.
void export_to(const std::filesystem::path& dir, const std::string& name, const std::vector<doc::Page>& pages,
               const MediaTable& media, const std::optional<std::string>& title) {
    // The date is fixed, not taken from the clock, so that it cannot make the two exports below
    // differ.
    const tavrinel_render::pdf::PdfOptions options{title, "ru-RU", tavrinel_render::pdf::Date{2026, 12, 20}};
    const auto one = tavrinel_render::pdf::export_pdf(layout_test::store(), media, pages, options);
    ASSERT_TRUE(one) << name << ": " << one.error().display();
    const auto two = tavrinel_render::pdf::export_pdf(layout_test::store(), media, pages, options);
    ASSERT_TRUE(two);
    EXPECT_EQ(one->bytes, two->bytes) << name << ": two exports differ";
    write_file(dir / (name + ".pdf"), one->bytes);
    write_file(dir / (name + ".txt"), drawn_text(pages));
}

// Our renderer's image of each page at 72 dpi, for pdf_check.py to hold
// pdftoppm's against.
void render_to(const std::filesystem::path& dir, const std::string& name, const std::vector<doc::Page>& pages,
               const MediaTable& media) {
    tavrinel_render::raster::GlyphCache cache;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // At 72 dpi a point is a pixel, so 300 pt gives 300. The division drops any part of a
        // point.
        const auto w = static_cast<std::uint32_t>(pages[i].width.emu / 12700);
        const auto h = static_cast<std::uint32_t>(pages[i].height.emu / 12700);
        auto target = tavrinel_raster::pixmap::Pixmap::create(w, h);
        ASSERT_TRUE(target);
        tavrinel_render::raster::draw_page(layout_test::store(), media, 0, pages[i], 72.0f, cache, target->as_mut());
        // Pages count from 1 in the file name: the first of "edges" is edges-1.ours.png.
        write_file(dir / (name + "-" + std::to_string(i + 1) + ".ours.png"), target->encode_png());
    }
}

std::vector<std::filesystem::path> docx_fixtures() {
    std::vector<std::filesystem::path> out;
    for (const char* folder : {"kernel/codec-ooxml/tests/data/docx", "kernel/codec-ooxml/tests/data/drawing"})
        for (const auto& entry : std::filesystem::directory_iterator(source(folder)))
            if (entry.path().extension() == ".docx") out.push_back(entry.path());
    // Directory iteration has no set order. Sorting makes exports and their failures come in the
    // same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PdfReference, ExportsPassTheCheckers) {
    REQUIRE_BUNDLE();
    TAVRINEL_REQUIRE_REFERENCE(have("command -v qpdf && command -v pdftoppm && command -v gs && /usr/bin/python3 -c "
                                    "'import pikepdf, lxml, fontTools, PIL'"),
                               "qpdf, poppler-utils, ghostscript, python3-pikepdf, python3-lxml, python3-fonttools");
    tavrinel_testing::TempDir dir("pdf-reference");

    const Edges edges = edge_pages();
    // The title holds Cyrillic letters and the characters & and <, which need escaping wherever it
    // is written as XML.
    export_to(dir.path(), "edges", edges.pages, edges.media, "Края & <случаи>");
    write_file(dir / "edges.words", edges.words);
    // These are the first pages of the exported file, so image numbers 1 and 2 match its page
    // numbers.
    render_to(dir.path(), "edges", {edges.pages[0], edges.pages[1]}, edges.media);
    export_to(dir.path(), "actualtext", edges.spans, {}, "actualtext");
    write_file(dir / "actualtext.words", edges.span_words);
    // pdf.js's text content does not read ActualText.
    write_file(dir / "actualtext.pdfjs-no-text", "");
    // A document with no pages and no title must export too, and pass the same checkers.
    export_to(dir.path(), "empty", {}, {}, std::nullopt);

    std::size_t docx = 0;
    // The stem names the output, so it must be unique across both folders and differ from edges,
    // actualtext and empty, or one export would overwrite another.
    for (const auto& path : docx_fixtures()) {
        const auto document = codec_ooxml::docx::read_docx(read_file(path));
        ASSERT_TRUE(document) << path;
        const auto laid = doc::layout_document_with_outline(layout_test::store(), *document);
        export_to(dir.path(), path.stem().string(), laid.pages, document->media, path.stem().string());
        ++docx;
    }
    // Without this, folders with no fixtures in them would pass, the loop having nothing to do.
    EXPECT_GE(docx, 10u);

    std::string output;
    const int status = run(
        "/usr/bin/python3 " + source("kernel/tavrinel-render/tests/pdf_check.py").string() + " " + dir.path().string(),
        output);
    EXPECT_EQ(status, 0) << output;

    // Without the pdf.js package this check is left out on a developer's machine, but under CI it
    // runs regardless, so a package absent there fails the test instead of going unnoticed.
    const bool pdfjs = std::filesystem::exists(std::string(TAVRINEL_DEPS_DIR) + "/node_modules/pdfjs-dist");
    if (pdfjs || tavrinel_testing::running_under_ci()) {
        output.clear();
        const int js = run("node " + source("kernel/tavrinel-render/tests/pdf_check.mjs").string() + " " +
                               TAVRINEL_DEPS_DIR + " " + dir.path().string(),
                           output);
        EXPECT_EQ(js, 0) << output;
    }
    // The checkers' results are tested with EXPECT, so a failed check still gets here and its
    // files can be kept for inspection.
    if (std::getenv("TAVRINEL_KEEP_PDF")) {
        std::filesystem::copy(
            dir.path(), std::getenv("TAVRINEL_KEEP_PDF"),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
