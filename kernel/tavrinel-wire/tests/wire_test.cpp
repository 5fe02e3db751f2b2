/*
 * Checks the wire format through byte strings written out as hex text. Tables of values are
 * encoded, compared with exact bytes and decoded again, and tables of malformed inputs must fail
 * with a given WireError. Small recursive types probe the nesting limit, and two tests ask a
 * Reader directly how much it will reserve. The intern table is shared by the whole process, so
 * the tests that fill it run in a child process and report through its exit code.
 */
#include "tavrinel-wire/wire.h"

#include "tavrinel-base/try.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace tw = tavrinel_wire;
using tw::Bytes;
using tw::WireError;

namespace TAVRINEL_FILE_LOCAL {

// Characters other than digits and capital A to F are skipped, so spaces may stand anywhere, but a
// lower-case digit is dropped silently as well. A single digit left over at the end adds no byte.
Bytes hex(std::string_view text) {
    Bytes out;
    int hi = -1;
    for (char c : text) {
        int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        // A `hi` of -1 means that no digit is waiting. For "AC" the first digit sets it to 10, the
        // second pushes 10 * 16 + 12 = 172 and sets it back to -1.
        if (hi < 0)
            hi = v;
        else
            out.push_back(static_cast<std::uint8_t>(hi * 16 + v)), hi = -1;
    }
    return out;
}

// Writes the form the expected strings use: two capital digits a byte, one space between bytes and
// none at the ends. 0xC8 gives digits[12] and digits[8], "C8".
std::string to_hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto x : b) {
        if (!s.empty()) s += ' ';
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

// Equality as a round trip needs it. The special cases hold for the outermost type alone: a double
// or shared pointer inside a container is compared by that container's own ==.
template <class T>
bool same(const T& a, const T& b) {
    // Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, neither of which == on
    // doubles does. A decoded shared pointer has a new address, so below it is the texts that are
    // compared.
    if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    else if constexpr (std::is_same_v<T, std::shared_ptr<const std::string>>)
        return *a == *b;
    else
        return a == b;
}

// A recursive model type: each level opens one sequence.
struct Tree {
    std::vector<Tree> kids;
    // `put` and `take` must name the same fields in the same order, since nothing in the bytes
    // tells fields apart. A tree without kids is the single byte 00, and one with a single empty
    // kid is 01 00.
    void put(Bytes& out) const { tw::put_all(out, kids); }
    static tw::Result<Tree> take(tw::Reader& r) {
        Tree t;
        TAVRINEL_TRY(tw::take_all(r, t.kids));
        return t;
    }
};

// Each level is an optional owned box: the box counts, the optional does not.
struct Chain {
    // The optional writes 01 before a box and 00 for none, and the box adds no byte of its own, so
    // a chain of two boxes is 01 01 00.
    std::optional<std::unique_ptr<Chain>> next;
    void put(Bytes& out) const { tw::put_all(out, next); }
    static tw::Result<Chain> take(tw::Reader& r) {
        Chain c;
        TAVRINEL_TRY(tw::take_all(r, c.next));
        return c;
    }
};

// A record whose optional fields are read in place by `take_all`.
struct Labelled {
    // The order of fields is the order on the wire: with both options absent and n = 7 the record
    // is 00 00 07.
    std::optional<std::string> name;
    std::optional<std::vector<std::uint8_t>> data;
    std::uint8_t n = 0;
    bool operator==(const Labelled&) const = default;
    void put(Bytes& out) const { tw::put_all(out, name, data, n); }
    static tw::Result<Labelled> take(tw::Reader& r) {
        Labelled v;
        TAVRINEL_TRY(tw::take_all(r, v.name, v.data, v.n));
        return v;
    }
};

// The enumerators' values are their wire tags, so reordering them changes the format, and their
// number must agree with the bound given to `r.tag` below.
enum class Shade { Light, Dark };

}  // namespace TAVRINEL_FILE_LOCAL

