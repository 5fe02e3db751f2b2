/*
 * Tests the compatibility report, which sets the counts of a source file against those of its DOCX
 * rewrite and sorts each kind into unchanged, simplified or lost. The smaller tests fill scans by
 * hand and check outcomes, wording and totals; the fixture tests put real files through the reader
 * and writer. The last test has a Python script count the same files and passes its numbers
 * through the same `compare`, so it checks the counting and not the comparison. Counts are
 * addressed by a kind's position in `cc::KINDS`.
 */
#include "codec-ooxml/compat/report.h"
#include "codec-ooxml/docx_write/package.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

namespace cc = codec_ooxml::compat;
using Bytes = std::vector<uint8_t>;

// Turns a key into its index in `cc::KINDS`, so the tests do not depend on the table's order. An
// unknown key fails the test without stopping it; the 0 only gives the caller an index to go on
// with.
std::size_t row(std::string_view key) {
    for (std::size_t k = 0; k < cc::KIND_COUNT; ++k)
        if (cc::KINDS[k].key == key) return k;
    ADD_FAILURE() << "no kind " << key;
    return 0;
}

// One kind's counts in the source and the copy, and the item expected from them. Where `listed` is
// false no item may appear, and the fields after it are not checked.
struct CompareCase {
    const char* key;
    uint64_t found, copied;
    bool in_runs;
    bool listed;
    cc::Outcome outcome;
    uint64_t kept;
    const char* note;
    const char* amount;
};

class Compare : public testing::TestWithParam<CompareCase> {};

TEST_P(Compare, OneKind) {
    const CompareCase& c = GetParam();
    // Just one kind is filled in, so the report can hold one item at most.
    cc::Scan source, copy;
    source.counts[row(c.key)] = c.found;
    source.in_runs.set(row(c.key), c.in_runs);
    copy.counts[row(c.key)] = c.copied;
    const cc::Report r = cc::compare(source, copy);
    // This must be an ASSERT: on an empty list the test has to stop before `items[0]` is read.
    ASSERT_EQ(r.items.size(), c.listed ? 1u : 0u) << c.key;
    if (!c.listed) return;
    const cc::Item& item = r.items[0];
    EXPECT_EQ(item.outcome, c.outcome);
    EXPECT_EQ(item.kept, c.kept);
    EXPECT_EQ(item.note, c.note);
    EXPECT_EQ(item.amount(), c.amount);
}

using enum cc::Outcome;
// What is kept is capped at what was found: 2 found and 7 copied gives 2 kept and Unchanged. A
// chart is Simplified even when nothing is missing. A kind absent from the source gives no item,
// whatever the copy holds. Highlight, marked as counted in runs, is left out while 7 of 7 survive,
// but listed once 2 of 7 do. The partial note appears for 3 of 5 but not for 0 of 2, and the image
// rows check the plural inside the amount.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Compare,
    testing::Values(CompareCase{"comments", 5, 3, false, true, Lost, 3, "сохранится 3 из 5", "5 шт."},
                    CompareCase{"comments", 2, 0, false, true, Lost, 0, "", "2 шт."},
                    CompareCase{"comments", 2, 7, false, true, Unchanged, 2, "", "2 шт."},
                    CompareCase{"chart", 2, 7, false, true, Simplified, 2,
                                "показана пустой рамкой; в DOCX сохранится как была", "2 объекта"},
                    CompareCase{"comments", 0, 4, false, false, Unchanged, 0, "", ""},
                    CompareCase{"highlight", 7, 7, true, false, Unchanged, 0, "", ""},
                    CompareCase{"highlight", 7, 2, true, true, Lost, 2, "сохранится 2 из 7", "7 знаков"},
                    CompareCase{"vba", 1, 0, false, true, Lost, 0, "", ""},
                    CompareCase{"images", 21, 21, false, true, Unchanged, 21, "", "21 объект"},
                    CompareCase{"images", 14, 14, false, true, Unchanged, 14, "", "14 объектов"},
                    CompareCase{"images", 1011, 1011, false, true, Unchanged, 1011, "", "1011 объектов"}));

