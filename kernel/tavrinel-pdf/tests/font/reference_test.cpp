// The embedded font programs checked by other readers: pdffonts lists each
// font, fontTools (through pikepdf) loads every program against its source,
// ots-sanitize accepts the whole fonts and the CFF subsets, and poppler and
// Ghostscript draw every page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fonts.h"
#include "tavrinel-pdf/font/truetype.h"
#include "tavrinel-pdf/pdf.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
namespace fs = std::filesystem;

// One face, the text its page shows and the form its embedded program should take. index picks the
// face within a collection. kind goes into the manifest and is compared again below, where a value
// other than "truetype-subset" stands for CFF outlines.
struct FontCase {
    std::string path;
    std::uint32_t index;
    std::u32string text;
    const char* kind;  // what the program must be
    // Registers each glyph id of the face as used, so the same file that yields a subset for a few
    // characters is expected whole.
    bool every_glyph = false;
};

// The pipe carries stdout and stderr together, so a silent tool gives an empty string. status
// receives the result of pclose, which is 0 only for a normal exit with code 0; if popen fails it
// keeps its old value, hence the callers' initial -1.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

// Because status begins at -1, a probe that could not be started counts as a missing tool.
bool have(const std::string& probe) {
    int status = -1;
    run(probe, &status);
    return status == 0;
}

// mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable string.
fs::path temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "tavrinel-pdf-fonts-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// Glyph ids become two-byte codes in the page content, so they need leading zeros: 43 gives
// "002B". A code point above U+FFFF gives five or six digits, which the buffer still holds.
std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