// A specialization must be declared in a namespace that encloses the template's own and before its
// first use, which is why the file's namespace is closed here and opened again afterwards.
template <>
struct tw::Wire<TAVRINEL_FILE_LOCAL::Shade> {
    static void put(const TAVRINEL_FILE_LOCAL::Shade& v, Bytes& out) { put_tag(out, static_cast<std::uint64_t>(v)); }
    static Result<TAVRINEL_FILE_LOCAL::Shade> take(Reader& r) {
        // The bound is exclusive: tags 0 and 1 pass and 2 fails as an invalid "variant", so the
        // cast below yields a named enumerator.
        TAVRINEL_LET(t, r.tag(2));
        return static_cast<TAVRINEL_FILE_LOCAL::Shade>(t);
    }
};

namespace TAVRINEL_FILE_LOCAL {

// ---------------------------------------------------------------------------
// Encodings: each value writes exactly these bytes and reads back equal.

struct Golden {
    // Holds finished results instead of the value, so that one parameter type serves values of
    // many types. The label also becomes part of the test's name and must therefore be unique, of
    // letters, digits and underscores.
    std::string label;
    Bytes written;
    std::string expected;
    bool reads_back;
    friend void PrintTo(const Golden& g, std::ostream* os) { *os << g.label; }
};

// Encoding and decoding happen here, while the parameter list is built, not in the test body. A
// failed decode merely makes `reads_back` false. A golden of std::string_view would intern its
// text at that point, also in the child processes that count table entries.
template <class T>
Golden golden(std::string label, const T& v, std::string expected) {
    Bytes b = tw::encode(v);
    auto back = tw::decode<T>(b);
    return {std::move(label), b, std::move(expected), back && same(*back, v)};
}

class Encoding : public testing::TestWithParam<Golden> {};

TEST_P(Encoding, WritesExactBytesAndReadsBack) {
    const Golden& g = GetParam();
    EXPECT_EQ(to_hex(g.written), g.expected);
    EXPECT_TRUE(g.reads_back);
}

// The exponent bits are all ones and the fraction is the non-zero 0xABC, which makes a NaN. Its
// bytes, lowest first, must come back unchanged, payload included.
const double NAN_WITH_PAYLOAD = std::bit_cast<double>(std::uint64_t{0x7FF0000000000ABCu});

// Unsigned numbers go out seven bits at a time, lowest first, with the high bit set while more
// follow: 300 = 2 * 128 + 44 gives AC 02. Signed ones are zigzagged first: -1 becomes 1, 1 becomes
// 2, and -300 becomes 599 = 4 * 128 + 87, hence D7 04. A u8 is one raw byte, so 0xC8 stays C8
// where a varint would take two. Sequences, texts, maps and sets begin with a count; fixed arrays
// and tuples have none.
INSTANTIATE_TEST_SUITE_P(
    Values, Encoding,
    testing::Values(
        golden("record_options_absent", Labelled{std::nullopt, std::nullopt, 7}, "00 00 07"),
        golden("record_options_present", Labelled{"ab", Bytes{}, 7}, "01 02 61 62 01 00 07"),
        golden("u64_300", std::uint64_t{300}, "AC 02"), golden("u32_300", std::uint32_t{300}, "AC 02"),
        golden("u16_300", std::uint16_t{300}, "AC 02"), golden("u64_127", std::uint64_t{127}, "7F"),
        golden("u64_128", std::uint64_t{128}, "80 01"), golden("u32_max", std::uint32_t{0xFFFFFFFFu}, "FF FF FF FF 0F"),
        golden("u64_max", std::numeric_limits<std::uint64_t>::max(), "FF FF FF FF FF FF FF FF FF 01"),
        golden("u8_raw", std::uint8_t{0xC8}, "C8"), golden("bool_false", false, "00"), golden("bool_true", true, "01"),
        golden("i32_minus1", std::int32_t{-1}, "01"), golden("i32_1", std::int32_t{1}, "02"),
        golden("i32_minus300", std::int32_t{-300}, "D7 04"), golden("i64_300", std::int64_t{300}, "D8 04"),
        golden("i32_min", std::numeric_limits<std::int32_t>::min(), "FF FF FF FF 0F"),
        golden("i64_min", std::numeric_limits<std::int64_t>::min(), "FF FF FF FF FF FF FF FF FF 01"),
        golden("text_ab", std::string("ab"), "02 61 62"), golden("text_empty", std::string(), "00"),
        golden("optional_300", std::optional<std::uint32_t>(300), "01 AC 02"),
        golden("optional_absent", std::optional<std::uint32_t>(), "00"),
        golden("sequence_1_300", std::vector<std::uint32_t>{1, 300}, "02 01 AC 02"),
        golden("float_one", 1.0, "00 00 00 00 00 00 F0 3F"),
        golden("float_negative_zero", -0.0, "00 00 00 00 00 00 00 80"),
        golden("float_nan_payload", NAN_WITH_PAYLOAD, "BC 0A 00 00 00 00 F0 7F"),
        golden("char_e_acute", char32_t{0xE9}, "E9 01"), golden("char_grinning_face", char32_t{0x1F600}, "80 EC 07"),
        golden("byte_string", Bytes{1, 2, 3}, "03 01 02 03"),
        golden("fixed_array", std::array<std::uint16_t, 3>{1, 2, 300}, "01 02 AC 02"),
        golden("tuple", std::tuple<bool, std::string, std::int32_t>{true, "x", -2}, "01 01 78 03"),
        golden("map_ordered", std::map<std::string, std::uint32_t>{{"b", 2}, {"a", 1}}, "02 01 61 01 01 62 02"),
        golden("set_ordered", std::set<std::uint32_t>{300, 1}, "02 01 AC 02"), golden("enumeration", Shade::Dark, "01"),
        golden("shared_text", std::make_shared<const std::string>("é"), "02 C3 A9")),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Reading: accepted forms that the writer never produces.

TEST(Reading, AcceptsLongerVarintForms) {
    // The first byte carries seven zero bits and a promise of more, the second adds zero: the
    // value is 0, in two bytes where the writer uses one.
    EXPECT_EQ(tw::decode<std::uint64_t>(hex("80 00")), 0u);
    EXPECT_EQ(tw::decode<std::uint64_t>(hex("80 80 80 80 80 80 80 80 80 00")), 0u);
    EXPECT_EQ(tw::decode<std::uint64_t>(hex("FF FF FF FF FF FF FF FF FF 01")), ~0ull);
    // An enumeration tag is a varint; an optional's tag is a raw byte.
    EXPECT_EQ(tw::decode<Shade>(hex("80 00")), Shade::Light);
}

// Varints inside a longer input, where the reader takes two- and three-byte
// forms without looking at the end of the input byte by byte.
TEST(Reading, VarintsAmongOtherBytes) {
    using V = std::vector<std::uint64_t>;
    // The leading byte of each input is the sequence's count. An empty `values` means that the
    // input must fail as truncated. 80 80 01 is 1 << 14 = 16384, FF FF 7F is (1 << 21) - 1 =
    // 2097151, and the next value up needs a fourth byte.
    struct Case {
        const char* what;
        const char* bytes;
        std::optional<V> values;
    } cases[] = {
        {"two bytes then one", "02 AC 02 05", V{300, 5}},
        {"three bytes then one", "02 80 80 01 05", V{16384, 5}},
        {"largest of three bytes", "02 FF FF 7F 00", V{2097151, 0}},
        {"four bytes", "02 80 80 80 01 07", V{2097152, 7}},
        {"longer form of 1", "02 81 80 00 09", V{1, 9}},
        {"three bytes at the very end", "01 80 80 01", V{16384}},
        {"cut after two continuation bytes", "02 05 80 80", std::nullopt},
        {"cut after one", "02 05 80", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = tw::decode<V>(hex(c.bytes));
        if (c.values) {
            EXPECT_EQ(got, *c.values) << c.what;
        } else {
            // Both cut inputs claim two elements and still have at least two bytes unread, so the
            // count passes and the error comes from the unfinished varint.
            EXPECT_EQ(got, std::unexpected(tw::WireError::truncated())) << c.what;
        }
    }
    // The narrow types refuse what does not fit, whatever its length.
    EXPECT_EQ(tw::decode<std::vector<std::uint16_t>>(hex("02 FF FF 03 01")), (std::vector<std::uint16_t>{65535, 1}));
    // 80 80 04 is 4 * 16384 = 65536, one more than a u16 holds, while FF FF 03 above is exactly
    // 65535.
    EXPECT_EQ(tw::decode<std::vector<std::uint16_t>>(hex("02 80 80 04 01")),
              std::unexpected(tw::WireError::invalid("u16")));
}

TEST(Reading, MapKeepsLaterDuplicateAndSetDropsRepeats) {
    // Three entries in wire order: 1 to 10, 2 to 12, then 1 again to 11, which replaces the first.
    auto m = tw::decode<std::map<std::uint32_t, std::uint32_t>>(hex("03 01 0A 02 0C 01 0B"));
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (std::map<std::uint32_t, std::uint32_t>{{1, 11}, {2, 12}}));
    // The count covers the elements as written, repeats included: four are read and three remain.
    auto s = tw::decode<std::set<std::uint32_t>>(hex("04 03 01 03 02"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (std::set<std::uint32_t>{1, 2, 3}));
}

TEST(Reading, TupleOfNestedShapesRoundTrips) {
    using Nested = std::map<std::string, std::optional<std::vector<std::shared_ptr<const std::string>>>>;
    // The result is checked piece by piece, because == on the whole map would compare the shared
    // pointers by address and fail.
    Nested v{{"x", std::nullopt}, {"y", std::vector{std::make_shared<const std::string>("z")}}};
    auto back = tw::decode<Nested>(tw::encode(v));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->at("y"));
    EXPECT_FALSE(back->at("x"));
    EXPECT_EQ(*back->at("y")->at(0), "z");
}

// ---------------------------------------------------------------------------
// Forged input: each fails with its own error.

using Decoder = std::function<tw::Result<void>(std::span<const std::uint8_t>)>;

// Erases the type: the decoded value is dropped and just success or the error is kept, so decoders
// of different types fit in one table.
template <class T>
Decoder as() {
    return [](std::span<const std::uint8_t> b) -> tw::Result<void> {
        TAVRINEL_TRY(tw::decode<T>(b));
        return {};
    };
}

// Unlike a Golden, this keeps the decoder and its input, and the decoding runs inside the test
// body.
struct Forged {
    std::string label;
    Decoder decode;
    std::string input;
    WireError expected;
    friend void PrintTo(const Forged& f, std::ostream* os) { *os << f.label; }
};

class ForgedInput : public testing::TestWithParam<Forged> {};

TEST_P(ForgedInput, FailsWithItsError) {
    const Forged& f = GetParam();
    auto result = f.decode(hex(f.input));
    // Must be an assertion that ends the test, since `error()` may not be read from a result that
    // holds a value.
    ASSERT_FALSE(result) << "accepted";
    EXPECT_EQ(result.error(), f.expected) << result.error().display();
}

// Nine bytes of seven bits fill bits 0 to 62, which leaves the tenth room for bit 63 alone. Its 02
// would be bit 64, so the number cannot fit.
const std::string TEN_FF_02 = "FF FF FF FF FF FF FF FF FF 02";

// A count is checked against the unread bytes before any element: 05 with four bytes left is a
// "length" limit, with five it goes on to the UTF-8 check. It is compared as a number of entries,
// not their size: the map 02 01 02 03 claims two entries with three bytes left, passes, and is
// then truncated at the second value. Fixed arrays have no count, so a short one is truncated. 80
// B0 03 is 48 * 128 + 3 * 16384 = 0xD800, the first surrogate, and 80 80 44 is 68 * 16384 =
// 0x110000, one past Unicode.
INSTANTIATE_TEST_SUITE_P(
    Values, ForgedInput,
    testing::Values(
        Forged{"varint_tenth_byte_02", as<std::uint64_t>(), TEN_FF_02, WireError::invalid("varint")},
        Forged{"varint_tenth_byte_81", as<std::uint64_t>(), "FF FF FF FF FF FF FF FF FF 81",
               WireError::invalid("varint")},
        Forged{"varint_tenth_byte_80", as<std::uint64_t>(), "80 80 80 80 80 80 80 80 80 80 00",
               WireError::invalid("varint")},
        Forged{"varint_unended", as<std::uint64_t>(), "FF", WireError::truncated()},
        Forged{"empty_u64", as<std::uint64_t>(), "", WireError::truncated()},
        Forged{"empty_u8", as<std::uint8_t>(), "", WireError::truncated()},
        Forged{"empty_bool", as<bool>(), "", WireError::truncated()},
        Forged{"empty_text", as<std::string>(), "", WireError::truncated()},
        Forged{"empty_optional", as<std::optional<std::uint8_t>>(), "", WireError::truncated()},
        Forged{"empty_sequence", as<std::vector<std::uint8_t>>(), "", WireError::truncated()},
        Forged{"empty_enumeration", as<Shade>(), "", WireError::truncated()},
        Forged{"float_seven_bytes", as<double>(), "00 00 00 00 00 00 F0", WireError::truncated()},
        Forged{"u16_65536", as<std::uint16_t>(), "80 80 04", WireError::invalid("u16")},
        Forged{"u32_2pow32", as<std::uint32_t>(), "80 80 80 80 10", WireError::invalid("u32")},
        Forged{"i32_zigzag_2pow31", as<std::int32_t>(), "80 80 80 80 10", WireError::invalid("i32")},
        Forged{"bool_02", as<bool>(), "02", WireError::invalid("bool")},
        Forged{"option_02", as<std::optional<std::uint8_t>>(), "02", WireError::invalid("option")},
        Forged{"option_long_tag", as<std::optional<std::uint8_t>>(), "80 00", WireError::invalid("option")},
        Forged{"record_option_02", as<Labelled>(), "02", WireError::invalid("option")},
        Forged{"record_second_option_02", as<Labelled>(), "00 02", WireError::invalid("option")},
        Forged{"record_option_value_cut", as<Labelled>(), "01 03 61", WireError::limit("length")},
        Forged{"record_option_value_not_utf8", as<Labelled>(), "01 01 FF 00 07", WireError::invalid("utf-8")},
        Forged{"record_after_options_cut", as<Labelled>(), "00 00", WireError::truncated()},
        Forged{"char_surrogate", as<char32_t>(), "80 B0 03", WireError::invalid("char")},
        Forged{"char_above_unicode", as<char32_t>(), "80 80 44", WireError::invalid("char")},
        Forged{"char_2pow32", as<char32_t>(), "80 80 80 80 10", WireError::invalid("char")},
        Forged{"text_length_above_unread", as<std::string>(), "05 61 62 63 64", WireError::limit("length")},
        Forged{"text_not_utf8", as<std::string>(), "05 61 62 63 64 FF", WireError::invalid("utf-8")},
        Forged{"text_encoded_surrogate", as<std::string>(), "03 ED A0 80", WireError::invalid("utf-8")},
        Forged{"text_overlong_slash", as<std::string>(), "02 C0 AF", WireError::invalid("utf-8")},
        Forged{"static_text_not_utf8", as<std::string_view>(), "01 80", WireError::invalid("utf-8")},
        Forged{"sequence_count_above_unread", as<std::vector<std::uint64_t>>(), "03 01 02", WireError::limit("length")},
        Forged{"sequence_huge_count", as<std::vector<std::uint64_t>>(), "FF FF FF FF FF FF FF FF 7F",
               WireError::limit("length")},
        Forged{"byte_string_count_above_unread", as<Bytes>(), "04 01 02 03", WireError::limit("length")},
        Forged{"map_huge_count", as<std::map<std::uint8_t, std::uint8_t>>(), "FF FF FF 7F 00",
               WireError::limit("length")},
        Forged{"set_count_above_unread", as<std::set<std::uint8_t>>(), "02 01", WireError::limit("length")},
        Forged{"map_missing_value", as<std::map<std::uint8_t, std::uint8_t>>(), "02 01 02 03", WireError::truncated()},
        Forged{"element_error_passes_up", as<std::vector<char32_t>>(), "02 41 80 B0 03", WireError::invalid("char")},
        Forged{"fixed_array_short", as<std::array<std::uint32_t, 3>>(), "01 02", WireError::truncated()},
        Forged{"enumeration_unknown", as<Shade>(), "02", WireError::invalid("variant")},
        Forged{"trailing_byte", as<std::uint32_t>(), "01 00", WireError::trailing()}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// Depth guard.

TEST(DepthGuard, NestedSequencesStopAt513) {
    // The top tree opens one sequence, each "01" one more, "00" closes.
    auto nested = [](int sequences) {
        // One byte fewer than `sequences`, because the closing 00 is itself the count of an
        // opened, empty sequence: nested(3) is 01 01 00. The argument must be at least 1.
        Bytes b(sequences - 1, 0x01);
        b.push_back(0x00);
        return b;
    };
    EXPECT_TRUE(tw::decode<Tree>(nested(512)));
    EXPECT_EQ(tw::decode<Tree>(nested(513)).error(), WireError::limit("depth"));
}

TEST(DepthGuard, BoxesInsideOptionalsCountAndTheOptionalsDoNot) {
    auto chain = [](int boxes) {
        // Here there is one 01 for each box, as the closing 00 is an absent optional and opens
        // nothing.
        Bytes b(boxes, 0x01);
        b.push_back(0x00);
        return b;
    };
    // If the optionals counted too, 512 boxes would already be far over the limit.
    EXPECT_TRUE(tw::decode<Chain>(chain(512)));
    EXPECT_EQ(tw::decode<Chain>(chain(513)).error(), WireError::limit("depth"));
}

TEST(DepthGuard, LimitIsCheckedAfterTheLength) {
    // 513 levels whose innermost count is forged: the count fails first.
    Bytes b(512, 0x01);
    // The 513th sequence claims five elements with nothing left to read, so both limits are broken
    // at once and the error shows which is tested first.
    b.push_back(0x05);
    EXPECT_EQ(tw::decode<Tree>(b).error(), WireError::limit("length"));
}

TEST(DepthGuard, SiblingsDoNotAccumulate) {
    Tree t;
    // No branch is deeper than three sequences, yet 1 + 600 + 600 = 1201 are opened in all. The
    // decode succeeds only if the depth goes down again when a sequence ends.
    for (int i = 0; i < 600; ++i) t.kids.push_back(Tree{{Tree{}}});
    EXPECT_TRUE(tw::decode<Tree>(tw::encode(t)));
}

// ---------------------------------------------------------------------------
// Texts shown to the user.

TEST(WireErrorDisplay, BilingualTexts) {
    struct Case {
        WireError error;
        std::string text;
    };
    const Case cases[] = {
        {WireError::truncated(), "снимок оборван / truncated snapshot"},
        {WireError::invalid("bool"), "неверное значение в снимке: bool / invalid snapshot value"},
        {WireError::limit("depth"), "снимок за пределом: depth / snapshot limit"},
        {WireError::trailing(), "лишние байты после снимка / trailing snapshot bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.display(), c.text);
    // The prefix brings its own colon and space, so the two texts are simply joined.
    EXPECT_EQ(std::string(tw::PARSER_REPLY_PREFIX) + WireError::truncated().display(),
              "ответ разборщика / parser reply: снимок оборван / truncated snapshot");
}

// ---------------------------------------------------------------------------
// Intern table. The table is process-wide, so the counting tests run in a
// fresh process of their own.

class InternTable : public testing::Test {
  protected:
    // This style runs the test program anew for the child, which thus starts without the texts
    // interned by earlier tests. A plain fork would inherit them and upset the counts.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::string distinct(int i) {
    return "text-" + std::to_string(i);
}

// A failed gtest expectation in the child would not reach the parent, so failure is an exit code.
// Codes must not be 0, which stands for success, and differ so that the parent's message tells
// which step failed.
void check(bool ok, int code) {
    if (!ok) std::_Exit(code);
}

void limits_on_length_and_count() {
    std::string exact(256, 'a'), over(257, 'b');
    check(tw::intern(exact).has_value(), 1);
    check(tw::intern(over).error() == WireError::limit("interned strings"), 2);
    // `exact` took the first entry and these 1023 fill the table to 1024; the refused 257-byte
    // text took none. The sum holds only if the table was empty at the start.
    for (int i = 1; i < 1024; ++i) check(tw::intern(distinct(i)).has_value(), 3);
    check(tw::intern("one too many").error() == WireError::limit("interned strings"), 4);
    // Texts already present are found whatever the limits.
    check(tw::intern(distinct(7)).has_value() && tw::intern(exact).has_value(), 5);
    auto again = tw::intern(distinct(9));
    // Equal addresses show that both calls return the one stored copy and not the argument, which
    // is a temporary here.
    check(again && again->data() == tw::intern(distinct(9))->data(), 6);
    // The parent waits for an exit with code 0; returning from the function instead would fail the
    // test.
    std::_Exit(0);
}

TEST_F(InternTable, LimitsOnLengthAndCount) {
    EXPECT_EXIT(limits_on_length_and_count(), testing::ExitedWithCode(0), "");
}

void vocabulary_survives_forged_snapshot() {
    const std::string_view vocabulary[] = {"known-code", "x"};
    // Must come before the forged snapshot, so that the known code is in the table when the junk
    // fills it.
    tw::intern_vocabulary(vocabulary);
    // A forged snapshot: a sequence of 2000 distinct static texts.
    std::vector<std::string> junk;
    for (int i = 0; i < 2000; ++i) junk.push_back(distinct(i));
    Bytes forged;
    // Written by hand as a count and then the texts, the layout of a sequence. The count of 2000
    // is below the number of bytes that follow, so the length check passes and the table's limit
    // is what stops the decode.
    tw::put_uint(forged, junk.size());
    for (const auto& j : junk) tw::put(forged, std::string_view(j));
    check(tw::decode<std::vector<std::string_view>>(forged).error() == WireError::limit("interned strings"), 1);
    // A later legitimate decode of a known code still works.
    auto later = tw::decode<std::string_view>(tw::encode(std::string_view("known-code")));
    check(later && *later == "known-code", 2);
    // Shows that the failed decode left the table full, and so that the known code above was found
    // and not newly added.
    check(tw::intern("unknown").error() == WireError::limit("interned strings"), 3);
    // Registering the vocabulary late also works on a full table.
    const std::string_view late[] = {"late-code"};
    // Vocabulary is added past the limit that just refused "unknown"; the `intern` call after it
    // then finds an entry already present.
    tw::intern_vocabulary(late);
    check(tw::intern("late-code").has_value(), 4);
    std::_Exit(0);
}

TEST_F(InternTable, VocabularySurvivesAForgedSnapshotFillingTheTable) {
    EXPECT_EXIT(vocabulary_survives_forged_snapshot(), testing::ExitedWithCode(0), "");
}

TEST(Intern, ReturnsTheSameCopyFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector does not move, and each thread writes its own
    // slot without a lock. The joins come before the slots are read.
    std::vector<const char*> seen(8);
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = tw::intern("shared-from-threads")->data(); });
    for (auto& th : threads) th.join();
    // Compares addresses, not texts: eight separate equal copies would fail.
    for (const char* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace TAVRINEL_FILE_LOCAL

// Reservations ahead of reading are charged to the input's length, so a
// snapshot that claims as many values as it has bytes at every level cannot
// make the reader reserve that much at each level.
TEST(Reservation, AllLevelsTogetherStayWithinTheInput) {
    // One reader serves the whole table, so the order of the steps matters. Of a budget of 10 the
    // first step takes 4, the second asks for 8 and gets the remaining 6, and the third gets 0.
    tw::Reader r(Bytes(10, 0));
    struct Step {
        std::uint64_t count;
        std::size_t reserved;
    } steps[] = {{4, 4}, {8, 6}, {3, 0}, {0, 0}};
    for (const auto& s : steps) EXPECT_EQ(r.reservation(s.count), s.reserved) << s.count;
}

TEST(Reservation, NeverMoreThanIsLeftToRead) {
    Bytes input(10, 0);
    tw::Reader r(input);
    // Seven of ten bytes are consumed, so 100 is cut to the 3 still unread, although nothing has
    // been reserved before.
    ASSERT_TRUE(r.raw(7));
    EXPECT_EQ(r.reservation(100), 3u);
}
