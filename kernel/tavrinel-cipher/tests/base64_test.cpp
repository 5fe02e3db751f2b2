/*
 * Checks base64 encoding and decoding against fixed tables, then against a Python oracle on random
 * input. A table row pairs a text with its expected bytes, and an absent optional means that
 * decode must refuse the text. The default form of decode skips some white space and accepts
 * non-zero unused bits, while the canonical form refuses both, so each form has its own table.
 * Decoded results are asserted to be present before they are dereferenced.
 */
#include "tavrinel-cipher/encodings/base64.h"

#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-cipher/encodings/bytes.h"

namespace b64 = tavrinel_cipher::base64;
using namespace cipher_test;

namespace TAVRINEL_FILE_LOCAL {

struct EncodeCase {
    std::string_view plain;
    std::string_view encoded;
};

class Base64Rfc : public testing::TestWithParam<EncodeCase> {};

TEST_P(Base64Rfc, EncodesAndDecodes) {
    auto [plain, encoded] = GetParam();
    EXPECT_EQ(b64::encode(tavrinel_cipher::bytes_of(plain)), encoded);
    auto decoded = b64::decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, text_bytes(plain));
}

// Lengths 0 to 6 meet each remainder modulo 3 at least twice: 1 and 4 bytes end in two pads, 2 and
// 5 in one, and 0, 3 and 6 in none.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Rfc,
                         testing::Values(EncodeCase{"", ""}, EncodeCase{"f", "Zg=="}, EncodeCase{"fo", "Zm8="},
                                         EncodeCase{"foo", "Zm9v"}, EncodeCase{"foob", "Zm9vYg=="},
                                         EncodeCase{"fooba", "Zm9vYmE="}, EncodeCase{"foobar", "Zm9vYmFy"}));

struct DecodeCase {
    std::string_view name;
    std::string_view text;
    std::optional<std::string_view> plain;  // absent: invalid
};

class Base64Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, FollowsTheLenientRules) {
    const auto& c = GetParam();
    auto decoded = b64::decode(c.text);
    if (!c.plain) {
        EXPECT_FALSE(decoded) << c.name;
    } else {
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(*decoded, text_bytes(*c.plain)) << c.name;
    }
}

// White space does not count towards the groups of four, so "Zm 9v\r\n" is one full group, and
// white space alone decodes to an empty result rather than a refusal. In "Zh==" the values 25 and
// 33 give the bits 011001 100001; the first eight are 0x66, "f", and the last four, 0001, are
// dropped.
INSTANTIATE_TEST_SUITE_P(Rules, Base64Decode,
                         testing::Values(DecodeCase{"space inside and CRLF after", "Zm 9v\r\n", "foo"},
                                         DecodeCase{"tab and form feed", "\tZm9v\fYmFy", "foobar"},
                                         DecodeCase{"only white space", " \r\n\t ", ""},
                                         DecodeCase{"vertical tab is not white space", "Zm9v\v", std::nullopt},
                                         DecodeCase{"three characters", "Zm9", std::nullopt},
                                         DecodeCase{"unpadded two characters", "Zg", std::nullopt},
                                         DecodeCase{"five characters", "Zm9vY", std::nullopt},
                                         DecodeCase{"three padding characters", "Z===", std::nullopt},
                                         DecodeCase{"four padding characters", "====", std::nullopt},
                                         DecodeCase{"padding in the first of two groups", "Zg==Zg==", std::nullopt},
                                         DecodeCase{"padding inside a group", "Z=g=", std::nullopt},
                                         DecodeCase{"character outside the alphabet", "Zm9-", std::nullopt},
                                         DecodeCase{"url-safe alphabet refused", "_-==", std::nullopt},
                                         DecodeCase{"non-zero unused bits still decode", "Zh==", "f"},
                                         DecodeCase{"non-zero unused bits, one pad", "Zm9=", "fo"}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "three characters" becomes "three_characters".
                             // Names must still differ after this replacement.
                             std::string name(info.param.name);
                             // The cast inside the loop matters because std::isalnum is undefined
                             // for negative char values.
                             for (auto& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(Base64, FinalGroupLengthDecidesPadding) {
    // One byte leaves two pads, two bytes leave one and three leave none, which is 3 - n; the
    // encoded size stays 4 throughout.
    for (std::size_t n = 1; n <= 3; ++n) {
        auto encoded = b64::encode(Bytes(n, 0xAB));
        EXPECT_EQ(encoded.size(), 4u);
        EXPECT_EQ(std::count(encoded.begin(), encoded.end(), '='), static_cast<long>(3 - n));
    }
}

TEST(Base64, RandomInputsMatchPython) {
    // The fixed seed makes the generator repeat its sequence, so a failure can be reproduced.
    std::mt19937_64 gen(6);
    std::vector<Bytes> inputs;
    // All requests are collected first and sent in one oracle call; answers are then matched to
    // inputs by index, so both vectors must grow together.
    std::vector<std::string> requests;
    for (int i = 0; i < 200; ++i) {
        inputs.push_back(random_bytes(gen, gen() % 300));
        requests.push_back("b64enc " + hex_arg(inputs.back()));
    }
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The oracle sends the encoded text itself as hex, so it is turned back into characters
        // before the comparison.
        auto expected = hex(answers[i]);
        std::string encoded = b64::encode(inputs[i]);
        EXPECT_EQ(encoded, std::string(expected.begin(), expected.end()));
        auto back = b64::decode(encoded);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, inputs[i]);
    }
}

// Under the canonical form a byte sequence has one accepted text. "Zg==" and "Zh==" would both
// give "f", so only the first, whose unused bits are zero, may pass.
TEST(Base64, CanonicalFormRefusesEveryAlternativeSpelling) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    };
    // An empty pair of braces leaves decoded absent and means refusal, while {"", ""} expects
    // success with an empty result.
    std::vector<Case> cases = {
        {"", ""},         {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"Zh==", {}},
        {"Zm9=", {}},     {"Zg=", {}},   {"Zg", {}},     {"Zg===", {}},   {"Z===", {}},           {"====", {}},
        {"Zg==Zg==", {}}, {"Zm 9v", {}}, {"Zm9v\n", {}}, {"Zm9-", {}},    {"Z=9v", {}},
    };
    for (const auto& c : cases) {
        auto out = tavrinel_cipher::base64::decode(c.text, tavrinel_cipher::base64::Form::Canonical);
        if (!c.decoded) {
            EXPECT_FALSE(out) << c.text;
        } else {
            ASSERT_TRUE(out) << c.text;
            EXPECT_EQ(std::string(out->begin(), out->end()), *c.decoded) << c.text;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
