// MHT archives built by python's email package give the HTML that python's
// own parser decodes from their text/html part. The one difference is the
// one the import prescribes: a part's body runs up to the next delimiter, so
// a quoted-printable or unencoded body keeps the line end before it, which
// python counts as part of the delimiter (base64 skips it either way).
#include "codec-ooxml/html/html.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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

}  // namespace
