// The office fixtures (tests/data/office) beside LibreOffice's PDFs of them,
// all converted in one soffice call with a profile of this run: each line's
// advance width as pdftotext -bbox-layout measures it, the faces embedded,
// the page count of a long file in a serif face, the page colour of the
// files and of our saves of them, and the labels and indents of a list ten
// levels deep.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "command.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-render/pdf.h"
#include "testing/font_bundle.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace doc = tavrinel_layout::document;
namespace tm = tavrinel_text_model;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string output_of(const std::string& command) {
    std::string out;
    render_test::run(command, out);
    return out;
}

// The fixture's file under a name of its own: soffice names each PDF after
// its source, and a DOCX and an ODT share a stem.
struct Source {
    std::string fixture, name;
};
const Source SOURCES[] = {
    {"three-fonts.docx", "three-fonts.docx"},   {"theme-fonts.docx", "theme-fonts.docx"},
    {"long-serif.docx", "long-serif.docx"},     {"page-color.docx", "page-color.docx"},
    {"three-fonts.odt", "three-fonts-odt.odt"}, {"page-color.odt", "page-color-odt.odt"},
    {"ten-levels.odt", "ten-levels.odt"},
};

tm::Document read_document(const std::string& name, const Bytes& bytes) {
    if (name.ends_with(".odt")) {
        auto got = codec_odf::read::read_odt(bytes);
        EXPECT_TRUE(got) << name;
        return got ? std::move(got->document) : tm::Document{};
    }
    auto got = codec_ooxml::docx::read_docx(bytes);
    EXPECT_TRUE(got) << name;
    return got ? std::move(*got) : tm::Document{};
}

// Every file laid out and exported by us into ours/, and our saves of the
// coloured and listed files beside the sources; then LibreOffice's PDFs of
// all in lo/.
struct Conversion {
    tavrinel_testing::TempDir dir{"office-peers"};
    std::map<std::string, std::size_t> our_pages;
    bool converted = false;

