/*
 * Checks HMAC and HKDF against published vectors, a Python helper and the openssl command.
 * Expected values arrive as text, so results are turned into lower-case hex before they are
 * compared. Where a test sends a batch to python_oracle, answers are matched to inputs by
 * position, so requests and inputs must be built in the same order. The random generators have
 * fixed seeds, which makes a failing case come back on the next run.
 */
#include "tavrinel-cipher/hashes/hmac.h"

#include <gtest/gtest.h>

#include "support.h"

using namespace cipher_test;
namespace hmac = tavrinel_cipher::hmac;

namespace TAVRINEL_FILE_LOCAL {

struct MacFile {
    std::string file;
    bool sha512;
};

class HmacRfc4231 : public testing::TestWithParam<MacFile> {};

TEST_P(HmacRfc4231, CodesMatch) {
    auto records = read_records(VECTORS_DIR / GetParam().file);
    // Without a minimum count, a file that parsed to no records would pass with nothing compared.
    ASSERT_GE(records.size(), 6u);
    for (const auto& r : records) {
        Bytes key = hex(r.at("Key")), msg = hex(r.at("Msg"));
        std::string code =
            GetParam().sha512 ? to_hex(hmac::hmac_sha512(key, msg)) : to_hex(hmac::hmac_sha256(key, msg));
        EXPECT_EQ(code, r.at("MD")) << "key of " << key.size() << " bytes";
    }
}

// The test name depends on the flag alone, so a second file with the same flag would produce a
// duplicate name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Files, HmacRfc4231,
                         testing::Values(MacFile{"HMAC/rfc-4231-sha256.txt", false},
                                         MacFile{"HMAC/rfc-4231-sha512.txt", true}),
                         [](const auto& info) { return info.param.sha512 ? "sha512" : "sha256"; });

TEST(Hmac, StreamingEqualsOneShot) {
    Bytes key(40, 7);
    Bytes msg(300, 9);
    hmac::HmacSha256 mac(key);
    // 300 bytes in steps of 7 make 42 full pieces and a last one of 6. Since 7 does not divide the
    // 64-byte block, pieces straddle block edges and exercise the buffering.
    for (std::size_t off = 0; off < msg.size(); off += 7)
        mac.update(std::span(msg).subspan(off, std::min<std::size_t>(7, msg.size() - off)));
    EXPECT_EQ(mac.finish(), hmac::hmac_sha256(key, msg));
}

TEST(Hmac, KeyLengthsAroundTheBlockMatchPython) {
    // 64/65 bytes is where SHA-256 keys start to be hashed; 128/129 for SHA-512.
    std::mt19937_64 gen(4231);
    std::vector<std::string> requests;
    std::vector<std::pair<Bytes, Bytes>> inputs;
    for (std::size_t k : {0, 1, 32, 63, 64, 65, 127, 128, 129, 200}) {
        for (int rep = 0; rep < 3; ++rep) {
            // Braced initialisers are evaluated left to right, so the key is drawn before the
            // message whatever the compiler.
            inputs.push_back({random_bytes(gen, k), random_bytes(gen, gen() % 400)});
            requests.push_back("hmac-sha256 " + hex_arg(inputs.back().first) + " " + hex_arg(inputs.back().second));
            requests.push_back("hmac-sha512 " + hex_arg(inputs.back().first) + " " + hex_arg(inputs.back().second));
        }
    }
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto& [key, msg] = inputs[i];
        // Two requests were queued per input, so input 3 owns answers 6 (SHA-256) and 7 (SHA-512).
        EXPECT_EQ(to_hex(hmac::hmac_sha256(key, msg)), answers[2 * i]) << key.size();
        EXPECT_EQ(to_hex(hmac::hmac_sha512(key, msg)), answers[2 * i + 1]) << key.size();
    }
}

TEST(Hmac, AgreesWithOpenssl) {
    Bytes key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021");
    std::string msg = "The quick brown fox";
    std::string out = run_command("openssl mac -digest SHA512 -macopt hexkey:" + to_hex(key) + " HMAC", msg);
    auto ours = to_hex(hmac::hmac_sha512(key, text_bytes(msg)));
    // Lower-casing here and trimming below remove differences in hex case and the trailing
    // newline.
    std::transform(out.begin(), out.end(), out.begin(), ::tolower);
    EXPECT_EQ(trim(out), ours);
}

