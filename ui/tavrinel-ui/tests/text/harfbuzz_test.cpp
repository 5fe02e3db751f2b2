// Interface strings against HarfBuzz's hb-shape with every feature but
// kerning switched off: the same glyphs, and positions within 1/64 pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-ui/text/fonts.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::text;
namespace fs = std::filesystem;

// The tests join these at random into lines of one to five words. Pairs such as those in AVATAR,
// To, LT and ТУЛА are ones that fonts commonly kern, and "office" holds letters that a ligature
// could join. An entry must not hold a line break, because one case takes exactly one line of
// hb-shape's input file.
const char* const words[] = {
    "File",    "Edit",     "View",    "Insert",    "Format",  "Tools",  "Table", "Window",  "Help",   "Save",
    "Open",    "Close",    "Print",   "Undo",      "Redo",    "Copy",   "Paste", "AVATAR",  "Wave",   "Type",
    "Yellow",  "To",       "LT",      "office",    "Файл",    "Правка", "Вид",   "Вставка", "Формат", "Сервис",
    "Таблица", "Окно",     "Справка", "Сохранить", "Открыть", "Шрифт",  "Абзац", "ТУЛА",    "Αρχείο", "Επεξεργασία",
    "Προβολή", "Εισαγωγή", "Μορφή",   "Εργαλεία",  "Πίνακας", "ΑΥΤΟ",   "2026",  "12.5%",   "100",    "3,14",
    "€15",     "1/2",      "(7)",     "—",         "«ёж»",
};

// In a parsed line the last entry is an end mark, not a glyph: its id is 0xFFFFFFFF and its x is
// the width of the whole line.
struct HbGlyph {
    unsigned glyph;
    int x;  // pen position in font units
};

// One line of hb-shape's text output: [gid@dx,dy+ax|...].
std::vector<HbGlyph> parse_hb(const std::string& line) {
    // "[36+10|37@2,0+12]" gives {36, 0}, {37, 12} and the end mark at 22: the second glyph sits at
    // pen 10 plus offset 2, and the pen then moves on by 12.
    std::vector<HbGlyph> out;
    int pen = 0;
    // Drops the two brackets. The line must not be empty, since substr throws when its start lies
    // past the end.
    std::string body = line.substr(1, line.size() - 2);
    std::stringstream items(body);
    std::string item;
    while (std::getline(items, item, '|')) {
        unsigned gid = 0;
        int dx = 0, dy = 0, ax = 0;
        // hb-shape writes the @dx,dy part only for a glyph with an offset, so there are two
        // patterns. dy is read just to get past it to the advance.
        if (item.find('@') != std::string::npos)
            std::sscanf(item.c_str(), "%u@%d,%d+%d", &gid, &dx, &dy, &ax);
        else
            std::sscanf(item.c_str(), "%u+%d", &gid, &ax);
        // The offset moves this glyph alone; the pen goes on by the advance without it, so later
        // glyphs are not shifted.
        out.push_back({gid, pen + dx});
        pen += ax;
    }
    out.push_back({0xFFFFFFFF, pen});  // the final pen: the width
    return out;
}

TEST(ShapeReference, AdvancesMatchHarfBuzz) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("hb-shape --version >/dev/null 2>&1") == 0, "hb-shape (libharfbuzz-bin)");
    const Fonts& fonts = ui_test::fonts();
    // The seed is fixed and the draws are reduced with % instead of a standard distribution, whose
    // results differ between libraries, so a failing text comes back on the next run.
    std::mt19937 rng(2000);
    struct Case {
        std::string text;
        Family family;
        float size;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int w = 0; w < n; ++w) text += (w ? " " : "") + std::string(words[rng() % std::size(words)]);
        // Odd cases take the document family and even ones the interface family, 1000 each. Sizes
        // run from 11 to 15 in half steps: a draw of 3 gives 12.5.
        cases.push_back({text, i % 2 ? Family::Document : Family::Ui, 11.0f + static_cast<float>(rng() % 9) * 0.5f});
    }
    for (Family family : {Family::Ui, Family::Document}) {
        // Face ids here index FONT_FILES as well as fonts. The whole text is expected to come from
        // this one face, so a word that fell back to another would fail the face check below.
        const FaceId face = family == Family::Ui ? 0 : 4;
        // The process id keeps test processes running side by side out of each other's files. The
        // second family reuses both names and overwrites them.
        const fs::path input = fs::path(testing::TempDir()) / ("hb-input-" + std::to_string(::getpid()) + ".txt");
        const fs::path output = fs::path(testing::TempDir()) / ("hb-output-" + std::to_string(::getpid()) + ".txt");
        {
            // The block ends the stream's life, which flushes and closes the file before hb-shape
            // opens it.
            std::ofstream in(input);
            for (const Case& c : cases)
                if (c.family == family) in << c.text << '\n';
        }
        const std::string font = std::string(TAVRINEL_FONTS_BUILD_DIR) + "/" + std::string(FONT_FILES[face].file);
        // No font size is given, so hb-shape answers in font units. Without glyph names and
        // clusters each item is in the plain numeric form parse_hb reads.
        const std::string cmd = "hb-shape '" + font + "' --text-file='" + input.string() + "' --no-glyph-names" +
                                " --no-clusters --features=-ccmp,-locl,-rlig,-liga,-clig,-calt,-rclt,-mark,-mkmk," +
                                "-curs,-dist,-abvm,-blwm,-rvrn,kern > '" + output.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream out(output);
        const float upem = fonts.face(face)->units_per_em;
        int failures = 0;
        // Output lines carry no case number, so this loop must pass over the same cases in the
        // same order as the one that wrote the input. The family test comes before getline so that
        // a skipped case uses up no line.
        for (const Case& c : cases) {
            if (c.family != family) continue;
            std::string line;
            ASSERT_TRUE(std::getline(out, line));
            const auto want = parse_hb(line);
            const auto got = fonts.shape(c.text, TextStyle{c.size, Weight::Regular, family});
            // want is one longer because of its end mark. The assertion also keeps want[i] below
            // within range.
            ASSERT_EQ(got->glyphs.size() + 1, want.size()) << c.text;
            // Font units to pixels: at size 12 in a face of 2048 units per em, a pen at 1024
            // becomes 6 pixels.
            const float k = c.size / upem;
            bool ok = std::fabs(got->width - static_cast<float>(want.back().x) * k) <= 1.0f / 64;
            for (std::size_t i = 0; i < got->glyphs.size(); ++i) {
                ok = ok && got->glyphs[i].face == face && got->glyphs[i].glyph == want[i].glyph &&
                     std::fabs(got->glyphs[i].x - static_cast<float>(want[i].x) * k) <= 1.0f / 64;
            }
            // Each failing case is counted, but only the first five are printed; the count is
            // checked after the loop.
            if (!ok && ++failures <= 5) ADD_FAILURE() << c.text << " at " << c.size << ": hb " << line;
        }
        EXPECT_EQ(failures, 0);
    }
}

