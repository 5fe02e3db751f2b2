/*
 * Checks packages sealed with a password: how they are laid out, who can open them, and which
 * error each kind of damage gives. A sealed file is a ZIP archive of a media type, an XML header
 * and an encrypted stream that holds a complete plain package. A random data key yields the keys
 * for the stream and for the header's MAC, and each key encryptor in the header holds that data
 * key wrapped under a key of its own. Opening therefore parses the header, unwraps the data key,
 * checks the MAC and decrypts the stream, and the expected codes show which of these steps
 * refused. The tests replace the random source and lower the Argon2 cost to stay repeatable and
 * quick.
 */
#include "codec-kzx/package/sealed.h"

#include <chrono>

#include <gtest/gtest.h>

#include "../../tavrinel-crypto/tests/support.h"
#include "codec-kzx/package/write.h"
#include "support.h"
#include "tavrinel-cipher/encodings/bytes.h"
#include "tavrinel-crypto/envelope.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/labels.h"
#include "tavrinel-crypto/stream.h"
#include "testing/reference.h"

using namespace kzx_test;
using namespace codec_kzx;
using crypto_test::CountingRandom;
namespace crypto = tavrinel_crypto;

namespace TAVRINEL_FILE_LOCAL {

// The cheapest parameters a new file may have, so the many openings below
// stay quick under the sanitizers.
constexpr crypto::kdf::Argon2Params quick{19456, 2, 1};

// What a caller branches on: the package error's kind and, beneath it, the
// crypto error's code and detail; other errors by their text.
std::string outcome(const KzxError& e) {
    if (!e.crypto_cause) return e.display();
    // The debug text up to its first bracket names the kind, so an error that prints as
    // "Seal(...)" and is caused by a failing random source reads "Seal: CRYPTO_RANDOM". This keeps
    // failures of sealing and of opening apart even when the crypto code is the same.
    return e.debug().substr(0, e.debug().find('(')) + ": " + e.crypto_cause->report();
}

std::string opened(std::span<const std::uint8_t> bytes, std::string_view password) {
    // Goes through the reader a user's file takes, so a case is tested from the ZIP archive down
    // to the document.
    auto r = read_kzx_session_with_password(bytes, password, Source::Opened);
    return r ? "ok" : outcome(r.error());
}

TEST(SealedPackage, DefaultParametersRoundTripAndAnIndependentReaderOpensIt) {
    auto d = rich_document();
    CountingRandom random;
    // No parameters are given, so the defaults apply; the header is checked for them below.
    auto sealed = write_kzx_encrypted(d, {}, "пароль Ü", std::nullopt, &random);
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_TRUE(is_encrypted(*sealed));

    auto archive = tavrinel_archive::zip::ZipArchive::open(*sealed);
    // Count, order and method are all part of the layout. Method 0 is stored and 8 is deflated:
    // the media type stays readable as plain bytes at the start, the XML header is compressed, and
    // the encrypted stream is stored because ciphertext does not shrink.
    ASSERT_EQ(archive->entries().size(), 3u);
    EXPECT_EQ(archive->entries()[0].name, "mimetype");
    EXPECT_EQ(archive->entries()[0].method, 0);
    EXPECT_EQ(archive->entries()[1].name, "encryption.xml");
    EXPECT_EQ(archive->entries()[1].method, 8);
    EXPECT_EQ(archive->entries()[2].name, "package.bin");
    EXPECT_EQ(archive->entries()[2].method, 0);
    auto header = crypto::header::EncryptionHeader::from_xml(*archive->extract(archive->entries()[1], 1 << 20, true));
    ASSERT_TRUE(header);
    EXPECT_EQ(std::get<crypto::header::PasswordEncryptor>(header->key_encryptors[0].value).params,
              crypto::kdf::DEFAULT_PARAMS);

    auto back = read_kzx_session_with_password(*sealed, "пароль Ü", Source::Opened);
    ASSERT_TRUE(back) << back.error();
    // Compared with a document that went through the plain writer and reader, not with the one
    // built above, so that whatever the plain format does to a document counts on both sides.
    EXPECT_EQ(back->document, read_kzx_session(*write_kzx_checked(d), Source::Opened)->document);

    TAVRINEL_REQUIRE_REFERENCE(have_python_modules("cryptography, argon2"), "python3-cryptography and python3-argon2");
    TempDir dir;
    auto path = dir.file("sealed.kzx", *sealed);
    // The password is quoted for the shell because it contains a space.
    auto result = run("/usr/bin/python3 " + script("open_sealed.py") + " " + path.string() + " 'пароль Ü' " +
                      dir.path("inner.kzx").string());
    EXPECT_EQ(result.out, "ok pw1\n");
    std::ifstream inner(dir.path("inner.kzx"), std::ios::binary);
    Bytes inner_bytes((std::istreambuf_iterator<char>(inner)), {});
    // The decrypted stream has to be the plain package byte for byte. This also relies on the
    // writer giving the same bytes each time for the same document.
    EXPECT_EQ(inner_bytes, *write_kzx_checked(d));
    // The same password in decomposed form is the same password.
    EXPECT_EQ(opened(*sealed, "пароль U\xCC\x88"), "ok");
}

// The data key, file id and nonce prefix of a file sealed from a counting
// source are its first 55 bytes.
crypto::keys::SecretKey counted_data_key(std::uint8_t seed) {
    std::array<std::uint8_t, 32> key{};
    // With seed 40 the key is the bytes 40, 41 and so on up to 71. This holds only while sealing
    // draws the data key before anything else from its random source; a change in that order
    // breaks the tests that rebuild the key.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
    return crypto::keys::SecretKey(key);
}

Bytes with_header(std::span<const std::uint8_t> sealed, const crypto::header::EncryptionHeader& h) {
    // Only the header entry is replaced. The MAC is written as it stands in the given header, so a
    // caller that wants the file to open has to recompute it first.
    return edited(sealed, [&](auto& e) { entry_named(e, "encryption.xml").bytes = bytes_of(h.to_xml()); });
}

crypto::header::EncryptionHeader header_of(std::span<const std::uint8_t> sealed) {
    auto entries = entries_of(sealed);
    // Parses only: neither the password nor the MAC is checked, and a header that doesn't parse
    // must not be passed in.
    return *crypto::header::EncryptionHeader::from_xml(entry_named(entries, "encryption.xml").bytes);
}

TEST(SealedPackage, RecoveryCodeOpensTheSameFile) {
    // The same number is given to counted_data_key below, which is how the test knows the data key
    // without unlocking the file.
    CountingRandom random(40);
    auto sealed = *write_kzx_encrypted(simple_document(), {}, "pw", quick, &random);
    auto h = header_of(sealed);
    const std::string full_code = "91JP-RV3F-5GG7-EVVJ-DHJ2-2SG0-A400-0000";
    auto code_bytes = crypto::envelope::parse_recovery_code(full_code);
    ASSERT_TRUE(code_bytes);
    // The file id goes into the derivation, so the same code gives a different wrapping key for
    // another file.
    auto kek = crypto::keys::hkdf_sha256(h.data.file_id, *code_bytes, {crypto::labels::RECOVERY_KEK});
    auto data_key = counted_data_key(40);
    crypto::header::RecoveryCodeEncryptor r{"rc1", {}, {}};
    r.wrap_nonce.fill(7);
    // The additional data ties the wrapped key to the encryptor's kind and to this file;
    // unwrapping under another kind or file id would fail.
    r.wrapped_key = crypto::envelope::wrap(*kek, r.wrap_nonce,
                                           crypto::envelope::wrap_aad("recovery-code", h.data.file_id), data_key);
    // The entry has to be in the header before the MAC is computed, because the MAC covers the
    // list of encryptors.
    h.key_encryptors.push_back({r});
    // A clone, because derive takes the key over.
    auto keys = crypto::keys::FileKeys::derive(data_key.clone(), h.data.file_id);
    h.mac = crypto::envelope::header_mac(*keys, h);
    auto with_code = with_header(sealed, h);

    // The package reader takes a password only, so the test unlocks the header itself, decrypts
    // the stream with the content key, and passes the result to the plain reader.
    auto unlocked = crypto::envelope::unlock(h, crypto::envelope::Credential::recovery_code(full_code));
    ASSERT_TRUE(unlocked) << unlocked.error();
    EXPECT_EQ(unlocked->encryptor_id, "rc1");
    auto entries = entries_of(with_code);
    auto plain = crypto::stream::decrypt(entry_named(entries, "package.bin").bytes, unlocked->keys.content_key, h.data);
    ASSERT_TRUE(plain) << plain.error();
    auto doc = read_kzx_session(*plain, Source::Opened);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->document.plain_text(), simple_document().plain_text());
    // The password entry still opens it; the recovery entry counts in the MAC.
    EXPECT_EQ(opened(with_code, "pw"), "ok");
}