TEST(Hkdf, Rfc5869Cases) {
    auto records = read_records(VECTORS_DIR / "KDF/rfc-5869-HKDF-SHA256.txt", false);
    ASSERT_GE(records.size(), 3u);
    for (const auto& r : records) {
        Bytes ikm = hex(r.at("IKM")), salt = hex(r.at("salt")), info = hex(r.at("info"));
        Bytes okm(std::stoul(r.at("L")));
        ASSERT_TRUE(hmac::hkdf(salt, ikm, info, okm));
        EXPECT_EQ(to_hex(okm), r.at("OKM")) << r.at("COUNT");
        // Expanding the listed PRK must give the same output as the full call. If this passes
        // while the comparison above fails, the extract step is the place to look.
        Bytes from_prk(okm.size());
        ASSERT_TRUE(hmac::hkdf_expand(hex(r.at("PRK")), info, from_prk));
        EXPECT_EQ(from_prk, okm);
    }
}

TEST(Hkdf, OutputLimitIs255Blocks) {
    Bytes prk(32, 1);
    // 8160 is 255 blocks of 32 bytes, the most HKDF can produce because its block counter is a
    // single byte starting at 1.
    Bytes most(8160, 0xAA);
    EXPECT_TRUE(hmac::hkdf_expand(prk, {}, most));
    Bytes too_many(8161, 0xAA);
    EXPECT_FALSE(hmac::hkdf_expand(prk, {}, too_many));
    // A refused request must leave the output as it was, hence the recognisable fill.
    EXPECT_EQ(too_many, Bytes(8161, 0xAA));
    Bytes none;
    EXPECT_TRUE(hmac::hkdf_expand(prk, {}, none));
    // The last of 255 blocks must agree with the reference too.
    auto answer = python_oracle({"hkdf - " + to_hex(prk) + " - " + "1fe0"});
    // 0x1fe0 is 8160, the same length as in the request; its two dashes are the empty salt and
    // info passed as {} here.
    Bytes full(8160);
    ASSERT_TRUE(hmac::hkdf({}, prk, {}, full));
    EXPECT_EQ(to_hex(full), answer[0]);
}

TEST(Hkdf, RandomInputsMatchCryptographyAndOpenssl) {
    std::mt19937_64 gen(5869);
    std::vector<std::string> requests;
    // Salt, key material and info, in the order both the request and hkdf take them.
    std::vector<std::array<Bytes, 3>> inputs;
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 40; ++i) {
        inputs.push_back(
            {random_bytes(gen, gen() % 80), random_bytes(gen, gen() % 100), random_bytes(gen, gen() % 60)});
        lengths.push_back(1 + gen() % 600);
        // The length travels as two big-endian bytes: 600 is 0x0258 and is sent as "0258".
        std::uint8_t len_be[2] = {static_cast<std::uint8_t>(lengths.back() >> 8),
                                  static_cast<std::uint8_t>(lengths.back())};
        requests.push_back("hkdf " + hex_arg(inputs.back()[0]) + " " + hex_arg(inputs.back()[1]) + " " +
                           hex_arg(inputs.back()[2]) + " " + to_hex(len_be));
    }
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Bytes okm(lengths[i]);
        ASSERT_TRUE(hmac::hkdf(inputs[i][0], inputs[i][1], inputs[i][2], okm));
        EXPECT_EQ(to_hex(okm), answers[i]);
    }
    // One case through the openssl command as a third opinion.
    Bytes salt = hex("0011"), ikm = hex("a1a2a3a4a5a6a7a8"), info = hex("c0c1");
    std::string out = run_command("openssl kdf -keylen 50 -kdfopt digest:SHA256 -kdfopt hexsalt:" + to_hex(salt) +
                                  " -kdfopt hexkey:" + to_hex(ikm) + " -kdfopt hexinfo:" + to_hex(info) + " HKDF");
    std::string expected;
    // Keeping just the hex digits drops separators and line ends from the printed key.
    for (char c : out)
        if (std::isxdigit(static_cast<unsigned char>(c))) expected += static_cast<char>(std::tolower(c));
    Bytes okm(50);
    ASSERT_TRUE(hmac::hkdf(salt, ikm, info, okm));
    EXPECT_EQ(to_hex(okm), expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
