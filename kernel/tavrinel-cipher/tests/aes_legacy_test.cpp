/*
 * Checks the AES block, ECB and CBC operations against published vectors, the openssl command and
 * their own inverses, and checks that key setup and destruction behave. Expected values are hex
 * text, decoded into buffers that the cipher transforms in place. The mode tests wrap their bodies
 * in on_both_paths, which changes a process-wide switch and puts it back after each run. Keys are
 * created inside those bodies, so creation too happens under the chosen setting.
 */
#include "tavrinel-cipher/ciphers/aes_legacy.h"

#include <gtest/gtest.h>

#include <new>

#include "support.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/platform.h"

using namespace cipher_test;
using tavrinel_cipher::aes_legacy::AesKey;
namespace platform = tavrinel_cipher::platform;

namespace TAVRINEL_FILE_LOCAL {

// The modes run on the AES instructions where the processor has them and on
// the table path otherwise: every mode test runs on both.
template <typename Body>
void on_both_paths(Body body) {
    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "hardware");
        // false only lifts the restriction, so the first run uses the AES instructions just where
        // the processor has them.
        tavrinel_base::cpu::force_portable(portable);
        body();
        // A failed ASSERT returns from the lambda alone, so this reset still runs and the other
        // path is still tried.
        tavrinel_base::cpu::force_portable(false);
    }
}

// The fixed-size span is a view into b, so the cipher writes straight into the caller's buffer. b
// must hold at least 16 bytes, since nothing here checks it.
std::span<std::uint8_t, 16> block_of(Bytes& b) {
    return std::span<std::uint8_t, 16>(b.data(), 16);
}
std::span<const std::uint8_t, 16> iv_of(const Bytes& b) {
    return std::span<const std::uint8_t, 16>(b.data(), 16);
}

// The exception ends the test with a message when a vector holds a key of a refused length,
// instead of dereferencing an empty result.
AesKey key_from(const std::string& text) {
    auto key = AesKey::create(hex(text));
    if (!key) throw std::runtime_error("key refused");
    return *key;
}

// Hex text throughout. Results are compared as text, so the values must be written just as to_hex
// writes them.
struct BlockCase {
    std::string key, plain, cipher;
};

class TableAesFips197 : public testing::TestWithParam<BlockCase> {};

TEST_P(TableAesFips197, BothDirections) {
    const auto& c = GetParam();
    auto key = key_from(c.key);
    Bytes b = hex(c.plain);
    key.encrypt_block(block_of(b));
    EXPECT_EQ(to_hex(b), c.cipher);
    // Starts from the ciphertext just produced, so one buffer covers both directions.
    key.decrypt_block(block_of(b));
    EXPECT_EQ(to_hex(b), c.plain);
}

// One plaintext under keys of 16, 24 and 32 bytes, which exercises the three round counts.
INSTANTIATE_TEST_SUITE_P(
    AppendixC, TableAesFips197,
    testing::Values(BlockCase{"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
                              "69c4e0d86a7b0430d8cdb78070b4c55a"},
                    BlockCase{"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
                              "dda97ca4864cdfe06eaf70a0ec0d7191"},
                    BlockCase{"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
                              "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"}));

// NIST SP 800-38A appendix F: ECB (F.1) and CBC (F.2), all three key sizes.
const std::string SP800_38A_PLAIN =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// name becomes the test's suffix, so it may hold only characters allowed in a test name; the other
// fields are hex.
struct ModeCase {
    std::string name, key, ecb, cbc;
};

class TableAesSp80038a : public testing::TestWithParam<ModeCase> {};

