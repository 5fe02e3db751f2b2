/*
 * Checks the text forms of PDF values and the numbered store that holds a document's objects.
 * Numbers, names, hex strings and text strings are compared literally with what the writer
 * returns. The store tests follow object numbers from reserve(), add() and add_stream() to the
 * text that body() gives back, including compressed streams. Compressed data is inflated with zlib
 * itself, so the writer is measured against an independent decoder.
 */
#include "tavrinel-pdf/object.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;
namespace object = tavrinel_pdf::object;

// The buffer has one byte more than expected, so a stream that is one byte too long shows up as a
// wrong size instead of a zlib error. Any zlib failure returns an empty result.
Bytes inflate_zlib(const std::string& stored, std::size_t expected) {
    Bytes out(expected + 1);
    uLongf size = out.size();
    const int rc = ::uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stored.data()), stored.size());
    if (rc != Z_OK) return {};
    out.resize(size);
    return out;
}

TEST(Num, FourDecimalsHalvesAwayFromZeroNoExponent) {
    const float inf = std::numeric_limits<float>::infinity();
    // Values are scaled by 10,000, rounded, then written without trailing zeros: 128/255 is
    // 0.50196, scales to 5019.6, rounds to 5020 and is written as 0.502. Negative zero loses its
    // sign, and NaN and the infinities become 0, since PDF has no way to write them.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},
        {12.0f, "12"},
        {-3.25f, "-3.25"},
        {0.00004f, "0"},
        // Widened before scaling: the float nearest -0.00005 scales to -0.49999999,
        // which rounds to 0, not to -0.0001.
        {-0.00005f, "0"},
        {0.00005f, "0"},
        {0.00006f, "0.0001"},
        {0.12345f, "0.1235"},
        {1e-5f, "0"},
        {-5.0f, "-5"},
        {2.5f, "2.5"},
        {100000.0f, "100000"},
        {-0.5f, "-0.5"},
        {-1.5f, "-1.5"},
        {-0.0f, "0"},
        {0.0f, "0"},
        {1.0001f, "1.0001"},
        {128.0f / 255.0f, "0.502"},
        {841.89f, "841.89"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {inf, "0"},
        {-inf, "0"},
        // Saturated at the 64-bit limits.
        {1e30f, "922337203685477.5807"},
        {-1e30f, "-922337203685477.5808"},
    };
    for (const auto& c : cases) EXPECT_EQ(object::num(c.value), c.text) << c.value;
}

TEST(Hex, UpperCaseDigitsBetweenAngleBrackets) {
    EXPECT_EQ(object::hex({}), "<>");
    EXPECT_EQ(object::hex(Bytes{0x00, 0xAB, 0xFF, 0x1c}), "<00ABFF1C>");
}

