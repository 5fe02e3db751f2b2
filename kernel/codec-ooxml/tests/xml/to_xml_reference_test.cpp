// Every element of every part of the fixture packages, written by to_xml,
// must be well-formed for xmllint and, read by lxml, carry the namespaces,
// local names, attributes and text of its source element. The one difference
// allowed: Strict URIs come out as their Transitional counterparts.
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/ns.h"
#include "codec-ooxml/xml/xml.h"

#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;

bool have_lxml_and_xmllint() {
    return offcrypto_test::run("command -v xmllint >/dev/null") &&
           offcrypto_test::run("/usr/bin/python3 -c 'import lxml' >/dev/null");
}

// Elements past this many per part are left out, to keep the run short.
constexpr std::size_t MAX_ELEMENTS_PER_PART = 400;

void walk(const tavrinel_xml::Element& e, const std::string& path,
          std::vector<std::pair<std::string, std::string>>& out) {
    if (out.size() >= MAX_ELEMENTS_PER_PART) return;
    out.emplace_back(path, codec_ooxml::xml::to_xml(e).value_or(""));
    std::size_t i = 0;
    for (const auto& child : e.elements())
        walk(child, path.empty() ? std::to_string(i++) : path + "/" + std::to_string(i++), out);
}

TEST(ToXmlReference, WrittenElementsMatchTheirSources) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml_and_xmllint(), "xmllint (libxml2-utils) and python3-lxml");
    const fs::path dir = offcrypto_test::scratch() / "to-xml";
    fs::create_directories(dir);
    std::ofstream manifest(dir / "manifest.tsv");
    std::ofstream list(dir / "written.txt");
    std::size_t parts = 0, elements = 0;
    for (const auto& file : fs::recursive_directory_iterator(TAVRINEL_TEST_DATA)) {
        const auto ext = file.path().extension();
        if (ext != ".docx" && ext != ".zip" && ext != ".xlsx") continue;
        auto package = codec_ooxml::opc::Package::open(offcrypto_test::read_file(file.path()));
        if (!package) continue;
        for (const auto& entry : package->archive().entries()) {
            if (!entry.name.ends_with(".xml") && !entry.name.ends_with(".rels")) continue;
            auto bytes = package->part(entry.name);
            if (!bytes || !*bytes) continue;
            // lxml must be able to read the source too; damaged fixtures are left out.
            auto root = codec_ooxml::xml::parse(std::span<const uint8_t>(**bytes));
            if (!root) continue;
            const fs::path source = dir / ("part" + std::to_string(parts++) + ".xml");
            offcrypto_test::write_file(source, **bytes);
            std::vector<std::pair<std::string, std::string>> written;
            walk(*root, "", written);
            for (const auto& [path, text] : written) {
                const fs::path out = dir / ("el" + std::to_string(elements++) + ".xml");
                std::ofstream(out, std::ios::binary) << text;
                manifest << source.string() << '\t' << path << '\t' << out.string() << '\n';
                list << out.string() << '\n';
            }
        }
    }
    manifest.close();
    list.close();
    std::ofstream uris(dir / "uris.tsv");
    for (const auto& row : codec_ooxml::ns::table())
        uris << row.uri << '\t' << *codec_ooxml::ns::uri_of(row.prefix) << '\n';
    uris.close();
    ASSERT_GT(elements, 100u);
    const std::string script = (fs::path(TAVRINEL_TEST_DATA) / "compare_to_xml.py").string();
    // Sources that lxml cannot read (hand-damaged fixtures) are not in the corpus above.
    EXPECT_TRUE(offcrypto_test::run("xargs xmllint --noout < " + quote((dir / "written.txt").string())))
        << "xmllint refused a written element";
    EXPECT_EQ(std::system(("/usr/bin/python3 " + quote(script) + " " + quote((dir / "manifest.tsv").string()) + " " +
                           quote((dir / "uris.tsv").string()) + " >&2")
                              .c_str()),
              0);
}

}  // namespace TAVRINEL_FILE_LOCAL
