// The model of generated chunks is pinned: a tokeniser or builder change
// that alters any block, run or property shows as another digest.
#include "codec-ooxml/html/html.h"
#include "tavrinel-text-model/snapshot.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

// A chunk mixing every tag, attribute and reference form the importer
// knows, and malformed ones, picked by a fixed pseudo-random sequence.
std::string mixed_chunk(size_t fragments) {
    // The position of a piece and the length of the list both decide what the sequence picks.
    // Adding, removing or moving one changes the generated chunks, and with them the pinned sizes
    // and digests.
    static constexpr std::string_view PIECES[] = {
        "<p>",
        "</p>",
        "<P ALIGN=right>",
        "<div style=\"color: red; TEXT-ALIGN: Center\">",
        "</div>",
        "<center>",
        "</center>",
        "<address>",
        "</address>",
        "<blockquote align='justify'>",
        "</blockquote>",
        "<dt>",
        "</dt>",
        "<dd>",
        "</dd>",
        "<h1>",
        "</h1>",
        "<h3 align=center>",
        "</h3>",
        "<H6>",
        "</h6>",
        "<pre>",
        "</pre>",
        "<br>",
        "<br/>",
        "<BR />",
        "<b>",
        "</b>",
        "<strong>",
        "</strong>",
        "<i>",
        "</i>",
        "<em>",
        "</em>",
        "<var>",
        "</var>",
        "<cite>",
        "</cite>",
        "<u>",
        "</u>",
        "<ins>",
        "</ins>",
        "<ul>",
        "</ul>",
        "<ol>",
        "</ol>",
        "<li>",
        "</li>",
        "<table>",
        "<table border=\"1\">",
        "<table border=0>",
        "<table border=\" 2 \">",
        "</table>",
        "<tr>",
        "</tr>",
        "<td>",
        "</td>",
        "<th>",
        "</th>",
        "<span class=x>",
        "</span>",
        "<a href=\"x?a=1&amp;b=2\">",
        "</a>",
        "<font face=Arial>",
        "<!-- note <p>hidden</p> -->",
        "<!DOCTYPE html>",
        "<?xml version=\"1.0\"?>",
        "<script>if (a < b) x();</script>",
        "<style>p > b { }</style>",
        "<title>T &amp; t</title>",
        "<head><meta charset=utf-8></head>",
        "<SCRIPT type=x>a</Script >",
        "a < b",
        "x <3 y",
        "</ 3>",
        "< p>",
        "</>",
        "<>",
        "<p/>",
        "<td/>",
        "word ",
        " spaced   out\t\n words ",
        "Ünïcödé текст ",
        "  ",
        "&amp;",
        "&lt;&gt;",
        "&amp x",
        "&ampx",
        "&nosuch;",
        "&#38;",
        "&#x26;",
        "&#X1F600;",
        "&#xD800;",
        "&#1114112;",
        "&#;",
        "&nbsp;",
        "&eacute;&Eacute;",
        "&copy",
        "&laquo;q&raquo;",
        "&",
        "\r\n",
        "\xC2\xA0",
        "tail.",
        "<p align=left style='text-align:right'>",
    };
    std::string out;
    // Unsigned 32-bit arithmetic wraps in a defined way, so the sequence is the same on every
    // platform.
    uint32_t state = 12345;
    for (size_t i = 0; i < fragments; ++i) {
        state = state * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after short periods. The first step gives 3554416254, whose upper half is 54236; modulo
        // the 104 pieces that is 52, which picks "</table>".
        out += PIECES[(state >> 16) % std::size(PIECES)];
        // Tables open about as often as they close, so most content lies
        // outside unclosed ones.
        if (i % 64 == 63)
            for (int k = 0; k < 6; ++k) out += "</td></tr></table>";
    }
    return out;
}

// Folds each byte in with an exclusive or and then a multiplication modulo 2^64, so the order of
// the bytes matters as well as their values. The start value and the multiplier are baked into the
// digests below.
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const uint8_t c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(HtmlModel, GeneratedChunksKeepTheirModel) {
    struct Case {
        size_t fragments;
        size_t blocks;
        size_t snapshot_bytes;
        uint64_t digest;
    };
    // The three sizes are pinned apart, so a change that shows up only in rare combinations of
    // pieces can leave the short chunk alone and still fail the long ones.
    const Case cases[] = {{200, 34, 8170, 0xb9879bbdc846cda5ull},
                          {5000, 794, 172908, 0xba3264ae952ffacbull},
                          {40000, 6261, 1404142, 0x1d4034a6b318c931ull}};
    for (const auto& c : cases) {
        const auto blocks = codec_ooxml::html::html_blocks(mixed_chunk(c.fragments));
        // The digest covers the encoded form, so a change to the wire encoding moves it too, even
        // when the blocks are the same.
        const auto snapshot = tavrinel_wire::encode(blocks);
        // The block count and the encoded size narrow down a difference that the digest can merely
        // report.
        EXPECT_EQ(blocks.size(), c.blocks) << c.fragments;
        EXPECT_EQ(snapshot.size(), c.snapshot_bytes) << c.fragments;
        EXPECT_EQ(fnv1a(snapshot), c.digest) << c.fragments;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
