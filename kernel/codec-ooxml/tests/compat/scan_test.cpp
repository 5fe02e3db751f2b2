/*
 * Checks the compatibility scanner in four ways: whole packages against hand-written expectations,
 * single filters against small XML snippets, sample trimming against plain strings, and every
 * fixture against a separate Python count. A package goes as raw bytes into cc::scan, whose result
 * holds counts, run flags and samples, all indexed by position in cc::KINDS. Tests name a kind by
 * its key and turn it into that position through row(). Fixtures are found under
 * TAVRINEL_TEST_DATA, and the last test also needs /usr/bin/python3 to run count.py.
 */
#include "codec-ooxml/compat/scan.h"
#include "codec-ooxml/compat/rules.h"
#include "codec-ooxml/xml/xml.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

namespace cc = codec_ooxml::compat;
using Bytes = std::vector<uint8_t>;

// Takes a full path, for files found by listing a directory; fixture() takes a name inside the
// compat folder. A file that cannot be opened gives an empty vector and no error, so the caller
// has to notice.
Bytes fixture_at(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy bytes unformatted; ordinary stream iterators would skip bytes
    // that look like white space and spoil the zip data.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TAVRINEL_TEST_DATA) / "compat" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Linear search from a key to its index in cc::KINDS, the index shared by counts, in_runs and
// samples.
std::size_t row(std::string_view key) {
    for (std::size_t k = 0; k < cc::KIND_COUNT; ++k)
        if (cc::KINDS[k].key == key) return k;
    // ADD_FAILURE marks the test failed but lets it run on, so 0 is returned as an index that
    // stays in range. A misspelt key therefore shows up as this message, perhaps followed by
    // mismatches for kind 0.
    ADD_FAILURE() << "no kind " << key;
    return 0;
}

// Parses one snippet and returns its first element by value, as the parsed tree is local and ends
// with the call. The snippet sits inside an <x> root that binds the w prefix, so cases can write
// <w:b/> without declaring it.
tavrinel_xml::Element element(std::string_view xml) {
    const std::string doc =
        "<x xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + std::string(xml) + "</x>";
    auto root = codec_ooxml::xml::parse(doc);
    EXPECT_TRUE(root.has_value());
    return *root->elements().begin();
}

// One expectation about one kind in one fixture. A fixture appears in as many rows as it has kinds
// worth checking, and is scanned afresh for each.
struct Expect {
    const char* file;
    const char* key;
    uint64_t count;
    // This default is still checked: a row that leaves it out asserts that the flag is clear. A
    // row that leaves out sample asserts nothing about the sample.
    bool in_runs = false;
    std::optional<std::string> sample = std::nullopt;
};

class ScanFixtures : public testing::TestWithParam<Expect> {};

TEST_P(ScanFixtures, CountsFlagsAndSamples) {
    const Expect& e = GetParam();
    const Bytes bytes = fixture(e.file);
    // Stops here when the fixture is missing. Otherwise rows that expect a count of 0, such as vml
    // in alternate.docx, could pass on no data at all.
    ASSERT_FALSE(bytes.empty()) << e.file;
    const cc::Scan s = cc::scan(bytes);
    const std::size_t k = row(e.key);
    EXPECT_EQ(s.counts[k], e.count) << e.file << " " << e.key;
    EXPECT_EQ(s.in_runs.test(k), e.in_runs) << e.file << " " << e.key;
    if (e.sample) EXPECT_EQ(s.samples[k], e.sample) << e.file << " " << e.key;
}

// Count and run flag are separate facts: smallcaps in runs.docx has count 0 with the flag set, and
// caps has count 1 with it clear. The last sample is 47 characters but 87 bytes in UTF-8, so the
// 48 limit seen in the SampleOf test cannot be one of bytes.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScanFixtures,
    testing::Values(
        // Run properties count the run's characters, tabs and symbols.
        Expect{"runs.docx", "highlight", 7, true, "Привет"}, Expect{"runs.docx", "caps", 1, false, "mark"},
        Expect{"runs.docx", "smallcaps", 0, true}, Expect{"runs.docx", "hidden", 4, true, "cd"},
        Expect{"runs.docx", "sym", 1}, Expect{"runs.docx", "hyphens", 1}, Expect{"runs.docx", "text", 6},
        // Styles: what is used, by default or as an ancestor.
        Expect{"styles.docx", "styles", 8}, Expect{"styles.docx", "caps", 1}, Expect{"styles.docx", "smallcaps", 1},
        Expect{"styles.docx", "keep-next", 1}, Expect{"styles.docx", "kerning", 1},
        Expect{"styles.docx", "tbl-style-pr", 1}, Expect{"styles.docx", "tbl-style", 1, false, "cell"},
        Expect{"styles.docx", "tables", 1},
        // Notes and stories.
        Expect{"notes.docx", "notes", 2}, Expect{"notes.docx", "endnotes", 1}, Expect{"notes.docx", "links", 2},
        Expect{"notes.docx", "text", 1},
        // Alternate content.
        Expect{"alternate.docx", "shapes", 1}, Expect{"alternate.docx", "floating", 1},
        Expect{"alternate.docx", "vml", 0},
        // Header and footer references.
        Expect{"headers.docx", "headers", 4}, Expect{"headers.docx", "title-page", 1},
        Expect{"headers.docx", "sections", 3},
        // Field codes.
        Expect{"fields.docx", "fields", 2}, Expect{"fields.docx", "fields-simple", 1},
        // Attribute values.
        Expect{"values.docx", "columns", 3}, Expect{"values.docx", "tbl-width", 1}, Expect{"values.docx", "tables", 3},
        Expect{"values.docx", "para-shading", 2}, Expect{"values.docx", "bookmarks", 2},
        Expect{"values.docx", "sections", 9},
        // Part names and the main part.
        Expect{"parts.docx", "text", 2, false, "main"}, Expect{"parts.docx", "font-parts", 2},
        Expect{"parts.docx", "vba", 1}, Expect{"parts.docx", "custom-xml-parts", 2},
        Expect{"parts.docx", "glossary", 1}, Expect{"parts.docx", "comments-ext", 1},
        // Samples.
        Expect{"samples.docx", "tbl-style", 1, false, "Cell text"},
        Expect{"samples.docx", "text", 7, false, "Cell text"},
        Expect{"samples.docx", "bookmarks", 2, false, "Second tab"},
        Expect{"samples.docx", "fields", 1, false, "kept in"},
        Expect{"samples.docx", "highlight", 53, true, "Сорок восемь знаков это ровно столько сколько а"}));

