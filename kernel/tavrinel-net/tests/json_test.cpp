/*
 * Exercises the JSON reader and quoter, first on fixed tables and then against python3's json. Two
 * helpers turn a parse into text that can be compared: a failure becomes its message and byte
 * position, a value becomes one canonical spelling. The table tests pin exact messages, positions
 * and limits. The last two tests start python3 through a shell, read its output from a pipe to the
 * end, and look at its exit status only after that.
 */
#include "tavrinel-net/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace json = tavrinel_net::json;

namespace TAVRINEL_FILE_LOCAL {

// A parse as "ok", or the error's message and position ("bad number@1").
std::string outcome(std::string_view doc) {
    const auto v = json::parse(doc);
    if (v) return "ok";
    return std::string(v.error().message) + "@" + std::to_string(v.error().position);
}

// Keys sorted, numbers as written, strings escaped as python's json.dumps
// does with ensure_ascii.
std::string canon(const json::Value& v) {
    // The variant is tried one alternative at a time, and what is left at the end is taken as an
    // object without a test. A new kind of value would need its own branch above that point.
    if (std::holds_alternative<json::Null>(v.v)) return "null";
    if (const bool* b = std::get_if<bool>(&v.v)) return *b ? "true" : "false";
    // The number's own text is returned, so 1.50 and 1E+3 stay distinct from 1.5 and 1000.
    if (const auto* n = std::get_if<json::Number>(&v.v)) return n->text;
    if (const auto* s = v.as_string()) {
        std::string out = "\"";
        char buf[16];
        // No increment here: next_utf8 moves pos past the character it returns, which may take
        // several bytes.
        for (std::size_t pos = 0; pos < s->size();) {
            char32_t c = tavrinel_unicode::utf::next_utf8(*s, pos);
            switch (c) {
                case '"':
                    out += "\\\"";
                    // Inside the switch, continue goes on to the next character of the string; a
                    // break would fall into the numeric escapes below and write the character
                    // twice.
                    continue;
                case '\\':
                    out += "\\\\";
                    continue;
                case '\n':
                    out += "\\n";
                    continue;
                case '\r':
                    out += "\\r";
                    continue;
                case '\t':
                    out += "\\t";
                    continue;
                case '\b':
                    out += "\\b";
                    continue;
                case '\f':
                    out += "\\f";
                    continue;
                default:
                    break;
            }
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else if (c >= 0x10000) {
                c -= 0x10000;
                std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
                out += buf;
            } else {
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            }
        }
        return out + "\"";
    }
    if (const auto* items = v.as_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < items->size(); ++i) out += (i ? "," : "") + canon((*items)[i]);
        return out + "]";
    }
    std::string out = "{";
    bool first = true;
    for (const auto& [key, member] : *v.as_object()) {
        // The key is wrapped in a Value so that it goes through the same string escaping as any
        // text.
        out += (first ? "" : ",") + canon(json::Value{key}) + ":" + canon(member);
        first = false;
    }
    return out + "}";
}