TEST(FontReference, EmbeddedProgramsPassFontToolsPdffontsAndOts) {
    TAVRINEL_REQUIRE_REFERENCE(have("/usr/bin/python3 -c 'import pikepdf, fontTools'"),
                               "python3-pikepdf, python3-fonttools");
    TAVRINEL_REQUIRE_REFERENCE(have("pdffonts -v"), "poppler-utils");
    TAVRINEL_REQUIRE_REFERENCE(have("command -v ots-sanitize"), "opentype-sanitizer");
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const std::vector<FontCase> cases = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, U"Éàǻfi Жж ЁЇ", "truetype-subset"},
        {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", 0, U"Carlito ﬁ 12", "truetype-subset"},
        {cjk, 0, U"漢字かなカナ", "cff-subset"},
        {data_path("fonts/cid-one-fd.otf"), 0, U"┃┄", "cff-subset"},
        {data_path("fonts/cid-several-fd.otf"), 0, U"Bい字", "cff-subset"},
        {data_path("fonts/cid-flat.otf"), 0, U"─", "cff-subset"},
        // Name-keyed CFF and a CFF font with every glyph drawn go in whole.
        {"/usr/share/fonts/opentype/inter/Inter-Regular.otf", 0, U"Inter", "whole"},
        {data_path("fonts/cid-one-fd.otf"), 0, U"┃", "whole", true},
    };
    // A missing font file fails the test at once, before anything is written.
    for (const FontCase& c : cases) ASSERT_TRUE(fs::exists(c.path)) << c.path;

    tavrinel_pdf::Pdf pdf;
    // The manifest is a JSON array built by hand: its first element describes the PDF and its
    // fonts, and one element for each directly written program follows.
    std::string manifest = "[{\"pdf\": \"";
    fs::path dir = temp_dir();
    fs::path file = dir / "fonts.pdf";
    manifest += file.string() + "\", \"fonts\": [";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FontCase& c = cases[i];
        auto face = parse(read_file(c.path), c.index);
        // Each case adds one font and one page, so case i, font i and page i + 1 belong together.
        // The checks below rely on that order.
        auto ref = pdf.add_font(face);
        auto& glyphs = pdf.fonts[ref].glyphs;
        std::string content = "BT /F1 12 Tf 10 40 Td <";
        for (char32_t ch : c.text) {
            std::uint16_t g = face.glyph_index(ch);
            // Glyph 0 is .notdef, the answer for a character the font does not map.
            ASSERT_NE(g, 0) << c.path << " has no glyph for U+" << hex4(ch);
            std::string text;
            tavrinel_unicode::utf::append_utf8(text, ch);
            glyphs.emplace(g, text);
            // Under Identity-H the character codes are the glyph ids themselves, so the text is
            // shown as a hex string of ids.
            content += hex4(g);
        }
        // emplace leaves ids that are already present alone, so the glyphs of the text keep their
        // Unicode value and the others get none.
        if (c.every_glyph)
            for (std::uint16_t g = 0; g < face.num_glyphs; ++g) glyphs.emplace(g, std::nullopt);
        content += "> Tj ET";
        // The stream comes before the page because the page's /Contents needs its object number.
        auto stream = pdf.objects.add_stream("", tavrinel_pdf::object::bytes_of(content), true);
        pdf.pages.push_back(pdf.objects.add(
            "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 300 80] /Resources << /Font << /F1 " +
            std::to_string(pdf.fonts[ref].object) + " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>"));
        std::string used;
        for (const auto& [g, t] : glyphs) used += (used.empty() ? "" : ", ") + std::to_string(g);
        manifest += std::string(i ? ", " : "") + "{\"source\": \"" + c.path +
                    "\", \"index\": " + std::to_string(c.index) + ", \"kind\": \"" + c.kind + "\", \"used\": [" + used +
                    "]}";
    }
    // Closes the font list and the first element only; the outer array stays open for the programs
    // added below.
    manifest += "]}";
    // Whole fonts made directly: TrueType faces and a face out of a collection.
    const std::pair<std::string, std::uint32_t> wholes[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", 0},
        {cjk, 1},
    };
    std::vector<fs::path> whole_files;
    for (const auto& [path, index] : wholes) {
        Bytes program = tavrinel_pdf::font::whole_font(parse(read_file(path), index));
        // A program with CFF outlines starts with the tag OTTO, one with TrueType outlines with a
        // zero byte, so the first byte decides the extension.
        fs::path out = dir / ("whole-" + std::to_string(whole_files.size()) + (program[0] == 'O' ? ".otf" : ".ttf"));
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(program.data()), program.size());
        manifest += ", {\"program\": \"" + out.string() + "\", \"source\": \"" + path +
                    "\", \"index\": " + std::to_string(index) + ", \"kind\": \"whole\"}";
        whole_files.push_back(out);
    }
    manifest += "]";
    // finish consumes the document, so all pages and used glyphs have to be registered by now.
    auto bytes = std::move(pdf).finish({});
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // tool opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ofstream(dir / "manifest.json") << manifest;

    int status = -1;
    std::string checked = run(
        "/usr/bin/python3 " + data_path("check_fonts.py").string() + " " + (dir / "manifest.json").string(), &status);
    EXPECT_EQ(status, 0) << checked;
    // Eight cases and three whole programs make "11 passed, 0 failed". The count catches a checker
    // that exits with 0 after passing over an entry.
    EXPECT_NE(checked.find(std::to_string(cases.size() + whole_files.size()) + " passed, 0 failed"), std::string::npos)
        << checked;

    // pdffonts: every font embedded, subset-named and with a ToUnicode map.
    std::istringstream rows(run("pdffonts " + file.string()));
    std::string line;
    std::vector<std::string> types;
    std::getline(rows, line), std::getline(rows, line);  // the heading and its rule
    while (std::getline(rows, line)) {
        if (line.empty()) continue;
        // A subset name is six letters and a plus sign before the font name, so the plus sits at
        // index 6. Fonts embedded whole must carry the prefix too.
        EXPECT_EQ(line[6], '+') << line;
        std::istringstream cells(line.substr(line.find(' ')));
        std::string word, type;
        std::vector<std::string> words;
        while (cells >> word) words.push_back(word);
        // The type may be several words, so columns are counted from the end. "CID TrueType
        // Identity-H yes yes yes 12 0" has n = 8: the encoding is words[2] and the type is
        // words[0] and words[1]. Seven words are the least that leave one for the type.
        ASSERT_GE(words.size(), 7u) << line;
        // ... type words ..., encoding, emb, sub, uni, object, generation
        std::size_t n = words.size();
        EXPECT_EQ(words[n - 3], "yes") << "uni: " << line;
        EXPECT_EQ(words[n - 4], "yes") << "sub: " << line;
        EXPECT_EQ(words[n - 5], "yes") << "emb: " << line;
        EXPECT_EQ(words[n - 6], "Identity-H") << line;
        for (std::size_t k = 0; k + 6 < n; ++k) type += (type.empty() ? "" : " ") + words[k];
        types.push_back(type);
    }
    std::vector<std::string> want;
    // kind is a char pointer, so it is wrapped in a string to compare the text and not the
    // address.
    for (const FontCase& c : cases)
        want.push_back(std::string(c.kind) == "truetype-subset" ? "CID TrueType" : "CID Type 0C (OT)");
    EXPECT_EQ(types, want);

    // pdftotext reads each page's text back through the ToUnicode maps.
    std::string text = run("pdftotext -enc UTF-8 " + file.string() + " -");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // pdftotext ends a page with a form feed. Each round cuts off one page and the feed after
        // it; without a feed, the rest of the text is taken and nothing remains.
        std::size_t end = text.find('\f');
        std::string page = text.substr(0, end);
        text.erase(0, end == std::string::npos ? text.size() : end + 1);
        while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
        std::string want;
        for (char32_t ch : cases[i].text) tavrinel_unicode::utf::append_utf8(want, ch);
        EXPECT_EQ(page, want) << cases[i].path;
    }

    // ots-sanitize: the whole fonts and the CFF subsets (a TrueType subset
    // drops cmap, name and OS/2, which it requires).
    std::vector<fs::path> sanitized = whole_files;
    // The test does not write these files itself, so the check_fonts.py run has to come before
    // this step.
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (std::string(cases[i].kind) != "truetype-subset")
            sanitized.push_back(file.string() + "." + std::to_string(i) + ".otf");
    for (const fs::path& program : sanitized) {
        int rc = -1;
        std::string said = run("ots-sanitize " + program.string() + " " + (dir / "sanitized").string(), &rc);
        EXPECT_EQ(rc, 0) << program << ": " << said;
    }

    // Two renderers draw every page with ink and say nothing.
    TAVRINEL_REQUIRE_REFERENCE(have("command -v gs"), "ghostscript");
    int rc = -1;
    std::string said = run("pdftoppm -r 72 -gray " + file.string() + " " + (dir / "page").string(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(said, "") << "pdftoppm";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        char name[32];
        // pdftoppm counts pages from 1 and pads the number to the width of the last one. Eight
        // pages give page-1.pgm; from ten pages on the first would be page-01.pgm.
        std::snprintf(name, sizeof name, "page-%zu.pgm", i + 1);
        Bytes pgm = read_file(dir / name);
        ASSERT_GT(pgm.size(), 20u) << name;
        // The header is "P5\nW H\n255\n"; the glyphs are the dark pixels.
        std::size_t header = 0;
        // The loop steps once more after the third newline and so stops on the first pixel:
        // "P5\n300 80\n255\n" gives 14.
        for (int lines = 0; lines < 3 && header < pgm.size(); ++header)
            if (pgm[header] == '\n') ++lines;
        EXPECT_TRUE(std::any_of(pgm.begin() + header, pgm.end(), [](std::uint8_t p) { return p < 160; }))
            << cases[i].path << " (" << cases[i].kind << ") draws nothing";
    }
    // PDFSTOPONERROR turns errors that Ghostscript would otherwise work around into a failure, and
    // nullpage discards the drawing.
    said = run("gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFSTOPONERROR -sDEVICE=nullpage " + file.string(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(said, "") << "gs";
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
