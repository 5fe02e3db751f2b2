// Escaping, whole twips, half-points, eighths and the relationship list.
#include "codec-ooxml/docx_write/xml_text.h"
#include "codec-ooxml/docx_write/rels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_ooxml::docx_write;

// Holds the DOCX text and unit writers to two kinds of expectation. Hand-written tables fix exact
// results for escaping, lengths, colours and relationship ids, while esc and next_look are also
// compared with slow byte-by-byte loops over many generated strings. Those loops fix the rules for
// plain bytes, and the literal rows below fix which byte sequences count as whole characters. The
// tests share no state, so each can run alone.
TEST(WriteEsc, WritesMarkupAndLineCharactersAsReferencesAndDropsWhatXmlCannotCarry) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\tb", "a&#9;b"},
        {"it's", "it's"},
        {"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {"l\nf\rc", "l&#10;f&#13;c"},
        {"плюс ⊕", "плюс ⊕"},
        // Changed: controls, U+FFFE and U+FFFF are left out of every copied text.
        {std::string("a\x01"
                     "b\x1F"
                     "c\x0B"),
         "abc"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
        {std::string("n\0m", 3), "nm"},
        // Bytes that are not UTF-8 become U+FFFD, so the part stays well-formed.
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xD0"
         "A\xE1\x80"
         "B",
         "\xEF\xBF\xBD"
         "A\xEF\xBF\xBD\xEF\xBF\xBD"
         "B"},
        // Private use, U+FFFD itself and characters past the first plane stay.
        {"\xEE\x80\x80 \xEF\xBF\xBD \xF0\x9F\x98\x80 \xC2\x80", "\xEE\x80\x80 \xEF\xBF\xBD \xF0\x9F\x98\x80 \xC2\x80"},
    };
    // The input goes into the failure message because the cases have no names of their own.
    for (const auto& c : cases) EXPECT_EQ(esc(c.in), c.out) << c.in;
}

// Character by character, as the rules read: the reference the word-wide
// scans are held to.
std::string esc_reference(std::string_view text) {
    // Decoding is taken from illegal_at and everything else is spelled out here, so a change to
    // the escaping rules in esc has to be made in this loop as well.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            switch (b) {
                case '\t':
                    out += "&#9;";
                    break;
                case '\n':
                    out += "&#10;";
                    break;
                case '\r':
                    out += "&#13;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                default:
                    // The other controls below 0x20 vanish without a replacement, while 0x7F is
                    // kept.
                    if (b >= 0x20) out += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        // illegal_at fills n with the length of the sequence it decoded, and both branches below
        // depend on it. A character XML forbids is dropped whole, not turned into U+FFFD.
        size_t n = 0;
        if (const auto cp = illegal_at(text, i, n)) {
            i += n;  // U+FFFE or U+FFFF
            continue;
        }
        // A sequence esc keeps is one that decodes; anything else is one bad byte.
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The lead byte says how long the sequence should be and n says how much decoded. For a
        // text ending in E2 82 the lead byte asks for 3 bytes that are not there, so E2 becomes
        // one U+FFFD. The stray 82 then falls into the two-byte case, fails too and gives the
        // second one.
        bool whole = n == len;
        if (whole)
            out.append(text.substr(i, n));
        else
            out += "\xEF\xBF\xBD";
        // Stepping a single byte past a bad one keeps whatever follows it: D0 followed by "A"
        // gives U+FFFD and then the letter, where a step of two would swallow it.
        i += whole ? n : 1;
    }
    return out;
}

// The fills are 24, 19, 50 and 47 bytes long, so the tail left after whole words or blocks differs
// from one to the next.
TEST(WriteEsc, EveryMarkAtEveryOffsetOfAWord) {
    // Each character that needs a look, at each place of eight-byte words and
    // sixteen-byte blocks and across their borders, among letters and Cyrillic.
    const std::string marks[] = {"\"",
                                 "&",
                                 "<",
                                 ">",
                                 "\t",
                                 "\n",
                                 "\r",
                                 "\x01",
                                 "\x1F",
                                 std::string(1, '\0'),
                                 "\xEF\xBF\xBE",
                                 "\xEF\xBF\xBF",
                                 "\xEF\xBF\xBD",
                                 "\xEF\xBC\x81",
                                 "\xD0\xB6",
                                 "\xFF",
                                 "\xC0\xAF",
                                 "\xE2\x82",
                                 "'",
                                 "=",
                                 "?",
                                 "\x7F",
                                 " "};
    for (const std::string& fill : {std::string("abcdefghijklmnopqrstuvwx"), std::string("ж1ёщ2ъ3эю4я5"),
                                    std::string("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"),
                                    std::string("жёщъэюяжёщъэюяжёщъэюя12345")}) {
        for (const std::string& mark : marks) {
            // The offset counts bytes and runs up to the size itself, so a mark also lands after
            // the last character. In the Cyrillic fills it can split a letter, which is wanted: E2
            // 82 put between the D0 and B6 of "ж" leaves a lone D0, and E2 82 B6 then reads as one
            // whole character.
            for (size_t at = 0; at <= fill.size(); ++at) {
                const std::string in = fill.substr(0, at) + mark + fill.substr(at);
                EXPECT_EQ(esc(in), esc_reference(in)) << at << " " << in;
            }
        }
    }
}