// A sealed container as seal_package makes it, but with 4 KiB chunks and the
// cheapest Argon2id, which only a reader accepts: the opener's checks do not
// depend on either, and the many openings below stay quick.
constexpr std::uint32_t small_chunk = 4096;
// Each chunk is followed by a 16-byte authentication tag, so a full record takes 4096 + 16 = 4112
// bytes. The stream cases use this to cut and move whole records.
constexpr std::size_t SMALL_RECORD = small_chunk + 16;

Bytes seal_small(std::span<const std::uint8_t> package, std::string_view password) {
    // A fixed seed makes the container the same on each run.
    CountingRandom random(3);
    crypto::header::EncryptionHeader h;
    h.inner_mime = std::string(WRITE_MIME);
    // The chunk size stands in the header as well as in the call that encrypts, and the two have
    // to agree for the reader to find where records begin.
    h.data.chunk_size = small_chunk;
    auto data_key = crypto::keys::SecretKey::random(random);
    random.fill(h.data.file_id).value();
    random.fill(h.data.nonce_prefix).value();
    // The data key is moved in here and is used from keys afterwards.
    auto keys = crypto::keys::FileKeys::derive(std::move(*data_key), h.data.file_id);
    // The parameters are 64 KiB of memory, one pass and one lane. Sealing through seal_package
    // would refuse them, as it asks for at least 19 MiB.
    h.key_encryptors.push_back(
        *crypto::envelope::new_password_encryptor(random, "pw1", password, {64, 1, 1}, keys->data_key, h.data.file_id));
    Bytes stream;
    auto summary =
        crypto::stream::encrypt(package, stream, keys->content_key, {h.data.file_id, small_chunk, h.data.nonce_prefix});
    // Count, size and digest are known only after encryption. They have to be in the header before
    // the MAC is taken, so the MAC comes last.
    h.data.chunks = summary->chunks;
    h.data.plain_size = summary->plain_size;
    h.data.package_sha256 = summary->package_sha256;
    h.mac = crypto::envelope::header_mac(*keys, h);
    return archive_of(
        {{"mimetype", bytes_of(ENCRYPTED_MIME)}, {"encryption.xml", bytes_of(h.to_xml())}, {"package.bin", stream}});
}

