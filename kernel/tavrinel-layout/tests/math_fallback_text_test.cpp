/*
 * Pins down which text of_fragment takes from a math fragment. Text counts only when it sits
 * directly in a t element of either math namespace, whatever the prefix; cells of a matrix row are
 * joined by a tab and rows by U+2028. Input that is empty, not well-formed or outside those
 * namespaces gives an empty string.
 */
#include "tavrinel-layout/boxes/math_fallback_text.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_layout::document::math_fallback_text::of_fragment;

const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/math";
const std::string S = "http://purl.oclc.org/ooxml/officeDocument/math";

std::string omath(const std::string& body, const std::string& ns = T, const std::string& prefix = "m") {
    return "<" + prefix + ":oMath xmlns:" + prefix + "=\"" + ns + "\">" + body + "</" + prefix + ":oMath>";
}

TEST(MathFallbackText, CollectsTextByTheRule) {
    const std::string matrix =
        "<m:m><m:mPr><m:t>no</m:t></m:mPr><m:mr><m:e><m:r><m:t>1</m:t></m:r></m:e><m:e><m:t>2</m:t></m:e></m:mr>"
        "<m:t>skipped</m:t><m:mr><m:e><m:t>3</m:t></m:e><m:x><m:t>no</m:t></m:x><m:e><m:t>4</m:t></m:e></m:mr></m:m>";
    struct Case {
        const char* what;
        std::string xml;
        std::string want;
    } cases[] = {
        {"fraction", omath("<m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f>"),
         "ab"},
        {"matrix", omath(matrix), "1\t2\u20283\t4"},
        {"matrix in a matrix",
         omath("<m:m><m:mr><m:e><m:m><m:mr><m:e><m:t>a</m:t></m:e><m:e><m:t>b</m:t></m:e></m:mr></m:m></m:e>"
               "<m:e><m:t>c</m:t></m:e></m:mr></m:m>"),
         "a\tb\tc"},
        {"text outside m:t", omath("<m:r>loose<m:rPr><m:sty m:val=\"p\"/>x</m:rPr><m:t>y</m:t></m:r>"), "y"},
        {"only own text of m:t", omath("<m:t>p<m:t>q</m:t>r</m:t>"), "pr"},
        {"strict namespace", omath("<m:r><m:t>z</m:t></m:r>", S), "z"},
        {"another prefix", omath("<q:r><q:t>w</q:t></q:r>", T, "q"), "w"},
        {"a foreign t", "<m:oMath xmlns:m=\"" + T + "\" xmlns:o=\"urn:other\"><o:t>no</o:t><m:t>ok</m:t></m:oMath>",
         "ok"},
        {"undeclared m prefix is not math", "<m:oMath><m:t>x</m:t></m:oMath>", ""},
        {"not well-formed", "<m:oMath xmlns:m=\"" + T + "\"><m:t>a</m:x></m:oMath>", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(of_fragment(c.xml), c.want) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
