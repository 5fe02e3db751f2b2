#include "tavrinel-broker/template_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace tr = tavrinel_broker::template_request;
using namespace std::string_literals;

const std::string DIGITS = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

tr::Decoded malformed(std::string_view text) {
    return tr::Malformed{std::string(text)};
}

struct Row {
    std::string text;
    tr::Decoded want;
};

TEST(TemplateRequest, DecodeTable) {
    tr::Request ok{"/home/u/Шаблоны/письмо.dotx", {}};
    for (std::size_t i = 0; i < 32; ++i) ok.digest[i] = static_cast<std::uint8_t>((i % 16) * 0x11);
    tr::Request colon = ok;
    colon.path = "/a:b";
    const Row rows[] = {
        {"business-letter", tr::NotARequest{}},
        {"", tr::NotARequest{}},
        {"quobrix-template", tr::NotARequest{}},
        {"Quobrix-template-v1:" + DIGITS + ":/a", tr::NotARequest{}},
        {"quobrix-template-v1:" + DIGITS + ":" + ok.path, ok},
        {"quobrix-template-v1:" + DIGITS + ":/a:b", colon},
        {"quobrix-template-", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v2:" + DIGITS + ":/a", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v1" + DIGITS + ":/a", malformed(tr::UNKNOWN_VERSION_TEXT)},
        {"quobrix-template-v1:" + DIGITS.substr(1) + ":/a", malformed(tr::BAD_DIGEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS + "0:/a", malformed(tr::BAD_DIGEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS.substr(0, 63) + "g:/a", malformed(tr::BAD_DIGEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS, malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS + ":", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS + ":rel/t.docx", malformed(tr::BAD_REQUEST_TEXT)},
        {"quobrix-template-v1:" + DIGITS + ":/a\0b"s, malformed(tr::BAD_REQUEST_TEXT)},
    };
    for (const Row& row : rows) EXPECT_EQ(tr::decode(row.text), row.want) << row.text;
}

TEST(TemplateRequest, PathBoundIsInclusive) {
    const std::string head = "quobrix-template-v1:" + DIGITS + ":/";
    const std::string at_bound = head + std::string(tr::MAX_PATH_BYTES - 1, 'a');
    const auto decoded = tr::decode(at_bound);
    ASSERT_TRUE(std::holds_alternative<tr::Request>(decoded));
    EXPECT_EQ(std::get<tr::Request>(decoded).path.size(), tr::MAX_PATH_BYTES);
    EXPECT_EQ(tr::decode(at_bound + "a"), malformed(tr::BAD_REQUEST_TEXT));
}

TEST(TemplateRequest, EncodeDecodesBack) {
    tr::Request r{"/tmp/x y.ott", {}};
    r.digest.fill(0xA5);
    const std::string text = tr::encode(r);
    std::string digits;
    for (int i = 0; i < 32; ++i) digits += "a5";
    EXPECT_EQ(text, "quobrix-template-v1:" + digits + ":/tmp/x y.ott");
    EXPECT_EQ(tr::decode(text), tr::Decoded(r));
}

}  // namespace