// Right-to-left and joining text is shaped and ordered as the page does it:
// the glyphs, left to right, are HarfBuzz's for each run in its face, the
// runs in bidi order.
TEST(ShapeAgainstHarfBuzz, RightToLeftAndComplexScriptsAsTheShaperGivesThem) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("hb-shape --version >/dev/null 2>&1") == 0, "hb-shape (libharfbuzz-bin)");
    const Fonts& fonts = ui_test::fonts();
    // Returns the glyph ids of one text in one face, with hb-shape's default features and the
    // direction and script it guesses from the text. A right-to-left run comes back already in
    // left-to-right drawing order. The text goes to the shell in single quotes, so it must not
    // hold one itself.
    const auto hb = [](const char* file, const std::string& text) {
        const std::string font = std::string(TAVRINEL_FONTS_BUILD_DIR) + "/" + file;
        const std::string cmd = "hb-shape '" + font + "' '" + text + "' --no-glyph-names --no-clusters";
        std::string line;
        if (FILE* pipe = popen(cmd.c_str(), "r")) {
            // Output longer than the buffer arrives in several reads, which are appended to one
            // line.
            char buf[4096];
            while (std::fgets(buf, sizeof buf, pipe) != nullptr) line += buf;
            pclose(pipe);
        }
        while (!line.empty() && line.back() == '\n') line.pop_back();
        std::vector<std::uint16_t> ids;
        // The cast turns the end mark into 0xFFFF, which would pass for a glyph id, so it is taken
        // off next.
        for (const HbGlyph& g : parse_hb(line)) ids.push_back(static_cast<std::uint16_t>(g.glyph));
        if (!ids.empty()) ids.pop_back();  // parse_hb ends with the total advance
        return ids;
    };
    // The text of a piece stays in reading order; hb-shape does the reversing within the run, and
    // the case only puts the runs in their drawn order.
    struct Piece {
        const char* file;
        const char* text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<Piece> visual;  // the runs left to right
    } cases[] = {
        // A space is the interface face's, so it parts the runs.
        {"Hebrew runs right to left",
         "שלום עולם",
         {{"LiberationSans-Regular.ttf", "עולם"}, {"Inter-Regular.ttf", " "}, {"LiberationSans-Regular.ttf", "שלום"}}},
        {"Arabic letters join",
         "مرحبا بالعالم",
         {{"NotoNaskhArabic-Regular.ttf", "بالعالم"},
          {"Inter-Regular.ttf", " "},
          {"NotoNaskhArabic-Regular.ttf", "مرحبا"}}},
        {"Persian joins with its own letters", "گزارش", {{"NotoNaskhArabic-Regular.ttf", "گزارش"}}},
        {"Devanagari reorders its vowel sign", "नमस्ते", {{"NotoSansDevanagari-Regular.ttf", "नमस्ते"}}},
        {"Thai keeps its marks on their letters", "สวัสดี", {{"NotoSansThai-Regular.ttf", "สวัสดี"}}},
        {"Latin before Hebrew stays first",
         "Отчёт שלום",
         {{"Inter-Regular.ttf", "Отчёт "}, {"LiberationSans-Regular.ttf", "שלום"}}},
        {"Hebrew first: the Latin after it is drawn to its left",
         "שלום abc",
         {{"Inter-Regular.ttf", "abc"}, {"Inter-Regular.ttf", " "}, {"LiberationSans-Regular.ttf", "שלום"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> want;
        // Each run is shaped by itself and the ids are joined, so the comparison covers the choice
        // of face and the order of runs, but not positions.
        for (const Piece& p : c.visual) {
            const auto ids = hb(p.file, p.text);
            want.insert(want.end(), ids.begin(), ids.end());
        }
        const auto shaped = fonts.shape(c.text, TextStyle{13});
        std::vector<std::uint16_t> got;
        for (const auto& g : shaped->glyphs) got.push_back(g.glyph);
        EXPECT_EQ(got, want) << c.what;
        // Equal ids are not enough: a letter absent from the face would give glyph 0 on both
        // sides. The count rules that out.
        EXPECT_EQ(shaped->missing, 0u) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
