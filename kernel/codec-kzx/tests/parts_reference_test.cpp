// Written parts checked by independent tools: xmllint for well-formedness and
// namespaces, and a python3 + lxml re-implementation of the metadata digest.
#include "codec-kzx/parts/xml_parts.h"
#include "parts_random_document.h"
#include "testing/reference.h"

#include "tavrinel-cipher/encodings/base64.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::properties;
namespace fs = std::filesystem;

// The status stays at -1 when the shell could not be started. Otherwise it is the raw value from
// pclose, a wait status and not a plain exit code, so callers compare it with 0 and nothing else.
struct Command {
    int status = -1;
    std::string out;
};

// Standard error is folded into the captured output, so a failing tool's own message appears in
// the test failure and a check for empty output also sees warnings.
Command run(const std::string& command) {
    Command r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    r.status = pclose(pipe);
    return r;
}

// A missing program makes the shell itself return a non-zero status, so the same comparison covers
// both "not installed" and "installed but broken".
bool have_xmllint() {
    return run("xmllint --version").status == 0;
}
bool have_lxml() {
    return run("/usr/bin/python3 -c 'import lxml.etree'").status == 0;
}

// The directory name depends only on the process id, so two live objects in one process would
// share a directory and the first one destroyed would delete the other's files. Keep one per test.
class TempDir {
  public:
    TempDir() : path_(fs::temp_directory_path() / ("kzx-parts-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before a tool is started on the returned path. Callers join these paths with blanks into an
    // unquoted command line, so names must hold no blanks or shell characters.
    std::string write(const std::string& name, std::string_view bytes) const {
        fs::path p = path_ / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

  private:
    fs::path path_;
};

const std::string SCRIPT = std::string(TAVRINEL_TEST_DATA) + "/binding_digest.py";

// The title is Cyrillic, so the digest has to agree on multi-byte UTF-8 text too, and it is the
// value the version-1 test expects to read back.
constexpr std::string_view ODF_META =
    R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
    R"(office:version="1.3"><office:meta><dc:title>Отчёт</dc:title><meta:keyword>a</meta:keyword>)"
    R"(</office:meta></office:document-meta>)";

// Documents whose metadata carry a property source: from an ODF part, and
// from an earlier native save, with and without other metadata.
std::vector<Document> documents_with_sources() {
    std::vector<Document> out;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Document d = parts_random::Generator(seed).document();
        // Odd seeds (1, 3, 5) take the ODF source. Even seeds (2, 4, 6) write a document with
        // plain values and take over the properties read back from it.
        if (seed % 2) {
            d.properties = *DocumentProperties::from_xml(PropertySource::Odf, ODF_META);
        } else {
            PropertyValues v;
            // The tab, angle brackets, ampersand and quote make the writer escape the title, and
            // the seed keeps the titles different.
            v.title = "T\t<&>\"" + std::to_string(seed);
            v.keywords = {"x", "y z"};
            v.custom = {{"n", "int", "1"}};
            v.template_ = DocumentTemplate{"ref", std::nullopt};
            d.properties.values = std::make_shared<const PropertyValues>(v);
            // The metadata part is taken to be the first one written; the tests below index part 0
            // on the same assumption.
            auto first = metadata::read(parts::write_xml_parts(d, {}).front().bytes);
            EXPECT_TRUE(first);
            d.properties = first->properties;
        }
        // One ODF document loses its comments, so that source is also written with no comments
        // beside it.
        if (seed == 5) d.comments.clear();
        out.push_back(std::move(d));
    }
    // Sources alone (binding version 3), with and without comment authors.
    auto bare = DocumentProperties::from_xml(
        PropertySource::Odf, R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                             R"(office:version="1.2"><office:meta/></office:document-meta>)");
    EXPECT_TRUE(bare);
    for (bool with_comments : {true, false}) {
        Document d;
        d.properties = *bare;
        if (with_comments) d.comments["c"] = Comment{.author = "Автор"};
        out.push_back(std::move(d));
    }
    return out;
}

TEST(KzxReference, EveryWrittenPartIsWellFormedXml) {
    TAVRINEL_REQUIRE_REFERENCE(have_xmllint(), "xmllint (libxml2-utils)");
    TempDir dir;
    std::string files;
    // The seed in front of the part name keeps equal part names of different documents from
    // overwriting each other.
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (const auto& part : parts::write_xml_parts(parts_random::Generator(seed).document(), {}))
            files += " " + dir.write(std::to_string(seed) + "-" + std::string(part.name), part.bytes);
    // The length of the growing path list serves as the file name's number. Each appended path
    // makes it longer, so no two of these files share a name.
    for (const Document& d : documents_with_sources())
        files +=
            " " + dir.write("source-" + std::to_string(files.size()) + ".xml", parts::write_xml_parts(d, {})[0].bytes);
    Command r = run("xmllint --noout" + files);
    EXPECT_EQ(r.status, 0) << r.out;
    // Success must also be silent: a complaint that leaves the exit status at 0 still fails here.
    EXPECT_EQ(r.out, "");
}

TEST(KzxReference, IndependentDigestOfEveryWrittenMetadataAgrees) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    TempDir dir;
    std::string files;
    int n = 0;
    for (const Document& d : documents_with_sources()) {
        std::string meta = parts::write_xml_parts(d, {})[0].bytes;
        // The codec's own reader has to accept the part first, so a later mismatch concerns the
        // digest and not unreadable metadata.
        ASSERT_TRUE(metadata::read(meta));
        files += " " + dir.write("meta-" + std::to_string(n++) + ".xml", meta);
    }
    Command r = run("/usr/bin/python3 " + SCRIPT + " check" + files);
    ASSERT_EQ(r.status, 0) << r.out;
    std::istringstream lines(r.out);
    std::string path, stored, computed;
    int checked = 0;
    // The script's report is read as three blank-separated words per file: path, stored digest,
    // computed digest.
    while (lines >> path >> stored >> computed) {
        EXPECT_EQ(stored, computed) << path;
        ++checked;
    }
    // Without this count, empty or cut-off output would end the loop early and the test would pass
    // with files unchecked.
    EXPECT_EQ(checked, n) << r.out;
}

TEST(KzxReference, VersionOneDigestsStillVerify) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    TempDir dir;
    // A version-1 metadata part keeps empty texts and the layout of an
    // element without element children; the digest binds exactly that.
    std::string head =
        "<m:meta xmlns:m=\"urn:quobrix:core:1\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "  <dc:title>Old</dc:title>\n  <m:keywords>\n    <m:keyword>k</m:keyword>\n  </m:keywords>\n";
    // The digest is taken over the part before the binding element is in it; the same head is used
    // again below with that element added.
    std::string path = dir.write("v1.xml", head + "</m:meta>\n");
    std::string source_path = dir.write("source.xml", ODF_META);
    Command digest = run("/usr/bin/python3 " + SCRIPT + " digest " + path + " odf " + source_path + " 1");
    ASSERT_EQ(digest.status, 0) << digest.out;
    // Only the first 64 characters are the digest; whatever follows, such as a line end, is cut
    // off.
    std::string hash = digest.out.substr(0, 64);
    // The same source bytes go to the script as a file and into the stored part as base64, so both
    // sides work on identical input.
    std::vector<std::uint8_t> source(ODF_META.begin(), ODF_META.end());
    std::string stored = head + "  <m:x source=\"document-properties\" part=\"meta.xml\" mode=\"part\" hash=\"" + hash +
                         "\">\n    <m:property-source format=\"odf\" encoding=\"base64\">" +
                         tavrinel_cipher::base64::encode(source) + "</m:property-source>\n  </m:x>\n</m:meta>\n";
    auto read = metadata::read(stored);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->warning, std::nullopt);
    // The part's own title is "Old", so getting the other title shows that the values came from
    // the embedded source.
    EXPECT_EQ(read->properties.values->title, "Отчёт");
}

}  // namespace TAVRINEL_FILE_LOCAL
