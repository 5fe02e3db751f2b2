/*
 * Pins down the byte form of the requests and replies exchanged with the parser worker. Values are
 * written through `put` and read back through `tavrinel_wire::decode`, then written again, so that
 * equality is judged on bytes and not on the structures. Hand-made vectors fix the exact layout,
 * malformed and non-canonical payloads must fail with one exact `WireError`, and a seeded random
 * run compares the C++ writer with a separate Python encoder. The tests share helper functions but
 * no state, so they can run in any order.
 */
#include "tavrinel-ffi/sandbox/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "support.h"
#include "tavrinel-text-model/snapshot.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
using namespace tavrinel_ffi::sandbox;
using tavrinel_wire::WireError;

// Each value is cut to its low eight bits, so a list reads as the bytes on the wire: raw({1, 0xAC,
// 2}) is three bytes, and a character literal stands for its ASCII byte.
Bytes raw(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Gives the bytes of the text alone, with no length in front and no terminator; a length seen in
// an expected vector is therefore added by the writer under test.
Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Works for whatever has a `put` that appends to a `Bytes`, here both Request and Reply. The
// buffer starts empty, so the result is exactly one message.
template <class T>
Bytes encoded(const T& value) {
    Bytes out;
    value.put(out);
    return out;
}

// One row of the table: a value and the full payload it must become, tag included. The name is
// printed on failure, as the rows share one loop.
struct Vector {
    const char* name;
    Request request;
    Bytes expected;
};

// In the document rows the byte after tag 0 is the password marker: 0 for no password, 1 when a
// length and text follow. An empty password is thus {0, 1, 0, ...}, distinct from {0, 0, ...}, and
// the two must not collapse into one another.
TEST(ParseWorkerRequest, EncodesTheFixedVectors) {
    const Vector cases[] = {
        {"book of abc", {request::DecodeBook{bytes_of("abc")}}, raw({1, 3, 'a', 'b', 'c'})},
        {"doc without password", {request::DecodeDoc{std::nullopt, bytes_of("x")}}, raw({0, 0, 1, 'x'})},
        {"doc with empty password", {request::DecodeDoc{std::string(), bytes_of("x")}}, raw({0, 1, 0, 1, 'x'})},
        {"probe", {request::ProbeImage{bytes_of("")}}, raw({2, 0})},
        {"job", {request::Job{"csv", bytes_of("p")}}, raw({3, 3, 'c', 's', 'v', 1, 'p'})},
        {"book of abc with its stored values",
         {request::DecodeBookStored{bytes_of("abc")}},
         raw({4, 3, 'a', 'b', 'c'})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.request), c.expected) << c.name;
        // Decodes from the hand-written bytes, not from our own output, so an error shared by
        // writer and reader can't cancel itself out.
        auto back = tavrinel_wire::decode<Request>(c.expected);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(encoded(*back), c.expected) << c.name;
    }
}

// The client sends a file or a picture as a head and the bytes where they
// lie; the worker reads them back in place.
TEST(ParseWorkerRequest, HeadAndBytesMakeTheWholeRequest) {
    // 300 is above 127, so its length takes two varint bytes: the low seven bits are 44, sent as
    // 0xAC with the continuation bit, and the rest is 300 >> 7 = 2.
    Bytes long_file(300, 'f');
    // `head` is everything up to and including the length of the byte string, and `bytes` is what
    // follows it. A null `bytes` means an empty tail; otherwise it points at `long_file`, which
    // must outlive the table.
    struct Case {
        const char* name;
        Request request;
        Bytes head;
        const Bytes* bytes;
    } cases[] = {
        {"doc without password",
         {request::DecodeDoc{std::nullopt, long_file}},
         decode_doc_head(std::nullopt, 300),
         &long_file},
        {"doc with password", {request::DecodeDoc{"пароль", long_file}}, decode_doc_head("пароль", 300), &long_file},
        {"doc with empty password", {request::DecodeDoc{std::string(), {}}}, decode_doc_head("", 0), nullptr},
        {"probe", {request::ProbeImage{long_file}}, probe_image_head(300), &long_file},
        {"book", {request::DecodeBook{long_file}}, raw({1, 0xAC, 2}), &long_file},
        {"job", {request::Job{"csv", long_file}}, raw({3, 3, 'c', 's', 'v', 0xAC, 2}), &long_file},
    };
    for (const auto& c : cases) {
        // Three routes have to agree: the expected head joined with the bytes, the whole request
        // from `put`, and the parts given by `put_head` and `tail`. If they drifted apart, a
        // request sent in two pieces would differ from one sent whole.
        Bytes whole = c.head;
        if (c.bytes) whole.insert(whole.end(), c.bytes->begin(), c.bytes->end());
        EXPECT_EQ(whole, encoded(c.request)) << c.name;
        Bytes head;
        c.request.put_head(head);
        EXPECT_EQ(head, c.head) << c.name;
        EXPECT_TRUE(std::ranges::equal(c.request.tail(), c.bytes ? *c.bytes : Bytes{})) << c.name;
        tavrinel_wire::Reader r(whole);
        auto view = RequestView::take(r);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(r.unread(), 0u) << c.name;
        // Comparing addresses, not contents, shows that the view points into `whole` and holds no
        // copy. With an empty tail the address is one past the last byte and the size is 0.
        EXPECT_EQ(view->bytes.data(), whole.data() + c.head.size()) << c.name;
        EXPECT_EQ(view->bytes.size(), c.bytes ? c.bytes->size() : 0) << c.name;
    }
}