// Gives depth opening brackets, the inside, and as many closing ones: nested(2, "1") is [[1]].
std::string nested(int depth, const std::string& inside) {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// Two digits make one byte, so "7b7d" becomes {}. An odd last digit is dropped, and writing the
// bound as i + 1 keeps an empty string from wrapping below zero.
std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(Json, EveryFailureWithItsMessageAndPosition) {
    struct Case {
        const char* label;
        std::string doc;
        std::string result;
    };
    // Positions are byte offsets from 0, and where the parser stands depends on the error. In [1
    // 2] it has skipped the space and points at the 2. A raw tab or a bad escape is reported one
    // past the offending byte, invalid UTF-8 only after the closing quote. A duplicate key is
    // reported after its value was read: in {"a":1,"a":2} that is 12, the closing brace.
    const Case cases[] = {
        {"whitespace around an empty object", " \t{}\n", "ok"},
        {"trailing data", "{} x", "trailing data@3"},
        {"empty document", "", "unexpected end@0"},
        {"byte-order mark", "\xEF\xBB\xBF{}", "unexpected character@0"},
        {"33 nested empty arrays", nested(33, ""), "ok"},
        {"a value inside the 33rd level", nested(33, "1"), "nesting too deep@33"},
        {"leading zero", "01", "trailing data@1"},
        {"minus alone", "-", "bad number@1"},
        {"minus and a letter", "-a", "bad number@1"},
        {"point without digits", "1.", "bad fraction@2"},
        {"exponent without digits", "1e+", "bad exponent@3"},
        {"exponent letter alone", "1E", "bad exponent@2"},
        {"negative zero", "-0", "ok"},
        {"fraction and exponent", "0.5e-3", "ok"},
        {"upper-case exponent", "1E2", "ok"},
        {"literal with a letter after", "truex", "trailing data@4"},
        {"short literal", "tru", "unexpected character@0"},
        {"wrong literal", "nul!", "unexpected character@0"},
        {"unknown start", "@", "unexpected character@0"},
        {"trailing comma in an array", "[1,]", "unexpected character@3"},
        {"unclosed array", "[1", "expected ',' or ']'@2"},
        {"array without comma", "[1 2]", "expected ',' or ']'@3"},
        {"trailing comma in an object", "{\"a\":1,}", "expected key@7"},
        {"object ends after the brace", "{", "expected key@1"},
        {"key not a string", "{1:2}", "expected key@1"},
        {"no colon", "{\"a\" 1}", "expected ':'@5"},
        {"no colon at the end", "{\"a\"", "expected ':'@4"},
        {"object without comma", "{\"a\":1 \"b\":2}", "expected ',' or '}'@7"},
        {"duplicate key", "{\"a\":1,\"a\":2}", "duplicate key@12"},
        {"duplicate key through an escape", "{\"a\":1,\"\\u0061\":[]}", "duplicate key@18"},
        {"surrogate pair", "\"\\ud83d\\ude00\"", "ok"},
        {"lone high surrogate", "\"\\ud83d\"", "lone surrogate@7"},
        {"high surrogate with another unit", "\"\\ud83d\\u0041\"", "bad surrogate pair@13"},
        {"low surrogate alone", "\"\\ude00\"", "bad code point@7"},
        {"short \\u escape", "\"\\u12", "short \\u escape@3"},
        {"bad \\u escape", "\"\\u00g1\"", "bad \\u escape@3"},
        {"plus among the digits", "\"\\u+041\"", "bad \\u escape@3"},
        {"second escape short", "\"\\ud83d\\u12", "short \\u escape@9"},
        {"raw tab", "\"a\tb\"", "control character in string@3"},
        {"escaped tab", "\"a\\tb\"", "ok"},
        {"raw 0xFF", "\"\xFF\"", "invalid UTF-8@3"},
        {"unterminated string", "\"abc", "unterminated string@4"},
        {"unterminated escape", "\"\\", "unterminated escape@2"},
        {"bad escape", "\"\\x\"", "bad escape@3"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.doc), c.result) << c.label;
}

TEST(Json, SizeLimitIsTestedFirst) {
    // Two quotes and MAX_DOCUMENT_BYTES - 2 letters make a document of exactly the limit, which is
    // still accepted.
    std::string doc = "\"" + std::string(json::MAX_DOCUMENT_BYTES - 2, 'a') + "\"";
    EXPECT_EQ(outcome(doc), "ok");
    // A trailing space is legal JSON, so only the size can cause this refusal. With '!' in its
    // place the document is also malformed, yet the size is still what gets reported, at 0.
    doc += " ";
    EXPECT_EQ(outcome(doc), "document too large@0");
    doc.back() = '!';
    EXPECT_EQ(outcome(doc), "document too large@0");
}

TEST(Json, ValuesKeepTheirTextAndKeysTheirByteOrder) {
    const auto v = json::parse("{\"b\":[-0,1.50,1E+3],\"a\":\"\\ud83d\\ude00\\u0000\",\"\xC3\xA9\":null,\"B\":true}");
    ASSERT_TRUE(v);
    // Byte order puts B (0x42) before a (0x61) and b (0x62), and the two-byte é, which starts with
    // 0xC3, last.
    EXPECT_EQ(canon(*v), "{\"B\":true,\"a\":\"\\ud83d\\ude00\\u0000\",\"b\":[-0,1.50,1E+3],\"\\u00e9\":null}");
    // The length 5 is needed: four bytes of the emoji and one zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(*v->get("a")->as_string(), std::string("\xF0\x9F\x98\x80\0", 5));
    EXPECT_EQ(v->get("c"), nullptr);
    // The value of b is an array, and get on it answers nullptr just as for an absent key.
    EXPECT_EQ(v->get("b")->get("a"), nullptr);
}

TEST(Json, AsU64) {
    struct Case {
        const char* doc;
        std::optional<std::uint64_t> value;
    };
    // Only a number written as plain digits converts. 1e3 and 1.0 are whole in value but refused
    // for their form, and the first two rows sit on both sides of 2^64 - 1.
    const Case cases[] = {
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"0", 0},
        {"42", 42},
        {"-1", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"\"5\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = json::parse(c.doc);
        ASSERT_TRUE(v) << c.doc;
        EXPECT_EQ(v->as_u64(), c.value) << c.doc;
    }
}

TEST(Json, QuoteEscapesOnlyWhatItMust) {
    EXPECT_EQ(json::quote("\"\\\t\x01"), "\"\\\"\\\\\\t\\u0001\"");
    EXPECT_EQ(json::quote("\"\\\t\x01").size(), 14u);
    EXPECT_EQ(json::quote(""), "\"\"");
    EXPECT_EQ(json::quote("\x08\x1b\n\r/\x7f"), "\"\\u0008\\u001b\\n\\r/\x7f\"");
    EXPECT_EQ(json::quote("жёлтый €"), "\"жёлтый €\"");
    EXPECT_EQ((json::JsonError{"bad number", 12}.display()), "JSON: bad number at byte 12");
}

// Every byte below 0x80 and some beyond, quoted by us, read by python3's
// json as the same text.
TEST(Json, QuoteRoundTripsThroughPython) {
    std::string all;
    // Starts at 1, so the zero byte is not part of this round trip.
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    // Adds UTF-8 sequences of two, three and four bytes.
    all += "жёлтый €\xF0\x9F\x98\x80";
    const std::string quoted = json::quote(all);
    tavrinel_testing::TempDir dir;
    const auto file = dir / "quoted.json";
    {
        // The text goes through a file rather than the command line, where the shell would
        // interpret its quotes and backslashes. The file is closed before python3 opens it, so
        // nothing stays in the stdio buffer.
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(quoted.data(), 1, quoted.size(), out);
        std::fclose(out);
    }
    const std::string command =
        "python3 -c \"import json,sys; s=json.load(open(sys.argv[1],encoding='utf-8')); "
        "sys.stdout.buffer.write(s.encode('utf-8'))\" '" +
        file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string back;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) back.append(buf, n);
    // popen starts a shell, so a missing python3 shows up in the exit status here and not as a
    // null pipe above.
    TAVRINEL_REQUIRE_REFERENCE(::pclose(pipe) == 0, "python3");
    EXPECT_EQ(back, std::string(all.begin(), all.end()));
    const auto ours = json::parse(quoted);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours->as_string(), all);
}

