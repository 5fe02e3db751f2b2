// Symbols of fonts with no Unicode reading, as other programs see our save
// of the fixture beside the fixture itself: python-docx finds the same
// w:sym elements, font and code, and LibreOffice shows the same private-use
// characters in spans of the same fonts. One soffice call for both files.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "libreoffice.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;

std::string text_of(const fs::path& path) {
    // The bytes are taken as they are, with no decoding, so a search in the result compares UTF-8
    // byte sequences.
    const auto bytes = offcrypto_test::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// Counts matches that do not overlap, because each search resumes after the whole of the last
// match: "aa" is found once in "aaa". The sought text must not be empty, since the position would
// then never advance and the loop would not end.
size_t count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

TEST(SymbolFontPeers, OthersReadTheSymbolsOfOurSaveInTheirFonts) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v soffice >/dev/null") &&
                                   offcrypto_test::run("/usr/bin/python3 -c 'import docx'"),
                               "libreoffice-writer-nogui and python3-docx");
    const fs::path source = fs::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-symbol-fonts.docx";
    const auto bytes = offcrypto_test::read_file(source);
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*read);
    ASSERT_TRUE(saved) << saved.error();

    const fs::path root = offcrypto_test::scratch() / "symbol-fonts";
    // Creates the scratch root along with its subfolder, so the two packages can be written
    // straight after.
    fs::create_directories(root / "fodt");
    offcrypto_test::write_file(root / "original.docx", bytes);
    offcrypto_test::write_file(root / "ours.docx", *saved);
    // Flat ODT is one plain XML file, which lets the checks below search the converted text and
    // its font attributes without unpacking anything.
    ASSERT_TRUE(libreoffice::convert({root / "original.docx", root / "ours.docx"}, "fodt", root / "fodt"));

    // Exactly what Python prints for a list of tuples, with its quotes, its spacing and the final
    // newline of print. The comparison is of whole strings, so the order of the symbols in the
    // body counts as well as their fonts and codes.
    const std::string want =
        "[('Wingdings 2', 'F052'), ('Wingdings 2', 'F0A3'), ('Wingdings 2', 'F097'), ('Wingdings 3', 'F075'), "
        "('Wingdings 3', 'F066'), ('Webdings', 'F061'), ('Webdings', 'F034')]\n";
    for (const std::string name : {"original", "ours"}) {
        SCOPED_TRACE(name);
        const fs::path docx = root / (name + ".docx"), listed = root / (name + ".syms");
        ASSERT_TRUE(
            offcrypto_test::run("/usr/bin/python3 -c \"import docx, sys; "
                                "w = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'; "
                                "b = docx.Document(sys.argv[1]).element.body; "
                                "print([(s.get(w + 'font'), s.get(w + 'char')) for s in b.iter(w + 'sym')])\" " +
                                quote(docx.string()) + " > " + quote(listed.string())));
        EXPECT_EQ(text_of(listed), want);

        const std::string shown = text_of(root / "fodt" / (name + ".fodt"));
        // A font name may occur any number of times above zero, while each character below must
        // occur exactly once, so a lost symbol and a doubled one both fail.
        for (const std::string_view font : {"Wingdings 2", "Wingdings 3", "Webdings"})
            EXPECT_GT(count(shown, "style:font-name=\"" + std::string(font) + "\""), 0u) << font;
        for (const std::string_view code : {"\uF052", "\uF0A3", "\uF097", "\uF075", "\uF066", "\uF061", "\uF034"})
            EXPECT_EQ(count(shown, code), 1u) << "U+" << code;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