TEST(Scan, ApplicationNameAndUnreadableBytes) {
    EXPECT_EQ(cc::scan(fixture("parts.docx")).application, "Sample Writer 1.2");
    EXPECT_EQ(cc::scan(fixture("runs.docx")).application, std::nullopt);
    // Only the signature of a zip entry and two more bytes: the result must equal a default Scan,
    // with nothing half filled in.
    const cc::Scan none = cc::scan(Bytes{'P', 'K', 3, 4, 0, 0});
    EXPECT_EQ(none, cc::Scan{});
    // A zip keeps its directory of entries at the end, so half a file has lost it. No counts are
    // expected here; the call only has to return.
    Bytes cut = fixture("runs.docx");
    cut.resize(cut.size() / 2);
    (void)cc::scan(cut);  // whatever survives the cut, the scan ends
}

// A filter is called directly on one parsed element, with no package or scan around it, so a
// failure points at the filter itself.
struct FilterCase {
    cc::Filter filter;
    const char* xml;
    bool yes;
};

class Filters : public testing::TestWithParam<FilterCase> {};

TEST_P(Filters, Decide) {
    EXPECT_EQ(GetParam().filter(element(GetParam().xml)), GetParam().yes) << GetParam().xml;
}

// Missing, empty and unparsable values are the cases to watch, as each filter settles them for
// itself. A missing value passes non_zero but not not_100; heading_level accepts an empty value
// and rejects a missing one; 'nan' and 'abc' count as non-zero, while '-0' and ' 0.0 ' count as
// zero.
INSTANTIATE_TEST_SUITE_P(
    Values, Filters,
    testing::Values(
        FilterCase{cc::is_set, "<w:b/>", true}, FilterCase{cc::is_set, "<w:b w:val='off'/>", false},
        FilterCase{cc::is_set, "<w:b w:val='false'/>", false}, FilterCase{cc::is_set, "<w:b w:val='On'/>", true},
        FilterCase{cc::non_zero, "<w:kern w:val=' 0.0 '/>", false},
        FilterCase{cc::non_zero, "<w:kern w:val='-0'/>", false},
        FilterCase{cc::non_zero, "<w:kern w:val='nan'/>", true},
        FilterCase{cc::non_zero, "<w:kern w:val='abc'/>", true}, FilterCase{cc::non_zero, "<w:kern/>", true},
        FilterCase{cc::non_zero_width, "<w:tblInd w:w=' 0%% '/>", false},
        FilterCase{cc::non_zero_width, "<w:tblInd w:w='12'/>", true},
        FilterCase{cc::any_non_zero_width, "<w:tcMar><w:top w:w='0'/></w:tcMar>", false},
        FilterCase{cc::any_non_zero_width, "<w:tcMar><w:top w:w='0'/><w:left/></w:tcMar>", true},
        FilterCase{cc::not_100, "<w:w w:val='100%'/>", false}, FilterCase{cc::not_100, "<w:w w:val='90'/>", true},
        FilterCase{cc::not_100, "<w:w/>", false}, FilterCase{cc::not_start, "<w:jc w:val='left'/>", false},
        FilterCase{cc::not_start, "<w:jc w:val='center'/>", true},
        FilterCase{cc::not_horizontal, "<w:textDirection w:val='tbRl'/>", true},
        FilterCase{cc::not_horizontal, "<w:textDirection w:val='lrTb'/>", false},
        FilterCase{cc::any_visible_border, "<w:pBdr><w:top w:val='nil'/><w:left/></w:pBdr>", false},
        FilterCase{cc::any_visible_border, "<w:pBdr><w:top w:val='single'/></w:pBdr>", true},
        FilterCase{cc::visible_shading, "<w:shd w:val='clear' w:fill='ffffff'/>", false},
        FilterCase{cc::visible_shading, "<w:shd w:val='pct25' w:color=''/>", true},
        FilterCase{cc::visible_shading, "<w:shd/>", false},
        FilterCase{cc::coloured_background, "<w:background w:color='FFFFFF'/>", false},
        FilterCase{cc::coloured_background, "<w:background w:color=''/>", true},
        FilterCase{cc::coloured_background, "<w:background/>", false},
        FilterCase{cc::heading_level, "<w:outlineLvl w:val=' 9 '/>", false},
        FilterCase{cc::heading_level, "<w:outlineLvl w:val=''/>", true},
        FilterCase{cc::heading_level, "<w:outlineLvl/>", false},
        FilterCase{cc::is_real_note, "<w:footnote w:type='continuationNotice'/>", false},
        FilterCase{cc::has_children, "<w:tblPrEx> </w:tblPrEx>", false},
        FilterCase{cc::has_children, "<w:tblPrEx><w:tblW/></w:tblPrEx>", true},
        FilterCase{cc::is_compat_mode, "<w:compatSetting w:name='compatibilityMode'/>", true},
        FilterCase{cc::is_static_simple, "<w:fldSimple w:instr='MERGEFIELD x'/>", true}));