// The Russian form follows the last digit, except that 11 to 14 at the end take the plural used
// for 5. So 21 and 101 go with 1, 22 goes with 3, and 11, 12 and 111 go with 5 and 0.
TEST(UnitWord, Plurals) {
    const std::vector<std::pair<uint64_t, const char*>> cases = {
        {1, "таблица"},  {3, "таблицы"},  {5, "таблиц"},    {11, "таблиц"},  {12, "таблиц"},
        {21, "таблица"}, {22, "таблицы"}, {101, "таблица"}, {111, "таблиц"}, {0, "таблиц"},
    };
    for (const auto& [n, word] : cases) EXPECT_EQ(cc::unit_word(cc::Unit::Tables, n), word) << n;
}

// Unchanged items leave a report clean; a single simplified one does not. Content loss needs both
// a Lost outcome and a kind that holds content: a lost table counts, a lost highlight or a kept
// table does not.
TEST(Report, CleanAndContentLoss) {
    cc::Report r;
    EXPECT_TRUE(r.is_clean());
    r.items.push_back({.key = "text", .found = 3, .outcome = Unchanged});
    EXPECT_TRUE(r.is_clean());
    r.items.push_back({.key = "chart", .found = 1, .outcome = Simplified});
    EXPECT_FALSE(r.is_clean());
    EXPECT_EQ(r.simplified_count(), 1u);
    EXPECT_FALSE(r.items[1].is_content_loss());
    const cc::Item lost_table{.key = "tables", .outcome = Lost};
    const cc::Item lost_highlight{.key = "highlight", .outcome = Lost};
    const cc::Item kept_table{.key = "tables", .outcome = Unchanged};
    EXPECT_TRUE(lost_table.is_content_loss());
    EXPECT_FALSE(lost_highlight.is_content_loss());
    EXPECT_FALSE(kept_table.is_content_loss());
}

// A placeable WMF whose one record is a 1 × 1 bitmap; without it, a line only.
Bytes wmf(bool bitmap) {
    Bytes out = {0xD7, 0xCD, 0xC6, 0x9A};
    // Growing to the 22 bytes of the placeable header keeps the first four and fills the rest with
    // zeros.
    out.resize(22, 0);
    // Appends the low `bytes` bytes of `v`, lowest first: `le(0x0F43, 2)` adds 43 and then 0F.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le(1, 2), le(9, 2), le(0x0300, 2), le(0, 4), le(0, 2), le(0, 4), le(0, 2);
    if (bitmap) {
        // A record starts with its length in 16-bit words, that field included. Here it is 12
        // bytes of fields, 16 of coordinates, a 40-byte bitmap header and 4 of pixel data: 72
        // bytes, or 36 words. Change the contents and this number must follow.
        le(36, 4), le(0x0F43, 2), le(0x00CC0020, 4), le(0, 2);
        for (int i = 0; i < 8; ++i) le(1, 2);
        le(40, 4), le(1, 4), le(1, 4), le(1, 2), le(24, 2);
        for (int i = 0; i < 6; ++i) le(0, 4);
        // One 24-bit pixel takes three bytes, and the fourth pads the row to a multiple of four.
        le(0x0000FF, 4);
    } else {
        // Five words: 4 + 2 + 2 + 2 = 10 bytes.
        le(5, 4), le(0x0213, 2), le(10, 2), le(10, 2);
    }
    // The closing record, three words long, ends the list of records in both forms.
    le(3, 4), le(0, 2);
    return out;
}

