/*
 * Runs AES-256 and GCM against published vectors, a Python oracle, the openssl tool and slow
 * reference code. The parameterised fixture forces one implementation path before a cipher is
 * built and lifts the override afterwards, so the same checks cover the hardware and portable
 * code. Encryption and opening work in place, and tests therefore often open the very buffer they
 * have just sealed. The last tests read raw storage after destruction to see that key material is
 * gone.
 */
#include "tavrinel-cipher/ciphers/gcm.h"

#include <gtest/gtest.h>

#include <new>

#include "support.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/ciphers/aes.h"
#include "tavrinel-cipher/platform.h"

using namespace cipher_test;
namespace aes = tavrinel_cipher::aes;
namespace gcm = tavrinel_cipher::gcm;
namespace platform = tavrinel_cipher::platform;
using gcm::AuthResult;

namespace TAVRINEL_FILE_LOCAL {

// Every vector runs on every path: the hardware one in its AVX and SSE
// encodings where the processor has the instructions, and the portable one.
enum class Path { Hardware, HardwareSse, Portable };

// Sets both overrides for its lifetime, so the choice does not depend on what was set before. The
// destructor clears both, also when a test ends early, so no later test inherits a forced path.
class PathGuard {
  public:
    explicit PathGuard(Path p) {
        tavrinel_base::cpu::force_portable(p == Path::Portable);
        tavrinel_base::cpu::force_without_avx(p == Path::HardwareSse);
    }
    ~PathGuard() {
        tavrinel_base::cpu::force_portable(false);
        tavrinel_base::cpu::force_without_avx(false);
    }
};

std::string path_name(const testing::TestParamInfo<Path>& info) {
    switch (info.param) {
        case Path::Hardware:
            return "Hardware";
        case Path::HardwareSse:
            return "HardwareSse";
        case Path::Portable:
            return "Portable";
    }
    // Reached only for a value outside the enumeration; without it the function could end without
    // returning.
    return "";
}

// Tests of a derived suite get their path from the parameter and build ciphers through make, after
// SetUp has put the override in place.
class OnPath : public testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        // The skip leaves SetUp before the guard exists, so guard_ stays empty and the reset in
        // TearDown does nothing. The portable path needs no special instructions and is not
        // skipped.
        if (GetParam() != Path::Portable && !tavrinel_cipher::hw::available())
            GTEST_SKIP() << "no AES and PCLMULQDQ instructions";
        guard_.emplace(GetParam());
    }
    void TearDown() override { guard_.reset(); }
    // The key must hold 32 bytes, since the span takes that length without looking at the vector.
    // The check on hardware() stops a run from quietly testing another path than the one it names;
    // it does not tell the AVX and SSE encodings apart.
    gcm::Aes256Gcm make(const Bytes& key) {
        gcm::Aes256Gcm g(std::span<const std::uint8_t, 32>(key.data(), 32));
        EXPECT_EQ(g.hardware(), GetParam() != Path::Portable);
        return g;
    }

  private:
    std::optional<PathGuard> guard_;
};

// Takes 12 bytes whatever the size of the vector, so callers must supply at least that many.
gcm::Nonce nonce_of(const Bytes& n) {
    return gcm::Nonce(n.data(), 12);
}
// The span refers to the vector's own memory, so the vector has to outlive its use. A temporary is
// fine within one full expression.
std::span<const std::uint8_t, 16> tag_of(const Bytes& t) {
    return std::span<const std::uint8_t, 16>(t.data(), 16);
}

// A plain reference for the S-box: inverse by search, then the affine map.
std::uint8_t slow_mul(std::uint8_t a, std::uint8_t b) {
    // Shift-and-add multiplication in the AES field. For 0x80 times 2 the first step adds nothing,
    // shifts the top bit out and folds it back as 0x1B; the second step adds that, giving 0x1B.
    // The top bit must be read before the shift loses it.
    std::uint8_t p = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & 1) p ^= a;
        bool carry = a & 0x80;
        a <<= 1;
        if (carry) a ^= 0x1B;
        b >>= 1;
    }
    return p;
}

