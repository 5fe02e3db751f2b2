// The named character references agree with the code points python's
// html.entities gives for the same names.
#include "codec-ooxml/html/html.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

// The names go to the shell unquoted, so the spaces split them into separate arguments. A name
// added here also changes the count expected at the end of the test.
constexpr std::string_view NAMES =
    "nbsp amp lt gt quot apos copy reg trade hellip mdash ndash lsquo rsquo ldquo rdquo laquo raquo bull middot "
    "euro pound yen cent sect para deg plusmn times divide micro frac12 frac14 frac34 sup2 sup3 iexcl iquest shy "
    "ordf ordm not Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc "
    "Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave "
    "aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve "
    "oacute ocirc otilde ouml oslash ugrave uacute ucirc uuml yacute thorn yuml";

TEST(HtmlEntitiesReference, NamesAgreeWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists("/usr/bin/python3"), "python3 (python3)");
    // The unescape fallback supplies apos, which name2codepoint lacks. For a name python doesn't
    // know, ord fails on the unchanged text and the script exits with an error.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, html, html.entities as e; "
        "[print(n, e.name2codepoint.get(n, ord(html.unescape('&' + n + ';')))) "
        "for n in sys.argv[1:]]\" " +
        std::string(NAMES);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The output has been read to its end by now, so python is not cut off while writing, and a
    // nonzero status means that it failed.
    ASSERT_EQ(pclose(pipe), 0);
    std::istringstream lines(out);
    std::string name;
    uint32_t code = 0;
    size_t count = 0;
    // Each line holds a name and a decimal code point, as in "amp 38".
    while (lines >> name >> code) {
        std::string expected;
        tavrinel_unicode::utf::append_utf8(expected, static_cast<char32_t>(code));
        EXPECT_EQ(codec_ooxml::html::decode_entities("&" + name + ";"), expected) << name;
        ++count;
    }
    // Output that is empty or breaks off early would otherwise pass, since the loop compares just
    // what it reads.
    EXPECT_EQ(count, 104u);
}

}  // namespace TAVRINEL_FILE_LOCAL