// The seed is fixed and the C++ standard defines the output of mt19937, so a failing round comes
// back on every run. Taking remainders instead of using a distribution keeps that true across
// standard libraries, whose distributions may differ.
TEST(WriteEsc, SeededTextsEscapeAsTheReferenceDoes) {
    // Bytes drawn mostly from the characters that need a look, so runs of
    // plain text, sequences and marks meet at every alignment.
    std::mt19937 rng(20261220);
    // Several pieces are cut short so that neighbours can complete them: D1 followed by 80 becomes
    // a whole letter, and EF BF followed by 80 becomes the legal U+FFC0. Other neighbours leave
    // them broken.
    const std::string pieces[] = {"a",
                                  "Z",
                                  " ",
                                  "0",
                                  "\"",
                                  "&",
                                  "<",
                                  ">",
                                  "\t",
                                  "\n",
                                  "\x02",
                                  "\xEF\xBF\xBE",
                                  "\xEF\xBF\xBF",
                                  "\xEF\xBF",
                                  "\xD1\x8F",
                                  "\xD1",
                                  "\xE4\xB8\xAD",
                                  "\xF0\x9F\x98\x80",
                                  "\xF0\x9F",
                                  "\xED\xA0\x80",
                                  "\x80",
                                  "lorem ipsum "};
    for (int round = 0; round < 3000; ++round) {
        std::string in;
        // Zero to 23 pieces, so the empty string is compared too.
        const int count = static_cast<int>(rng() % 24);
        for (int k = 0; k < count; ++k) in += pieces[rng() % std::size(pieces)];
        // Stops at the first round that differs, since one wrong rule would otherwise fail in a
        // great many of the 3000.
        ASSERT_EQ(esc(in), esc_reference(in)) << round;
    }
}

// Where the copy must look, character by character: anything but plain
// letters and whole two-byte sequences.
size_t next_look_reference(std::string_view text, size_t from) {
    // The start has to be the first byte of a character. From the second byte of a letter the loop
    // would return at once, because a continuation byte alone is something to look at.
    size_t i = from;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        // 0x7F counts as plain. Tab, line feed and carriage return do not, as they are written as
        // references.
        if (b >= 0x20 && b < 0x80 && b != '"' && b != '&' && b != '<' && b != '>') {
            ++i;
            continue;
        }
        // Two-byte sequences reach only U+07FF, far below U+FFFE, so a whole one never needs
        // decoding. C0 and C1 are left out because they can only begin overlong forms. Longer
        // sequences stop the scan even when legal, and so does a lead byte with nothing after it.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size() && (static_cast<uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        return i;
    }
    // The size of the text means that the rest can be copied as it is.
    return text.size();
}