TEST(Report, PicturesNotDrawnAsTheyAre) {
    const Bytes pict(530, 0);
    // `copies` counts pictures shown through the bitmap they contain, `frames` those with nothing
    // to show but a frame. The second and third cases differ only in the bytes of the metafile, so
    // the contents must decide.
    struct Case {
        const char* what;
        std::map<std::string, Bytes> media;
        uint64_t copies, frames;
    } cases[] = {
        {"none", {}, 0, 0},
        {"a metafile with its bitmap", {{"word/media/a.wmf", wmf(true)}}, 1, 0},
        {"a metafile of lines only", {{"word/media/a.wmf", wmf(false)}}, 0, 1},
        {"both and a PICT",
         {{"word/media/a.wmf", wmf(true)}, {"word/media/b.wmf", wmf(false)}, {"word/media/c.pict", pict}},
         1,
         2},
    };
    for (const auto& c : cases) {
        tavrinel_text_model::Document document;
        for (const auto& [name, bytes] : c.media) document.media[name] = {"image/x-wmf", bytes};
        cc::Report report;
        cc::add_picture_items(report, document);
        // Returns the count for a key, or 0 when the report has no such item, so an expected 0
        // also accepts a missing item. On the way it checks that the picture counts as simplified
        // for display yet fully kept on save.
        auto found = [&](std::string_view key) -> uint64_t {
            for (const auto& item : report.items)
                if (item.key == key) {
                    EXPECT_EQ(item.outcome, Simplified) << c.what;
                    EXPECT_EQ(item.kept, item.found) << c.what << ": kept on save";
                    return item.found;
                }
            return 0;
        };
        EXPECT_EQ(found(cc::PICTURE_COPY_KEY), c.copies) << c.what;
        EXPECT_EQ(found(cc::PICTURE_FRAME_KEY), c.frames) << c.what;
    }
}

TEST(Report, Text) {
    cc::Scan source, copy;
    source.counts[row("text")] = 12;
    copy.counts[row("text")] = 12;
    source.counts[row("chart")] = 1;
    copy.counts[row("chart")] = 1;
    // The copy's comment count stays at zero, which makes all three lost.
    source.counts[row("comments")] = 3;
    source.counts[row("protection")] = 1;
    copy.counts[row("protection")] = 0;
    const cc::Report r = cc::compare(source, copy);
    EXPECT_EQ(r.lost_count(), 2u);
    // The headings count kinds, not occurrences: 12 paragraphs of text are one unchanged entry.
    // Protection is lost too, but its line shows no amount.
    EXPECT_EQ(r.to_text("Отчёт.docx"),
              "Отчёт о совместимости Quobrix Duver: Отчёт.docx\n"
              "\n"
              "Без изменений: 1\n"
              "  • Текст — 12 абзацев [w:p]\n"
              "\n"
              "Показано упрощённо: 1\n"
              "  • Диаграмма — 1 объект; показана пустой рамкой; в DOCX сохранится как была [c:chart]\n"
              "\n"
              "Будет потеряно при сохранении в DOCX: 2\n"
              "  • Примечания — 3 шт. [w:comment]\n"
              "  • Защита документа [w:documentProtection]\n");

    // The line naming the creating application appears only when the source scan has one, as the
    // report above shows by lacking it. Empty sections keep their headings with a 0.
    cc::Scan app;
    app.application = "Sample Writer 1.2";
    EXPECT_EQ(cc::compare(app, {}).to_text("a"),
              "Отчёт о совместимости Quobrix Duver: a\n"
              "Создан в: Sample Writer 1.2\n"
              "\n"
              "Без изменений: 0\n"
              "\n"
              "Показано упрощённо: 0\n"
              "\n"
              "Будет потеряно при сохранении в DOCX: 0\n");
}

// Reads the raw bytes of a file. One that cannot be opened gives an empty vector, not an error, so
// a wrong path shows up later as a failed read of the document.
Bytes fixture_at(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TAVRINEL_TEST_DATA) / "compat" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The rewrite keeps the text of every fixture, and never reports more than
// the source holds.
TEST(Report, FixturesAgainstTheirRewrite) {
    for (const char* name : {"runs.docx", "styles.docx", "notes.docx", "headers.docx", "values.docx", "samples.docx"}) {
        const Bytes bytes = fixture(name);
        const auto r = cc::report(bytes);
        ASSERT_TRUE(r.has_value()) << name;
        const cc::Scan s = cc::scan(bytes);
        for (const cc::Item& item : r->items) {
            EXPECT_LE(item.kept, item.found) << name << " " << item.key;
            EXPECT_EQ(item.found, s.counts[row(item.key)]) << name << " " << item.key;
            if (item.key == "text") EXPECT_EQ(item.outcome, Unchanged) << name;
        }
    }
    // Bytes that are no package must give an error, not an empty report that would look clean.
    EXPECT_FALSE(cc::report(Bytes{1, 2, 3}).has_value());
}