// A changed container and the exact outcome it must give with the right password.
struct Tamper {
    std::string name;
    Bytes bytes;
    std::string expected;
};

std::vector<Tamper> tamper_cases(const Bytes& sealed) {
    // Edits the header as text and leaves the MAC alone, so a change that still parses and still
    // unwraps the key has to be found by the MAC.
    auto header_edit = [&](std::string name, std::string_view from, std::string_view to, std::string expected) {
        return Tamper{std::move(name),
                      edited(sealed, [&](auto& e) { replace_text(entry_named(e, "encryption.xml").bytes, from, to); }),
                      std::move(expected)};
    };
    auto stream_edit = [&](std::string name, const std::function<void(Bytes&)>& change, std::string expected) {
        return Tamper{std::move(name), edited(sealed, [&](auto& e) { change(entry_named(e, "package.bin").bytes); }),
                      std::move(expected)};
    };
    auto h = header_of(sealed);
    const std::string C = "Crypto: ";
    const std::string tampered = C + "CRYPTO_HEADER_TAMPERED";
    const std::string wrong = C + "CRYPTO_WRONG_PASSWORD";
    const std::string forged = C + "CRYPTO_CORRUPTED: chunk authentication failed";
    // Binary fields stand in the header as base64, so a case finds its field by encoding the value
    // it has now.
    auto b64 = [](auto bytes) { return crypto::header::b64(bytes); };
    // Takes its argument by value, so the parsed header keeps the true bytes. One flipped bit
    // keeps the length, and the field still parses.
    auto flipped = [](auto bytes) {
        bytes[0] ^= 1;
        return bytes;
    };
    auto plain_size = std::to_string(h.data.plain_size);
    // One byte less still makes three chunks unless the size is just above 8192, so the count
    // agrees and only the MAC can tell. A chunk size of 65536 would need a single chunk instead of
    // three and is refused as a mismatch while the header is parsed.
    auto smaller = std::to_string(h.data.plain_size - 1);
    auto& p = std::get<crypto::header::PasswordEncryptor>(h.key_encryptors[0].value);
    // The code depends on the first step that fails. Values the parser rejects give syntax, limit
    // or unsupported errors. Salt, passes, file id, wrap nonce and wrapped key all take part in
    // unwrapping the data key, so changing them looks the same as a wrong password. What remains
    // is caught by the MAC, which covers meaning and not spelling: reordered attributes still
    // open, while an added encryptor of an unknown type does not. In the stream, a rest shorter
    // than a tag is a truncated chunk, and other changes fail authentication.
    return {
        {"untouched", sealed, "ok"},
        header_edit("version", "version=\"1\" inner", "version=\"2\" inner",
                    C + "CRYPTO_UNSUPPORTED: header version 2"),
        header_edit("inner media type", "application/vnd.quobrix.write\"", "application/vnd.quobrix.write-template\"",
                    tampered),
        header_edit("cipher", "AES-256-GCM", "AES-128-GCM", C + "CRYPTO_UNSUPPORTED: cipher"),
        header_edit("stream kind", "stream-v1", "stream-v2", C + "CRYPTO_UNSUPPORTED: stream"),
        header_edit("chunk size", "chunk-size=\"4096\"", "chunk-size=\"4097\"", tampered),
        header_edit("chunk size too large for the count", "chunk-size=\"4096\"", "chunk-size=\"65536\"",
                    C + "CRYPTO_HEADER_SYNTAX: chunks does not match plain-size"),
        header_edit("chunk size below 4 KiB", "chunk-size=\"4096\"", "chunk-size=\"4095\"",
                    C + "CRYPTO_LIMITS: chunk-size outside 4 KiB..=64 MiB"),
        header_edit("plain size", "plain-size=\"" + plain_size + "\"", "plain-size=\"" + smaller + "\"", tampered),
        header_edit("chunk count", "chunks=\"3\"", "chunks=\"2\"",
                    C + "CRYPTO_HEADER_SYNTAX: chunks does not match plain-size"),
        header_edit("nonce prefix", b64(h.data.nonce_prefix), b64(flipped(h.data.nonce_prefix)), tampered),
        header_edit("file id", b64(h.data.file_id), b64(flipped(h.data.file_id)), wrong),
        header_edit("stream digest", b64(h.data.package_sha256), b64(flipped(h.data.package_sha256)), tampered),
        header_edit("encryptor id", "id=\"pw1\"", "id=\"pw2\"", tampered),
        header_edit("salt", b64(p.salt), b64(flipped(p.salt)), wrong),
        header_edit("passes", "time=\"1\"", "time=\"2\"", wrong),
        header_edit("wrap nonce", b64(p.wrap_nonce), b64(flipped(p.wrap_nonce)), wrong),
        header_edit("wrapped key", b64(p.wrapped_key), b64(flipped(p.wrapped_key)), wrong),
        header_edit("mac", b64(h.mac), b64(flipped(h.mac)), tampered),
        header_edit("Other encryptor added", "  </m:key-encryptors>",
                    "    <m:hardware-token slot=\"1\"/>\n  </m:key-encryptors>", tampered),
        header_edit("attributes reordered", " kdf=\"argon2id\" kdf-version=\"19\"",
                    " kdf-version=\"19\" kdf=\"argon2id\"", "ok"),
        header_edit("header cut short", "</m:encryption>", "</m:encrypt",
                    C + "CRYPTO_HEADER_SYNTAX: document is incomplete"),
        stream_edit(
            "records swapped",
            [](Bytes& b) { std::swap_ranges(b.begin(), b.begin() + SMALL_RECORD, b.begin() + SMALL_RECORD); }, forged),
        stream_edit(
            "records reordered",
            [](Bytes& b) { std::rotate(b.begin(), b.begin() + SMALL_RECORD, b.begin() + 2 * SMALL_RECORD); }, forged),
        stream_edit(
            "middle record dropped", [](Bytes& b) { b.erase(b.begin() + SMALL_RECORD, b.begin() + 2 * SMALL_RECORD); },
            forged),
        stream_edit(
            "last record dropped", [](Bytes& b) { b.resize(2 * SMALL_RECORD); }, forged),
        stream_edit(
            "truncated by one byte", [](Bytes& b) { b.pop_back(); }, forged),
        stream_edit(
            "cut to a stub of a record", [](Bytes& b) { b.resize(2 * SMALL_RECORD + 10); },
            C + "CRYPTO_CORRUPTED: truncated chunk"),
        stream_edit(
            "byte flipped", [](Bytes& b) { b[SMALL_RECORD + 100] ^= 0x20; }, forged),
        stream_edit(
            "byte appended", [](Bytes& b) { b.push_back(0); }, forged),
        stream_edit(
            "emptied", [](Bytes& b) { b.clear(); }, C + "CRYPTO_CORRUPTED: truncated chunk"),
        {"header missing",
         edited(sealed, [](auto& e) { std::erase_if(e, [](auto& x) { return x.name == "encryption.xml"; }); }),
         "нет части encryption.xml / missing part"},
        {"stream missing",
         edited(sealed, [](auto& e) { std::erase_if(e, [](auto& x) { return x.name == "package.bin"; }); }),
         "нет части package.bin / missing part"},
        {"header over 64 KiB",
         edited(sealed, [](auto& e) { entry_named(e, "encryption.xml").bytes.resize(65537, ' '); }),
         C + "CRYPTO_HEADER_TOO_LARGE"},
    };
}