TEST_P(TableAesSp80038a, EcbAndCbc) {
    on_both_paths([&] {
        const auto& c = GetParam();
        auto key = key_from(c.key);
        Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
        Bytes data = hex(SP800_38A_PLAIN);
        // The four blocks are encrypted in a single call, so the chaining from block to block is
        // tested as well as the first XOR with the IV.
        key.encrypt_cbc(iv_of(iv), data);
        EXPECT_EQ(to_hex(data), c.cbc);
        key.decrypt_cbc(iv_of(iv), data);
        EXPECT_EQ(to_hex(data), SP800_38A_PLAIN);
        // ECB is checked in the decrypting direction only, from the published ciphertext; the same
        // plaintext must come back.
        Bytes ecb = hex(c.ecb);
        key.decrypt_ecb(ecb);
        EXPECT_EQ(to_hex(ecb), SP800_38A_PLAIN);
        // Both CBC calls were given the same IV buffer. If either advanced the chaining value in
        // place, the decryption or this check would fail.
        EXPECT_EQ(iv, hex("000102030405060708090a0b0c0d0e0f"));
    });
}

INSTANTIATE_TEST_SUITE_P(AppendixF, TableAesSp80038a,
                         testing::Values(ModeCase{"Aes128", "2b7e151628aed2a6abf7158809cf4f3c",
                                                  "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
                                                  "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4",
                                                  "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                                  "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
                                         ModeCase{"Aes192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
                                                  "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
                                                  "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e",
                                                  "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
                                                  "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
                                         ModeCase{"Aes256",
                                                  "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                                                  "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
                                                  "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7",
                                                  "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                                  "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"}),
                         [](const auto& info) { return info.param.name; });

// The parameter is the mode name. It selects the directory, begins the file name and chooses the
// branch in the loop.
class TableAesCavp : public testing::TestWithParam<std::string> {};

TEST_P(TableAesCavp, KnownAnswerAndMultiblockFiles) {
    on_both_paths([&] {
        const std::string mode = GetParam();
        for (const char* kind : {"GFSbox", "KeySbox", "VarKey", "VarTxt", "MMT"}) {
            for (const char* bits : {"128", "192", "256"}) {
                // With mode CBC, kind GFSbox and 128 bits this gives CBCGFSbox128.rsp; five kinds
                // and three key sizes make fifteen files per mode.
                std::string file = mode + kind + bits + ".rsp";
                auto records = read_records(VECTORS_DIR / "ciphers/AES" / mode / file);
                // Without this, a file that yields no records would pass, as the loop below would
                // have nothing to compare.
                ASSERT_FALSE(records.empty()) << file;
                for (const auto& r : records) {
                    auto key = key_from(r.at("KEY"));
                    Bytes plain = hex(r.at("PLAINTEXT")), cipher = hex(r.at("CIPHERTEXT"));
                    if (mode == "CBC") {
                        Bytes iv = hex(r.at("IV"));
                        // The operation works in place, so data starts as the input for the
                        // record's direction and ends as the value to compare.
                        Bytes data = r.mode == "ENCRYPT" ? plain : cipher;
                        if (r.mode == "ENCRYPT") {
                            key.encrypt_cbc(iv_of(iv), data);
                            ASSERT_EQ(data, cipher) << file << " " << r.at("COUNT");
                        } else {
                            key.decrypt_cbc(iv_of(iv), data);
                            ASSERT_EQ(data, plain) << file << " " << r.at("COUNT");
                        }
                    } else if (r.mode == "ENCRYPT") {
                        // ECB encryption is built here from single-block calls, while decryption
                        // below takes the whole buffer. The loop needs plain to be a multiple of
                        // 16 bytes, as each span covers a full block.
                        for (std::size_t off = 0; off < plain.size(); off += 16)
                            key.encrypt_block(std::span<std::uint8_t, 16>(plain.data() + off, 16));
                        ASSERT_EQ(plain, cipher) << file << " " << r.at("COUNT");
                    } else {
                        key.decrypt_ecb(cipher);
                        ASSERT_EQ(cipher, plain) << file << " " << r.at("COUNT");
                    }
                }
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, TableAesCavp, testing::Values("ECB", "CBC"));

TEST(TableAes, OnlyWholeBlocksAreTransformed) {
    on_both_paths([&] {
        auto key = key_from("000102030405060708090a0b0c0d0e0f");
        Bytes iv(16, 0);
        // 20 bytes are one block and four bytes over. The first 16 must change and the last four
        // must keep their 0x11.
        Bytes twenty(20, 0x11);
        key.encrypt_cbc(iv_of(iv), twenty);
        EXPECT_NE(Bytes(twenty.begin(), twenty.begin() + 16), Bytes(16, 0x11));
        EXPECT_EQ(Bytes(twenty.begin() + 16, twenty.end()), Bytes(4, 0x11));
        // With fewer than 16 bytes there is no whole block, so three calls in a row must leave the
        // buffer as it was.
        Bytes fifteen(15, 0x22);
        key.encrypt_cbc(iv_of(iv), fifteen);
        key.decrypt_cbc(iv_of(iv), fifteen);
        key.decrypt_ecb(fifteen);
        EXPECT_EQ(fifteen, Bytes(15, 0x22));
    });
}

TEST(TableAes, KeyLengthsOtherThan16_24_32AreRefused) {
    // Lengths just beside each valid size, and zero, catch a check that rounds or compares by
    // range.
    for (std::size_t n : {0, 15, 17, 23, 25, 31, 33}) EXPECT_FALSE(AesKey::create(Bytes(n, 1))) << n;
    // The round count is the key length in words plus 6: 16 / 4 + 6 = 10, then 12 and 14.
    EXPECT_EQ(AesKey::create(Bytes(16, 1))->rounds(), 10u);
    EXPECT_EQ(AesKey::create(Bytes(24, 1))->rounds(), 12u);
    EXPECT_EQ(AesKey::create(Bytes(32, 1))->rounds(), 14u);
}

TEST(TableAes, RandomCbcAgreesWithOpenssl) {
    on_both_paths([&] {
        // Created inside the body with a fixed seed, so both paths see the same keys, IVs and
        // data, and a failure can be repeated.
        std::mt19937_64 gen(3826);
        for (std::size_t key_len : {16, 24, 32}) {
            Bytes key = random_bytes(gen, key_len), iv = random_bytes(gen, 16);
            // Between 1 and 40 whole blocks, 16 to 640 bytes. Padding is turned off in the command
            // below, so a partial block would be an error there.
            Bytes data = random_bytes(gen, 16 * (1 + gen() % 40));
            std::string cipher_name = "aes-" + std::to_string(key_len * 8) + "-cbc";
            std::string out =
                run_command("openssl enc -" + cipher_name + " -nopad -K " + to_hex(key) + " -iv " + to_hex(iv),
                            std::string(data.begin(), data.end()));
            auto k = *AesKey::create(key);
            // data is kept unchanged as the reference for the round trip at the end.
            Bytes ours = data;
            k.encrypt_cbc(iv_of(iv), ours);
            EXPECT_EQ(to_hex(ours), to_hex(text_bytes(out))) << key_len;
            k.decrypt_cbc(iv_of(iv), ours);
            EXPECT_EQ(ours, data);
        }
    });
}

TEST(TableAes, RoundKeysAreWipedOnDrop) {
    // The object is built in a local byte array so that its memory can still be read after the
    // destructor has run. An ordinary local or heap object would leave nothing valid to inspect.
    alignas(AesKey) unsigned char storage[sizeof(AesKey)];
    auto* key = new (storage) AesKey(*AesKey::create(Bytes(32, 0x5C)));
    const auto* keys = reinterpret_cast<const unsigned char*>(&key->round_keys());
    // The position is taken while the object is alive. The subtraction relies on the round keys
    // lying inside the object itself.
    std::size_t offset = keys - storage, size = sizeof(key->round_keys());
    // Called by hand because placement new has no matching delete; the array itself goes away with
    // the function.
    key->~AesKey();
    EXPECT_EQ(Bytes(storage + offset, storage + offset + size), Bytes(size, 0));
}

}  // namespace TAVRINEL_FILE_LOCAL
