/*
 * Tests password hashing limits, recovery codes, the unlocking of headers and the wording of
 * errors, mostly as tables of inputs with the exact text expected. seal_header builds a header
 * with real wrapped keys and a valid MAC, and unlocked_id reduces an unlock to one string, so
 * successes and refusals fit the same table. Because error texts are compared literally, rewording
 * a message or moving a limit breaks cases here.
 */
#include "tavrinel-crypto/envelope.h"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-cipher/encodings/bytes.h"
#include "tavrinel-crypto/labels.h"

using namespace crypto_test;
using namespace tavrinel_crypto;
using envelope::Credential;
using header::EncryptionHeader;

namespace TAVRINEL_FILE_LOCAL {

// Cheap enough to derive many times under the sanitizers.
constexpr kdf::Argon2Params cheap{64, 1, 1};

// The general ranges are checked before the minimums for writing: 127 KiB with 16 lanes is also
// under 19 MiB, yet it is reported as outside 8*p, which is 128 here.
TEST(Argon2Params, WriteMinimums) {
    struct Case {
        kdf::Argon2Params params;
        std::string expected;
    };
    // Memory is in KiB, so 19456 is 19 MiB, 1048576 is 1 GiB and 4194304 is 4 GiB. Neighbouring
    // values pin these three edges from both sides.
    std::vector<Case> cases = {
        {{65536, 3, 4}, "ok"},
        {{19455, 2, 1}, "CRYPTO_WEAK_PARAMETERS: argon2 memory below 19 MiB"},
        {{19456, 2, 1}, "ok"},
        {{1048575, 1, 1}, "CRYPTO_WEAK_PARAMETERS: argon2 time = 1 needs memory >= 1 GiB"},
        {{1048576, 1, 1}, "ok"},
        {{65536, 1, 4}, "CRYPTO_WEAK_PARAMETERS: argon2 time = 1 needs memory >= 1 GiB"},
        {{65536, 3, 0}, "CRYPTO_LIMITS: argon2 parallelism outside 1..=16"},
        {{65536, 3, 17}, "CRYPTO_LIMITS: argon2 parallelism outside 1..=16"},
        {{65536, 17, 4}, "CRYPTO_LIMITS: argon2 time outside 1..=16"},
        {{127, 3, 16}, "CRYPTO_LIMITS: argon2 memory outside 8*p KiB..=4 GiB"},
        {{4194305, 3, 4}, "CRYPTO_LIMITS: argon2 memory outside 8*p KiB..=4 GiB"},
        {{4194304, 3, 4}, "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(c.params.validate_for_write()), c.expected)
            << c.params.memory << "/" << c.params.time << "/" << c.params.parallelism;
}

TEST(Argon2id, MemoryCapComesBeforeAnyDerivation) {
    std::array<std::uint8_t, 16> salt{};
    auto r = kdf::argon2id(bytes_of("pw"), salt, {1048577, 1, 1});
    ASSERT_FALSE(r);
    // The request is one KiB over the cap, but the message divides down to whole MiB: 1048577 /
    // 1024 gives 1024, the same figure as the limit.
    EXPECT_EQ(r.error().report(),
              "CRYPTO_KDF_MEMORY: пароль файла требует 1024 МиБ памяти, разрешено 1024 МиБ / the password needs "
              "1024 MiB of memory, the limit is 1024 MiB");
    EXPECT_EQ(text_of(kdf::argon2id(bytes_of("pw"), salt, {64, 0, 1})), "CRYPTO_LIMITS: argon2 time outside 1..=16");
}

TEST(RecoveryCode, ReadsEverySpellingOfTheSameBytes) {
    // 20 bytes 00 01 ... 13 in Crockford's Base32.
    const std::string canonical = "000G40R40M30E209185GR38E1W8124GK";
    // 20 bytes are 160 bits, which makes 32 characters of 5 bits each, with no padding.
    auto expected = envelope::parse_recovery_code(canonical);
    ASSERT_TRUE(expected);
    for (std::size_t i = 0; i < expected->size(); ++i) EXPECT_EQ((*expected)[i], i);

    // Lower case, hyphens, blanks, a tab, a no-break space and the letter O for zero must leave
    // the decoded bytes unchanged.
    std::vector<std::string> same = {
        "000g40r40m30e209185gr38e1w8124gk",
        "000G-40R4-0M30-E209-185G-R38E-1W81-24GK",
        "000G 40R4\t0M30\u00A0E209 185G R38E 1W81 24GK",
        "OOOG40R40M30E209185GR38E1W8124GK",
    };
    for (const auto& text : same) {
        auto r = envelope::parse_recovery_code(text);
        ASSERT_TRUE(r) << text;
        EXPECT_EQ(*r, *expected) << text;
    }
    auto with_i = envelope::parse_recovery_code("000G40R40M30E2O9I85GR38E1W8L24GK");
    auto with_digits = envelope::parse_recovery_code("000G40R40M30E209185GR38E1W8124GK");
    ASSERT_TRUE(with_i && with_digits);
    EXPECT_EQ(*with_i, *with_digits);

    // One character short, one too many, a U and a star in codes of full length, and no text at
    // all. U is not in the alphabet and is refused rather than read as some other letter.
    for (std::string bad :
         {canonical.substr(1), canonical + "0", "U" + canonical.substr(1), canonical.substr(1) + "*", std::string()})
        EXPECT_EQ(text_of(envelope::parse_recovery_code(bad)), "CRYPTO_WRONG_RECOVERY_CODE") << bad;
}

struct Sealed {
    EncryptionHeader header;
    Bytes data_key;
};

// A header whose entries each wrap one data key, with a valid MAC.
Sealed seal_header(const std::vector<std::pair<std::string, std::string>>& passwords,
                   const std::vector<std::pair<std::string, std::string>>& codes = {}) {
    CountingRandom random(7);
    auto data_key = keys::SecretKey::random(random);
    Sealed out{sample_header(), Bytes(data_key->bytes().begin(), data_key->bytes().end())};
    out.header.key_encryptors.clear();
    for (const auto& [id, pw] : passwords) {
        // The cheap 64 KiB would fail validate_for_write, but seal makes that check and this call
        // does not, so quick entries can be made here.
        auto e = envelope::new_password_encryptor(random, id, pw, cheap, *data_key, out.header.data.file_id);
        EXPECT_TRUE(e) << e.error();
        out.header.key_encryptors.push_back(*e);
    }
    for (const auto& [id, code] : codes) {
        auto bytes = envelope::parse_recovery_code(code);
        // A recovery code's key comes from HKDF over the file id, the code's bytes and a label,
        // without Argon2. This entry is built by hand and has to match what unlock derives, or no
        // code would open it.
        auto kek = keys::hkdf_sha256(out.header.data.file_id, *bytes, {labels::RECOVERY_KEK});
        header::RecoveryCodeEncryptor r{id, {}, {}};
        random.fill(r.wrap_nonce).value();
        r.wrapped_key =
            envelope::wrap(*kek, r.wrap_nonce, envelope::wrap_aad("recovery-code", out.header.data.file_id), *data_key);
        out.header.key_encryptors.push_back({r});
    }
    auto file_keys = keys::FileKeys::derive(data_key->clone(), out.header.data.file_id);
    // Computed after the last entry is added, because the MAC covers the entries as well as the
    // data section.
    out.header.mac = envelope::header_mac(*file_keys, out.header);
    return out;
}

// Gives the id of the entry that opened, marked with "id " to keep it apart from an error code, or
// else the error's report.
std::string unlocked_id(const EncryptionHeader& h, Credential c) {
    auto r = envelope::unlock(h, c);
    return r ? "id " + r->encryptor_id : r.error().report();
}

const std::string CODE_A = "000G40R40M30E209185GR38E1W8124GK";
const std::string CODE_B = "7ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ";

TEST(Unlock, FindsTheEntryTheCredentialOpens) {
    auto one = seal_header({{"pw1", "секрет"}});
    auto two = seal_header({{"first", "alpha"}, {"second", "beta"}});
    auto codes = seal_header({{"pw1", "alpha"}}, {{"rc1", CODE_B}, {"rc2", CODE_A}});
    auto only_codes = seal_header({}, {{"rc1", CODE_A}});
    struct Case {
        std::string name;
        const EncryptionHeader& header;
        Credential::Kind kind;
        std::string text;
        std::string expected;
    };
    const auto P = Credential::Kind::Password;
    const auto R = Credential::Kind::RecoveryCode;
    // The cases also fix the order of checks. A malformed code is reported as wrong even where the
    // header holds only passwords, so the code is parsed first. An empty password gives
    // CRYPTO_NO_ENCRYPTOR when there is no password entry, so the search for a fitting kind comes
    // before the test for emptiness. The code starting with Z is well formed and fails only at
    // unwrapping.
    std::vector<Case> cases = {
        {"right password", one.header, P, "секрет", "id pw1"},
        {"wrong password", one.header, P, "секреТ", "CRYPTO_WRONG_PASSWORD"},
        {"empty password", one.header, P, "", "CRYPTO_EMPTY_PASSWORD"},
        {"second of two entries", two.header, P, "beta", "id second"},
        {"first of two entries", two.header, P, "alpha", "id first"},
        {"recovery code", codes.header, R, "000g-40r4-0m30-e209-185g-r38e-1w81-24gk", "id rc2"},
        {"recovery code among passwords only", one.header, R, CODE_A, "CRYPTO_NO_ENCRYPTOR"},
        {"malformed recovery code", one.header, R, "U", "CRYPTO_WRONG_RECOVERY_CODE"},
        {"wrong recovery code", codes.header, R, "Z" + CODE_A.substr(1), "CRYPTO_WRONG_RECOVERY_CODE"},
        {"password with no password entry", only_codes.header, P, "", "CRYPTO_NO_ENCRYPTOR"},
    };
    for (const auto& c : cases) EXPECT_EQ(unlocked_id(c.header, {c.kind, c.text}), c.expected) << c.name;
}

// Sealing composed and unlocking decomposed shows that unlock normalises; the reverse shows that
// sealing does. The two spellings differ in bytes, 5 against 7.
TEST(Unlock, NormalisesBothSidesToNfc) {
    const std::string composed = "\xC3\xA9t\xC3\xA9";      // été
    const std::string decomposed = "e\xCC\x81te\xCC\x81";  // e + combining acute
    auto sealed = seal_header({{"pw1", composed}});
    EXPECT_EQ(unlocked_id(sealed.header, Credential::password(decomposed)), "id pw1");
    auto sealed_decomposed = seal_header({{"pw1", decomposed}});
    EXPECT_EQ(unlocked_id(sealed_decomposed.header, Credential::password(composed)), "id pw1");
}

// None of the edits touches the password entry or the file id, so the data key still unwraps with
// the right password and it is the MAC check that refuses. A changed file id would fail earlier,
// at unwrapping, as the id is part of the wrap's additional data.
TEST(Unlock, AnyChangeToTheHeaderIsTampering) {
    auto sealed = seal_header({{"pw1", "pw"}});
    std::vector<std::pair<std::string, std::function<void(EncryptionHeader&)>>> edits = {
        {"package digest", [](auto& h) { h.data.package_sha256[0] ^= 1; }},
        {"inner media type", [](auto& h) { h.inner_mime = "application/vnd.quobrix.write-template"; }},
        {"plain size and chunks", [](auto& h) { h.data.plain_size += 1; }},
        {"chunk size", [](auto& h) { h.data.chunk_size = 4096; }},
        {"nonce prefix", [](auto& h) { h.data.nonce_prefix[6] ^= 1; }},
        {"other encryptor added",
         [](auto& h) {
             h.key_encryptors.push_back({header::OtherEncryptor{"token", {}}});
         }},
        {"mac", [](auto& h) { h.mac[31] ^= 1; }},
    };
    for (auto& [name, edit] : edits) {
        auto h = sealed.header;
        edit(h);
        EXPECT_EQ(unlocked_id(h, Credential::password("pw")), "CRYPTO_HEADER_TAMPERED") << name;
    }
    // Attribute order in the text is not part of what the MAC covers.
    auto text = sealed.header.to_xml();
    auto at = text.find(" kdf=\"argon2id\"");
    // 15 is the length of the attribute with its leading space. It goes back in at the end of the
    // same element, so the order alone changes.
    text.erase(at, 15);
    text.insert(text.find("/>\n  </m:key-encryptors>"), " kdf=\"argon2id\"");
    auto reordered = EncryptionHeader::from_xml(tavrinel_cipher::bytes_of(text));
    ASSERT_TRUE(reordered) << reordered.error();
    EXPECT_EQ(unlocked_id(*reordered, Credential::password("pw")), "id pw1");
}

TEST(Unlock, RefusesACostlyHeaderBeforeDerivingAnything) {
    auto sealed = seal_header({{"pw1", "pw"}});
    auto costly = std::get<header::PasswordEncryptor>(sealed.header.key_encryptors[0].value);
    // Each entry by itself is within the limits: 1 GiB is exactly the cap and 16 passes the
    // highest count. Only the sum over the 32 entries is too much.
    costly.params = {1048576, 16, 4};
    auto h = sealed.header;
    h.key_encryptors.clear();
    for (int i = 0; i < 32; ++i) {
        costly.id = "pw" + std::to_string(i);
        h.key_encryptors.push_back({costly});
    }
    // The time bound shows that the sum is checked before the first derivation, as 32 of this size
    // would take far longer.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(unlocked_id(h, Credential::password("pw")),
              "CRYPTO_LIMITS: argon2 work of all key encryptors over the limit");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // An entry over the memory cap costs nothing: it is refused when reached.
    auto over = costly;
    over.params = {1048577, 16, 4};
    h.key_encryptors = {sealed.header.key_encryptors[0], {over}};
    h.key_encryptors[0] = sealed.header.key_encryptors[0];
    // The first entry is affordable and is tried, but the password does not fit; the second is one
    // KiB over the cap and ends the search with its own error. The 18 characters are the code with
    // its colon.
    EXPECT_EQ(unlocked_id(h, Credential::password("wrong")).substr(0, 18), "CRYPTO_KDF_MEMORY:");
}

TEST(Envelope, RandomSourceFailures) {
    FailingRandom failing;
    EXPECT_EQ(text_of(keys::SecretKey::random(failing)), "CRYPTO_RANDOM");
    CountingRandom random;
    auto key = keys::SecretKey::random(random);
    // The key comes from the working source, so the failure arises in the encryptor's own draws.
    // The empty password is then tried with the working source to keep the two causes apart.
    EXPECT_EQ(text_of(envelope::new_password_encryptor(failing, "pw1", "pw", cheap, *key, {})), "CRYPTO_RANDOM");
    EXPECT_EQ(text_of(envelope::new_password_encryptor(random, "pw1", "", cheap, *key, {})), "CRYPTO_EMPTY_PASSWORD");
}

TEST(Envelope, MediaTypeRoundTrip) {
    auto h = sample_header();
    // This is the state in which seal makes the check: no entries yet, zero bytes and one chunk.
    // The reader refuses a header without entries, so the check has to cope with their absence.
    h.key_encryptors.clear();
    h.data.plain_size = 0;
    h.data.chunks = 1;
    EXPECT_EQ(text_of(envelope::validate_mime_via_roundtrip(h)), "ok");
    h.inner_mime = "application/vnd.quobrix.encrypted";
    EXPECT_EQ(text_of(envelope::validate_mime_via_roundtrip(h)), "CRYPTO_HEADER_SYNTAX: inner-mime: nested encryption");
}

TEST(CryptoError, ReportForms) {
    using error::CryptoError;
    using K = CryptoError::Kind;
    // A report is the code and then the English detail where there is one; the Russian half is
    // dropped, as the disk case shows. The memory error gives both languages, with KiB turned into
    // MiB: 2097152 / 1024 = 2048.
    std::vector<std::pair<CryptoError, std::string>> cases = {
        {CryptoError::of(K::Io, "диск", "disk"), "CRYPTO_IO: disk"},
        {CryptoError::of(K::HeaderTooLarge), "CRYPTO_HEADER_TOO_LARGE"},
        {CryptoError::of(K::WrongPassword), "CRYPTO_WRONG_PASSWORD"},
        {CryptoError::of(K::NoEncryptor), "CRYPTO_NO_ENCRYPTOR"},
        {CryptoError::of(K::HeaderTampered), "CRYPTO_HEADER_TAMPERED"},
        {CryptoError::of(K::Random), "CRYPTO_RANDOM"},
        {CryptoError::of(K::Kdf, error::texts::HKDF_LENGTH), "CRYPTO_KDF: HKDF expand length"},
        {CryptoError::kdf_memory(2097152, 1048576),
         "CRYPTO_KDF_MEMORY: пароль файла требует 2048 МиБ памяти, разрешено 1024 МиБ / the password needs 2048 MiB "
         "of memory, the limit is 1024 MiB"},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(e.report(), text);
}

// What a person reads: both languages, the detail after each headline, and
// no code.
TEST(CryptoError, DisplayForms) {
    using error::CryptoError;
    using K = CryptoError::Kind;
    // A detail given as one text in both languages is split at the slash, so each half follows the
    // headline in its own language.
    std::vector<std::pair<CryptoError, std::string>> cases = {
        {CryptoError::of(K::WrongPassword), "неверный пароль / wrong password"},
        {CryptoError::of(K::EmptyPassword), "пустой пароль / empty password"},
        {CryptoError::corrupted(error::texts::CHUNK_FORGED),
         "зашифрованные данные повреждены: блок не прошёл проверку подлинности / encrypted data damaged: chunk "
         "authentication failed"},
        {CryptoError::syntax("нет @salt", "missing @salt"),
         "заголовок шифрования повреждён: нет @salt / broken encryption header: missing @salt"},
        {CryptoError::of_bilingual(K::Kdf, "неверные параметры Argon2 / bad Argon2 parameters"),
         "ошибка вывода ключа: неверные параметры Argon2 / key derivation failed: bad Argon2 parameters"},
        {CryptoError::kdf_memory(2097152, 1048576),
         "пароль файла требует 2048 МиБ памяти, разрешено 1024 МиБ / the password needs 2048 MiB of memory, the "
         "limit is 1024 MiB"},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(e.display(), text);
    // Runs through the numeric values up to KdfMemory; a kind placed after it would not be
    // covered.
    for (int k = 0; k <= static_cast<int>(K::KdfMemory); ++k) {
        auto text = CryptoError::of(static_cast<K>(k), "д", "d").display();
        EXPECT_EQ(text.find("CRYPTO_"), std::string::npos) << text;
        EXPECT_NE(text.find(" / "), std::string::npos) << text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
