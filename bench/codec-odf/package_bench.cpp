// Saving and opening a generated 500-page document (10,000 paragraphs, 200
// tables, lists, headers and footers, 100 pictures of 200 KB) as a whole ODT
// package: write_odt (and the save's checked form, each part parsed again)
// and read_odt beside odfpy's load and save of the same
// file and LibreOffice loading and saving it (one start for all its rounds,
// the start-up on an empty document left out), medians of several runs, and
// the heap each of ours holds at its peak.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/peak_heap.h"
#include "../common/shell.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"

namespace {

namespace tm = tavrinel_text_model;

// Builds one large document from a fixed seed and measures our writer, checked writer and reader
// on it. The package kept from the plain write is what the reader opens, and it is also saved to a
// temporary file for the two Python scripts, so all sides work on the same bytes. Times are in
// seconds until they are printed, and each heap figure is the one from the last round.
constexpr int ROUNDS = 9;
constexpr int TOOL_ROUNDS = 3;
// 10,000 paragraphs over 50 sections give 200 in each. The table and picture positions in
// document() are picked for that number, so changing one of these constants can change how many
// tables and pictures are placed.
constexpr int SECTIONS = 50;
constexpr int PARAGRAPHS = 10000;
constexpr int TABLES = 200;
constexpr int PICTURES = 100;
constexpr std::size_t PICTURE_BYTES = 200 * 1024;

// The last two words are not ASCII, so the text also holds characters of several bytes in UTF-8.
const char* const WORDS[] = {"lorem",  "ipsum", "dolor",  "sit",     "amet",   "consectetur", "adipiscing",
                             "elit",   "sed",   "do",     "eiusmod", "tempor", "incididunt",  "ut",
                             "labore", "et",    "dolore", "magna",   "aliqua", "текст",       "страница"};

std::string sentence(std::mt19937& rng, int words) {
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i) out += ' ';
        out += WORDS[rng() % std::size(WORDS)];
    }
    return out;
}

// Three runs with the middle one bold, so a paragraph has 20 words and needs more than one text
// span.
tm::Paragraph paragraph(std::mt19937& rng) {
    tm::Paragraph p;
    tm::CharProps bold;
    bold.bold = true;
    p.inlines.push_back(tm::Inline::Text{sentence(rng, 9) + " ", {}});
    p.inlines.push_back(tm::Inline::Text{sentence(rng, 3), bold});
    p.inlines.push_back(tm::Inline::Text{" " + sentence(rng, 8) + ".", {}});
    return p;
}