    Conversion() {
        fs::create_directories(dir / "ours");
        fs::create_directories(dir / "lo");
        std::vector<fs::path> files;
        for (const Source& s : SOURCES) {
            const Bytes bytes =
                read_file(fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-render/tests/data/office" / s.fixture);
            write_file(dir / s.name, bytes);
            files.push_back(dir / s.name);
            const tm::Document d = read_document(s.name, bytes);
            const auto laid = doc::layout_document_with_outline(layout_test::store(), d);
            our_pages[stem(s.name)] = laid.pages.size();
            auto pdf = tavrinel_render::pdf::export_pdf(layout_test::store(), d.media, laid.pages, {});
            EXPECT_TRUE(pdf) << s.name;
            if (pdf) write_file(dir / "ours" / (stem(s.name) + ".pdf"), pdf->bytes);
            if (s.name == "page-color.docx") {
                auto saved = codec_ooxml::docx_write::write_docx_checked(d);
                EXPECT_TRUE(saved);
                if (saved)
                    write_file(dir / "page-color-saved.docx", *saved), files.push_back(dir / "page-color-saved.docx");
            }
            if (s.name == "page-color-odt.odt" || s.name == "ten-levels.odt") {
                const fs::path saved = dir / (stem(s.name) + "-saved.odt");
                write_file(saved, codec_odf::write::write_odt(d));
                files.push_back(saved);
            }
        }
        // A profile of this run, made once, so no conversion starts from a half-made one.
        const fs::path profile = dir / "profile";
        std::string line = "soffice -env:UserInstallation=file://" + profile.string() +
                           " --headless --convert-to pdf --outdir " + quote(dir / "lo");
        for (const fs::path& f : files) line += " " + quote(f);
        std::string ignored;
        converted = render_test::run(line, ignored) == 0;
    }

    static std::string stem(const std::string& name) { return fs::path(name).stem().string(); }
    fs::path ours(const std::string& stem) const { return dir / "ours" / (stem + ".pdf"); }
    fs::path lo(const std::string& stem) const { return dir / "lo" / (stem + ".pdf"); }
};

bool have_tools() {
    return render_test::have(
        "command -v soffice && command -v pdftotext && command -v pdffonts && command -v "
        "pdftoppm && command -v pdfinfo");
}

Conversion& run_once() {
    // Destroyed at exit, and its folder with it.
    static Conversion r;
    return r;
}

#define REQUIRE_PEERS()                                                                         \
    do {                                                                                        \
        REQUIRE_BUNDLE();                                                                       \
        TAVRINEL_REQUIRE_REFERENCE(have_tools(), "libreoffice-writer-nogui and poppler-utils"); \
        ASSERT_TRUE(run_once().converted) << "soffice converted the files";                     \
    } while (0)

struct Line {
    double x0 = 0, x1 = 0, y0 = 0;
    std::string text;
};

// The lines of the PDF's first page as pdftotext -bbox-layout finds them, top
// to bottom, their words joined by single spaces.
std::vector<Line> lines_of(const fs::path& pdf, int page = 1) {
    const std::string xml = output_of("pdftotext -bbox-layout -f " + std::to_string(page) + " -l " +
                                      std::to_string(page) + " " + quote(pdf) + " -");
    static const std::regex line_re(R"re(<line xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)")re");
    static const std::regex word_re(R"re(<word [^>]*>([^<]*)</word>)re");
    std::vector<Line> out;
    std::size_t at = 0;
    while ((at = xml.find("<line ", at)) != std::string::npos) {
        const std::size_t end = xml.find("</line>", at);
        const std::string block = xml.substr(at, end - at);
        std::smatch m;
        if (std::regex_search(block, m, line_re)) {
            Line l{std::stod(m[1]), std::stod(m[3]), std::stod(m[2]), {}};
            for (auto w = std::sregex_iterator(block.begin(), block.end(), word_re); w != std::sregex_iterator(); ++w)
                l.text += (l.text.empty() ? "" : " ") + (*w)[1].str();
            out.push_back(std::move(l));
        }
        at = end;
    }
    std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.y0 < b.y0 - 1; });
    return out;
}

// Each line of the file is as wide as LibreOffice sets it, within 1 %: the
// faces drawn are the faces it draws, or faces of the same metrics.
TEST(OfficePeers, LinesAsWideAsLibreOfficeSetsThem) {
    REQUIRE_PEERS();
    for (const std::string stem : {"three-fonts", "theme-fonts", "three-fonts-odt"}) {
        SCOPED_TRACE(stem);
        const auto ours = lines_of(run_once().ours(stem)), theirs = lines_of(run_once().lo(stem));
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].text, theirs[i].text) << i;
            const double mine = ours[i].x1 - ours[i].x0, lo = theirs[i].x1 - theirs[i].x0;
            EXPECT_NEAR(mine, lo, lo * 0.01) << ours[i].text;
        }
    }
}

// The faces embedded, without their subset tags.
std::set<std::string> faces_of(const fs::path& pdf) {
    std::istringstream in(output_of("pdffonts " + quote(pdf)));
    std::set<std::string> out;
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {}
    while (std::getline(in, line)) {
        std::string name = line.substr(0, line.find(' '));
        if (name.size() > 7 && name[6] == '+') name = name.substr(7);
        if (!name.empty()) out.insert(name);
    }
    return out;
}

// The PDF embeds the faces drawn, as LibreOffice's embeds the same.
TEST(OfficePeers, EmbedsTheFacesDrawn) {
    REQUIRE_PEERS();
    for (const std::string stem : {"three-fonts", "theme-fonts", "three-fonts-odt", "long-serif"}) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(faces_of(run_once().ours(stem)), faces_of(run_once().lo(stem)));
    }
}