// Error codes are zigzagged before the varint: -2 becomes 2 * 2 - 1 = 3 and -6 becomes 11, or
// 0x0B. In a job reply the byte after tag 3 tells the outcome, 0 for output and 1 for an error
// text.
TEST(ParseWorkerReply, EncodesTheFixedVectors) {
    EXPECT_EQ(encoded(Reply{reply::Error{-2, ""}}), raw({4, 3, 0}));
    Bytes six = encoded(Reply{reply::Error{-6, "no"}});
    EXPECT_EQ(six, raw({4, 0x0B, 2, 'n', 'o'}));
    EXPECT_EQ(encoded(Reply{reply::Image{true}}), raw({2, 1}));
    EXPECT_EQ(encoded(Reply{reply::Job{bytes_of("ok")}}), raw({3, 0, 2, 'o', 'k'}));
    EXPECT_EQ(encoded(Reply{reply::Job{std::unexpected(std::string("e"))}}), raw({3, 1, 1, 'e'}));
}

// A payload that must be refused, and the exact error expected. `is_request` picks the reader,
// since the same tag number means different things in a request and a reply.
struct Refusal {
    const char* name;
    Bytes payload;
    bool is_request;
    WireError error;
};

// Each row breaks one rule, so the error names that rule. A length larger than what remains gives
// limit("length"): {1, 5, 'a'} claims five bytes and has one. A payload that stops where a length
// should begin, such as {4, 3}, is truncated instead. The code bytes 0x80 0x80 0x80 0x80 0x10
// carry 16 << 28, which is 2^32 and no longer fits in 32 bits.
TEST(ParseWorkerFrames, RefuseMalformedPayloads) {
    const Refusal cases[] = {
        {"request tag 5", raw({5, 0}), true, WireError::invalid("variant")},
        {"request tag above a byte", raw({0x80, 1}), true, WireError::invalid("variant")},
        {"reply tag 5", raw({5}), false, WireError::invalid("variant")},
        {"password marker 2", raw({0, 2, 0, 0}), true, WireError::invalid("option")},
        {"image flag 2", raw({2, 2}), false, WireError::invalid("bool")},
        {"job result marker 2", raw({3, 2, 0}), false, WireError::invalid("result")},
        {"error code beyond i32", raw({4, 0x80, 0x80, 0x80, 0x80, 0x10, 0}), false, WireError::invalid("i32")},
        {"byte string longer than the rest", raw({1, 5, 'a'}), true, WireError::limit("length")},
        {"empty request", raw({}), true, WireError::truncated()},
        {"request cut in the password", raw({0, 1, 3, 'a'}), true, WireError::limit("length")},
        {"error without message", raw({4, 3}), false, WireError::truncated()},
        {"request plus one byte", raw({1, 0, 0}), true, WireError::trailing()},
        {"reply plus one byte", raw({2, 1, 0}), false, WireError::trailing()},
        {"doc template marker 2",
         [] {
             // The braces make one byte of value 0, the tag of a document reply; parentheses would
             // make an empty buffer. An empty document follows, then the 0 of an empty notice, so
             // the next byte is the template marker under test.
             Bytes b{0};
             tavrinel_text_model::Document d;
             tavrinel_wire::put(b, d);
             b.insert(b.end(), {0, 2});
             return b;
         }(),
         false, WireError::invalid("option")},
        {"doc template value 2",
         [] {
             Bytes b{0};
             tavrinel_text_model::Document d;
             tavrinel_wire::put(b, d);
             // Marker 1 says that a flag follows, so the 2 is read as the flag itself and fails as
             // a bool, not as an option.
             b.insert(b.end(), {0, 1, 2});
             return b;
         }(),
         false, WireError::invalid("bool")},
        {"doc session marker 3",
         [] {
             Bytes b{0};
             tavrinel_text_model::Document d;
             tavrinel_wire::put(b, d);
             // Empty notice, no template flag, and then 3 where the session marker stands.
             b.insert(b.end(), {0, 0, 3});
             return b;
         }(),
         false, WireError::invalid("option")},
    };
    for (const auto& c : cases) {
        // Starts out as success and takes over the error of whichever decode ran, so both message
        // kinds go through one check. A payload wrongly accepted leaves it a success, and the
        // assertion below stops the test before `error()` is read.
        std::expected<void, WireError> got;
        if (c.is_request) {
            auto v = tavrinel_wire::decode<Request>(c.payload);
            if (!v) got = std::unexpected(v.error());
        } else {
            auto v = tavrinel_wire::decode<Reply>(c.payload);
            if (!v) got = std::unexpected(v.error());
        }
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), c.error) << c.name << ": " << got.error().display();
    }
}