TEST(Name, EscapesDelimitersWhiteSpaceAndBytesOutsidePrintable) {
    // '#' has to be escaped too, because it starts an escape. The row with a zero byte gives its
    // length, 4, since a plain C string would end at that byte.
    const struct {
        std::string bytes;
        const char* name;
    } cases[] = {
        {"A B#", "/A#20B#23"},
        {"Abc-1.2_x+y", "/Abc-1.2_x+y"},
        {"%()/<>[]{}", "/#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {std::string("\x00\x7F\x80\xFF", 4), "/#00#7F#80#FF"},
        {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(object::name(c.bytes), c.name) << c.bytes;
}

TEST(Text, LiteralForPrintableAsciiElseUtf16Hex) {
    // One character outside printable ASCII turns the whole string into hex, so the "a" after the
    // tab becomes 0061. The hex form is big-endian UTF-16 behind the mark FEFF, and a character
    // above U+FFFF takes two units: U+1F600 becomes D83D DE00.
    const struct {
        std::string text;
        const char* written;
    } cases[] = {
        {"a(b)c", "(a\\(b\\)c)"},
        {"back\\slash", "(back\\\\slash)"},
        {"", "()"},
        {"ru-RU", "(ru-RU)"},
        {"Привет", "<FEFF041F04400438043204350442>"},
        {"\ta", "<FEFF00090061>"},
        {"\x7F", "<FEFF007F>"},
        {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
        // A broken sequence is one replacement character.
        {"\xC3", "<FEFFFFFD>"},
    };
    for (const auto& c : cases) EXPECT_EQ(object::text(c.text), c.written) << c.text;
}

TEST(Objects, NumbersAreIssuedInCallOrderFromOne) {
    object::Objects store;
    EXPECT_EQ(store.reserve(), 1u);
    EXPECT_EQ(store.add("<< /A 1 >>"), 2u);
    EXPECT_EQ(store.add_stream("", object::bytes_of("x"), false), 3u);
    // A reserved number has no body until set() fills it. This lets other objects refer to it
    // before its content is known. A number that was never issued, such as 4 below, also gives
    // null.
    EXPECT_EQ(store.body(1), nullptr);
    store.set(1, "[]");
    ASSERT_NE(store.body(1), nullptr);
    EXPECT_EQ(*store.body(1), "[]");
    EXPECT_EQ(*store.body(2), "<< /A 1 >>");
    EXPECT_EQ(store.body(4), nullptr);
    EXPECT_EQ(store.size(), 3u);
}

TEST(Objects, StreamBodies) {
    object::Objects store;
    const auto plain = store.add_stream("/Type /Metadata", object::bytes_of("abc"), false);
    // /Length counts the three data bytes and not the line break before "endstream".
    EXPECT_EQ(*store.body(plain), "<< /Type /Metadata /Length 3 >>\nstream\nabc\nendstream");
    const auto empty = store.add_stream("", {}, false);
    EXPECT_EQ(*store.body(empty), "<<  /Length 0 >>\nstream\n\nendstream");

    // An empty dictionary text with compression keeps its two spaces.
    const auto packed = store.add_stream("", object::bytes_of("hello hello hello"), true);
    const std::string& body = *store.body(packed);
    const std::string head = "<<  /Filter /FlateDecode /Length ";
    ASSERT_EQ(body.substr(0, head.size()), head);
    const std::size_t open = body.find(" >>\nstream\n");
    // The length is the digits between the fixed head and the 11 characters " >>\nstream\n" that
    // open the data.
    const std::size_t length = std::stoul(body.substr(head.size(), open - head.size()));
    const std::string stored = body.substr(open + 11, length);
    // Cutting by the declared length must land exactly on the closing keyword, which proves that
    // /Length is right.
    EXPECT_EQ(body.substr(open + 11 + length), "\nendstream");
    // 78 9C is the usual zlib header: deflate with a 32 KB window and the default level.
    EXPECT_EQ(static_cast<std::uint8_t>(stored[0]), 0x78);
    EXPECT_EQ(static_cast<std::uint8_t>(stored[1]), 0x9C);
    const std::string_view want = "hello hello hello";
    EXPECT_EQ(inflate_zlib(stored, want.size()), Bytes(want.begin(), want.end()));
}

// Streams packed together on several threads land in their own slots, with
// the bytes each would have had alone, around plain streams and objects.
TEST(Objects, StreamsPackedTogetherKeepTheirPlaces) {
    // A fixed seed gives the same data on each run.
    std::mt19937 rng(11);
    std::vector<std::string> datas;
    for (int i = 0; i < 40; ++i) {
        std::string d(static_cast<std::size_t>(rng() % 30000), '\0');
        // The alphabet grows from 1 to 26 letters with i, so the streams range from highly
        // repetitive to nearly random, and their packed sizes differ widely.
        for (char& c : d) c = static_cast<char>('a' + rng() % (1 + i % 26));
        datas.push_back(std::move(d));
    }
    object::Objects together;
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < datas.size(); ++i) {
        // The index in the dictionary text makes each body unique, so two streams that swapped
        // slots would be noticed even if their data were alike.
        numbers.push_back(together.add_stream("/I " + std::to_string(i), object::bytes_of(datas[i]), true));
        if (i % 7 == 0) together.add("<< /Between " + std::to_string(i) + " >>");
        if (i % 9 == 0) together.add_stream("", object::bytes_of("plain"), false);
    }
    for (std::size_t i = 0; i < datas.size(); ++i) {
        object::Objects alone;
        const auto n = alone.add_stream("/I " + std::to_string(i), object::bytes_of(datas[i]), true);
        ASSERT_NE(together.body(numbers[i]), nullptr) << i;
        EXPECT_EQ(*together.body(numbers[i]), *alone.body(n)) << i;
    }
    // At i = 0 both conditions hold, so the first stream is object 1, the plain object 2 and the
    // plain stream 3.
    EXPECT_EQ(*together.body(2), "<< /Between 0 >>");
    EXPECT_EQ(*together.body(3), "<<  /Length 5 >>\nstream\nplain\nendstream");
    // A stream added after the first read is packed on the next one.
    const auto late = together.add_stream("", object::bytes_of("late late late"), true);
    ASSERT_NE(together.body(late), nullptr);
    EXPECT_NE(together.body(late)->find("/FlateDecode"), std::string::npos);
}

// zlib checks the header and the Adler-32 after the data; sizes straddle the
// sums' reduction block.
TEST(Objects, CompressedStreamsInflateWithZlib) {
    std::mt19937 rng(3);
    // 5,552 is the most bytes Adler-32 can sum in 32 bits before it must reduce, so 5,553 needs a
    // second block and 70,000 needs thirteen. The many FF bytes push the sums up.
    for (std::size_t size : {0u, 1u, 5552u, 5553u, 70000u}) {
        Bytes data(size);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0xFF : rng() % 7);
        const Bytes packed = object::zlib(data);
        const std::string stored(packed.begin(), packed.end());
        EXPECT_EQ(inflate_zlib(stored, size), data) << size;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