// Zero has no inverse, so the loop is skipped for it and inv stays 0, giving 0x63. For x = 1 the
// inverse is 1, the rotated copies set bits 0 to 4, and 0x1F ^ 0x63 is 0x7C.
std::uint8_t slow_sbox(std::uint8_t x) {
    std::uint8_t inv = 0;
    for (int c = 1; c < 256 && x; ++c)
        if (slow_mul(x, static_cast<std::uint8_t>(c)) == 1) inv = static_cast<std::uint8_t>(c);
    std::uint8_t s = 0x63;
    for (int i = 0; i < 8; ++i) {
        int bit = ((inv >> i) ^ (inv >> ((i + 4) % 8)) ^ (inv >> ((i + 5) % 8)) ^ (inv >> ((i + 6) % 8)) ^
                   (inv >> ((i + 7) % 8))) &
                  1;
        s ^= static_cast<std::uint8_t>(bit << i);
    }
    return s;
}

TEST(AesSbox, BitslicedSboxMatchesTheDefinition) {
    // Four runs of 64 cover all 256 byte values.
    for (int start = 0; start < 256; start += 64) {
        Bytes bytes(64);
        for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(start + i);
        aes::sub_bytes(bytes);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], slow_sbox(static_cast<std::uint8_t>(start + i))) << start + i;
    }
    // Three bytes check a run that does not fill the 64 lanes.
    Bytes short_run = {0x00, 0x01, 0x53};
    aes::sub_bytes(short_run);
    EXPECT_EQ(short_run, (Bytes{0x63, 0x7C, 0xED}));
}

TEST(AesSbox, GmulMultipliesEveryLane) {
    std::mt19937_64 gen(197);
    Bytes a = random_bytes(gen, 64), b = random_bytes(gen, 64);
    aes::Planes pa{}, pb{};
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 8; ++j) {
            // Plane j collects bit j of all 64 bytes, with byte i at bit position i. The loop
            // after gmul undoes this layout to get each product back as a byte.
            pa[j] |= static_cast<std::uint64_t>((a[i] >> j) & 1) << i;
            pb[j] |= static_cast<std::uint64_t>((b[i] >> j) & 1) << i;
        }
    aes::Planes p = aes::gmul(pa, pb);
    for (int i = 0; i < 64; ++i) {
        std::uint8_t got = 0;
        for (int j = 0; j < 8; ++j) got |= static_cast<std::uint8_t>(((p[j] >> i) & 1) << j);
        EXPECT_EQ(got, slow_mul(a[i], b[i]));
    }
}

class Aes256Blocks : public OnPath {
  protected:
    // The bare cipher takes the hardware path through hw::imp directly;
    // Aes256Gcm sets the flag itself.
    Bytes encrypt(const Bytes& key, Bytes blocks) {
        // The key schedule comes from the software code on every path, so the paths differ only in
        // how blocks are encrypted. The length should be a multiple of 16, because the division
        // ignores a partial block.
        auto cipher = aes::Aes256::new_software(std::span<const std::uint8_t, 32>(key.data(), 32));
        if (GetParam() != Path::Portable)
            tavrinel_cipher::hw::imp::encrypt(cipher.round_keys(), blocks.data(), blocks.size() / 16);
        else
            cipher.encrypt_blocks(blocks.data(), blocks.size() / 16);
        return blocks;
    }
};

TEST_P(Aes256Blocks, Fips197AppendixC3) {
    Bytes key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    EXPECT_EQ(to_hex(encrypt(key, hex("00112233445566778899aabbccddeeff"))), "8ea2b7ca516745bfeafc49904b496089");
}

TEST_P(Aes256Blocks, AesavsKnownAnswerFiles) {
    for (const char* file : {"ECBGFSbox256.rsp", "ECBKeySbox256.rsp", "ECBVarKey256.rsp", "ECBVarTxt256.rsp"}) {
        auto records = read_records(VECTORS_DIR / "ciphers/AES/ECB" / file);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(records.empty());
        for (const auto& r : records) {
            // The helper only encrypts, so the decryption rows are left out.
            if (r.mode != "ENCRYPT") continue;
            ASSERT_EQ(to_hex(encrypt(hex(r.at("KEY")), hex(r.at("PLAINTEXT")))), r.at("CIPHERTEXT"))
                << file << " " << r.at("COUNT");
        }
    }
}