// Fills the optional and list fields, so that a field dropped or read in the wrong order changes
// the second encoding.
TEST(ParseWorkerReply, DecodedDocumentTravelsWhole) {
    DecodedDoc doc;
    doc.document = one_paragraph("привет");
    doc.document.media["image1.png"] = {};
    doc.notice = "ODT";
    // Present but false: a reader that mixed up "no flag" and "flag is false" would pass with true
    // or with nothing here, which is why the check below compares against an optional holding
    // false.
    doc.template_flag = false;
    doc.session = bytes_of("S");
    doc.failed_media = {"a"};
    doc.suspect_media = {"b", "c"};
    Bytes once = encoded(Reply{reply::Doc{doc}});
    auto back = tavrinel_wire::decode<Reply>(once);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(encoded(*back), once);
    const auto& got = std::get<reply::Doc>(back->value).doc;
    EXPECT_EQ(got.template_flag, std::optional<bool>(false));
    EXPECT_EQ(got.suspect_media, doc.suspect_media);
    // Cut anywhere, the reply is refused.
    for (std::size_t n = 0; n < once.size(); ++n) {
        auto cut = tavrinel_wire::decode<Reply>(std::span(once).first(n));
        EXPECT_FALSE(cut) << "cut at " << n;
    }
}

// Bytes that decode, but to a value whose own encoding differs: a longer
// varint, keys out of order or repeated. Only the writer's form is taken.
TEST(ParseWorkerReply, OnlyTheCanonicalEncodingIsTaken) {
    DecodedDoc doc;
    doc.document = one_paragraph("x");
    doc.failed_media = {"a"};
    const Bytes doc_reply = encoded(Reply{reply::Doc{doc}});
    // The forgery below rewrites the last byte, so it must really be that count. If a field were
    // added after it, this stops the test before something else is altered.
    ASSERT_EQ(doc_reply.back(), 0);  // the empty list of suspect pictures
    Bytes long_count = doc_reply;
    // 0x80 followed by 0 still reads as zero, but in two bytes where the writer uses one.
    long_count.back() = 0x80;
    long_count.push_back(0);
    tavrinel_text_model::Document media;
    media.media["b.png"] = {};
    media.media["a.png"] = {};
    DecodedDoc two;
    two.document = media;
    const Bytes ordered = encoded(Reply{reply::Doc{two}});
    // The two keys swapped: each is one byte of length and five of text.
    const Bytes a = bytes_of("a.png"), b = bytes_of("b.png");
    Bytes unordered = ordered;
    // Both places are found before either is overwritten. Searching for the second after the first
    // copy would find the name just written, and the next copy would restore the original bytes.
    const auto at_a = std::search(unordered.begin(), unordered.end(), a.begin(), a.end());
    const auto at_b = std::search(unordered.begin(), unordered.end(), b.begin(), b.end());
    ASSERT_NE(at_a, unordered.end());
    ASSERT_NE(at_b, unordered.end());
    // The names have equal length and both entries hold empty media, so the swap changes nothing
    // but the order: the length bytes still fit and the payload still parses.
    std::copy(b.begin(), b.end(), at_a);
    std::copy(a.begin(), a.end(), at_b);
    struct Case {
        const char* name;
        Bytes canonical, forged;
    } cases[] = {
        {"error code as a longer varint", raw({4, 0, 1, 'x'}), raw({4, 0x80, 0, 1, 'x'})},
        {"job output length as a longer varint", raw({3, 0, 1, 7}), raw({3, 0, 0x81, 0, 7})},
        {"document list count as a longer varint", doc_reply, long_count},
        {"picture keys out of order", ordered, unordered},
    };
    for (const auto& c : cases) {
        // The canonical twin must be accepted first; otherwise the refusal of the forged bytes
        // could come from some other mistake in the payload.
        EXPECT_TRUE(tavrinel_wire::decode<Reply>(c.canonical)) << c.name;
        auto forged = tavrinel_wire::decode<Reply>(c.forged);
        ASSERT_FALSE(forged) << c.name;
        EXPECT_EQ(forged.error(), WireError::invalid("non-canonical")) << c.name;
    }
}

