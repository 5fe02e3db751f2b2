// Packages of other producers through read_odt: LibreOffice's templates
// (tests/data/libreoffice, made by make_templates.sh) open as templates with
// odfpy's words in every paragraph, and the document properties of every
// committed package equal the meta values odfpy reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "codec-odf/package/odt_reader.h"
#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace {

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

}  // namespace