namespace fs = std::filesystem;

// Runs the counting script once over all files and reads its output back, keyed by the path as
// passed in. A "file" line opens a block, and each line after it is one kind. The position in the
// block picks the row, and the key is only read past, so the script must print kinds in the order
// of `cc::KINDS`.
std::map<std::string, cc::Scan> python_scans(const std::vector<fs::path>& files) {
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "compat";
    // The process id keeps test processes running at the same time from writing to the same file.
    const fs::path out = fs::temp_directory_path() / ("compat-report-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = "/usr/bin/python3 '" + (data / "count.py").string() + "'";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    cmd += " > '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, cc::Scan> scans;
    std::ifstream in(out);
    std::string line, current;
    std::size_t k = 0;
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) {
            current = line.substr(5);
            scans[current] = {};
            // Each file's block starts again at the first kind.
            k = 0;
            continue;
        }
        std::istringstream row(line);
        std::string key, sample;
        int flag = 0;
        row >> key >> scans[current].counts[k] >> flag;
        // The sample is the rest of the line and may contain spaces; "-" stands for none. So
        // "comments 5 0 two words" gives count 5, not in runs, sample "two words".
        std::getline(row >> std::ws, sample);
        scans[current].in_runs.set(k, flag == 1);
        if (sample != "-") scans[current].samples[k] = sample;
        ++k;
    }
    fs::remove(out);
    return scans;
}

// Each fixture's report against its rewrite equals the comparison of the
// independent counts of the file and of the rewrite.
TEST(Report, EqualsTheIndependentComparison) {
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "compat";
    const fs::path dir = fs::temp_directory_path() / ("compat-rewrites-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> sources, files;
    for (const fs::path& d : {data, data / "kinds", data / "made"})
        for (const auto& e : fs::directory_iterator(d))
            // Of the per-kind pairs, the five-times form: the other adds nothing here.
            if (e.path().extension() == ".docx" && !e.path().filename().string().ends_with("-1.docx"))
                sources.push_back(e.path());
    // Directory order is unspecified; sorting gives the same order on every run. From here
    // `sources`, `copies` and `ours` run in parallel by index.
    std::sort(sources.begin(), sources.end());
    std::vector<cc::Report> ours;
    std::vector<fs::path> copies;
    for (const auto& s : sources) {
        const Bytes bytes = fixture_at(s);
        const auto document = codec_ooxml::docx::read_docx(bytes);
        ASSERT_TRUE(document.has_value()) << s;
        const auto copy = codec_ooxml::docx_write::write_docx_checked(*document);
        ASSERT_TRUE(copy.has_value()) << s;
        // The folder name goes in front so that files of the same name in two folders do not
        // overwrite each other: "a.docx" in "kinds" becomes "kinds-a.docx".
        const fs::path c = dir / (s.parent_path().filename().string() + "-" + s.filename().string());
        // The stream is a temporary, closed at the end of this statement, so the copy is fully
        // written before the script opens it.
        std::ofstream(c, std::ios::binary)
            .write(reinterpret_cast<const char*>(copy->data()), static_cast<std::streamsize>(copy->size()));
        copies.push_back(c);
        ours.push_back(cc::report_for(bytes, *document));
        files.push_back(s);
        files.push_back(c);
    }
    const auto scans = python_scans(files);
    // The counts are in memory by now and the copies are not read again.
    fs::remove_all(dir);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        ASSERT_TRUE(scans.contains(sources[i].string()) && scans.contains(copies[i].string()));
        cc::Scan source = scans.at(sources[i].string());
        // The script's output has no application field, so it is filled in from our own scan;
        // otherwise the reports would differ for files that name one.
        source.application = cc::scan(fixture_at(sources[i])).application;
        EXPECT_EQ(ours[i], cc::compare(source, scans.at(copies[i].string()))) << sources[i];
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
