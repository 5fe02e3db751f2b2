/*
 * Runs SHA-1, SHA-256, SHA-384 and SHA-512 against known digests, NIST response files and Python.
 * An Algo value picks both the hash and the code path; stream and one_shot turn it into calls on
 * the library and return plain bytes, so the parameterised tests share one body for all
 * algorithms. Both helpers hold a PortableWhile guard while they hash, since the choice of path is
 * a switch outside the hash objects. The closing tests look at the state objects directly: cleared
 * buffers, output length and the bare block function.
 */
#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/encodings/bytes.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hashes/sha512.h"
#include "tavrinel-cipher/platform.h"

using namespace cipher_test;
using tavrinel_cipher::sha1::Sha1;
using tavrinel_cipher::sha256::Sha256;
using tavrinel_cipher::sha512::Sha512;

namespace TAVRINEL_FILE_LOCAL {

// SHA-256, SHA-384 and SHA-512 run twice: on the processor's fast path where
// it has one, and on the portable path.
enum class Algo { Sha1, Sha256, Sha256Portable, Sha384, Sha384Portable, Sha512, Sha512Portable };

// Decides both whether the guard acts and whether a test name gets its portable suffix. A new
// portable enumerator has to be added here, or it would run on the default path under a name that
// clashes with its fast twin.
bool is_portable(Algo a) {
    return a == Algo::Sha256Portable || a == Algo::Sha384Portable || a == Algo::Sha512Portable;
}

// The word sent to the Python helper, also used in test names and failure output. A portable
// variant shares the name of its fast twin because both must give the same digest.
const char* name_of(Algo a) {
    switch (a) {
        case Algo::Sha1:
            return "sha1";
        case Algo::Sha256:
            return "sha256";
        case Algo::Sha256Portable:
            return "sha256";
        case Algo::Sha384:
        case Algo::Sha384Portable:
            return "sha384";
        case Algo::Sha512:
        case Algo::Sha512Portable:
            return "sha512";
    }
    // No enumerator gets here; leaving out a default case lets compilers warn when a new one is
    // not handled.
    return "";
}

// Holds the portable switch on for a scope, so it is released on an early return or an exception
// too. The destructor sets the switch to off instead of restoring its earlier value, so once an
// inner guard ends, an outer one no longer has any effect.
struct PortableWhile {
    explicit PortableWhile(Algo a) : on(is_portable(a)) {
        if (on) tavrinel_base::cpu::force_portable(true);
    }
    ~PortableWhile() {
        if (on) tavrinel_base::cpu::force_portable(false);
    }
    // Remembered from construction, so that a guard for a fast algorithm leaves the switch alone
    // at both ends.
    bool on;
};

// Streams the pieces through the algorithm's state.
Bytes stream(Algo a, const std::vector<std::span<const std::uint8_t>>& pieces) {
    // Created before the state and destroyed after the result is copied out, so construction,
    // update and finish all run under one setting.
    PortableWhile portable(a);
    // The state is taken by value, and its type selects the instantiation, so one body serves
    // three unrelated classes.
    auto run = [&](auto state) {
        for (auto p : pieces) state.update(p);
        auto d = state.finish();
        // The SHA-512 class also computes SHA-384, so its result carries a view cut to the real
        // length: 48 bytes for SHA-384 and 64 for SHA-512. Digests without view() are copied
        // whole.
        if constexpr (requires { d.view(); }) {
            auto v = d.view();
            return Bytes(v.begin(), v.end());
        } else {
            return Bytes(d.begin(), d.end());
        }
    };
    switch (a) {
        case Algo::Sha1:
            return run(Sha1());
        case Algo::Sha256:
        case Algo::Sha256Portable:
            return run(Sha256());
        case Algo::Sha384:
        case Algo::Sha384Portable:
            return run(Sha512::new_384());
        case Algo::Sha512:
        case Algo::Sha512Portable:
            return run(Sha512());
    }
    return {};
}

// Hashes through the library's single-call functions, so that comparing with stream checks two
// entry points. The guard covers the call and the copy of its result.
Bytes one_shot(Algo a, std::span<const std::uint8_t> data) {
    PortableWhile portable(a);
    switch (a) {
        case Algo::Sha1: {
            auto d = tavrinel_cipher::sha1::sha1(data);
            return Bytes(d.begin(), d.end());
        }
        case Algo::Sha256:
        case Algo::Sha256Portable: {
            auto d = tavrinel_cipher::sha256::sha256(data);
            return Bytes(d.begin(), d.end());
        }
        case Algo::Sha384:
        case Algo::Sha384Portable:
            // SHA-384 goes through the state as one piece. The guard inside stream turns the
            // switch off before the guard here ends, which is fine as nothing is hashed in
            // between.
            return stream(a, {data});
        case Algo::Sha512:
        case Algo::Sha512Portable: {
            auto d = tavrinel_cipher::sha512::sha512(data);
            return Bytes(d.begin(), d.end());
        }
    }
    return {};
}

// The message is raw text, not hex, while the digest is lower-case hex because it is compared with
// to_hex output as a string.
struct FipsCase {
    Algo algo;
    std::string message;
    std::string digest;
};

class ShaFips : public testing::TestWithParam<FipsCase> {};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// FipsCase. It prints the length, as in "sha256 of 3 bytes", because some messages are a million
// characters long.
void PrintTo(const FipsCase& c, std::ostream* os) {
    *os << name_of(c.algo) << " of " << c.message.size() << " bytes";
}

TEST_P(ShaFips, StreamingAndOneShotGiveTheDigest) {
    const auto& c = GetParam();
    auto msg = text_bytes(c.message);
    // The inner braces make a list of one span. Spans borrow their bytes, so msg has to be a named
    // variable that outlives the call.
    EXPECT_EQ(to_hex(stream(c.algo, {msg})), c.digest);
    EXPECT_EQ(to_hex(one_shot(c.algo, msg)), c.digest);
}

// 56 bytes, or 448 bits. The 0x80 marker and the 8-byte length bring it to 65, one more than a
// 64-byte block holds, so the padding spills into a second block.
const std::string TWO_BLOCK_448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for 128-byte blocks: 112 bytes, one marker and a 16-byte length make 129.
const std::string TWO_BLOCK_896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

INSTANTIATE_TEST_SUITE_P(
    Fips180, ShaFips,
    testing::Values(
        FipsCase{Algo::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        FipsCase{Algo::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        FipsCase{Algo::Sha1, TWO_BLOCK_448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        FipsCase{Algo::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        FipsCase{Algo::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        FipsCase{Algo::Sha256, TWO_BLOCK_448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        FipsCase{Algo::Sha256, std::string(1000000, 'a'),
                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        FipsCase{Algo::Sha256Portable, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        FipsCase{Algo::Sha256Portable, std::string(1000000, 'a'),
                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        FipsCase{Algo::Sha384, "",
                 "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        FipsCase{Algo::Sha384, "abc",
                 "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        FipsCase{Algo::Sha384, TWO_BLOCK_896,
                 "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        FipsCase{Algo::Sha512, "",
                 "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b93"
                 "1bd47417a81a538327af927da3e"},
        FipsCase{Algo::Sha512, "abc",
                 "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4"
                 "423643ce80e2a9ac94fa54ca49f"},
        FipsCase{Algo::Sha512, TWO_BLOCK_896,
                 "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d32"
                 "9eeb6dd26545e96e55b874be909"},
        FipsCase{Algo::Sha512, std::string(1000000, 'a'),
                 "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009"
                 "c5c2c49aa2e4eadb217ad8cc09b"},
        FipsCase{Algo::Sha384Portable, "abc",
                 "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        FipsCase{Algo::Sha512Portable, TWO_BLOCK_896,
                 "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d32"
                 "9eeb6dd26545e96e55b874be909"},
        FipsCase{Algo::Sha512Portable, std::string(1000000, 'a'),
                 "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009"
                 "c5c2c49aa2e4eadb217ad8cc09b"}));

// NIST CAVP byte-oriented response files: each file is the table.
struct NistFile {
    Algo algo;
    // Relative to VECTORS_DIR. The stem becomes the test name, so it may hold only letters, digits
    // and underscores.
    std::string file;
};

class ShaNist : public testing::TestWithParam<NistFile> {};

TEST_P(ShaNist, MessagesGiveTheirDigests) {
    const auto& c = GetParam();
    auto records = read_records(VECTORS_DIR / c.file);
    // An empty table would otherwise pass without hashing anything.
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        std::size_t bits = std::stoul(r.at("Len"));
        Bytes msg = hex(r.at("Msg"));
        // Len counts bits, and these files write an empty message as Len = 0 with Msg = 00. That
        // decodes to one byte, which the resize cuts to none; Len = 24 keeps three bytes.
        msg.resize(bits / 8);
        ASSERT_EQ(to_hex(one_shot(c.algo, msg)), r.at("MD")) << c.file << " Len=" << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Cavp, ShaNist,
                         testing::Values(NistFile{Algo::Sha1, "hashes/SHA1/SHA1ShortMsg.rsp"},
                                         NistFile{Algo::Sha1, "hashes/SHA1/SHA1LongMsg.rsp"},
                                         NistFile{Algo::Sha256, "hashes/SHA2/SHA256ShortMsg.rsp"},
                                         NistFile{Algo::Sha256, "hashes/SHA2/SHA256LongMsg.rsp"},
                                         NistFile{Algo::Sha256Portable, "hashes/SHA2/SHA256ShortMsg.rsp"},
                                         NistFile{Algo::Sha256Portable, "hashes/SHA2/SHA256LongMsg.rsp"},
                                         NistFile{Algo::Sha384, "hashes/SHA2/SHA384ShortMsg.rsp"},
                                         NistFile{Algo::Sha384, "hashes/SHA2/SHA384LongMsg.rsp"},
                                         NistFile{Algo::Sha512, "hashes/SHA2/SHA512ShortMsg.rsp"},
                                         NistFile{Algo::Sha512, "hashes/SHA2/SHA512LongMsg.rsp"},
                                         NistFile{Algo::Sha384Portable, "hashes/SHA2/SHA384ShortMsg.rsp"},
                                         NistFile{Algo::Sha384Portable, "hashes/SHA2/SHA384LongMsg.rsp"},
                                         NistFile{Algo::Sha512Portable, "hashes/SHA2/SHA512ShortMsg.rsp"},
                                         NistFile{Algo::Sha512Portable, "hashes/SHA2/SHA512LongMsg.rsp"}),
                         [](const auto& info) {
                             // "hashes/SHA2/SHA256LongMsg.rsp" becomes SHA256LongMsg, or
                             // SHA256LongMsgPortable for the portable run. The suffix is needed
                             // because both runs read the same file.
                             return std::filesystem::path(info.param.file).stem().string() +
                                    (is_portable(info.param.algo) ? "Portable" : "");
                         });

// A separate fixture from ShaNist, since these files have another layout: the first record holds
// the Seed and the later ones hold checkpoint digests.
class ShaMonte : public testing::TestWithParam<NistFile> {};

TEST_P(ShaMonte, ChainsOfDigestsMatch) {
    const auto& c = GetParam();
    auto records = read_records(VECTORS_DIR / c.file);
    ASSERT_FALSE(records.empty());
    Bytes seed = hex(records.front().at("Seed"));
    // Twenty checkpoints keep the run short; each chains 1,000 digests.
    for (std::size_t j = 1; j < records.size() && j <= 20; ++j) {
        // A sliding window over the last three digests, oldest first; all three start as the seed.
        Bytes md[3] = {seed, seed, seed};
        // Counting from 3 to 1002 gives 1,000 digests, the first three places being taken by the
        // copies of the seed.
        for (int i = 3; i < 1003; ++i) {
            // The first round hashes seed, seed, seed; the second hashes seed, seed and the first
            // new digest. The spans point into md, so the result has to be complete before the
            // window shifts.
            auto next = stream(c.algo, {md[0], md[1], md[2]});
            // The shift must go from oldest to newest; storing the new digest first would lose the
            // one it replaces.
            md[0] = std::move(md[1]);
            md[1] = std::move(md[2]);
            md[2] = std::move(next);
        }
        // Each checkpoint starts from the last digest of the one before, so a mismatch would spoil
        // all later ones. The assertion therefore stops at the first.
        seed = md[2];
        ASSERT_EQ(to_hex(seed), records[j].at("MD")) << c.file << " COUNT=" << j - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Cavp, ShaMonte,
                         testing::Values(NistFile{Algo::Sha1, "hashes/SHA1/SHA1Monte.rsp"},
                                         NistFile{Algo::Sha256, "hashes/SHA2/SHA256Monte.rsp"},
                                         NistFile{Algo::Sha256Portable, "hashes/SHA2/SHA256Monte.rsp"},
                                         NistFile{Algo::Sha384, "hashes/SHA2/SHA384Monte.rsp"},
                                         NistFile{Algo::Sha512, "hashes/SHA2/SHA512Monte.rsp"},
                                         NistFile{Algo::Sha384Portable, "hashes/SHA2/SHA384Monte.rsp"},
                                         NistFile{Algo::Sha512Portable, "hashes/SHA2/SHA512Monte.rsp"}),
                         [](const auto& info) {
                             return std::filesystem::path(info.param.file).stem().string() +
                                    (is_portable(info.param.algo) ? "Portable" : "");
                         });

class ShaAgainstPython : public testing::TestWithParam<Algo> {};

TEST_P(ShaAgainstPython, PaddingBoundariesAndRandomSplits) {
    Algo algo = GetParam();
    // The enumerator's value makes the seed differ per algorithm: Sha1 uses 101, Sha256 uses 102.
    std::mt19937_64 gen(static_cast<int>(algo) + 101);
    std::vector<Bytes> messages;
    // Lengths on both sides of the padding limits. With 64-byte blocks, 55 + 1 + 8 = 64 still fits
    // one block and 56 does not; with 128-byte blocks the same happens at 111 and 112.
    for (std::size_t n : {0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 1000})
        messages.push_back(random_bytes(gen, n));
    for (int i = 0; i < 60; ++i) messages.push_back(random_bytes(gen, gen() % 1001));
    std::vector<std::string> requests;
    for (const auto& m : messages) requests.push_back(std::string(name_of(algo)) + " " + hex_arg(m));
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        std::span<const std::uint8_t> m = messages[i];
        SCOPED_TRACE("length " + std::to_string(m.size()));
        EXPECT_EQ(to_hex(one_shot(algo, m)), answers[i]);
        // Single bytes, one byte short of a 64-byte block, and a random size from 1 to 200, so the
        // internal buffer is met at many fill levels.
        for (std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{gen() % 200 + 1}}) {
            std::vector<std::span<const std::uint8_t>> pieces;
            // 129 bytes in pieces of 63 give 63, 63 and 3. An empty message gives no pieces, so
            // finish then runs without a preceding update.
            for (std::size_t off = 0; off < m.size(); off += piece)
                pieces.push_back(m.subspan(off, std::min(piece, m.size() - off)));
            EXPECT_EQ(to_hex(stream(algo, pieces)), answers[i]) << "pieces of " << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ShaAgainstPython,
                         testing::Values(Algo::Sha1, Algo::Sha256, Algo::Sha256Portable, Algo::Sha384,
                                         Algo::Sha384Portable, Algo::Sha512, Algo::Sha512Portable),
                         [](const auto& info) {
                             // Both variants share name_of, so without the suffix their test names
                             // would collide.
                             return std::string(name_of(info.param)) + (is_portable(info.param) ? "_portable" : "");
                         });

TEST(Sha, FinishLeavesOnlyZerosInTheBuffer) {
    // 50 bytes is less than either block size, 64 or 128, so the message waits in the buffer until
    // finish pads it. Any 0xC3 or padding byte left behind afterwards fails the comparison.
    Bytes msg(50, 0xC3);
    Sha1 s1;
    s1.update(msg);
    s1.finish();
    EXPECT_EQ(Bytes(s1.buffer().begin(), s1.buffer().end()), Bytes(64, 0));
    Sha256 s256;
    s256.update(msg);
    s256.finish();
    EXPECT_EQ(Bytes(s256.buffer().begin(), s256.buffer().end()), Bytes(64, 0));
    Sha512 s512;
    s512.update(msg);
    s512.finish();
    EXPECT_EQ(Bytes(s512.buffer().begin(), s512.buffer().end()), Bytes(128, 0));
}

TEST(Sha, Sha384ReturnsExactly48Bytes) {
    auto state = Sha512::new_384();
    // The length is known from how the state was made, before anything is hashed.
    EXPECT_EQ(state.out_len(), 48u);
    EXPECT_EQ(state.finish().view().size(), 48u);
}

TEST(Sha, CompressIsTheBlockFunctionOfUpdate) {
    // A caller that buffers its own input and calls compress gets the same
    // chaining words as update.
    Bytes block(64, 0x61);
    // compress works on chaining words the caller owns, so the caller has to supply SHA-256's
    // standard initial values.
    tavrinel_cipher::sha256::ChainingWords words = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The words are updated in place, and the second call below continues from them.
    Sha256::compress(words, block.data());
    // The message fills its block exactly, so the padding takes a whole block of its own: the 0x80
    // marker, zeros, and the bit length in the last eight bytes, big-endian. 512 is 0x0200, which
    // puts 0x02 at index 62 and 0 at index 63.
    Bytes padded(64, 0);
    padded[0] = 0x80;
    padded[62] = 0x02;  // 512 bits
    Sha256::compress(words, padded.data());
    Bytes digest;
    // The digest is the words in big-endian order: 0x6a09e667 would give 6a 09 e6 67.
    for (auto w : words)
        for (int s = 24; s >= 0; s -= 8) digest.push_back(static_cast<std::uint8_t>(w >> s));
    EXPECT_EQ(digest, one_shot(Algo::Sha256, block));
}

}  // namespace TAVRINEL_FILE_LOCAL
