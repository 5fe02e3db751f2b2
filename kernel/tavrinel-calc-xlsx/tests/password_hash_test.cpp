// Salted, spin-counted protection hashes made and checked as stored texts.
#include <gtest/gtest.h>

#include <array>

#include "tavrinel-calc-xlsx/sheet/protect.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/sha512.h"

namespace protect = tavrinel_calc_xlsx::protect;
using protect::PasswordHash;

namespace TAVRINEL_FILE_LOCAL {

// Used as raw bytes by with_salt and in Base64 form inside the stored hash, so tests can compare
// either form.
constexpr std::array<std::uint8_t, 16> SALT = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(PasswordHash, VerifyTable) {
    // Every row below starts from this one hash, so a row's outcome depends only on the field it
    // changes or the password it types.
    const PasswordHash made = PasswordHash::with_salt("Secret", SALT, 50);
    // Works on a copy; `made` stays as it was for the checks after the table.
    auto with = [&](auto change) {
        PasswordHash h = made;
        change(h);
        return h;
    };
    // The rows fix what verify() tolerates, which is case and separators in the algorithm name and
    // white space around the Base64 texts. They also fix that an undecodable salt gives a plain
    // false.
    struct Case {
        const char* what;
        PasswordHash hash;
        const char* typed;
        bool matches;
    } cases[] = {
        {"the password", made, "Secret", true},
        {"another letter case", made, "secret", false},
        {"empty", made, "", false},
        {"sha_512", with([](auto& h) { h.algorithm = "sha_512"; }), "Secret", true},
        {"SHA512", with([](auto& h) { h.algorithm = "SHA512"; }), "Secret", true},
        {"Sha-512", with([](auto& h) { h.algorithm = "Sha-512"; }), "Secret", true},
        {"another family", with([](auto& h) { h.algorithm = "SHA-256"; }), "Secret", false},
        {"MD5", with([](auto& h) { h.algorithm = "MD5"; }), "Secret", false},
        {"trimmed salt", with([](auto& h) { h.salt_value = "\t" + h.salt_value + " "; }), "Secret", true},
        {"trimmed hash", with([](auto& h) { h.hash_value = " " + h.hash_value + "\r\n"; }), "Secret", true},
        {"salt not Base64", with([](auto& h) { h.salt_value = "*not*"; }), "Secret", false},
        {"another salt", with([](auto& h) { h.salt_value = "AAAAAAAAAAAAAAAAAAAAAA=="; }), "Secret", false},
        {"another spin count", with([](auto& h) { h.spin_count = 49; }), "Secret", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.hash.verify(c.typed), c.matches) << c.what;

    EXPECT_EQ(made.algorithm, "SHA-512");
    EXPECT_EQ(made.salt_value, tavrinel_cipher::base64::encode(SALT));
    EXPECT_EQ(made.spin_count, 50u);
}

// No spins is the first round alone: the salt, then the password in UTF-16LE.
TEST(PasswordHash, ZeroSpinsHashesOnce) {
    std::vector<std::uint8_t> input(SALT.begin(), SALT.end());
    // Widening each char with a zero byte is UTF-16LE for ASCII only. "ab" becomes 61 00 62 00, so
    // 20 bytes are hashed together with the salt.
    for (char c : std::string_view("ab")) input.insert(input.end(), {std::uint8_t(c), 0});
    auto once = tavrinel_cipher::sha512::sha512(input);
    PasswordHash h = PasswordHash::with_salt("ab", SALT, 0);
    EXPECT_EQ(h.hash_value, tavrinel_cipher::base64::encode(once));
    EXPECT_TRUE(h.verify("ab"));
}

// The last byte counts as much as the first.
TEST(PasswordHash, EveryByteCompared) {
    PasswordHash h = PasswordHash::with_salt("x", SALT, 3);
    auto bytes = *tavrinel_cipher::base64::decode(h.hash_value);
    // A SHA-512 digest has 64 bytes, so the positions tried are 0, 32 and 63.
    for (std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
        auto changed = bytes;
        // One flipped bit, encoded again, is still valid Base64 of the same length, so only the
        // comparison of the digests can reject it.
        changed[at] ^= 1;
        PasswordHash bad = h;
        bad.hash_value = tavrinel_cipher::base64::encode(changed);
        EXPECT_FALSE(bad.verify("x")) << at;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