TEST(SealedPackage, EveryTamperingGivesItsCode) {
    auto d = simple_document();
    // The 9000 bytes take the package past two chunks, 8192 bytes, and leave it within three,
    // 12288. The cases that cut out a middle record or swap neighbours rely on this, so the count
    // is asserted first.
    d.media.emplace("a.png", tavrinel_text_model::Media{"image/png", pattern(9000, 9)});
    auto sealed = seal_small(*write_kzx_checked(d), "correct horse");
    ASSERT_EQ(header_of(sealed).data.chunks, 3u);
    for (const auto& c : tamper_cases(sealed)) EXPECT_EQ(opened(c.bytes, "correct horse"), c.expected) << c.name;
    // Passwords are case-sensitive.
    EXPECT_EQ(opened(sealed, "Correct horse"), "Crypto: CRYPTO_WRONG_PASSWORD");
}

// A package of exactly `size` bytes: the stored media item is grown or
// shrunk until the whole package has that length. Its digest moves the
// deflated manifest by a few bytes, so each try draws other bytes.
Bytes package_of_size(std::size_t size) {
    auto d = simple_document();
    // A first guess that leaves 2000 bytes for everything else in the package; the wanted size has
    // to be larger than that.
    std::size_t media = size - 2000;
    for (std::uint32_t attempt = 0; attempt < 100; ++attempt) {
        d.media.insert_or_assign("fill.png", tavrinel_text_model::Media{"image/png", pattern(media, 5 + attempt)});
        auto bytes = *write_kzx_checked(d);
        if (bytes.size() == size) return bytes;
        // The subtraction is unsigned and also works when the package came out too large: 6 bytes
        // over adds 2^64 - 6, which wraps around to 6 less.
        media += size - bytes.size();
    }
    // Reached after 100 tries without a hit. It ends the test instead of handing back a package of
    // nearly the right size.
    throw std::runtime_error("no package of the wanted size");
}

