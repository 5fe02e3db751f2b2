/*
 * Checks the text form of a template request in both directions: a fixed version prefix, 64 hex
 * digits, a colon and an absolute path. Decoding has three outcomes, text that is no request, a
 * malformed request with an error text, and a request holding path and digest, and the tables
 * compare whole outcomes. Encoding returns either the text or an error. The helpers build the
 * expected outcomes around one shared digest, and the encode table feeds its successful results
 * back through decode, so the two directions have to agree on the format and on the path limit.
 */
#include "tavrinel-broker/template_request.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

namespace tr = tavrinel_broker::template_request;
using namespace std::string_literals;

// Sixty-four hex digits, the first half in lower case and the second in upper, so each row built
// from this also covers both cases. It has to spell the same bytes that counting() computes.
const std::string DIGITS = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
const std::string HEAD = "quobrix-template-v1:" + DIGITS + ":";

// Byte i is (i % 16) * 0x11, so its two hex digits are equal: i = 10 gives 0xaa, and i = 17 starts
// over with 0x11. Change this together with DIGITS or the successful decode rows stop matching.
tr::Digest counting() {
    tr::Digest d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>((i % 16) * 0x11);
    return d;
}

// Wrapped as the variant, so the comparison covers both the outcome and the exact error text.
tr::Decoded malformed(std::string_view text) {
    return tr::Malformed{std::string(text)};
}

tr::Decoded request(std::string path) {
    return tr::Request{std::move(path), counting()};
}

// The text is a std::string because some rows carry a NUL byte in the middle.
struct DecodeRow {
    std::string text;
    tr::Decoded want;
};

// Two boundaries matter here: where text stops being foreign and becomes a malformed request, and
// which of the two error texts applies. "quobrix-templat" is foreign, one more letter and a dash
// make it an unknown version, and once "v1:" is complete the faults give BAD_REQUEST_TEXT.
TEST(TemplateRequest, DecodeTable) {
    const std::string upper = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
    const std::string mixed = "00112233445566778899aAbBcCdDeEfF00112233445566778899AABBCCDDEEFF";
    // The s suffix on literals with \0 keeps the bytes after the NUL; a plain literal would be cut
    // there, and "/a\0b" would turn into the valid path "/a".
    const DecodeRow rows[] = {
        // Not requests at all: no error, the caller reads the text as something else.
        {"", tr::NotARequest{}},
        {"business-letter", tr::NotARequest{}},
        {"quobrix-templat", tr::NotARequest{}},
        {"/home/u/letter.docx", tr::NotARequest{}},
        {"Quobrix-template-v1:" + DIGITS + ":/a", tr::NotARequest{}},
        {"xquobrix-template-v1:" + DIGITS + ":/a", tr::NotARequest{}},
        // The family without a version this side understands.
        {"quobrix-template-", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v1", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v1" + DIGITS + ":/a", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v2:" + DIGITS + ":/a", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-V1:" + DIGITS + ":/a", malformed(tr::UNKNOWN_VERSION_TEXT)},
        // Digests of the wrong length or with a letter past f.
        {"quobrix-template-v1:" + DIGITS.substr(1) + ":/a", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS + "0:/a", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS.substr(0, 63) + "g:/a", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS, malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1::" + DIGITS + ":/a", malformed(tr::BAD_REQUEST_TEXT)},
        // Digits in any case give the same bytes.
        {HEAD + "/a", request("/a")},
        {"quobrix-template-v1:" + upper + ":/a", request("/a")},
        {"quobrix-template-v1:" + mixed + ":/a", request("/a")},
        {HEAD + "/home/u/Шаблоны/письмо.dotx", request("/home/u/Шаблоны/письмо.dotx")},
        // Only the first colon after the prefix counts.
        {HEAD + "/a:b", request("/a:b")},
        {HEAD + "/srv/c:/t.dotx", request("/srv/c:/t.dotx")},
        {HEAD + "/::", request("/::")},
        // Paths this platform cannot take as absolute.
        {HEAD, malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "rel/t.docx", malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "./t.docx", malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "C:\\t.docx", malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "\\\\server\\share\\t.docx", malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "/a\0b"s, malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + "\0/a"s, malformed(tr::BAD_REQUEST_TEXT)},
        {HEAD + " /a", malformed(tr::BAD_REQUEST_TEXT)},
    };
    for (const DecodeRow& row : rows) EXPECT_EQ(tr::decode(row.text), row.want) << row.text;
}

// Bytes below 0x10 need their leading zero: each zero byte has to come out as "00", giving 64
// characters, or the text would not decode again.
TEST(TemplateRequest, AllZeroDigestRoundTrip) {
    const tr::Digest zero{};
    const auto text = tr::encode("/srv/t/Письмо.dotx", zero);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "quobrix-template-v1:" + std::string(64, '0') + ":/srv/t/Письмо.dotx");
    EXPECT_EQ(tr::decode(*text), tr::Decoded(tr::Request{"/srv/t/Письмо.dotx", zero}));
}