TEST_P(Aes256Blocks, EveryGroupSizeMatchesSingleBlocks) {
    // 8-block (hardware) and 4-block (portable) groups with their remainders.
    std::mt19937_64 gen(11);
    Bytes key = random_bytes(gen, 32);
    // 21 blocks make two groups of 8 and 5 left over, or five groups of 4 and 1 left over, so both
    // group sizes run together with a remainder.
    Bytes blocks = random_bytes(gen, 16 * 21);
    Bytes together = encrypt(key, blocks);
    for (int b = 0; b < 21; ++b) {
        Bytes one(blocks.begin() + 16 * b, blocks.begin() + 16 * (b + 1));
        ASSERT_EQ(Bytes(together.begin() + 16 * b, together.begin() + 16 * (b + 1)), encrypt(key, one)) << b;
    }
    // An independent answer catches an error that grouped and single blocks have in common.
    Bytes python = hex(python_oracle({"aes-ecb " + to_hex(key) + " " + to_hex(blocks)})[0]);
    EXPECT_EQ(together, python);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Aes256Blocks, testing::Values(Path::Hardware, Path::HardwareSse, Path::Portable),
                         path_name);

struct GcmCase {
    // All fields but the name are hex text, and an empty string means no bytes.
    std::string name, key, iv, aad, plain, cipher, tag;
};

