// MHT archives built by python's email package give the HTML that python's
// own parser decodes from their text/html part. The one difference is the
// one the import prescribes: a part's body runs up to the next delimiter, so
// a quoted-printable or unencoded body keeps the line end before it, which
// python counts as part of the delimiter (base64 skips it either way).
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/html/html.h"
#include "references.h"
#include "testing/reference.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;

std::string text_of(const fs::path& path) {
    const auto bytes = offcrypto_test::read_file(path);
    return {bytes.begin(), bytes.end()};
}

TEST(MhtReference, TheHtmlPartAsPythonDecodesIt) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists("/usr/bin/python3"), "python3 (python3)");
    const fs::path dir = offcrypto_test::scratch() / "mht-set";
    fs::create_directories(dir);
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/html/make_mht.py";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote(script) + " " + quote(dir.string())));
    // Quoted and bare boundaries, line feeds and CRLF, a plain part first.
    for (const std::string name :
         {"qp-quoted-lf", "qp-bare-crlf", "base64-quoted-crlf", "base64-bare-lf", "8bit-quoted-lf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / (name + ".mht")));
        const auto ours = codec_ooxml::html::mht_html(text_of(dir / (name + ".mht")));
        ASSERT_TRUE(ours);
        std::string python = text_of(dir / (name + ".html"));
        if (text_of(dir / (name + ".enc")) != "base64") python += name.ends_with("crlf") ? "\r\n" : "\n";
        EXPECT_EQ(*ours, python);
    }
}

std::vector<std::string> paragraph_texts(const tavrinel_text_model::Document& d) {
    std::vector<std::string> out;
    for (const auto* p : d.paragraphs()) {
        std::string text;
        for (const auto& in : p->inlines)
            if (const auto* t = in.as<tavrinel_text_model::Inline::Text>()) text += t->text;
        out.push_back(text);
    }
    return out;
}

// A DOCX whose body holds an HTML chunk and one of python's MHT archives:
// each imports in place of its w:altChunk.
TEST(MhtReference, ChunksOfAWholeFileImportInPlace) {
    TAVRINEL_REQUIRE_REFERENCE(fs::exists("/usr/bin/python3"), "python3 (python3)");
    const fs::path dir = offcrypto_test::scratch() / "mht-file";
    fs::create_directories(dir);
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/html/make_mht.py";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote(script) + " " + quote(dir.string())));
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const auto p = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"html\" ContentType=\"text/html\"/>"
         "<Default Extension=\"mht\" ContentType=\"message/rfc822\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             r +
             "/officeDocument\" Target=\"word/document.xml\"/>"
             "</Relationships>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"h\" Type=\"" +
             r +
             "/aFChunk\" Target=\"chunk1.html\"/>"
             "<Relationship Id=\"m\" Type=\"" +
             r + "/aFChunk\" Target=\"chunk2.mht\"/></Relationships>"},
        {"word/document.xml", "<w:document xmlns:w=\"" + w + "\" xmlns:r=\"" + r + "\"><w:body>" + p("before") +
                                  "<w:altChunk r:id=\"h\"/>" + p("middle") + "<w:altChunk r:id=\"m\"/>" + p("after") +
                                  "</w:body></w:document>"},
        {"word/chunk1.html",
         "<html><head><title>skipped</title><style>p{}</style><script>x()</script></head><body><h1>Head</h1>"
         "<p>one &amp; <b>two</b></p><table border=\"1\"><tr><td>cell</td></tr></table></body></html>"},
        {"word/chunk2.mht", text_of(dir / "qp-quoted-lf.mht")},
    };
    const auto read = codec_ooxml::docx::read_docx(zip_builder::stored(parts));
    ASSERT_TRUE(read) << read.error().display();
    const std::vector<std::string> want = {
        "before",
        "Head",
        "one & two",
        "cell",
        "middle",
        "Съешь же ещё этих мягких булок = bold & more",
        "a long line a long line a long line a long line a long line a long line a long line a long line a long "
        "line a long line a long line a long line",
        "after"};
    EXPECT_EQ(paragraph_texts(*read), want);
}

}  // namespace TAVRINEL_FILE_LOCAL