// Decoding takes either case, so one request has several spellings. Encoding what was decoded
// settles on one: 64 times 'A' becomes bytes of 0xaa and comes back as 64 times 'a'.
TEST(TemplateRequest, EncodeWritesLowerCaseOnly) {
    const std::string upper = "quobrix-template-v1:" + std::string(64, 'A') + ":/a";
    const auto decoded = tr::decode(upper);
    ASSERT_TRUE(std::holds_alternative<tr::Request>(decoded));
    const auto& r = std::get<tr::Request>(decoded);
    // Comparing the expected directly with a string is false when it holds an error, so no
    // separate check is needed.
    EXPECT_EQ(tr::encode(r.path, r.digest), "quobrix-template-v1:" + std::string(64, 'a') + ":/a");
}

struct EncodeRow {
    std::string path;
    std::string_view want;  // empty: encodes
};

TEST(TemplateRequest, EncodeTable) {
    // The slash counts towards the limit, so this path is exactly MAX_PATH_BYTES long and the row
    // with one more 'a' is the first that is too long.
    const std::string at_bound = "/" + std::string(tr::MAX_PATH_BYTES - 1, 'a');
    // The last row is both relative and not UTF-8 and wants NOT_UTF8_TEXT, which fixes the order
    // of the checks: encoding first, then the path. The bytes ed a0 80 would spell a surrogate,
    // U+D800, which UTF-8 does not allow.
    const EncodeRow rows[] = {
        {"/a", {}},
        {"/a:b", {}},
        {"/srv/c:/d:e.dotx", {}},
        {at_bound, {}},
        {at_bound + "a", tr::BAD_PATH_TEXT},
        {"", tr::BAD_PATH_TEXT},
        {"rel/t.docx", tr::BAD_PATH_TEXT},
        {"C:\\t.docx", tr::BAD_PATH_TEXT},
        {"/a\0b"s, tr::BAD_PATH_TEXT},
        // A Linux name of bytes that are not UTF-8 cannot travel in the text.
        {"/tmp/\xff.dotx", tr::NOT_UTF8_TEXT},
        {"/tmp/\xed\xa0\x80.dotx", tr::NOT_UTF8_TEXT},
        {"rel/\xff", tr::NOT_UTF8_TEXT},
    };
    for (const EncodeRow& row : rows) {
        // Messages show only the first 40 bytes of the path, because the rows at the limit would
        // flood the output.
        const auto got = tr::encode(row.path, counting());
        if (row.want.empty()) {
            ASSERT_TRUE(got) << row.path.substr(0, 40) << ": " << got.error();
            EXPECT_EQ(tr::decode(*got), request(row.path)) << row.path.substr(0, 40);
        } else {
            ASSERT_FALSE(got) << row.path.substr(0, 40);
            EXPECT_EQ(got.error(), row.want) << row.path.substr(0, 40);
        }
    }
}

// Decode keeps the same limit as encode, so a path of the greatest length that encodes can also be
// read back.
TEST(TemplateRequest, DecodePathBoundIsInclusive) {
    const std::string at_bound = HEAD + "/" + std::string(tr::MAX_PATH_BYTES - 1, 'a');
    const auto decoded = tr::decode(at_bound);
    ASSERT_TRUE(std::holds_alternative<tr::Request>(decoded));
    EXPECT_EQ(std::get<tr::Request>(decoded).path.size(), tr::MAX_PATH_BYTES);
    EXPECT_EQ(tr::decode(at_bound + "a"), malformed(tr::BAD_REQUEST_TEXT));
    // A mebibyte of request is refused by its length, not read as a path.
    EXPECT_EQ(tr::decode(HEAD + "/" + std::string(1 << 20, 'a')), malformed(tr::BAD_REQUEST_TEXT));
}

}  // namespace TAVRINEL_FILE_LOCAL