// next_look and next_look_portable are both held to the same reference, so a change to one must
// keep the answers of the other.
TEST(WriteNextLook, FindsTheFirstByteToLookAtAtEveryOffsetOfABlock) {
    // Letters, two-byte Cyrillic and a mix, each longer than two sixteen-byte
    // blocks, so a mark falls at every place of a block, across a border and
    // in the last block that is read again from the end.
    const std::string fills[] = {"plain text, and more plain text than a block holds",
                                 "съешь же ещё этих мягких французских булок",
                                 "aж bё cщ dъ eэ fю gя h1 ж2 ё3 щ4 ъ5 э6 ю7"};
    const std::string marks[] = {"\"",
                                 "&",
                                 "<",
                                 ">",
                                 "\t",
                                 "\x01",
                                 std::string(1, '\0'),
                                 "\x7F",
                                 "\xEF\xBF\xBE",
                                 "\xE4\xB8\xAD",
                                 "\xF0\x9F\x98\x80",
                                 "\xD0",
                                 "\x80",
                                 "\xC1\x81",
                                 "\xDF\xBF",
                                 "'"};
    for (const std::string& fill : fills) {
        // With no mark inserted, both scans must run over the whole fill, including a tail shorter
        // than a block.
        EXPECT_EQ(next_look(fill, 0), fill.size()) << fill;
        EXPECT_EQ(next_look_portable(fill, 0), fill.size()) << fill;
        for (const std::string& mark : marks) {
            for (size_t at = 0; at <= fill.size(); ++at) {
                // Offsets inside a two-byte letter are skipped. Splitting one would leave a lone
                // lead byte before the mark, and the scan would stop there instead of at the mark.
                if (at < fill.size() && (static_cast<uint8_t>(fill[at]) & 0xC0) == 0x80) continue;
                const std::string in = fill.substr(0, at) + mark + fill.substr(at);
                // Starting at 0 makes the scan reach the mark through the fill, and starting at
                // the mark begins it at an arbitrary alignment. The apostrophe, 7F and DF BF are
                // stepped over, so for them the expected answer is the end of the text.
                for (const size_t from : {size_t{0}, at}) {
                    const size_t want = next_look_reference(in, from);
                    EXPECT_EQ(next_look(in, from), want) << at << " " << in;
                    EXPECT_EQ(next_look_portable(in, from), want) << at << " " << in;
                }
            }
        }
    }
}

// A length of 0 means the end was reached. The code cannot tell, because U+0000 also reports 0:
// the row with a leading NUL differs from a finished text only by its length of 1. A caller
// resumes at stop plus length, as the second and third rows show with 2 + 1 = 3. Bytes that are
// not UTF-8 do not stop the call.
TEST(WriteEscUntilIllegal, StopsAtTheFirstCharacterXmlCannotCarry) {
    struct Case {
        std::string in;
        size_t from;
        std::string out;
        size_t stop, length;
        uint32_t code;
    } cases[] = {
        {"a&b", 0, "a&amp;b", 3, 0, 0},
        {"ab\x01"
         "cd",
         0, "ab", 2, 1, 0x01},
        {"ab\x01"
         "cd",
         3, "cd", 5, 0, 0},
        {std::string("\0z", 2), 0, "", 0, 1, 0},
        {"\t\x1F", 0, "&#9;", 1, 1, 0x1F},
        {"x\xEF\xBF\xBEy", 0, "x", 1, 3, 0xFFFE},
        {"\xEF\xBF\xBF", 0, "", 0, 3, 0xFFFF},
        // A bad byte before the character is a U+FFFD of its own.
        {"\xE2\xEF\xBF\xBF", 0, "\xEF\xBF\xBD", 1, 3, 0xFFFF},
        {"ж\xEF\xBB\xBFж\x02", 0, "ж\xEF\xBB\xBFж", 7, 1, 0x02},
    };
    for (const auto& c : cases) {
        std::string out;
        // Starting both at 9, which no row expects, shows that the call sets them even when it
        // finds nothing illegal.
        size_t length = 9;
        uint32_t code = 9;
        EXPECT_EQ(append_esc_until_illegal(out, c.in, c.from, length, code), c.stop) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(length, c.length) << c.in;
        EXPECT_EQ(code, c.code) << c.in;
    }
}

// One twip is 635 EMU (914400 / 1440). As 635 is odd, no whole EMU value lies exactly on a half:
// 317 is just below and gives 0, 318 is just above and gives 1. Small negatives must print "0" and
// not "-0". The two int64 limits fail if the rounding adds half a unit before dividing or negates
// the minimum, since both overflow.
TEST(WriteTw, WritesWholeTwipsRoundedHalfAwayFromZero) {
    struct Case {
        int64_t emu;
        std::string out;
    } cases[] = {
        {0, "0"},
        {914400, "1440"},
        {1270, "2"},
        {-457200, "-720"},
        {-635, "-1"},
        // Changed: these were decimals (0.0016, 0.4992, 1.4992, 0.1575, -0.0016).
        {1, "0"},
        {317, "0"},
        {318, "1"},
        {952, "1"},
        {953, "2"},
        {100, "0"},
        {-1, "0"},
        {-318, "-1"},
        {408189, "643"},  // 1.13386 cm of an ODF margin: 642.8 twips
        {std::numeric_limits<int64_t>::max(), "14524995333629568"},
        {std::numeric_limits<int64_t>::min(), "-14524995333629568"},
    };
    for (const auto& c : cases) EXPECT_EQ(tw(Length{c.emu}), c.out) << c.emu;
}