// The protocol written from its table alone: LEB128 varints, zigzag for the
// error code, one byte for tags, markers and flags.
constexpr char ENCODER[] = R"(
import sys
def uint(n):
    out = bytearray()
    while True:
        b = n & 0x7f
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)
def zigzag(n):
    return 2 * n if n >= 0 else -2 * n - 1
def blob(h):
    b = bytes.fromhex(h)
    return uint(len(b)) + b
for line in open(sys.argv[1]).read().split("\n")[:-1]:
    f = line.split(" ")
    k = f[0]
    if k == "doc":
        out = b"\x00" + (b"\x00" if f[1] == "-" else b"\x01" + blob(f[1][1:])) + blob(f[2])
    elif k == "book":
        out = b"\x01" + blob(f[1])
    elif k == "probe":
        out = b"\x02" + blob(f[1])
    elif k == "job":
        out = b"\x03" + blob(f[1]) + blob(f[2])
    elif k == "image":
        out = b"\x02" + bytes([int(f[1])])
    elif k == "jobok":
        out = b"\x03\x00" + blob(f[1])
    elif k == "joberr":
        out = b"\x03\x01" + blob(f[1])
    elif k == "error":
        out = b"\x04" + uint(zigzag(int(f[1]))) + blob(f[2])
    print(out.hex())
)";

