/*
 * Tests BLAKE2b first and then Argon2id, which is built on it, against published vectors, Python
 * and the argon2 command. The Argon2id comparisons run once per block function through a
 * parameterised fixture that sets a process-wide switch before a test and clears it afterwards.
 * Failing calls are checked for their error and for leaving the output buffer alone. The last test
 * rebuilds the variable-length hash from plain BLAKE2b calls.
 */
#include "tavrinel-cipher/kdf/argon2.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

#include "support.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/hashes/blake2b.h"
#include "tavrinel-cipher/platform.h"

using namespace cipher_test;
namespace argon2 = tavrinel_cipher::argon2;
namespace platform = tavrinel_cipher::platform;
using tavrinel_cipher::blake2b::blake2b;

namespace TAVRINEL_FILE_LOCAL {

TEST(Blake2b, Rfc7693AndPackageVectors) {
    EXPECT_EQ(to_hex(blake2b(64, text_bytes("abc"))),
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
              "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
    EXPECT_EQ(to_hex(blake2b(64, {})),
              "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
              "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce");
    auto records = read_records(VECTORS_DIR / "hashes/blake2/blake2b.txt");
    ASSERT_FALSE(records.empty());
    for (const auto& r : records) {
        Bytes msg = hex(r.at("Msg"));
        // Len counts bits. Cutting Msg to Len / 8 bytes matters for an empty message written with
        // a filler byte, which would otherwise be hashed.
        msg.resize(std::stoul(r.at("Len")) / 8);
        EXPECT_EQ(to_hex(blake2b(64, msg)), r.at("MD")) << msg.size();
    }
}

TEST(Blake2b, EveryLengthAndBlockBoundaryMatchesPython) {
    std::mt19937_64 gen(7693);
    std::vector<std::pair<std::size_t, Bytes>> cases;
    // Covers each digest length from 1 to 64 with messages of 0 to 299 bytes; the next loop adds
    // lengths on and beside the 128-byte block edges, where a full last block must be held back
    // for finalisation.
    for (std::size_t n = 1; n <= 64; ++n) cases.push_back({n, random_bytes(gen, gen() % 300)});
    for (std::size_t len : {0, 127, 128, 129, 255, 256, 257}) cases.push_back({64, random_bytes(gen, len)});
    std::vector<std::string> requests;
    for (auto& [n, data] : cases) {
        std::uint8_t len = static_cast<std::uint8_t>(n);
        // The digest length travels as one hex byte, so n = 64 is sent as 40.
        requests.push_back("blake2b " + to_hex({&len, 1}) + " " + hex_arg(data));
    }
    // The requests go out in one batch, and the answers are matched to the cases by position.
    auto answers = python_oracle(requests);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(to_hex(blake2b(cases[i].first, cases[i].second)), answers[i])
            << cases[i].first << " bytes out of " << cases[i].second.size();
    // Streaming across the 128-byte boundary in odd pieces.
    Bytes data = random_bytes(gen, 700);
    tavrinel_cipher::blake2b::Blake2b state(40);
    // 700 bytes in steps of 37 give 18 full pieces and a last one of 34, hence the min. The piece
    // from 111 to 147 is the first to straddle a block edge.
    for (std::size_t off = 0; off < data.size(); off += 37)
        state.update(std::span(data).subspan(off, std::min<std::size_t>(37, data.size() - off)));
    auto d = state.finish();
    EXPECT_EQ(Bytes(d.view().begin(), d.view().end()), blake2b(40, data));
}

// Both block functions run every Argon2 case.
enum class Path { Avx2, Portable };

class Argon2Paths : public testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        // The skip returns from SetUp before the switch is touched. Without it, the Avx2 case
        // would silently run the portable code on such a processor.
        if (GetParam() == Path::Avx2 && !tavrinel_base::cpu::features().avx2) GTEST_SKIP() << "no AVX2";
        tavrinel_base::cpu::force_portable(GetParam() == Path::Portable);
    }
    // The switch outlives the fixture, so it is cleared for the tests that follow.
    void TearDown() override { tavrinel_base::cpu::force_portable(false); }
};