// TC13 has neither text nor associated data, so only the tag is checked. TC15 has 64 bytes, four
// whole blocks, while TC16 has 60 bytes of text and 20 of associated data, so both end inside a
// block.
const GcmCase GCM_SPEC_CASES[] = {
    {"TC13", std::string(64, '0'), std::string(24, '0'), "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"TC14", std::string(64, '0'), std::string(24, '0'), "", std::string(32, '0'), "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"TC15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657b"
     "a637b391aafd255",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0ab"
     "cc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"TC16", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657b"
     "a637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0ab"
     "cc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

class GcmVectors : public OnPath {};

TEST_P(GcmVectors, GcmSpecificationCases) {
    for (const auto& c : GCM_SPEC_CASES) {
        auto g = make(hex(c.key));
        Bytes buf = hex(c.plain), aad = hex(c.aad), iv = hex(c.iv);
        auto tag = g.encrypt_in_place(nonce_of(iv), aad, buf);
        EXPECT_EQ(to_hex(buf), c.cipher) << c.name;
        EXPECT_EQ(to_hex(tag), c.tag) << c.name;
        Bytes t = hex(c.tag);
        // The buffer now holds the cipher text just produced, so opening it has to bring the plain
        // text back.
        EXPECT_EQ(g.open_in_place(nonce_of(iv), aad, buf, tag_of(t)), AuthResult::Ok) << c.name;
        EXPECT_EQ(to_hex(buf), c.plain) << c.name;
    }
}

TEST_P(GcmVectors, CavpEncryptRows) {
    auto records = read_records(VECTORS_DIR / "ciphers/AES/GCM/gcmEncryptExtIV256.rsp");
    std::size_t used = 0;
    for (const auto& r : records) {
        // Other nonce and tag sizes do not fit nonce_of and tag_of, which take 12 and 16 bytes.
        if (r.sections.at("IVlen") != "96" || r.sections.at("Taglen") != "128") continue;
        ++used;
        auto g = make(hex(r.at("Key")));
        Bytes buf = hex(r.at("PT")), aad = hex(r.at("AAD")), iv = hex(r.at("IV"));
        auto tag = g.encrypt_in_place(nonce_of(iv), aad, buf);
        ASSERT_EQ(to_hex(buf), r.at("CT")) << r.at("Count");
        ASSERT_EQ(to_hex(tag), r.at("Tag")) << r.at("Count");
    }
    // A lower bound on the rows used shows that the filter has not dropped nearly everything.
    EXPECT_GT(used, 300u);
}

TEST_P(GcmVectors, CavpDecryptRowsIncludingForgeries) {
    auto records = read_records(VECTORS_DIR / "ciphers/AES/GCM/gcmDecrypt256.rsp");
    std::size_t forged = 0, used = 0;
    for (const auto& r : records) {
        if (r.sections.at("IVlen") != "96" || r.sections.at("Taglen") != "128") continue;
        ++used;
        auto g = make(hex(r.at("Key")));
        Bytes buf = hex(r.at("CT")), aad = hex(r.at("AAD")), iv = hex(r.at("IV")), tag = hex(r.at("Tag"));
        // The result is true when authentication fails, the opposite of what a success flag would
        // say.
        bool wrong = g.decrypt_in_place(nonce_of(iv), aad, buf, tag_of(tag));
        ASSERT_EQ(wrong, r.fail) << r.at("Count");
        if (r.fail) {
            ++forged;
            // After a forgery the buffer must be all zeros, so that unauthenticated plain text
            // never reaches the caller.
            ASSERT_EQ(buf, Bytes(buf.size(), 0));
        } else {
            ASSERT_EQ(to_hex(buf), r.at("PT")) << r.at("Count");
        }
    }
    EXPECT_GT(used, 300u);
    // Enough failing rows must be present for the refusal branch to be really exercised.
    EXPECT_GT(forged, 50u);
}

TEST_P(GcmVectors, AnyChangedBitIsAForgery) {
    std::mt19937_64 gen(38);
    Bytes key = random_bytes(gen, 32), iv = random_bytes(gen, 12), aad = random_bytes(gen, 21);
    Bytes plain = random_bytes(gen, 77);
    auto g = make(key);
    Bytes sealed = plain;
    auto t = g.encrypt_in_place(nonce_of(iv), aad, sealed);
    Bytes tag(t.begin(), t.end());
    // Points at one of the working copies, so the loop can alter any of the four inputs in the
    // same way.
    struct Change {
        const char* what;
        Bytes* target;
    };
    Bytes iv_c = iv, aad_c = aad, ct_c = sealed, tag_c = tag;
    for (auto [what, target] : {Change{"tag", &tag_c}, Change{"cipher text", &ct_c}, Change{"associated data", &aad_c},
                                Change{"nonce", &iv_c}}) {
        // Restoring all four copies leaves exactly one changed bit per round. It is needed because
        // the last round altered one copy and the refusal zeroed ct_c.
        iv_c = iv, aad_c = aad, ct_c = sealed, tag_c = tag;
        (*target)[gen() % target->size()] ^= static_cast<std::uint8_t>(1u << (gen() % 8));
        EXPECT_EQ(g.open_in_place(nonce_of(iv_c), aad_c, ct_c, tag_of(tag_c)), AuthResult::Forged) << what;
        EXPECT_EQ(ct_c, Bytes(ct_c.size(), 0)) << what;
    }
    // The unchanged input must still open, which shows that the refusals above came from the
    // flipped bits.
    ct_c = sealed;
    EXPECT_FALSE(g.decrypt_in_place(nonce_of(iv), aad, ct_c, tag_of(tag)));
    EXPECT_EQ(ct_c, plain);
}

TEST_P(GcmVectors, RandomMessagesMatchCryptography) {
    // The path number is part of the seed, so each path gets its own messages.
    std::mt19937_64 gen(static_cast<int>(GetParam()) + 1);
    struct Msg {
        Bytes key, iv, aad, plain;
    };
    std::vector<Msg> msgs;
    std::vector<std::string> requests;
    // The lengths fall on and beside multiples of 16, 64 and 512 bytes, where the code may pass
    // from whole groups to a remainder; zero and one mebibyte are the extremes.
    std::vector<std::size_t> lengths = {0, 1, 15, 16, 17, 63, 64, 65, 511, 512, 513, 4096, 1 << 20};
    for (int i = 0; i < 12; ++i) lengths.push_back(gen() % 3000);
    for (std::size_t len : lengths) {
        // Associated data lengths off the block grid check the separate padding.
        msgs.push_back(
            {random_bytes(gen, 32), random_bytes(gen, 12), random_bytes(gen, gen() % 70), random_bytes(gen, len)});
        // This reference is used only before the next push_back, which may move the elements.
        const auto& m = msgs.back();
        requests.push_back("gcm-seal " + hex_arg(m.key) + " " + hex_arg(m.iv) + " " + hex_arg(m.aad) + " " +
                           hex_arg(m.plain));
    }
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        auto& m = msgs[i];
        auto g = make(m.key);
        Bytes buf = m.plain;
        auto tag = g.encrypt_in_place(nonce_of(m.iv), m.aad, buf);
        Bytes expected = hex(answers[i]);
        // An oracle answer is the cipher text followed directly by the tag, both in hex.
        ASSERT_EQ(to_hex(buf) + to_hex(tag), answers[i]) << "length " << m.plain.size();
        ASSERT_EQ(g.open_in_place(nonce_of(m.iv), m.aad, buf, tag_of(Bytes(tag.begin(), tag.end()))), AuthResult::Ok);
        ASSERT_EQ(buf, m.plain);
    }
}

TEST_P(GcmVectors, AgreesWithOpensslOnAStream) {
    // openssl enc has no GCM; its CTR mode with counter 2 gives the same stream.
    Bytes key = hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    Bytes iv = hex("cafebabefacedbaddecaf888");
    Bytes plain(1000);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
    // The 12-byte nonce and the 4-byte counter form the 16-byte starting block. GCM keeps counter
    // 1 for masking the tag, so message data starts at 2.
    std::string out = run_command("openssl enc -aes-256-ctr -K " + to_hex(key) + " -iv " + to_hex(iv) + "00000002",
                                  std::string(plain.begin(), plain.end()));
    auto g = make(key);
    Bytes buf = plain;
    // Only the key stream is applied here, with no tag. The 1000 bytes are 62 blocks and 8 bytes,
    // so the last block is partial.
    g.ctr(nonce_of(iv), buf);
    EXPECT_EQ(to_hex(buf), to_hex(text_bytes(out)));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, GcmVectors, testing::Values(Path::Hardware, Path::HardwareSse, Path::Portable),
                         path_name);

TEST(GcmPaths, HardwareAndPortableGhashAgree) {
    if (!tavrinel_cipher::hw::available()) GTEST_SKIP();
    std::mt19937_64 gen(128);
    for (std::size_t len : {0, 1, 16, 63, 64, 65, 128, 200, 1000}) {
        Bytes data = random_bytes(gen, len);
        // A random y rather than zero checks that hashing can go on from an earlier running value.
        // Braces evaluate their items from left to right, so the values repeat on every run.
        tavrinel_cipher::hw::U128 h{gen(), gen()}, y{gen(), gen()};
        EXPECT_EQ(tavrinel_cipher::hw::imp::ghash(h, y, data), gcm::ghash_portable(h, y, data)) << len;
    }
}

TEST(KeyMaterial, RoundKeysAreWipedOnDrop) {
    Bytes key(32, 0xA5);
    // Building the object in a local byte array keeps the memory readable after the destructor has
    // run.
    alignas(aes::Aes256) unsigned char storage[sizeof(aes::Aes256)];
    auto* cipher =
        new (storage) aes::Aes256(aes::Aes256::new_software(std::span<const std::uint8_t, 32>(key.data(), 32)));
    const auto* keys = reinterpret_cast<const unsigned char*>(&cipher->round_keys());
    // The position is noted while the object is alive, because round_keys() must not be called
    // after destruction.
    std::size_t offset = keys - storage;
    // The keys must be non-zero beforehand, or finding zeros afterwards would prove nothing.
    ASSERT_NE(Bytes(keys, keys + 16), Bytes(16, 0));
    cipher->~Aes256();
    EXPECT_EQ(Bytes(storage + offset, storage + offset + sizeof(aes::RoundKeys)), Bytes(sizeof(aes::RoundKeys), 0));
}

// Works as the round key test does, but looks at the 16 bytes of the hash subkey inside the GCM
// object.
TEST(KeyMaterial, HashSubkeyIsWipedOnDrop) {
    Bytes key(32, 0x3C);
    alignas(gcm::Aes256Gcm) unsigned char storage[sizeof(gcm::Aes256Gcm)];
    auto* g = new (storage) gcm::Aes256Gcm(std::span<const std::uint8_t, 32>(key.data(), 32));
    const auto* h = reinterpret_cast<const unsigned char*>(&g->hash_subkey());
    std::size_t h_offset = h - storage;
    ASSERT_NE(Bytes(h, h + 16), Bytes(16, 0));
    // The explicit call runs the destructor without freeing the storage, so the same bytes can be
    // compared next.
    g->~Aes256Gcm();
    EXPECT_EQ(Bytes(storage + h_offset, storage + h_offset + 16), Bytes(16, 0));
}

}  // namespace TAVRINEL_FILE_LOCAL
