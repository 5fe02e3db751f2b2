// Packages of other producers through read_odt: LibreOffice's templates
// (tests/data/libreoffice, made by make_templates.sh) open as templates with
// odfpy's words in every paragraph, the document properties of every
// committed package equal the meta values odfpy reads, and pandoc's ODT files
// (tests/data/pandoc, made by make.sh), whose styles part odfpy refuses, read
// as zipfile and lxml alone see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec-odf/package/odt_reader.h"
#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

const std::filesystem::path DATA = std::filesystem::path(TAVRINEL_TEST_DATA);
const std::filesystem::path FOLDER = DATA / "libreoffice";

codec_odf::read::OdtRead open(const std::filesystem::path& file) {
    std::string bytes = reference::read_file(file);
    auto got = codec_odf::read::read_odt(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(got.has_value()) << file << ": " << got.error();
    return got ? std::move(*got) : codec_odf::read::OdtRead{};
}

TEST(TemplateFixtureTest, OpenAsTemplatesWithOdfpysWords) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_words.py") + "' '" +
                                 FOLDER.string() + "'/*.ott");
    ASSERT_EQ(answer.status, 0) << answer.out;
    auto expected = reference::by_name(answer.out);
    ASSERT_EQ(expected.size(), 6u);
    for (const auto& [name, texts] : expected) {
        auto read = open(FOLDER / (name + ".ott"));
        EXPECT_TRUE(read.template_) << name;
        std::vector<std::string> ours;
        for (const auto* p : read.document.paragraphs()) ours.push_back(read_support::words(*p));
        EXPECT_EQ(ours, texts) << name;
        // The template holds the same document as the ODT of the same source.
        auto odt = open(FOLDER / (name + ".odt"));
        EXPECT_FALSE(odt.template_) << name;
        ASSERT_EQ(read.document.sections.size(), odt.document.sections.size()) << name;
        for (std::size_t i = 0; i < odt.document.sections.size(); ++i)
            EXPECT_EQ(read.document.sections[i].props, odt.document.sections[i].props) << name;
    }
}

// Our properties in the lines odfpy_meta.py prints.
std::multiset<std::string> our_meta(const std::string& path, const codec_odf::read::OdtRead& read) {
    std::multiset<std::string> out;
    auto line = [&](std::string_view field, const std::string& value) {
        out.insert(path + "\t" + std::string(field) + "\t" + value);
    };
    line("mimetype", std::string(read.template_ ? codec_odf::read::TEMPLATE_MIMETYPE : codec_odf::read::TEXT_MIMETYPE));
    const auto& v = *read.document.properties.values;
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {"title", &v.title},
        {"subject", &v.subject},
        {"description", &v.description},
        {"language", &v.language},
        {"creator", &v.creator},
        {"modified", &v.modification_date},
        {"initial-creator", &v.initial_creator},
        {"created", &v.creation_date},
        {"printed", &v.print_date},
        {"editing-cycles", &v.editing_cycles},
        {"editing-duration", &v.editing_duration},
    };
    for (const auto& [field, value] : fields)
        if (*value) line(field, **value);
    for (const std::string& k : v.keywords) line("keyword", k);
    if (v.template_) line("template-href", v.template_->href.value_or(""));
    for (const auto& c : v.custom) line("custom", c.name + "=" + c.value);
    return out;
}

TEST(PropertyFixtureTest, MetaValuesMatchOdfpy) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    std::vector<std::filesystem::path> files = {DATA / "packages" / "meta.odt", DATA / "packages" / "template.ott"};
    for (const auto& e : std::filesystem::directory_iterator(FOLDER))
        if (e.path().extension() == ".odt" || e.path().extension() == ".ott") files.push_back(e.path());
    std::string command = "/usr/bin/python3 '" + reference::data_script("odfpy_meta.py") + "'";
    for (const auto& f : files) command += " '" + f.string() + "'";
    auto answer = reference::run(command);
    ASSERT_EQ(answer.status, 0) << answer.out;
    std::multiset<std::string> expected, ours;
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) expected.insert(line);
    for (const auto& f : files) ours.merge(our_meta(f.string(), open(f)));
    std::vector<std::string> missing, extra;
    std::ranges::set_difference(expected, ours, std::back_inserter(missing));
    std::ranges::set_difference(ours, expected, std::back_inserter(extra));
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(extra, std::vector<std::string>{});
    EXPECT_GT(expected.size(), files.size());
}

// Read by lxml_odt.py: per file, its paragraphs' words, note texts, page
// runs and meta values. Differences the reading rules prescribe: a note is a
// story of its own, so its text is not part of the paragraph that cites it.
TEST(PandocFixtureTest, ReadAsLxmlSeesThem) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("lxml"), "lxml (python3-lxml)");
    const auto folder = DATA / "pandoc";
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("lxml_odt.py") + "' '" +
                                 folder.string() + "'/*.odt");
    ASSERT_EQ(answer.status, 0) << answer.out;
    auto expected = reference::by_name(answer.out);
    ASSERT_FALSE(expected.contains("")) << answer.out;
    ASSERT_EQ(expected.size(), 3u);
    for (const auto& [name, lines] : expected) {
        auto read = open(folder / (name + ".odt"));
        EXPECT_FALSE(read.template_) << name;
        std::vector<std::string> ours;
        const std::map<bool, std::string> orientation = {{false, "portrait"}, {true, "landscape"}};
        for (const auto& s : read.document.sections) {
            if (s.props.start == tavrinel_text_model::SectionStart::Continuous) continue;
            ours.push_back("page\t" + std::to_string(s.props.page_width.emu) + " " +
                           std::to_string(s.props.page_height.emu) + " " + orientation.at(s.props.landscape));
        }
        for (const auto* p : read.document.paragraphs()) ours.push_back("p\t" + read_support::words(*p));
        for (const auto& [id, blocks] : read.document.footnotes) {
            std::string text;
            for (const auto& b : blocks)
                if (const auto* p = b.paragraph()) text += (text.empty() ? "" : " ") + read_support::words(*p);
            ours.push_back("note\t" + text);
        }
        for (const std::string& line : our_meta("meta", read)) ours.push_back(line);
        // Meta values come in the order of the fields, not of the part.
        std::vector<std::string> want = lines;
        auto meta = [](const std::string& line) { return line.starts_with("meta\t"); };
        std::ranges::sort(std::ranges::stable_partition(want, std::not_fn(meta)));
        EXPECT_EQ(ours, want) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
