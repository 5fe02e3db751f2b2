// The list labels LibreOffice prints for the multi-level lists we write
// (every number format, legal numbering, the three suffixes, start and level
// overrides) are the labels our own numbering gives each paragraph once our
// reader has opened the file again, and python-docx opens the file.
// Differences, each with its reason:
// | model                                   | ours    | LibreOffice | why                                      |
// | a legal level "%1.%2.%9" in lower roman | 1.2.i   | 1.b.i       | it ignores w:isLgl                       |
// | list 1 again after list 2 of the same   | 3.      | 7.          | it counts every list of one definition   |
// |   definition, restarted at 5            |         |             |   as one, restarts included              |
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "libreoffice.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using numbering::NumFormat;
using numbering::Suffix;
namespace fs = std::filesystem;
using offcrypto_test::quote;

// Builds one document of numbered lists, has LibreOffice print it to text through a PDF, and
// compares each printed label with the one Numberer gives after our reader has read the same
// bytes. These words join the two sides: lists() gives each item the next word, and the test looks
// up labels by it. They must therefore stay distinct, none may end in another, and there must be
// at least as many as items.
const char* const WORDS[] = {"alpha",   "bravo",   "charlie", "delta",  "echo",    "foxtrot",  "golf",    "hotel",
                             "india",   "juliett", "kilo",    "lima",   "mike",    "november", "oscar",   "papa",
                             "quebec",  "romeo",   "sierra",  "tango",  "uniform", "victor",   "whiskey", "xray",
                             "yankee",  "zulu",    "amber",   "basalt", "cobalt",  "dune",     "ember",   "fjord",
                             "granite", "harbor",  "iris",    "jasper", "kelp",    "lagoon",   "marble",  "nectar"};

// Level indexes count from 0 but the placeholders in the text count from 1, so "%2" in a pattern
// means the number of level 1.
numbering::Level level(NumFormat format, std::string text, Suffix suffix = Suffix::Tab, bool legal = false,
                       uint32_t start = 1) {
    numbering::Level l;
    l.format = format;
    l.text = std::move(text);
    l.suffix = suffix;
    l.legal = legal;
    l.start = start;
    // Half an inch, the same at every level.
    l.para_props.indent_left = Length{457200};
    return l;
}

// Three lists over two definitions: lists 1 and 2 share the first, so the document shows whether
// their counts stay apart.
Document lists() {
    Document doc;
    auto& a = doc.numbering.abstracts[1].levels;
    a[0] = level(NumFormat::Decimal, "%1.");
    a[1] = level(NumFormat::LowerLetter, "%2)", Suffix::Space);
    a[2] = level(NumFormat::UpperLetter, "%3.", Suffix::Nothing);
    a[3] = level(NumFormat::LowerRoman, "(%4)");
    a[4] = level(NumFormat::UpperRoman, "%5.");
    a[5] = level(NumFormat::DecimalZero, "%6.");
    a[6] = level(NumFormat::RussianLower, "%7.");
    a[7] = level(NumFormat::RussianUpper, "%8.");
    // Legal numbering shows the numbers of higher levels as decimals. Level 1 is lettered and
    // stands at its second item when this level is first used, so our label is 1.2.i and not
    // 1.b.i.
    a[8] = level(NumFormat::LowerRoman, "%1.%2.%9", Suffix::Tab, true);
    doc.numbering.abstracts[2].levels[0] = level(NumFormat::Bullet, "\xE2\x80\xA2");
    doc.numbering.abstracts[2].levels[1] = level(NumFormat::Decimal, "%1.%2.", Suffix::Tab, false, 4);
    doc.numbering.nums[1].abstract_id = 1;
    // The same definition restarted at 5, with level 1 overridden.
    doc.numbering.nums[2].abstract_id = 1;
    // The key is the level, so list 2 counts 5 and 6 at level 0, whatever list 1 has reached.
    doc.numbering.nums[2].start_overrides[0] = 5;
    doc.numbering.nums[2].level_overrides[1] = level(NumFormat::UpperRoman, "%1-%2", Suffix::Tab, false, 3);
    doc.numbering.nums[3].abstract_id = 2;

    // List number and level, in document order. Going back to list 1 at the very end, after list 2
    // has used the same definition, is what separates our 3. from the 7. of LibreOffice.
    const std::pair<uint32_t, uint8_t> items[] = {
        {1, 0}, {1, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 8},
        {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 1}, {2, 0}, {3, 0}, {3, 1}, {3, 1}, {3, 0}, {1, 0},
    };
    Section section;
    size_t n = 0;
    for (const auto& [num, lvl] : items) {
        Paragraph p;
        p.props.numbering = styles::NumRef{num, lvl};
        // The word goes first and is followed by a space, because first_word cuts there and the
        // printed line is searched for the word plus " item".
        p.inlines.push_back(Inline::Text{std::string(WORDS[n++]) + " item", {}});
        section.blocks.push_back(std::move(p));
    }
    doc.sections.push_back(std::move(section));
    return doc;
}