TEST(SampleOf, FoldsAndCuts) {
    // The no-break space counts as white space too, and a text of nothing else gives no sample,
    // not an empty one.
    EXPECT_EQ(cc::sample_of(" \t\u00a0 "), std::nullopt);
    EXPECT_EQ(cc::sample_of("  a \u2003 b  "), "a b");
    EXPECT_EQ(cc::sample_of(std::string(60, 'x')), std::string(48, 'x'));
    // Folding comes before the cut: 47 letters, one space and y make 49 characters. The first 48
    // would end in the space, and the expected sample drops it, leaving 47.
    EXPECT_EQ(cc::sample_of(std::string(47, 'x') + "  y"), std::string(47, 'x'));
}

// Hostile packages end the scan with what could be read: a part nested
// past the parser's depth, and one past the package's size cap, count
// nothing; the rest of the package still counts.
TEST(Scan, HostilePartsCountNothing) {
    std::string deep = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    for (int i = 0; i < 100'000; ++i) deep += "<w:p>";
    const std::string styles =
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:style w:styleId=\"a\"/></w:styles>";
    // The footnotes part asks for 257 << 20 zeros, which is 269484032 bytes or 257 MiB. The styles
    // part is small and well formed, and is there to show that its neighbours do not spoil it.
    const std::vector<zip_builder::Entry> entries = {
        {.name = "word/document.xml", .data = zip_builder::bytes(deep)},
        {.name = "word/styles.xml", .data = zip_builder::bytes(styles)},
        {.name = "word/footnotes.xml", .data = zip_builder::bytes("<a>"), .zeros = (uint64_t{257} << 20)},
    };
    const cc::Scan s = cc::scan(zip_builder::build(entries));
    EXPECT_EQ(s.counts[row("text")], 0u);
    EXPECT_EQ(s.counts[row("styles")], 1u);
}

// Every fixture, the committed per-kind ones included, against the
// independent count of tests/data/compat/count.py (zipfile and lxml): every
// kind's count, run flag and sample agree.
TEST(Scan, AgreesWithTheIndependentCount) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "compat";
    std::vector<fs::path> files;
    // directory_iterator does not go into subfolders, so each folder is listed by name; a new
    // fixture folder has to be added here.
    for (const fs::path& dir : {data, data / "kinds", data / "made"})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // Guards against a test that passes because it found few files to compare.
    ASSERT_GT(files.size(), 200u);
    // The process id keeps test processes running at the same time from writing to one another's
    // report.
    const fs::path out = fs::temp_directory_path() / ("compat-count-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = "/usr/bin/python3 '" + (data / "count.py").string() + "'";
    // All paths go into one command, so Python starts once for the whole set.
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    cmd += " > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    // Keyed by the path printed after "file ", which must be the very string passed on the command
    // line, since the lookup below uses f.string().
    std::map<std::string, std::vector<std::string>> lines;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("file "))
            current = line.substr(5);
        else
            lines[current].push_back(line);
    }
    fs::remove(out);
    // Checked before the lookups, because operator[] on the map would quietly add an empty entry
    // for a file the script did not report.
    ASSERT_EQ(lines.size(), files.size());
    for (const auto& f : files) {
        const cc::Scan s = cc::scan(fixture_at(f));
        const auto& rows = lines[f.string()];
        ASSERT_EQ(rows.size(), cc::KIND_COUNT) << f;
        for (std::size_t k = 0; k < cc::KIND_COUNT; ++k) {
            // This stream hides the function row() inside the loop; the checks after the loop call
            // the function again.
            std::istringstream row(rows[k]);
            std::string key, sample;
            uint64_t count = 0;
            int flag = 0;
            row >> key >> count >> flag;
            // The sample is the rest of the line and may hold spaces, so it is read with getline
            // once the gap before it is skipped. A kind without a sample is printed as "-".
            std::getline(row >> std::ws, sample);
            // Rows are matched by position, so the script must list kinds in the order of
            // cc::KINDS.
            EXPECT_EQ(key, cc::KINDS[k].key);
            EXPECT_EQ(s.counts[k], count) << f.filename() << " " << key;
            EXPECT_EQ(s.in_runs.test(k), flag == 1) << f.filename() << " " << key;
            EXPECT_EQ(s.samples[k].value_or("-"), sample) << f.filename() << " " << key;
        }
        // A per-kind fixture holds its kind, five times over in its second form.
        const std::string name = f.filename().string();
        if (name.ends_with("-5.docx")) {
            // "-5.docx" is 7 characters long: "caps-5.docx" has 11, which leaves "caps". The key
            // must be one that row() knows, and the "-1" file must stand in the same folder.
            const std::string key = name.substr(0, name.size() - 7);
            const cc::Scan once = cc::scan(fixture_at(f.parent_path() / (key + "-1.docx")));
            // The single form must be found at all and the fivefold form must count higher; an
            // exact factor of five is not asked for.
            EXPECT_GT(once.counts[row(key)], 0u) << key;
            EXPECT_GT(s.counts[row(key)], once.counts[row(key)]) << key;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