// Random documents (whitespace, escapes, astral characters, repeated keys,
// one-byte damage) read as python3's json reads them.
TEST(Json, RandomDocumentsParseAsPythonParsesThem) {
    const std::string command = std::string("python3 '") + TAVRINEL_TEST_DATA + "/json_random.py' 10000";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string doc_line, expected;
    int seen = 0;
    // Returns false at the end of the output and also on an empty line, which is why an empty
    // document has to be sent as "-".
    auto read_line = [&](std::string& line) {
        line.clear();
        for (int c; (c = std::fgetc(pipe)) != EOF && c != '\n';) line += static_cast<char>(c);
        return !line.empty();
    };
    // The script answers with pairs of lines: the document in hex, then ERR, DUP or the canonical
    // text of its value.
    while (read_line(doc_line) && read_line(expected)) {
        const std::string doc = doc_line == "-" ? std::string() : from_hex(doc_line);
        const auto v = json::parse(doc);
        ++seen;
        if (expected == "ERR") {
            // Only the refusal is compared, because python's messages and positions differ from
            // ours.
            EXPECT_FALSE(v) << doc_line;
        } else if (expected == "DUP") {
            // Duplicates have their own mark because python's json by default keeps the last of
            // them, while this parser refuses the document.
            ASSERT_FALSE(v) << doc_line;
            EXPECT_STREQ(v.error().message, "duplicate key") << doc_line;
        } else {
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // called on a good parse.
            ASSERT_TRUE(v) << doc_line << " " << v.error().display();
            EXPECT_EQ(canon(*v), expected) << doc_line;
        }
    }
    TAVRINEL_REQUIRE_REFERENCE(::pclose(pipe) == 0 && seen > 0, "python3");
    // Has to equal the count passed to the script; a stream that stops early would otherwise pass
    // with fewer documents.
    EXPECT_EQ(seen, 10000);
}

}  // namespace TAVRINEL_FILE_LOCAL