// High half of each byte first, two digits with no separator, in lower case as Python's `hex()`
// prints, because the results are compared as text.
std::string hex(std::span<const std::uint8_t> data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Bytes unhex(std::string_view text) {
    Bytes out;
    // Written as i + 1 < size, so an empty line gives no bytes without an unsigned size going
    // below zero. A last digit without a partner is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// Each case is added twice in step: a text line for Python and our bytes in `ours`. Index i ties
// the two together, so each branch must add exactly one of both, and each line, the last included,
// must end in a newline because the script drops what follows the final one.
TEST(ParseWorkerFrames, MatchAnEncoderWrittenFromTheTable) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    // A fixed seed gives the same cases on each run, so a failing case number can be reproduced.
    std::mt19937 rng(69);
    auto random_bytes = [&](std::size_t max) {
        // Lengths up to a few hundred cross the one-byte varint boundary.
        Bytes b(rng() % max);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    };
    // Joins up to 39 whole characters of one to four UTF-8 bytes each, so the text stays valid
    // UTF-8 while its byte length differs from its character count.
    auto random_text = [&] {
        std::string s;
        const char* pieces[] = {"a", "я", "€", "😀", " ", "z"};
        for (std::size_t n = rng() % 40; n > 0; --n) s += pieces[rng() % 6];
        return s;
    };
    // Chosen around the zigzag and varint edges: -64 becomes 127 and fits in one byte, 64 becomes
    // 128 and needs two, and INT32_MIN becomes 4294967295, the largest 32-bit value.
    const std::int32_t codes[] = {0, -1, 1, -2, -6, 63, -64, 64, INT32_MAX, INT32_MIN};
    std::vector<Bytes> ours;
    std::ostringstream lines;
    for (int i = 0; i < 300; ++i) {
        // Remainders 0 to 3 are requests and 4 to 7 replies; the check at the end relies on this
        // split to choose the reader.
        switch (i % 8) {
            case 0: {
                std::optional<std::string> pw;
                if (rng() % 2) pw = random_text();
                Bytes b = random_bytes(400);
                // The plus sign marks a password that is present, even if empty; a lone minus
                // means none. The script strips the sign before decoding the hex.
                lines << "doc " << (pw ? "+" + hex(bytes_of(*pw)) : "-") << " " << hex(b) << "\n";
                ours.push_back(encoded(Request{request::DecodeDoc{pw, b}}));
                break;
            }
            case 1: {
                Bytes b = random_bytes(400);
                lines << "book " << hex(b) << "\n";
                ours.push_back(encoded(Request{request::DecodeBook{b}}));
                break;
            }
            case 2: {
                Bytes b = random_bytes(400);
                lines << "probe " << hex(b) << "\n";
                ours.push_back(encoded(Request{request::ProbeImage{b}}));
                break;
            }
            case 3: {
                std::string name = random_text();
                Bytes b = random_bytes(400);
                lines << "job " << hex(bytes_of(name)) << " " << hex(b) << "\n";
                ours.push_back(encoded(Request{request::Job{name, b}}));
                break;
            }
            case 4: {
                bool ok = rng() % 2;
                // The stream prints a bool as 0 or 1, which the script turns into the flag byte.
                lines << "image " << ok << "\n";
                ours.push_back(encoded(Reply{reply::Image{ok}}));
                break;
            }
            case 5: {
                Bytes b = random_bytes(400);
                lines << "jobok " << hex(b) << "\n";
                ours.push_back(encoded(Reply{reply::Job{b}}));
                break;
            }
            case 6: {
                std::string e = random_text();
                lines << "joberr " << hex(bytes_of(e)) << "\n";
                ours.push_back(encoded(Reply{reply::Job{std::unexpected(e)}}));
                break;
            }
            default: {
                std::int32_t code = codes[rng() % std::size(codes)];
                std::string m = random_text();
                lines << "error " << code << " " << hex(bytes_of(m)) << "\n";
                ours.push_back(encoded(Reply{reply::Error{code, m}}));
                break;
            }
        }
    }
    TempDir dir;
    write_file(dir / "cases", lines.str());
    std::istringstream theirs(python(ENCODER, {(dir / "cases").string()}, dir));
    std::string line;
    std::size_t i = 0;
    for (; std::getline(theirs, line); ++i) {
        // Keeps surplus output from indexing past `ours`; the final comparison of i with the size
        // catches output that is too short.
        ASSERT_LT(i, ours.size());
        Bytes python_bytes = unhex(line);
        EXPECT_EQ(hex(ours[i]), line) << "case " << i;
        // Our reader takes python's bytes back to the same value.
        Bytes again;
        if (i % 8 < 4) {
            auto v = tavrinel_wire::decode<Request>(python_bytes);
            ASSERT_TRUE(v) << "case " << i << ": " << v.error().display();
            v->put(again);
        } else {
            auto v = tavrinel_wire::decode<Reply>(python_bytes);
            ASSERT_TRUE(v) << "case " << i << ": " << v.error().display();
            v->put(again);
        }
        EXPECT_EQ(again, python_bytes) << "case " << i;
    }
    EXPECT_EQ(i, ours.size());
}

TEST(ParseWorkerReply, NestedDocumentsCountTowardsTheDepthLimit) {
    // The decoded document inside the reply is one level more than its reader holds.
    Bytes once = encoded(Reply{reply::Doc{}});
    tavrinel_wire::Reader deep(once);
    // Uses up 512 levels before the reply is read, each of which must be granted. The payload
    // comes straight from the writer, so what is left to refuse is its nesting.
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(deep.enter());
    EXPECT_EQ(Reply::take(deep).error(), WireError::limit("depth"));
}

}  // namespace TAVRINEL_FILE_LOCAL