TEST_P(Argon2Paths, Rfc9106Vector) {
    Bytes out(32);
    // Arguments are password, salt, secret and associated data, then the cost as memory, passes
    // and lanes. 32 KiB for 4 lanes is exactly the floor of 8 per lane.
    auto r = argon2::argon2id(Bytes(32, 1), Bytes(16, 2), Bytes(8, 3), Bytes(12, 4), {32, 3, 4}, out);
    ASSERT_TRUE(r);
    EXPECT_EQ(to_hex(out), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

// memory is in KiB, as the command's -k option takes it; out_len is in bytes.
struct CommandCase {
    std::uint32_t memory, time, lanes;
    std::size_t out_len;
    std::string password, salt;
};

// The argon2 command takes the salt as text and the password on standard
// input, so these use printable bytes.
TEST_P(Argon2Paths, AgreesWithTheArgon2Command) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v argon2 > /dev/null") == 0, "the argon2 command (argon2)");
    const CommandCase cases[] = {
        {8, 1, 1, 32, "password", "somesalt"},  // smallest memory
        {33, 2, 4, 32, "pw", "saltsalt"},       // m' = 32 but H0 hashes 33
        {64, 1, 2, 4, "a", "saltsaltsalt"},     // 4-byte tag
        {256, 3, 3, 64, "correct horse", "0123456789abcdef"},
        {300, 2, 1, 65, "x", "abcdefgh"},  // chained H' from 65 bytes
        {600, 2, 2, 100, "longer password here", "saltsaltsaltsalt"},
        {1024, 1, 1, 32, "pass", "somesaltsomesalt"},  // more than 128 columns per segment
        {4096, 2, 4, 32, "pass", "somesaltsomesalt"},
    };
    std::vector<CommandCase> all(std::begin(cases), std::end(cases));
    // Random costs, lengths and printable passwords and salts.
    std::mt19937_64 gen(GetParam() == Path::Avx2 ? 13 : 31);
    // Lowercase letters only, because the salt goes unquoted into a shell command line.
    auto printable = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + gen() % 26);
        return s;
    };
    // The ranges respect the parameter floors: memory is at least 8 * lanes, the tag 4 to 123
    // bytes and the salt 8 to 31. Braced initialisers are evaluated from left to right, so a seed
    // gives the same cases each time.
    for (int i = 0; i < 6; ++i) {
        std::uint32_t lanes = 1 + gen() % 4;
        all.push_back({static_cast<std::uint32_t>(8 * lanes + gen() % 2000), static_cast<std::uint32_t>(1 + gen() % 3),
                       lanes, 4 + gen() % 120, printable(1 + gen() % 40), printable(8 + gen() % 24)});
    }
    for (const auto& c : all) {
        std::string cmd = "argon2 " + c.salt + " -id -t " + std::to_string(c.time) + " -k " + std::to_string(c.memory) +
                          " -p " + std::to_string(c.lanes) + " -l " + std::to_string(c.out_len) + " -r";
        // -r prints only the raw hash in hex, and trim removes the line end before the text is
        // compared.
        std::string expected = trim(run_command(cmd, c.password));
        Bytes out(c.out_len);
        ASSERT_TRUE(
            argon2::argon2id(text_bytes(c.password), text_bytes(c.salt), {}, {}, {c.memory, c.time, c.lanes}, out));
        EXPECT_EQ(to_hex(out), expected) << cmd;
    }
}

TEST_P(Argon2Paths, ParameterFloors) {
    struct Case {
        const char* name;
        std::size_t salt, out;
        argon2::Argon2Cost cost;
        bool ok;
    };
    // Rows come in pairs around a limit where one exists: for 4 lanes, 32 is accepted and 31
    // refused. In the last row 8 * 0x20000000 is 2^32, which a 32-bit product would turn into 0,
    // so that the memory check would pass.
    const Case cases[] = {
        {"8-byte salt and 4-byte tag", 8, 4, {32, 1, 4}, true},
        {"7-byte salt", 7, 32, {32, 1, 4}, false},
        {"3-byte tag", 8, 3, {32, 1, 4}, false},
        {"no lanes", 8, 32, {32, 1, 0}, false},
        {"no passes", 8, 32, {32, 0, 4}, false},
        {"m = 8p - 1", 8, 32, {31, 1, 4}, false},
        {"m = 8p", 8, 32, {32, 1, 4}, true},
        // 8p must not wrap around in 32 bits.
        {"huge p", 8, 32, {0xFFFFFFF0u, 1, 0x20000000u}, false},
    };
    for (const auto& c : cases) {
        // The fill byte shows whether a refused call wrote anything; after an error the buffer
        // must still be 0xEE throughout.
        Bytes out(c.out, 0xEE);
        auto r = argon2::argon2id(text_bytes("pw"), Bytes(c.salt, 1), {}, {}, c.cost, out);
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(r.error().display(), "неверные параметры Argon2 / bad Argon2 parameters");
            EXPECT_EQ(out, Bytes(c.out, 0xEE)) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Argon2Paths, testing::Values(Path::Avx2, Path::Portable),
                         [](const auto& info) { return info.param == Path::Avx2 ? "Avx2" : "Portable"; });

TEST(Argon2, MemoryThatCannotBeHadIsAnErrorNotACrash) {
    Bytes out(32, 0xEE);
    // 4 TiB of blocks: more than any machine here can map.
    auto r = argon2::argon2id(text_bytes("pw"), Bytes(16, 1), {}, {}, {0xFFFFFFF0u, 1, 1}, out);
    // Stops here on success, since a result that holds no error has none to read. The salt, tag
    // and cost meet the floors, so the kind must be the memory failure and not a parameter error.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, argon2::Argon2Error::Kind::OutOfMemory);
    EXPECT_EQ(out, Bytes(32, 0xEE));
}

TEST(Argon2, HPrimeShortAndChainedForms) {
    // T <= 64 is one BLAKE2b of LE32(T) || X.
    Bytes x = text_bytes("input");
    Bytes out(20);
    // The input is passed as a list of pieces, here a single one.
    argon2::h_prime(out, {x});
    // The length prefix is four little-endian bytes, so 20 is 14 00 00 00 in hex.
    Bytes prefixed = {20, 0, 0, 0};
    prefixed.insert(prefixed.end(), x.begin(), x.end());
    EXPECT_EQ(out, blake2b(20, prefixed));
    // T = 100: r = 2, so 32 bytes of V1, 32 of V2, then 36 bytes of BLAKE2b(V2).
    Bytes long_out(100);
    argon2::h_prime(long_out, {x});
    // 100 still fits in the low byte, so the other three prefix bytes stay zero.
    prefixed[0] = 100;
    // Each link hashes the full 64 bytes of the one before, although only the first 32 reach the
    // output. The last link has the remaining length, 100 - 2 * 32 = 36, and is used whole.
    Bytes v1 = blake2b(64, prefixed);
    Bytes v2 = blake2b(64, v1);
    Bytes v3 = blake2b(36, v2);
    Bytes expected(v1.begin(), v1.begin() + 32);
    expected.insert(expected.end(), v2.begin(), v2.begin() + 32);
    expected.insert(expected.end(), v3.begin(), v3.end());
    EXPECT_EQ(long_out, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
