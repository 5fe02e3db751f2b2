// Escaped texts and names read back by our parser and by lxml, the namespace
// table against odfpy's, and lengths written and read again.
//
// What reads back differs from what was written by exactly this: `esc` drops
// the characters XML cannot hold (controls other than tab, line feed and
// carriage return; U+FFFE; U+FFFF), and in element text a carriage return,
// alone or before a line feed, reads back as a line feed, as XML's end-of-line
// handling prescribes (`field_attr` keeps it as a reference).
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/values.h"
#include "codec-odf/write/text.h"
#include "reference_support.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;

void utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Random text weighted toward what escaping must get right.
std::vector<std::string> random_texts(std::uint32_t seed, std::size_t count) {
    static constexpr char32_t SPECIAL[] = {
        '"',  '&',   '<',    '>',    '\'',   '\t',   '\n',   '\r',   ' ',     ':',     '-',      '.',
        '_',  '0',   '9',    0x00,   0x01,   0x08,   0x0B,   0x0C,   0x1F,    0x7F,    0x85,     0xA0,
        0xE9, 0x416, 0x2028, 0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF,
    };
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string t;
        std::size_t n = rng() % 24;
        for (std::size_t k = 0; k < n; ++k) {
            std::uint32_t pick = rng() % 4;
            if (pick == 0) {
                utf8(t, static_cast<char32_t>('a' + rng() % 26));
            } else if (pick == 1) {
                // Any scalar value but the surrogates.
                char32_t c = rng() % 0x110000;
                if (c >= 0xD800 && c <= 0xDFFF) c = 0x20;
                utf8(t, c);
            } else {
                utf8(t, SPECIAL[rng() % std::size(SPECIAL)]);
            }
        }
        out.push_back(t);
    }
    return out;
}

// The text as XML can hold it: what `esc` drops, dropped.
std::string held(std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        if (c == 0xEF && t.substr(i, 3) == "\uFFFE") {
            i += 2;
            continue;
        }
        if (c == 0xEF && t.substr(i, 3) == "\uFFFF") {
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string line_ends_normalised(std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

std::string document(const std::string& t) {
    return "<r a=\"" + field_attr(t) + "\">" + esc(t) + "</r>";
}

std::string hex(std::string_view s) {
    if (s.empty()) return "-";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(EscapingPropertyTest, OurParserReadsBackTheHeldText) {
    for (const std::string& t : random_texts(1, 20'000)) {
        auto root = tavrinel_xml::parse_complete(document(t));
        ASSERT_TRUE(root.has_value()) << root.error() << " for " << hex(t);
        EXPECT_EQ(root->text(), line_ends_normalised(held(t))) << hex(t);
        EXPECT_EQ(root->attr("a"), held(t)) << hex(t);
    }
}

TEST(EscapingPropertyTest, LxmlReadsBackTheHeldTextAndTakesEveryName) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("lxml.etree"), "lxml (python3-lxml)");
    std::vector<std::string> texts = random_texts(2, 5'000);
    std::string input;
    for (const std::string& t : texts) {
        std::string d = document(t);
        input += "doc " + std::to_string(d.size()) + "\n" + d;
        std::string n = ncname(t);
        input += "name " + std::to_string(n.size()) + "\n" + n;
    }
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("lxml_check.py") + "'", &input);
    ASSERT_EQ(answer.status, 0);
    std::istringstream lines(answer.out);
    for (const std::string& t : texts) {
        std::string doc_line, name_line;
        ASSERT_TRUE(std::getline(lines, doc_line));
        ASSERT_TRUE(std::getline(lines, name_line));
        EXPECT_EQ(doc_line, "ok " + hex(line_ends_normalised(held(t))) + " " + hex(held(t))) << hex(t);
        EXPECT_EQ(name_line, "ok") << ncname(t);
    }
}

TEST(NamespaceTableReferenceTest, MatchesOdfpy) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.namespaces"), "odfpy (python3-odf)");
    auto answer = reference::run(
        "/usr/bin/python3 -c 'import odf.namespaces as n\nfor u, p in sorted(n.nsdict.items()): print(u + \" \" + p)'");
    ASSERT_EQ(answer.status, 0);
    std::istringstream lines(answer.out);
    std::string uri, prefix;
    std::size_t ours = 0;
    while (lines >> uri >> prefix) {
        auto got = codec_odf::read::prefix(uri);
        bool in_table = false;
        for (const auto& [u, p] : codec_odf::read::NAMESPACES) {
            if (u == uri) {
                in_table = true;
                EXPECT_EQ(p, prefix) << uri;
            }
        }
        if (in_table) {
            ++ours;
            EXPECT_EQ(got, prefix) << uri;
        } else {
            EXPECT_EQ(got, std::nullopt) << uri;
        }
    }
    // Every URI of the table is one odfpy knows.
    EXPECT_EQ(ours, std::size(codec_odf::read::NAMESPACES));
}

TEST(LengthPropertyTest, WhatPtWritesReadsBackExactly) {
    const std::int64_t limit = 12'700'000'000;  // 1,000,000 pt
    std::vector<std::int64_t> values = {0, 1, -1, 6'350, limit, -limit, limit - 1, 1 - limit, 127, 12'699};
    std::mt19937_64 rng(3);
    for (int i = 0; i < 200'000; ++i) {
        values.push_back(static_cast<std::int64_t>(rng() % (2 * static_cast<std::uint64_t>(limit) + 1)) - limit);
        // Small magnitudes, where six decimals of a point are tightest.
        values.push_back(static_cast<std::int64_t>(rng() % 2'000'001) - 1'000'000);
    }
    for (std::int64_t emu : values) {
        auto back = codec_odf::read::styles::length(pt(emu));
        ASSERT_TRUE(back.has_value()) << emu << " " << pt(emu);
        ASSERT_EQ(back->emu, emu) << pt(emu);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