// "Wrong password, ask again" and "damaged file" are told apart by kind, and
// the text a person reads names neither a code nor only one language.
TEST(SealedPackage, WrongPasswordIsRecognisedByKind) {
    using CK = crypto::error::CryptoError::Kind;
    auto sealed = seal_small(*write_kzx_checked(simple_document()), "correct horse");
    // Byte 100 lies in the first record, so the password is accepted and only decryption fails.
    auto damaged = edited(sealed, [](auto& e) { entry_named(e, "package.bin").bytes[100] ^= 1; });
    struct Case {
        std::string name;
        Bytes bytes;
        std::string password;
        // The two optional kinds exclude each other: a case expects either a crypto error or a ZIP
        // error, and the expected package error kind is worked out from which one is set.
        std::optional<CK> crypto;
        std::optional<tavrinel_archive::zip::ZipError::Kind> zip;
    };
    std::vector<Case> cases = {
        {"wrong password", sealed, "Correct horse", CK::WrongPassword, std::nullopt},
        {"empty password", sealed, "", CK::EmptyPassword, std::nullopt},
        {"damaged stream", damaged, "correct horse", CK::Corrupted, std::nullopt},
        {"not a ZIP", bytes_of("PK but no archive"), "correct horse", std::nullopt,
         tavrinel_archive::zip::ZipError::Kind::NotZip},
    };
    for (const auto& c : cases) {
        auto r = read_kzx_session_with_password(c.bytes, c.password, Source::Opened);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().crypto_kind(), c.crypto) << c.name;
        EXPECT_EQ(r.error().zip_kind(), c.zip) << c.name;
        EXPECT_EQ(r.error().kind, c.crypto ? KzxError::Kind::Crypto : KzxError::Kind::Zip) << c.name;
        // The codes are for programs and logs; the displayed text must not contain one.
        EXPECT_EQ(r.error().display().find("CRYPTO_"), std::string::npos) << c.name;
    }
    auto wrong = read_kzx_session_with_password(sealed, "Correct horse", Source::Opened);
    EXPECT_EQ(wrong.error().display(), "расшифровка не удалась / decryption failed: неверный пароль / wrong password");
}