tm::Document document() {
    // The standard fixes the numbers mt19937 gives for a seed, so each run builds the same text
    // and the same pictures.
    std::mt19937 rng(7);
    tm::Document doc;
    tm::numbering::AbstractNum abs;
    // Nine levels, 0 to 8, with the texts "%1." to "%9.".
    for (std::uint8_t l = 0; l < 9; ++l) {
        tm::numbering::Level level;
        level.text = "%" + std::to_string(l + 1) + ".";
        abs.levels[l] = level;
    }
    doc.numbering.abstracts[1] = abs;
    // List 1 points to abstract definition 1 above, and the paragraphs below refer to list 1. All
    // three numbers have to agree.
    doc.numbering.nums[1] = tm::numbering::Num{.abstract_id = 1};
    tm::styles::Style body;
    body.id = body.name = "Body";
    body.para_props.space_after = tm::Length{6 * 12700};
    doc.styles.styles["Body"] = body;
    for (int i = 0; i < PICTURES; ++i) {
        std::vector<std::uint8_t> bytes(PICTURE_BYTES);
        // Random bytes do not compress, so each picture keeps its full 200 KB in the package.
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        // The names run from image0 to image99 and have to match the ones the pictures build
        // below.
        doc.media["media/image" + std::to_string(i) + ".png"] = {"image/png", std::move(bytes)};
    }
    int paragraphs = 0, tables = 0, pictures = 0;
    for (int s = 0; s < SECTIONS; ++s) {
        tm::Section section;
        section.headers.default_page = std::vector<tm::Block>{tm::Paragraph{}};
        section.headers.default_page->front().paragraph()->inlines.push_back(
            tm::Inline::Text{"Header " + std::to_string(s + 1), {}});
        // The footer is a copy of the header, with the same text.
        section.footers.default_page = *section.headers.default_page;
        // True for sections 4, 9 and so on up to 49, so 10 of the 50 are landscape.
        section.props.landscape = s % 5 == 4;
        for (int k = 0; k < PARAGRAPHS / SECTIONS; ++k, ++paragraphs) {
            tm::Paragraph p = paragraph(rng);
            p.style = "Body";
            // The first three of every ten paragraphs are list items at levels 0, 1 and 2, which
            // makes 60 items in a section.
            if (k % 10 < 3) p.props.numbering = tm::styles::NumRef{1, static_cast<std::uint8_t>(k % 10)};
            // One picture here and one at k = 120 give two in each section, 100 in all. The
            // counter moves on with each one, so no media entry is used twice.
            if (k == 5 && pictures < PICTURES) {
                tm::Inline::Picture pic;
                pic.media = "media/image" + std::to_string(pictures++) + ".png";
                pic.width = pic.height = tm::Length{100 * 12700};
                p.inlines.push_back(pic);
            }
            if (k == 120 && pictures < PICTURES) {
                tm::Inline::Picture pic;
                pic.media = "media/image" + std::to_string(pictures++) + ".png";
                pic.width = pic.height = tm::Length{80 * 12700};
                p.inlines.push_back(pic);
            }
            section.blocks.push_back(std::move(p));
            // True at k = 25, 75, 125 and 175: four tables in each section and 200 in all, each
            // with 4 rows of 3 cells.
            if (k % 50 == 25 && tables < TABLES) {
                ++tables;
                tm::Table t;
                for (int r = 0; r < 4; ++r) {
                    tm::TableRow row;
                    for (int c = 0; c < 3; ++c) {
                        tm::TableCell cell;
                        tm::Paragraph cp;
                        cp.inlines.push_back(tm::Inline::Text{sentence(rng, 4), {}});
                        cell.blocks.push_back(std::move(cp));
                        row.cells.push_back(std::move(cell));
                    }
                    t.rows.push_back(std::move(row));
                }
                section.blocks.push_back(std::move(t));
            }
        }
        doc.sections.push_back(std::move(section));
    }
    return doc;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const tm::Document doc = document();
    std::vector<std::uint8_t> package;
    std::size_t write_heap = 0, read_heap = 0, paragraphs = 0;
    const double write = bench::median_seconds(ROUNDS, [&] {
        // A new scope in each round. From the second round on, the package of the round before is
        // still held when it opens and so belongs to the starting level, not to the peak.
        peak_heap::Scope scope;
        package = codec_odf::write::write_odt(doc);
        write_heap = scope.above_start();
    });
    // The save's own form: the same package after every XML part is parsed
    // again, beside the plain write.
    std::size_t checked_heap = 0;
    const double checked = bench::median_seconds(ROUNDS, [&] {
        peak_heap::Scope scope;
        auto written = codec_odf::write::write_text_package_checked(doc, "application/vnd.oasis.opendocument.text");
        // A failure stops the program, so no median is ever made from failed rounds.
        if (!written) {
            std::fprintf(stderr, "checked write failed: %s\n", written.error().display().c_str());
            std::abort();
        }
        checked_heap = scope.above_start();
    });
    // The model is freed as the lambda returns, so that is part of the measured call.
    const double read = bench::median_seconds(ROUNDS, [&] {
        peak_heap::Scope scope;
        auto got = codec_odf::read::read_odt(package);
        if (!got) {
            std::fprintf(stderr, "read failed: %s\n", got.error().display().c_str());
            std::abort();
        }
        // Counted from the document that was read, so the printed number shows what came back and
        // not what was put in.
        paragraphs = got->document.paragraphs().size();
        read_heap = scope.above_start();
    });
    // The process number in the name keeps two runs at the same time from using one file.
    const fs::path file = fs::temp_directory_path() / ("bench-odt-package-" + std::to_string(getpid()) + ".odt");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    // All four start at zero and sscanf changes only what it can parse, so a script that prints
    // nothing shows up as 0.0 ms.
    double odfpy_load = 0, odfpy_save = 0, lo_startup = 0, lo = 0;
    std::sscanf(
        bench::shell("/usr/bin/python3 " ODFPY_SCRIPT " " + file.string() + " " + std::to_string(TOOL_ROUNDS)).c_str(),
        "%lf %lf", &odfpy_load, &odfpy_save);
    // This script prints its start-up time first and the load and save together second; the order
    // of the two variables depends on that.
    std::sscanf(bench::shell("/usr/bin/python3 " LIBREOFFICE_SCRIPT " '" + file.string() + "' " +
                             std::to_string(TOOL_ROUNDS) + " odt")
                    .c_str(),
                "%lf %lf", &lo_startup, &lo);
    fs::remove(file);
    std::printf(
        "ODT package: %zu paragraphs read back, %zu tables, %zu pictures; %.1f MB package; medians of %d "
        "(ours) and %d runs\n",
        paragraphs, static_cast<std::size_t>(TABLES), doc.media.size(), package.size() / 1e6, ROUNDS, TOOL_ROUNDS);
    std::printf("  write_odt          %9.1f ms  peak heap %.1f MB\n", write * 1e3, write_heap / 1e6);
    std::printf("  write, checked     %9.1f ms  peak heap %.1f MB  (%.2f x write_odt)\n", checked * 1e3,
                checked_heap / 1e6, checked / write);
    std::printf("  read_odt           %9.1f ms  peak heap %.1f MB\n", read * 1e3, read_heap / 1e6);
    std::printf("  odfpy load         %9.1f ms  (%.1f x read_odt)\n", odfpy_load * 1e3, odfpy_load / read);
    std::printf("  odfpy save         %9.1f ms  (%.1f x write_odt)\n", odfpy_save * 1e3, odfpy_save / write);
    std::printf(
        "  LibreOffice load+save %6.1f ms  (%.1f x ours together, %.1f x with the checked write; its start-up, "
        "%.1f ms, left out)\n",
        lo * 1e3, lo / (write + read), lo / (checked + read), lo_startup * 1e3);
    return 0;
}