// A half-point is 6350 EMU, so here an exact half exists: 3175 goes to 1 and -3175 to -1, while
// 3174 goes to 0.
TEST(WriteHalfPoints, RoundsHalvesAwayFromZero) {
    struct Case {
        int64_t emu, out;
    } cases[] = {{177800, 28}, {6349, 1}, {3175, 1}, {3174, 0}, {-3175, -1}, {127000, 20}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(half_points(Length{c.emu}), c.out) << c.emu;
}

// An eighth of a point is 1587.5 EMU, not a whole number, so dividing by a truncated unit would
// drift. Half of it is 793.75, which puts 793 at 0 and 794 at 1.
TEST(WriteEighthPoints, RoundsHalvesAwayFromZero) {
    struct Case {
        int64_t emu, out;
    } cases[] = {{12700, 8}, {1587, 1}, {793, 0}, {794, 1}, {6350, 4}, {0, 0}, {-794, -1}};
    for (const auto& c : cases) EXPECT_EQ(eighth_points(Length{c.emu}), c.out) << c.emu;
}

// Leading zeros are kept, and bits above the low 24 are ignored.
TEST(WriteRgb, WritesSixUpperCaseDigits) {
    EXPECT_EQ(rgb(0x00FF00), "00FF00");
    EXPECT_EQ(rgb(0xabcdef), "ABCDEF");
    EXPECT_EQ(rgb(0xFF123456), "123456");
}

// An entry is identified by type, target and whether it is external. Finding an equal one uses up
// no number, which is why b.png gets rId3 after a repeated add.
TEST(WriteRels, HandsOutIdsInOrderAndReusesEqualEntries) {
    Rels r("rId");
    EXPECT_EQ(r.add("image", "media/a.png"), "rId1");
    EXPECT_EQ(r.add_external("hyperlink", "https://x.test/?a=1&b=\"2\""), "rId2");
    EXPECT_EQ(r.add("image", "media/a.png"), "rId1");
    EXPECT_EQ(r.add("image", "media/b.png"), "rId3");
    // The same type and target outside the package is another entry.
    EXPECT_EQ(r.add_external("image", "media/a.png"), "rId4");
    EXPECT_EQ(r.add_external("hyperlink", "https://x.test/?a=1&b=\"2\""), "rId2");
    // A type that is already a full URI is written unchanged, while short names such as "image"
    // get the officeDocument prefix in the XML below.
    EXPECT_EQ(r.add("http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "commentsExtended.xml"),
              "rId5");
    // Entries come out in the order they were added. Targets are passed in raw and escaped only
    // here, and TargetMode appears only on external entries.
    EXPECT_EQ(r.xml(), std::string(DECLARATION) +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                           "Target=\"media/a.png\"/>"
                           "<Relationship Id=\"rId2\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                           "Target=\"https://x.test/?a=1&amp;b=&quot;2&quot;\" TargetMode=\"External\"/>"
                           "<Relationship Id=\"rId3\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                           "Target=\"media/b.png\"/>"
                           "<Relationship Id=\"rId4\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                           "Target=\"media/a.png\" TargetMode=\"External\"/>"
                           "<Relationship Id=\"rId5\" "
                           "Type=\"http://schemas.microsoft.com/office/2011/relationships/commentsExtended\" "
                           "Target=\"commentsExtended.xml\"/>"
                           "</Relationships>");
}

TEST(WriteRels, PrefixStartsAtOneAndAnEmptyListStillHasItsRoot) {
    Rels body("rIdB");
    EXPECT_EQ(body.xml(), std::string(DECLARATION) +
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "</Relationships>");
    EXPECT_EQ(body.add("image", "media/x.png"), "rIdB1");
    // Appended to a list of another prefix, the entries keep their ids and
    // the next new entry counts the whole list.
    Rels main("rId");
    main.add("header", "header1.xml");
    main.add("footer", "footer2.xml");
    // The prefixes differ so that the merged ids cannot clash: had both lists used "rId", the
    // header and the image would each be rId1.
    main.append_all(body);
    // Two entries of its own plus one appended make three, so the next number is 4 although this
    // list never handed out rId3.
    EXPECT_EQ(main.add("styles", "styles.xml"), "rId4");
    // The id has to survive the merge, because text written earlier may already refer to it.
    EXPECT_EQ(main.entries()[2].id, "rIdB1");
}

}  // namespace TAVRINEL_FILE_LOCAL