TEST(SealedPackage, FourMiBBoundaries) {
    // The size of the plain package and the sizes of the records it must be sealed into.
    struct Case {
        std::size_t inner;
        std::vector<std::size_t> records;
    };
    constexpr std::size_t full_record = 4194304 + 16;
    // Exactly 4 MiB gives one full record and no empty one after it. One byte more adds a second
    // record of 1 + 16 = 17 bytes.
    std::vector<Case> cases = {{4194304, {full_record}}, {4194305, {full_record, 17}}};
    for (const auto& c : cases) {
        auto inner = package_of_size(c.inner);
        // This goes through the real sealing function, as the chunk size under test is the one it
        // chooses itself.
        auto sealed = seal_package(inner, "pw", quick, nullptr);
        ASSERT_TRUE(sealed) << sealed.error();
        auto h = header_of(*sealed);
        EXPECT_EQ(h.data.chunks, c.records.size()) << c.inner;
        EXPECT_EQ(h.data.plain_size, c.inner);
        auto entries = entries_of(*sealed);
        std::size_t total = 0;
        for (auto r : c.records) total += r;
        EXPECT_EQ(entry_named(entries, "package.bin").bytes.size(), total) << c.inner;
        EXPECT_EQ(opened(*sealed, "pw"), "ok") << c.inner;
    }
}

TEST(SealedPackage, SealingFailuresReadAsSealing) {
    const std::string S = "Seal: ";
    // Declared before the cases because one of them keeps a pointer to it.
    crypto_test::FailingRandom failing;
    struct Case {
        std::string name;
        std::optional<crypto::kdf::Argon2Params> params;
        std::string password;
        crypto::rng::RandomSource* random;
        std::string expected;
    };
    // Memory is in KiB, and each case steps over a single limit. 19455 is one below 19 MiB (19 *
    // 1024 = 19456), and 4194305 is one above 4 GiB. A single pass is allowed only from 1 GiB of
    // memory, so 64 MiB is refused. The empty password is tried with the default parameters.
    std::vector<Case> cases = {
        {"weak memory", crypto::kdf::Argon2Params{19455, 3, 1}, "pw", nullptr,
         S + "CRYPTO_WEAK_PARAMETERS: argon2 memory below 19 MiB"},
        {"one pass", crypto::kdf::Argon2Params{65536, 1, 4}, "pw", nullptr,
         S + "CRYPTO_WEAK_PARAMETERS: argon2 time = 1 needs memory >= 1 GiB"},
        {"lanes", crypto::kdf::Argon2Params{65536, 3, 17}, "pw", nullptr,
         S + "CRYPTO_LIMITS: argon2 parallelism outside 1..=16"},
        {"passes", crypto::kdf::Argon2Params{65536, 17, 4}, "pw", nullptr,
         S + "CRYPTO_LIMITS: argon2 time outside 1..=16"},
        {"memory", crypto::kdf::Argon2Params{4194305, 3, 4}, "pw", nullptr,
         S + "CRYPTO_LIMITS: argon2 memory outside 8*p KiB..=4 GiB"},
        {"empty password", std::nullopt, "", nullptr, S + "CRYPTO_EMPTY_PASSWORD"},
        {"random source", quick, "pw", &failing, S + "CRYPTO_RANDOM"},
    };
    auto plain = *write_kzx_checked(simple_document());
    for (const auto& c : cases) {
        // Without a random source of its own, a case passes null and seal_package uses its
        // default.
        auto r = seal_package(plain, c.password, c.params, c.random);
        EXPECT_EQ(r ? "ok" : outcome(r.error()), c.expected) << c.name;
        if (!r) {
            // Checked on the raw debug text as well, since callers tell a failed save from a
            // failed opening by this kind.
            EXPECT_EQ(r.error().debug().substr(0, 5), "Seal(");
        }
    }
}