// Inlines that are not text are passed over. A paragraph without text gives an empty word, and a
// text without a space is returned whole.
std::string first_word(const Paragraph& p) {
    for (const auto& in : p.inlines)
        if (const auto* t = in.as<Inline::Text>()) return t->text.substr(0, t->text.find(' '));
    return {};
}

// Only spaces and tabs go, so any other stray character stays in the label and fails the
// comparison.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start);
}

TEST(LabelPeers, LibreOfficePrintsTheLabelsOurNumberingGives) {
    TAVRINEL_REQUIRE_REFERENCE(
        offcrypto_test::run("command -v soffice >/dev/null") && offcrypto_test::run("command -v pdftotext >/dev/null"),
        "libreoffice-writer-nogui and poppler-utils");
    const fs::path root = offcrypto_test::scratch() / "labels-libreoffice";
    const fs::path pdf = root / "pdf";
    fs::create_directories(pdf);
    const auto bytes = codec_ooxml::docx_write::write_docx_checked(lists());
    ASSERT_TRUE(bytes);
    offcrypto_test::write_file(root / "lists.docx", *bytes);
    ASSERT_TRUE(libreoffice::convert({root / "lists.docx"}, "pdf", pdf));
    // The -layout option keeps what stands on one printed line on one line of text, which is
    // needed to read the label in front of its word.
    ASSERT_TRUE(offcrypto_test::run("pdftotext -layout " + quote((pdf / "lists.pdf").string()) + " " +
                                    quote((pdf / "lists.txt").string())));
    const auto text_bytes = offcrypto_test::read_file(pdf / "lists.txt");
    std::map<std::string, std::string> printed;  // first word -> what precedes it on its line
    std::istringstream lines(std::string(text_bytes.begin(), text_bytes.end()));
    for (std::string line; std::getline(lines, line);)
        for (const char* word : WORDS)
            if (const size_t at = line.find(std::string(word) + " item"); at != std::string::npos)
                printed[word] = trimmed(line.substr(0, at));

    // An exception while opening the file ends Python with a nonzero status, which fails the
    // check.
    if (offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null"))
        EXPECT_TRUE(offcrypto_test::run("/usr/bin/python3 -c 'import docx, sys; docx.Document(sys.argv[1])' " +
                                        quote((root / "lists.docx").string())));
    else
        TAVRINEL_REQUIRE_REFERENCE(false, "python3-docx");
    // These are exact expectations, not exemptions. They are keyed by word, so adding an item
    // earlier in lists() moves them to other paragraphs. List 2 ends at 6, hence 7. for "victor".
    const std::map<std::string, std::string> differs = {{"juliett", "1.b.i"}, {"kilo", "1.b.ii"}, {"victor", "7."}};

    const auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    // One Numberer serves the whole document, since it carries the counts from paragraph to
    // paragraph and they must be fed to it in order.
    numbering::Numberer numberer;
    for (const Paragraph* p : back->paragraphs()) {
        const std::string word = first_word(*p);
        const auto& ref = p->props.numbering;
        ASSERT_TRUE(ref) << word;
        const auto ours = numberer.next(back->numbering, ref->num_id, ref->level);
        ASSERT_TRUE(ours) << word;
        const auto other = differs.find(word);
        // A word that was never printed looks up as an empty string, so a missing line fails here
        // against any label that is not empty.
        EXPECT_EQ(printed[word], other == differs.end() ? ours->label : other->second) << word;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