// Some twenty pages of a real text in Times New Roman page as LibreOffice
// pages them.
TEST(OfficePeers, LongSerifFilePagesAsLibreOffice) {
    REQUIRE_PEERS();
    const std::string info = output_of("pdfinfo " + quote(run_once().lo("long-serif")));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) << info;
    EXPECT_EQ(run_once().our_pages.at("long-serif"), std::stoul(m[1]));
    EXPECT_GT(run_once().our_pages.at("long-serif"), 10u);
}

// The colour of a page's corner in the PDF's first page, by pdftoppm.
std::array<int, 3> corner(const fs::path& pdf) {
    const fs::path out = fs::path(pdf).replace_extension("");
    std::string ignored;
    render_test::run("pdftoppm -r 10 -f 1 -l 1 -singlefile " + quote(pdf) + " " + quote(out), ignored);
    const Bytes ppm = read_file(fs::path(out.string() + ".ppm"));
    // "P6 W H 255\n" and the pixels: the first one is the corner.
    std::size_t fields = 0, at = 0;
    while (at < ppm.size() && fields < 4) {
        while (at < ppm.size() && std::isspace(ppm[at])) ++at;
        while (at < ppm.size() && !std::isspace(ppm[at])) ++at;
        ++fields;
    }
    ++at;
    if (at + 3 > ppm.size()) return {-1, -1, -1};
    return {ppm[at], ppm[at + 1], ppm[at + 2]};
}

// The page colour as LibreOffice prints the files and our saves of them, and
// as our PDF paints it.
TEST(OfficePeers, PageColourInEveryPdf) {
    REQUIRE_PEERS();
    const std::array<int, 3> yellow{255, 255, 204};
    const Conversion& r = run_once();
    for (const fs::path& pdf : {r.lo("page-color"), r.lo("page-color-odt"), r.lo("page-color-saved"),
                                r.lo("page-color-odt-saved"), r.ours("page-color"), r.ours("page-color-odt")})
        EXPECT_EQ(corner(pdf), yellow) << pdf.filename();
    EXPECT_EQ(corner(r.ours("three-fonts")), (std::array<int, 3>{255, 255, 255}));
}

// The words of the PDF's first page with where each starts, top to bottom
// and left to right: pdftotext makes a label and its text one line or two
// by the gap between them.
std::vector<Line> words_of(const fs::path& pdf) {
    std::vector<Line> out;
    const std::string xml = output_of("pdftotext -bbox-layout -f 1 -l 1 " + quote(pdf) + " -");
    static const std::regex word_re(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto w = std::sregex_iterator(xml.begin(), xml.end(), word_re); w != std::sregex_iterator(); ++w) {
        // Our label keeps the tab that follows it in its text.
        std::string text = (*w)[4].str();
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        out.push_back({std::stod((*w)[1]), std::stod((*w)[3]), std::stod((*w)[2]), text});
    }
    std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) {
        return a.y0 < b.y0 - 1 || (std::abs(a.y0 - b.y0) <= 1 && a.x0 < b.x0);
    });
    return out;
}

// A list ten levels deep: each level's label and text and where they start,
// as LibreOffice prints the file and our save of it.
TEST(OfficePeers, TenLevelsAsLibreOfficeNumbersThem) {
    REQUIRE_PEERS();
    const auto ours = words_of(run_once().ours("ten-levels"));
    ASSERT_EQ(ours.size(), 30u) << "a label and two words a level";
    for (const fs::path& pdf : {run_once().lo("ten-levels"), run_once().lo("ten-levels-saved")}) {
        SCOPED_TRACE(pdf.filename());
        const auto theirs = words_of(pdf);
        ASSERT_EQ(theirs.size(), ours.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].text, theirs[i].text) << i;
            EXPECT_NEAR(ours[i].x0, theirs[i].x0, 1.0) << ours[i].text << " " << i;
        }
    }
    EXPECT_EQ(ours[27].text, "10.");
}

}  // namespace TAVRINEL_FILE_LOCAL
