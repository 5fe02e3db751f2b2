/*
 * Checks Ed25519 verification with known signatures, altered signatures, special encodings and a
 * large set produced by Python. Test data is written as hex, turned into fixed-size arrays and
 * passed to verify through one small wrapper. Some tests also call point decoding and field
 * arithmetic directly, to tell a refused encoding from a failed equation. All multi-byte numbers
 * here are little-endian, so the highest bits sit in the last byte.
 */
#include "tavrinel-cipher/signatures/ed25519.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tavrinel-cipher/hashes/sha512.h"
#include "testing/reference.h"

namespace ed = tavrinel_cipher::ed25519;

namespace TAVRINEL_FILE_LOCAL {

// Reads two digits per byte and ignores an odd digit at the end, so "abc" gives the single byte
// 0xab. Writing the bound as i + 1 < size keeps it correct for empty text, where size() - 1 would
// wrap.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return out;
}

// Shorter input is filled up with zero bytes at the end and longer input is cut to N, so a
// mistyped length raises no error here.
template <std::size_t N>
std::array<std::uint8_t, N> fixed(std::string_view text) {
    std::array<std::uint8_t, N> out{};
    const auto bytes = hex(text);
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

bool check(const std::array<std::uint8_t, 32>& key, std::span<const std::uint8_t> message,
           const std::array<std::uint8_t, 64>& signature) {
    return ed::verify(key, message, signature);
}

// The key and signature are hex text, while the message is already raw bytes.
struct Vector {
    const char* name;
    const char* key;
    std::vector<std::uint8_t> message;
    const char* signature;
};

// RFC 8032 section 7.1: tests 1, 2, 3 and SHA(abc).
std::vector<Vector> rfc_vectors() {
    const std::string abc = "abc";
    // The fourth message is the 64-byte digest itself, computed with this library's SHA-512, so a
    // fault in that hash would also make this vector fail.
    const auto abc_hash = tavrinel_cipher::sha512::sha512(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
    return {
        {"empty message",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
         {},
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bb"
         "e2465"
         "5141438e7a100b"},
        {"one byte",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
         {0x72},
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302"
         "aeeb0"
         "0d291612bb0c00"},
        {"two bytes",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025",
         {0xaf, 0x82},
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed"
         "28dc0"
         "27beceea1ec40a"},
        {"SHA(abc)", "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
         std::vector<std::uint8_t>(abc_hash.begin(), abc_hash.end()),
         "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac"
         "17ad9"
         "bef1177331a704"},
    };
}

// The first use computes the constants; eight threads meeting it at once
// all get the same answers as later calls.
TEST(Ed25519, ConcurrentFirstUseAgrees) {
    // This test has to run before the others that use the curve constants; after them the
    // constants exist and the threads no longer meet at the first computation. GoogleTest runs
    // tests of a suite in the order of definition unless told to shuffle.
    const auto vectors = rfc_vectors();
    // Each thread writes only its own element, so no lock is needed. The element type is int
    // because std::vector<bool> packs neighbours into shared words, and those writes would race. A
    // slot left at -1 fails both expectations.
    std::vector<int> results(8, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop goes on changing it; the captured
        // references stay valid until the joins below.
        threads.emplace_back([&, t] {
            const Vector& v = vectors[t % vectors.size()];
            auto sig = fixed<64>(v.signature);
            // Threads 0 to 3 check the four vectors as they are, and threads 4 to 7 check the same
            // four with one bit of R flipped.
            if (t >= 4) sig[0] ^= 1;
            results[t] = check(fixed<32>(v.key), v.message, sig) ? 1 : 0;
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(results[t], t < 4 ? 1 : 0) << "thread " << t;
}

TEST(Ed25519, RfcVectorsVerifyAndEverySingleBitChangeFails) {
    for (const Vector& v : rfc_vectors()) {
        const auto key = fixed<32>(v.key);
        const auto sig = fixed<64>(v.signature);
        EXPECT_TRUE(check(key, v.message, sig)) << v.name;
        // At most the first 64 message bits are tried, which limits the work for the 64-byte
        // digest. The empty message has no bits, so the loop does not run for it.
        for (std::size_t bit = 0; bit < v.message.size() * 8 && bit < 64; ++bit) {
            auto m = v.message;
            m[bit / 8] ^= 1 << (bit % 8);
            EXPECT_FALSE(check(key, m, sig)) << v.name << " message bit " << bit;
        }
        // R fills bits 0 to 255 and S bits 256 to 511. Bit 300, for example, is bit 4 of byte 37
        // and is reported as S bit 44.
        for (std::size_t bit = 0; bit < 512; ++bit) {
            auto s = sig;
            s[bit / 8] ^= 1 << (bit % 8);
            EXPECT_FALSE(check(key, v.message, s)) << v.name << (bit < 256 ? " R" : " S") << " bit " << bit % 256;
        }
        // A changed key may name no point or a different point; verify has to return false either
        // way.
        for (std::size_t bit = 0; bit < 256; ++bit) {
            auto k = key;
            k[bit / 8] ^= 1 << (bit % 8);
            EXPECT_FALSE(check(k, v.message, sig)) << v.name << " key bit " << bit;
        }
    }
}

// Encodings refused before any curve arithmetic could accept them.
TEST(Ed25519, NonCanonicalEncodingsAreRefused) {
    const Vector v = rfc_vectors()[0];
    const auto key = fixed<32>(v.key);
    const auto sig = fixed<64>(v.signature);
    // The group order L. S has to be below it, because S + L satisfies the same equation and would
    // give a second valid signature for the same message.
    const auto order = fixed<32>("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // The field prime p = 2^255 - 19, which is a second spelling of y = 0.
    ed::Bytes32 y_is_p;
    y_is_p.fill(0xff);
    y_is_p[0] = 0xed;
    y_is_p[31] = 0x7f;
    // With y = 1 the only x is 0, and 0 has no negative, so a set sign bit would be a second
    // spelling of the neutral point.
    ed::Bytes32 negative_zero{};
    negative_zero[0] = 0x01;
    negative_zero[31] = 0x80;
    ed::Bytes32 off_curve{};
    off_curve[0] = 0x02;  // y = 2 names no point: v*x^2 is neither u nor -u

    struct Case {
        const char* label;
        std::array<std::uint8_t, 32> key;
        std::array<std::uint8_t, 64> signature;
    };
    std::vector<Case> cases;
    // The second half of a signature is S and the first half is R, so each helper replaces one
    // half and keeps the other valid.
    auto with_s = [&](const ed::Bytes32& s) {
        auto out = sig;
        std::copy(s.begin(), s.end(), out.begin() + 32);
        return out;
    };
    auto with_r = [&](const ed::Bytes32& r) {
        auto out = sig;
        std::copy(r.begin(), r.end(), out.begin());
        return out;
    };
    cases.push_back({"S = L", key, with_s(order)});
    auto s255 = sig;
    s255[63] |= 0x80;
    cases.push_back({"S with bit 255", key, s255});
    // L lies just above 2^252, so setting bit 253 puts S beyond the range whatever its other bits
    // are.
    auto s253 = sig;
    s253[63] |= 0x20;
    cases.push_back({"S with bit 253", key, s253});
    cases.push_back({"key with y = p", y_is_p, sig});
    cases.push_back({"key x = 0 with the sign bit", negative_zero, sig});
    cases.push_back({"R x = 0 with the sign bit", key, with_r(negative_zero)});
    cases.push_back({"R with y = p", key, with_r(y_is_p)});
    cases.push_back({"R off the curve", key, with_r(off_curve)});
    for (const auto& c : cases) EXPECT_FALSE(check(c.key, v.message, c.signature)) << c.label;
    // verify returns false for a refused encoding and for a failed equation alike; these calls
    // show that the decoding step itself refuses the points.
    EXPECT_FALSE(ed::decompress_with(y_is_p, ed::consts().d, ed::consts().sqrt_m1).has_value());
    EXPECT_FALSE(ed::decompress_with(off_curve, ed::consts().d, ed::consts().sqrt_m1).has_value());
    // S = L - 1 passes the range check (and then fails the equation).
    auto below = order;
    // The lowest byte goes from 0xed to 0xec without a borrow, so no other byte changes.
    below[0] -= 1;
    EXPECT_FALSE(check(key, v.message, with_s(below)));
}

// The neutral element decodes and takes part: with A neutral, [k]A is
// neutral too, so R = [S]B verifies for any message.
TEST(Ed25519, NeutralKeyTakesPartInTheEquation) {
    ed::Bytes32 neutral{};
    neutral[0] = 0x01;
    ASSERT_TRUE(ed::decompress_with(neutral, ed::consts().d, ed::consts().sqrt_m1).has_value());
    std::array<std::uint8_t, 64> sig{};
    sig[0] = 0x58;
    for (int i = 1; i < 32; ++i) sig[i] = 0x66;  // R = B
    sig[32] = 1;                                 // S = 1
    for (const std::string message : {"", "a", "any message at all"}) {
        const std::span<const std::uint8_t> m(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
        EXPECT_TRUE(check(neutral, m, sig)) << message;
    }
    // The equation now asks for R = [2]B while R still holds B, which shows that the neutral key
    // does not make every signature pass.
    sig[32] = 2;
    EXPECT_FALSE(check(neutral, std::span<const std::uint8_t>(), sig));
}

TEST(Ed25519, FieldEncodingIsCanonical) {
    // p + 5 (limbs weakly above p) encodes as 5; p - 1 stays itself.
    const auto p_minus_1 = fixed<32>("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    const ed::Fe a = ed::Fe::from_bytes(p_minus_1.data());
    EXPECT_EQ(a.to_bytes(), p_minus_1);
    const ed::Fe six = a.add(ed::Fe::from_u64(6));
    EXPECT_EQ(six.to_bytes(), ed::Fe::from_u64(5).to_bytes());
    // Going below zero has to wrap to p - 1.
    EXPECT_EQ(ed::Fe::from_u64(0).sub(ed::Fe::from_u64(1)).to_bytes(), p_minus_1);
    // The square of the root of -1 is -1, which is p - 1 in the field.
    EXPECT_EQ(ed::consts().sqrt_m1.sq().to_bytes(), p_minus_1);
}

// Keys and messages signed by python3-cryptography verify; each with one bit
// flipped does not.
TEST(Ed25519, AgreesWithPythonCryptography) {
    // The script's error output is discarded; a failed run is noticed by its exit status below.
    const std::string command = std::string("python3 '") + TAVRINEL_TEST_DATA + "/ed25519_random.py' 10000 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[2048];
    int good = 0, bad = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        char kind[8], key[80], message[700], signature[160];
        // Each width is one less than its array, leaving room for the closing zero. Lines without
        // four fields are skipped, and "-" stands for an empty message because %s cannot read an
        // empty field.
        if (std::sscanf(line, "%7s %79s %699s %159s", kind, key, message, signature) != 4) continue;
        const auto m = std::string(message) == "-" ? std::vector<std::uint8_t>{} : hex(message);
        const bool ok = check(fixed<32>(key), m, fixed<64>(signature));
        const bool want = std::string(kind) == "good";
        EXPECT_EQ(ok, want) << line;
        (want ? good : bad) += 1;
    }
    const int status = ::pclose(pipe);
    TAVRINEL_REQUIRE_REFERENCE(status == 0 && good > 0, "python3-cryptography");
    // Exact counts catch lines that were skipped above, which would otherwise go unnoticed.
    EXPECT_EQ(good, 10000);
    EXPECT_EQ(bad, 10000);
}

}  // namespace TAVRINEL_FILE_LOCAL