TEST(SealedPackage, PlainAndSealedReadersMeet) {
    auto plain = *write_kzx_checked(simple_document());
    // A plain package ignores the password, even an empty one, so a caller may use this reader for
    // both sorts of file.
    EXPECT_EQ(opened(plain, "any password"), "ok");
    EXPECT_EQ(opened(plain, ""), "ok");
    auto sealed = *seal_package(plain, "pw", quick, nullptr);
    auto as_plain = read_kzx_session(sealed, Source::Opened);
    ASSERT_FALSE(as_plain);
    EXPECT_EQ(as_plain.error().display(), "документ зашифрован — нужен пароль / encrypted");
    // An empty password gets its own code instead of counting as a wrong one.
    EXPECT_EQ(opened(sealed, ""), "Crypto: CRYPTO_EMPTY_PASSWORD");

    std::vector<std::pair<std::string, bool>> encrypted = {
        {"sealed", true}, {"plain", false}, {"not a ZIP", false}, {"empty", false}};
    std::map<std::string, Bytes> inputs = {
        {"sealed", sealed}, {"plain", plain}, {"not a ZIP", bytes_of("hello")}, {"empty", {}}};
    // Input that isn't an archive, or is empty, counts as not encrypted and raises no error. Each
    // name must be a key of the map, or the lookup would add empty bytes and test those.
    for (const auto& [name, expected] : encrypted) EXPECT_EQ(is_encrypted(inputs[name]), expected) << name;
}

TEST(SealedPackage, SealedRecoveryCopyKeepsItsSession) {
    // A password that isn't empty makes the same writer seal the package, with the session inside
    // the encrypted stream.
    auto sealed = write_kzx_session(simple_document(), bytes_of("state"), "pw");
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_TRUE(is_encrypted(*sealed));
    auto back = read_kzx_session_with_password(*sealed, "pw", Source::OwnRecoveryCopy);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->session, bytes_of("state"));
}

TEST(SealedPackage, CostlyHeaderRefusedBeforeAnyDerivation) {
    auto sealed = *seal_package(*write_kzx_checked(simple_document()), "pw", quick, nullptr);
    auto h = header_of(sealed);
    auto entry = std::get<crypto::header::PasswordEncryptor>(h.key_encryptors[0].value);
    // 1 GiB, 16 passes and 16 lanes are each within the limits for a single encryptor; only the
    // sum over all 32 entries is too much.
    entry.params = {1048576, 16, 16};
    h.key_encryptors.clear();
    for (int i = 0; i < 32; ++i) {
        // The ids differ, so repeated ids can't be what the header is refused for.
        entry.id = "k" + std::to_string(i);
        h.key_encryptors.push_back({entry});
    }
    auto start = std::chrono::steady_clock::now();
    // The MAC no longer fits this header, yet the limit is what gets reported: the work is added
    // up before any key is derived, and without a key the MAC can't be checked.
    EXPECT_EQ(opened(with_header(sealed, h), "pw"),
              "Crypto: CRYPTO_LIMITS: argon2 work of all key encryptors over the limit");
    // A single derivation at this cost passes over 16 GiB of memory, so a quick answer shows that
    // none was started.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace TAVRINEL_FILE_LOCAL
