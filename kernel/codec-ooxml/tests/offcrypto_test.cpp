/*
 * Exercises the encryption of office packages in both directions: files from independent
 * encryptors are decrypted here, and files written here are opened by independent readers. Most
 * fault tests follow one path: a small encrypted file is split into its two streams, one detail is
 * changed, the compound file is rebuilt and decrypt must return one exact error. The generated
 * files are cached for the whole run and shared between tests, which therefore edit copies. Tests
 * that need the outside tools begin with a check that these are installed; the others rely on
 * files built in place or stored with the test data.
 */
#include "codec-ooxml/offcrypto.h"

#include "references.h"
#include "tavrinel-archive/cfb.h"
#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-cipher/platform.h"
#include "tavrinel-xml/parser.h"
#include "testing/reference.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include <functional>
#include <map>

namespace TAVRINEL_FILE_LOCAL {

using namespace offcrypto_test;
using namespace codec_ooxml::offcrypto;
using Kind = OffCryptoError::Kind;
using tavrinel_archive::cfb::Cfb;
using tavrinel_archive::cfb_write::CfbWriter;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

std::string hex(std::span<const uint8_t> b) {
    // The high four bits come first, so the byte 0x0A reads "0a".
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t v : b) out += {digits[v >> 4], digits[v & 15]};
    return out;
}

OffCryptoError corrupt(std::string detail) {
    return {Kind::Corrupt, std::move(detail)};
}
OffCryptoError unsupported(std::string detail) {
    return {Kind::Unsupported, std::move(detail)};
}
// Errors are compared whole, detail included, so these two also require that the detail is empty.
const OffCryptoError WRONG_PASSWORD{Kind::WrongPassword};
const OffCryptoError NOT_ENCRYPTED{Kind::NotEncrypted};
const std::string INTEGRITY = "проверка целостности данных не пройдена / data integrity check failed";

// The two streams of an encrypted file, and the file rebuilt from them.
struct Streams {
    // Starts with eight bytes that hold the version and flags. After them comes the XML descriptor
    // in an agile file, or a binary header in a standard one.
    Bytes info;
    // Starts with the size of the plain package in eight bytes, low byte first; the cipher text
    // follows.
    Bytes package;

    // Takes the file apart into copies, so a test can change them without touching the cached
    // file. The check is a non-fatal one because a fatal one can't be used in a function that
    // returns a value.
    static Streams of(const Bytes& file) {
        auto cfb = Cfb::open(file);
        EXPECT_TRUE(cfb.has_value());
        return {cfb->stream("EncryptionInfo")->value(), cfb->stream("EncryptedPackage")->value()};
    }
    // Meaningful for agile files, and needs a stream of at least eight bytes.
    std::string descriptor() const { return std::string(info.begin() + 8, info.end()); }
    void set_descriptor(const std::string& xml) {
        // Keeps the version and flags and replaces everything after them, so an edited descriptor
        // is still read as agile.
        info.resize(8);
        info.insert(info.end(), xml.begin(), xml.end());
    }
    Bytes file() const {
        // Builds a new compound file around the streams. Its sector tables fit the changed
        // lengths, so an error from decrypt comes from the edit and not from a damaged container.
        CfbWriter w;
        w.add("EncryptionInfo", info);
        w.add("EncryptedPackage", package);
        return std::move(w).finish();
    }
};

void set32(Bytes& b, size_t at, uint32_t v) {
    // Writes the low byte first: 0x6801 becomes 01 68 00 00. The four bytes must already exist, as
    // nothing is resized.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Replaces the first `from` at or after `anchor` (from the start when the
// anchor is empty).
std::string edit(std::string text, std::string_view anchor, std::string_view from, std::string_view to) {
    // The anchor picks one of several equal texts. "SHA512" stands in the data element and in the
    // password key, so an edit of the latter starts its search at "<p:encryptedKey".
    size_t start = anchor.empty() ? 0 : text.find(anchor);
    size_t at = text.find(from, start == std::string::npos ? 0 : start);
    // A missing anchor fails the test even if the text is found elsewhere. Without this an edit
    // that no longer matches would return the text unchanged, and the test would go on with an
    // intact file.
    if (start == std::string::npos || at == std::string::npos)
        ADD_FAILURE() << "no " << from << " after " << anchor;
    else
        text.replace(at, from.size(), to);
    return text;
}

// Where the value of the first attribute `name` at or after `from` lies.
std::pair<size_t, size_t> value_span(const std::string& xml, std::string_view name, size_t from = 0) {
    // The leading space makes the name match whole, not as the tail of a longer attribute name.
    const std::string key = " " + std::string(name) + "=\"";
    const size_t at = xml.find(key, from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no attribute " << name;
        // An empty span at the start lets the callers carry on after the recorded failure without
        // reading out of range.
        return {0, 0};
    }
    const size_t begin = at + key.size();
    // The end is the position of the closing quote, so the value is the half-open range between
    // the two.
    return {begin, xml.find('"', begin)};
}

std::string value_of(const std::string& xml, std::string_view name) {
    auto [begin, end] = value_span(xml, name);
    return xml.substr(begin, end - begin);
}

std::string with_value(std::string xml, std::string_view name, std::string_view value) {
    // Works on its own copy of the text and replaces the first attribute of that name, keeping the
    // quotes.
    auto [begin, end] = value_span(xml, name);
    return xml.replace(begin, end - begin, value);
}

// Files made once per run by the independent encryptors, keyed by a label.
const Bytes& reference_file(const std::string& label, const std::string& command, const std::string& package,
                            const std::string& arg, const std::string& extra = "") {
    // The label alone is the key, so a label must go with the same command and arguments wherever
    // it is used. Entries of a map don't move when others are added, so the returned references
    // stay valid for the rest of the run.
    static std::map<std::string, Bytes> made;
    auto it = made.find(label);
    if (it == made.end()) {
        auto out = node_reference(command, test_data(package), arg, extra);
        EXPECT_TRUE(out.has_value()) << label;
        // A failed generator leaves an empty file under its label, so the tool isn't started again
        // for each later use.
        it = made.emplace(label, out.value_or(Bytes{})).first;
    }
    return it->second;
}

// A small agile file from the independent generator: SHA-512, few spins.
const Bytes& quick_agile(bool integrity = true) {
    // The two variants need different labels, or the second request would get the first one's
    // file. Fifty spins keep each password check short, which matters because the fault tables
    // decrypt once per row.
    return integrity
               ? reference_file("quick", "agile", "plain.docx",
                                R"({"password":"pw","keyHash":"SHA512","dataHash":"SHA512","spins":50,"keyBits":256})")
               : reference_file(
                     "quick-bare", "agile", "plain.docx",
                     R"({"password":"pw","keyHash":"SHA512","dataHash":"SHA512","spins":50,"keyBits":256,"integrity":false})");
}

const Bytes& quick_standard() {
    // Serves as the base file of the standard-format fault tests, which expect the text of
    // plain.xlsx back when they succeed.
    return reference_file("standard-128", "standard", "plain.xlsx", R"({"password":"pw","keyBits":128,"major":3})");
}

TEST(OffCryptoError, DisplayTexts) {
    // A detail is placed between the Russian and the English wording. Kinds without one show just
    // the two fixed texts.
    const struct {
        OffCryptoError error;
        std::string text;
    } rows[] = {
        {NOT_ENCRYPTED, "документ не зашифрован / not an encrypted document"},
        {WRONG_PASSWORD, "неверный пароль / wrong password"},
        {unsupported("версия / version 3.3"),
         "шифрование не поддержано: версия / version 3.3 / unsupported encryption"},
        {corrupt("Base64"), "повреждённое шифрование: Base64 / corrupt encryption data"},
        {OffCryptoError{OffCryptoError::Kind::Cancelled}, "открытие отменено / opening cancelled"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.error.display(), row.text);
}

TEST(Hash, NamesSelectTheAlgorithm) {
    // Names match in any case and with or without the hyphen, but nothing else is forgiven: a
    // space inside or after the name, a family name such as "SHA-2" and "SHA3-256" all give no
    // algorithm.
    const struct {
        std::string_view name;
        std::optional<Hash::Kind> kind;
    } rows[] = {
        {"SHA1", Hash::Sha1},     {"sha-1", Hash::Sha1},     {"SHA256", Hash::Sha256},   {"Sha-256", Hash::Sha256},
        {"sha384", Hash::Sha384}, {"SHA-384", Hash::Sha384}, {"SHA512", Hash::Sha512},   {"sha-512", Hash::Sha512},
        {"", std::nullopt},       {"SHA", std::nullopt},     {"SHA-2", std::nullopt},    {"MD5", std::nullopt},
        {"SHA 1", std::nullopt},  {"SHA1 ", std::nullopt},   {"SHA3-256", std::nullopt},
    };
    for (const auto& row : rows) {
        auto hash = Hash::from_name(row.name);
        // Stops here when just one side has a value, before either is dereferenced.
        ASSERT_EQ(hash.has_value(), row.kind.has_value()) << row.name;
        if (hash) {
            EXPECT_EQ(hash->kind, *row.kind) << row.name;
        }
    }
}

TEST(Hash, DigestsOfJoinedParts) {
    // FIPS 180-4 digests of "abc", given as "a" + "" + "bc".
    const struct {
        Hash hash;
        std::string digest;
    } rows[] = {
        {Hash::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Hash::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Hash::Sha384,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {Hash::Sha512,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    // The parts are hashed as if joined, so where the cuts fall, and the empty part between them,
    // must not change the digest.
    const Bytes a = bytes("a"), bc = bytes("bc");
    for (const auto& row : rows) {
        Digest d = row.hash.of({a, {}, bc});
        // The digest must report the length of its own algorithm, since the view that is compared
        // next depends on it.
        EXPECT_EQ(d.size, row.hash.size());
        EXPECT_EQ(hex(d.view()), row.digest);
    }
}

TEST(Helpers, FitCutsOrPadsWith36) {
    // The result has exactly the asked length: longer input loses its tail, shorter input is
    // filled up with the byte 0x36. Empty input gives nothing but filler, and length 0 gives
    // nothing.
    const struct {
        Bytes in;
        size_t length;
        Bytes out;
    } rows[] = {
        {{1, 2, 3}, 2, {1, 2}}, {{1, 2, 3}, 3, {1, 2, 3}}, {{1, 2, 3}, 5, {1, 2, 3, 0x36, 0x36}}, {{}, 2, {0x36, 0x36}},
        {{1}, 0, {}},
    };
    for (const auto& row : rows) EXPECT_EQ(fit(row.in, row.length), row.out);
}

TEST(Helpers, Utf16LittleEndianWithoutTerminator) {
    // Each unit is written low byte first, so U+044F becomes 4F 04. For U+1D11E, subtracting
    // 0x10000 leaves 0xD11E; its upper part 0x34 gives D834 and its lower ten bits 0x11E give
    // DD1E.
    const struct {
        std::string text;
        Bytes out;
    } rows[] = {
        {"", {}},
        {"pw", {'p', 0, 'w', 0}},
        {"я", {0x4F, 0x04}},
        {"\xF0\x9D\x84\x9E", {0x34, 0xD8, 0x1E, 0xDD}},  // U+1D11E as a surrogate pair
    };
    for (const auto& row : rows) EXPECT_EQ(utf16(row.text), row.out) << row.text;
}

TEST(Helpers, FindTakesTheLastSiblingFirst) {
    auto root =
        tavrinel_xml::parse(R"(<r xmlns:q="urn:q"><a id="1"><k id="deep"/></a><q:k id="2"/><b><k id="3"/></b></r>)");
    ASSERT_TRUE(root);
    // The search enters the last child before it looks at earlier siblings, so "k" yields id 3
    // inside b, not id 2 beside it or the deep one in a. The root itself can match as well; it has
    // no id, hence the empty optional. The certificate rows further down depend on this order.
    const struct {
        std::string_view local;
        std::optional<std::string_view> id;
    } rows[] = {
        {"k", "3"},  // inside the last child before the earlier siblings
        {"a", "1"},
        {"r", std::nullopt},
        {"none", std::nullopt},
    };
    for (const auto& row : rows) {
        const tavrinel_xml::Element* e = find(*root, row.local);
        if (row.local == "none") {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << row.local;
        EXPECT_EQ(e->attr("id"), row.id) << row.local;
    }
}

TEST(Helpers, ErrorsOfAttrB64AndAes) {
    tavrinel_xml::Element e("x");
    EXPECT_EQ(attr(e, "spinCount").error(), corrupt("нет атрибута / no attribute spinCount"));
    // Four characters already make three whole bytes, so the padding sign after them is an error,
    // while white space around the text is ignored.
    EXPECT_EQ(b64("QUJD=").error(), corrupt("Base64"));
    EXPECT_EQ(*b64(" QUJD\r\n"), bytes("ABC"));
    const Bytes key15(15, 1);
    // The key width is reported in bits, 15 * 8 = 120. A key of 24 bytes, 192 bits, is accepted.
    EXPECT_EQ(aes(key15).error(), unsupported("ключ 120 бит / 120-bit key"));
    EXPECT_TRUE(aes(Bytes(24, 1)).has_value());
}

TEST(Detection, TellsPackagesCompoundFilesAndGarbageApart) {
    // A compound file of another kind must count as not encrypted, so the container alone is not
    // enough for detection.
    CfbWriter other;
    other.add("WordDocument", Bytes(600, 7));
    const Bytes other_compound = std::move(other).finish();
    CfbWriter lower;
    // Stream names are found in any case. This file has just the first stream, so it counts as
    // encrypted, and opening it then reports the missing package.
    lower.add("encryptioninfo", Bytes(8, 0));
    const Bytes lower_case = std::move(lower).finish();
    const Bytes encrypted = test_data("../../../tavrinel-archive/tests/data/encrypted.docx");

    const struct {
        std::string name;
        Bytes file;
        bool encrypted;
        std::optional<OffCryptoError> error;
    } rows[] = {
        {"plain package", test_data("plain.docx"), false, NOT_ENCRYPTED},
        {"encrypted package", encrypted, true, WRONG_PASSWORD},
        {"other compound file", other_compound, false, NOT_ENCRYPTED},
        {"garbage", bytes("not a document at all"), false, NOT_ENCRYPTED},
        {"empty", {}, false, NOT_ENCRYPTED},
        {"stream name in other case", lower_case, true, corrupt("нет EncryptedPackage / no EncryptedPackage")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_encrypted(row.file), row.encrypted) << row.name;
        // The password is wrong on purpose: input that isn't encrypted must be named as such
        // before any password matters, and a real encrypted file must report the password.
        EXPECT_EQ(decrypt(row.file, "wrong").error(), row.error) << row.name;
    }
}

// Files of the independent encryptors open to the original package, and a
// wrong password is told apart from damage.
TEST(Decrypt, FilesOfOtherEncryptors) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    // The rows vary format, key width, hash and password. The key and data hashes differ in some,
    // so mixing up the two would show, and two passwords hold a character outside the basic plane,
    // which needs a surrogate pair.
    const struct {
        std::string label, command, package, arg, extra, password;
    } rows[] = {
        {"officecrypto agile docx", "officecrypto-encrypt", "plain.docx", "secret", "", "secret"},
        {"officecrypto agile xlsx", "officecrypto-encrypt", "plain.xlsx", "пароль\xF0\x9D\x84\x9E", "",
         "пароль\xF0\x9D\x84\x9E"},
        {"officecrypto standard docx", "officecrypto-encrypt", "plain.docx", "secret", "standard", "secret"},
        {"officecrypto standard xlsx", "officecrypto-encrypt", "plain.xlsx", "secret", "standard", "secret"},
        {"xlsx-populate agile", "populate-encrypt", "plain.xlsx", "Secret 1", "", "Secret 1"},
        {"agile SHA-1 AES-128", "agile", "plain.docx",
         R"({"password":"pw","keyHash":"SHA-1","dataHash":"sha1","spins":1000,"keyBits":128})", "", "pw"},
        {"agile SHA-256 key, SHA-384 data, AES-192", "agile", "plain.xlsx",
         R"({"password":"pw","keyHash":"sha256","dataHash":"SHA-384","spins":1000,"keyBits":192})", "", "pw"},
        {"agile SHA384 AES-256", "agile", "plain.docx",
         R"({"password":"pw","keyHash":"SHA384","dataHash":"SHA512","spins":1000,"keyBits":256})", "", "pw"},
        {"agile empty password", "agile", "plain.docx",
         R"({"password":"","keyHash":"SHA512","dataHash":"SHA512","spins":1000,"keyBits":256})", "", ""},
        {"standard 2.2 AES-192", "standard", "plain.docx", R"({"password":"pw","keyBits":192,"major":2})", "", "pw"},
        {"standard 4.2 AES-256", "standard", "plain.xlsx", R"({"password":"pw","keyBits":256,"major":4})", "", "pw"},
        {"standard empty password", "standard", "plain.xlsx", R"({"password":"","keyBits":128,"major":3})", "", ""},
    };
    for (const auto& row : rows) {
        const Bytes& file = reference_file(row.label, row.command, row.package, row.arg, row.extra);
        EXPECT_TRUE(is_encrypted(file)) << row.label;
        auto plain = decrypt(file, row.password);
        ASSERT_TRUE(plain.has_value()) << row.label << ": " << plain.error();
        // Compared with the original file byte by byte, so padding left at the end would fail as
        // well.
        EXPECT_EQ(*plain, test_data(row.package)) << row.label;
        // Adding a character gives a wrong password in every row, the empty one included, where it
        // becomes "x".
        EXPECT_EQ(decrypt(file, row.password + "x").error(), WRONG_PASSWORD) << row.label;
    }
}

TEST(Decrypt, EmptyPasswordIsNotAnyPassword) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    // The label and arguments match those of the quick agile file, so both get the same cached
    // entry.
    const Bytes& file =
        reference_file("quick", "agile", "plain.docx",
                       R"({"password":"pw","keyHash":"SHA512","dataHash":"SHA512","spins":50,"keyBits":256})");
    EXPECT_EQ(decrypt(file, "").error(), WRONG_PASSWORD);
    // Passwords are compared with their case.
    EXPECT_EQ(decrypt(file, "PW").error(), WRONG_PASSWORD);
}

// Edits of the agile descriptor, each opened with the right password.
TEST(Decrypt, AgileDescriptorFaults) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    const Streams base = Streams::of(quick_agile());
    const std::string xml = base.descriptor();
    // Anchor for edits meant for the password key, since the data element before it carries
    // attributes of the same names.
    const std::string key = "<p:encryptedKey";
    // Has the local name of the password key but none of its cipher attributes, so picking it by
    // mistake shows as a missing cipherAlgorithm.
    const std::string cert = R"(<keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/certificate">)"
                             R"(<c:encryptedKey encryptedKeyValue="AAAA" x509Certificate="AAAA" certVerifier="AAAA"/>)"
                             "</keyEncryptor>";
    const auto keyEncryptors = [&](bool cert_first) {
        return edit(xml, "", "<keyEncryptors>", cert_first ? "<keyEncryptors>" + cert : "<keyEncryptors>");
    };
    const auto with_cert_last = edit(xml, "", "</keyEncryptors>", cert + "</keyEncryptors>");
    // The space after the name keeps the search from stopping at the enclosing "<keyEncryptors>".
    const auto password_key_start = xml.find("<keyEncryptor ");
    const auto password_key_end = xml.find("</keyEncryptor>") + std::string("</keyEncryptor>").size();
    // The password's encryptor is cut out with its closing tag and the certificate's is put in the
    // same place, so the XML stays well formed.
    const std::string cert_only = xml.substr(0, password_key_start) + cert + xml.substr(password_key_end);
    const std::string hmac_value = value_of(xml, "encryptedHmacKey");
    const size_t integrity_start = xml.find("<dataIntegrity");
    // The 2 steps over the "/>" that ends the element.
    const std::string no_integrity = xml.substr(0, integrity_start) + xml.substr(xml.find("/>", integrity_start) + 2);
    const std::u16string utf16_xml = [&] {
        std::u16string s = u"\uFEFF";
        // Widening character by character is enough because the descriptor is plain ASCII. The
        // encoding named in the declaration is changed too, so that it agrees with the bytes.
        for (char c : edit(xml, "", "UTF-8", "UTF-16")) s += static_cast<char16_t>(static_cast<unsigned char>(c));
        return s;
    }();
    // Takes the units in the byte order of the machine; the mark at the front goes through the
    // same conversion and tells the parser which order it is.
    const std::string utf16_bytes(reinterpret_cast<const char*>(utf16_xml.data()), utf16_xml.size() * 2);

    // Each row changes one thing and expects one exact error, or none. The row with ten million
    // spins also asks for a 100-bit key: 100 / 8 is 12 whole bytes, so the complaint about 96 bits
    // shows that the spin count was accepted, while 10,000,001 is refused. A certificate key
    // placed last hides the password key, and placed first it does not, which matches the
    // last-first search. Without the integrity element the file still opens.
    const struct {
        std::string name;
        std::string descriptor;
        std::optional<OffCryptoError> error;  // none: opens
    } rows[] = {
        {"unchanged", xml, std::nullopt},
        {"descriptor in UTF-16", utf16_bytes, std::nullopt},
        {"hash names in lower case", edit(edit(xml, "", "SHA512", "sha512"), key, "SHA512", "sha-512"), std::nullopt},
        {"cipher names in lower case",
         edit(edit(xml, key, "\"AES\"", "\"aes\""), key, "ChainingModeCBC", "chainingmodecbc"), std::nullopt},
        {"spin count with a plus", edit(xml, key, "spinCount=\"50\"", "spinCount=\"+50\""), std::nullopt},
        {"spin count 10,000,000 passes its check",
         edit(edit(xml, key, "spinCount=\"50\"", "spinCount=\"10000000\""), key, "keyBits=\"256\"", "keyBits=\"100\""),
         unsupported("ключ 96 бит / 96-bit key")},
        {"spin count 10,000,001", edit(xml, key, "spinCount=\"50\"", "spinCount=\"10000001\""),
         corrupt("spinCount слишком велик / spinCount too large")},
        {"spin count not a number", edit(xml, key, "spinCount=\"50\"", "spinCount=\"5x\""), corrupt("spinCount")},
        {"spin count empty", edit(xml, key, "spinCount=\"50\"", "spinCount=\"\""), corrupt("spinCount")},
        {"spin count negative", edit(xml, key, "spinCount=\"50\"", "spinCount=\"-50\""), corrupt("spinCount")},
        {"spin count past 32 bits", edit(xml, key, "spinCount=\"50\"", "spinCount=\"4294967296\""),
         corrupt("spinCount")},
        {"key bits not a number", edit(xml, key, "keyBits=\"256\"", "keyBits=\"256 \""), corrupt("keyBits")},
        {"key bits 64", edit(xml, key, "keyBits=\"256\"", "keyBits=\"64\""), unsupported("ключ 64 бит / 64-bit key")},
        {"unknown key hash", edit(xml, key, "SHA512", "SHA3"), unsupported("SHA3")},
        {"unknown data hash", edit(xml, "<keyData", "SHA512", "MD5"), unsupported("hashAlgorithm")},
        {"data cipher other than AES", edit(xml, "<keyData", "\"AES\"", "\"DES\""), unsupported("DES")},
        {"key chaining other than CBC", edit(xml, key, "ChainingModeCBC", "ChainingModeCFB"),
         unsupported("ChainingModeCFB")},
        {"no cipher chaining", edit(xml, key, "cipherChaining=\"ChainingModeCBC\"", ""),
         corrupt("нет атрибута / no attribute cipherChaining")},
        {"no salt size", edit(xml, key, "saltSize=\"16\"", ""), corrupt("нет атрибута / no attribute saltSize")},
        {"salt size not a number counts as 16", edit(xml, key, "saltSize=\"16\"", "saltSize=\"many\""), std::nullopt},
        {"salt not Base64", edit(xml, key, "saltValue=\"", "saltValue=\"!"), corrupt("Base64")},
        {"no keyData", edit(xml, "", "<keyData", "<keyDatum"), corrupt("нет keyData")},
        {"no password key encryptor", edit(xml, "", "p:encryptedKey", "p:encryptedKeys"),
         unsupported("нет ключа по паролю (сертификат?) / no password key")},
        {"certificate key only", cert_only, corrupt("нет атрибута / no attribute cipherAlgorithm")},
        {"certificate key after the password key", with_cert_last,
         corrupt("нет атрибута / no attribute cipherAlgorithm")},
        {"certificate key before the password key", keyEncryptors(true), std::nullopt},
        {"no data integrity element", no_integrity, std::nullopt},
        {"integrity value not Base64",
         edit(xml, "", "encryptedHmacValue=\"", "encryptedHmacValue=\"" + hmac_value + "x"), corrupt("Base64")},
        {"integrity value of another field", with_value(xml, "encryptedHmacValue", hmac_value), corrupt(INTEGRITY)},
        {"integrity key missing", edit(xml, "", "encryptedHmacKey=", "encryptedHmacKez="),
         corrupt("нет атрибута / no attribute encryptedHmacKey")},
    };
    for (const auto& row : rows) {
        // A fresh copy for each row, so that edits don't add up.
        Streams s = base;
        s.set_descriptor(row.descriptor);
        auto plain = decrypt(s.file(), "pw");
        if (!row.error) {
            ASSERT_TRUE(plain.has_value()) << row.name << ": " << plain.error();
            EXPECT_EQ(*plain, test_data("plain.docx")) << row.name;
        } else {
            ASSERT_FALSE(plain.has_value()) << row.name;
            EXPECT_EQ(plain.error(), *row.error) << row.name;
        }
    }
}

// The password check polls the caller's token: one set before the check, or
// while a check at the largest spin count (seconds of SHA-512) runs, ends it
// with Cancelled instead of an answer; a token nobody sets changes nothing.
TEST(Decrypt, CancelTokenStopsThePasswordCheck) {
    using tavrinel_base::CancelToken;
    // Written by this library, so the test runs without the outside tools.
    auto ours = encrypt(test_data("plain.docx"), "pw");
    ASSERT_TRUE(ours.has_value());
    Streams at_cap = Streams::of(*ours);
    // The largest count that is still accepted, a hundred times the written one. The verifier no
    // longer fits the key derived this way, so a run that ignored the token would end in a wrong
    // password, not in an opened file.
    at_cap.set_descriptor(
        edit(at_cap.descriptor(), "<p:encryptedKey", "spinCount=\"100000\"", "spinCount=\"10000000\""));
    const Bytes slow = at_cap.file();
    const OffCryptoError cancelled{OffCryptoError::Kind::Cancelled};

    CancelToken set = CancelToken::make();
    set.cancel();
    // The token is set before the call, and the right password must still not give an answer.
    EXPECT_EQ(decrypt(*ours, "pw", set).error(), cancelled);
    EXPECT_EQ(decrypt(slow, "pw", set).error(), cancelled);
    auto opened = decrypt(*ours, "pw", CancelToken::make());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(*opened, test_data("plain.docx"));

    CancelToken later = CancelToken::make();
    // The thread holds a copy of the token; cancelling the copy must reach the call that was given
    // the original.
    std::thread canceller([later] {
        // The delay lets the check get under way, so this covers polling during the spins and not
        // just at the start.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        later.cancel();
    });
    auto r = decrypt(slow, "pw", later);
    // Joined before any fatal check, because such a check returns from the test, and destroying a
    // thread that is still joinable ends the process.
    canceller.join();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), cancelled);
}

TEST(Decrypt, StandardPasswordCheckIsCancellable) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    tavrinel_base::CancelToken set = tavrinel_base::CancelToken::make();
    set.cancel();
    // The standard format has a password check of its own, which must poll the token as well. The
    // password is right, so an unpolled token would show as a value instead of an error.
    EXPECT_EQ(decrypt(quick_standard(), "pw", set).error(), OffCryptoError{OffCryptoError::Kind::Cancelled});
}

TEST(Decrypt, MalformedDescriptorNamesTheXmlFault) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    Streams s = Streams::of(quick_agile());
    // Cutting the text after 60 characters and adding a bare "<" leaves XML that can't be parsed.
    s.set_descriptor(s.descriptor().substr(0, 60) + "<");
    auto plain = decrypt(s.file(), "pw");
    ASSERT_FALSE(plain.has_value());
    EXPECT_EQ(plain.error().kind, Kind::Corrupt);
    const std::string& detail = plain.error().detail;
    // Checks the shape of the message instead of its words: a prefix, two languages and a byte
    // position, so the parser may reword its faults.
    EXPECT_TRUE(detail.starts_with("XML: ") && detail.find(" / ") != std::string::npos &&
                detail.find(" (байт / byte ") != std::string::npos && detail.ends_with(")"))
        << detail;
}

// The wrong password is reported before anything the password protects is
// examined.
TEST(Decrypt, WrongPasswordComesBeforeLaterFaults) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    Streams s = Streams::of(quick_agile());
    // With the right password this unknown hash is an unsupported file, as the descriptor table
    // shows. Here the password has to be reported first.
    s.set_descriptor(edit(s.descriptor(), "<keyData", "SHA512", "MD5"));
    // Lies past the eight size bytes, so it damages the cipher text.
    s.package[100] ^= 1;
    EXPECT_EQ(decrypt(s.file(), "nope").error(), WRONG_PASSWORD);
}

// Damage to the streams of agile and standard files.
TEST(Decrypt, StreamFaults) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    const Bytes plain_docx = test_data("plain.docx"), plain_xlsx = test_data("plain.xlsx");
    using Edit = std::function<void(Streams&)>;
    // Changes the low bytes of two 16-bit numbers, major at 0 and minor at 2, and leaves the high
    // bytes as they are, so it suits versions below 256.
    const auto version = [](uint16_t major, uint16_t minor) -> Edit {
        return [=](Streams& s) {
            s.info[0] = static_cast<uint8_t>(major);
            s.info[2] = static_cast<uint8_t>(minor);
        };
    };
    const auto stated = [](int64_t delta) -> Edit {
        return [=](Streams& s) {
            // Reads the low four of the eight size bytes. The top one is widened to unsigned
            // first, since shifting it as an int could reach the sign bit.
            const uint32_t size = s.package[0] | s.package[1] << 8 | s.package[2] << 16 | uint32_t{s.package[3]} << 24;
            // A negative delta works because the cast back to 32 bits wraps: size - 1 is stored as
            // expected.
            set32(s.package, 0, static_cast<uint32_t>(size + delta));
        };
    };
    // The integrity value covers the whole stream, so altered, cut or extended data and a changed
    // size all give the same error. Without it the stated size is held against the cipher text.
    // Padding adds at most 15 bytes, so 16 more is past the end for any package, while a smaller
    // size just yields a shorter package. The standard format has no such value, so there too a
    // smaller size goes through.
    const struct {
        std::string name;
        // A reference and not a copy, because its address later tells which plain file belongs to
        // the row.
        const Bytes& file;
        Edit change;
        std::variant<OffCryptoError, size_t> result;  // an error, or the length of the plain prefix
    } rows[] = {
        {"agile cipher text altered", quick_agile(), [](Streams& s) { s.package[5000] ^= 0x80; }, corrupt(INTEGRITY)},
        {"agile stated size altered", quick_agile(), stated(-1), corrupt(INTEGRITY)},
        {"agile cipher text cut", quick_agile(), [](Streams& s) { s.package.resize(4000); }, corrupt(INTEGRITY)},
        {"agile byte appended", quick_agile(), [](Streams& s) { s.package.push_back(0); }, corrupt(INTEGRITY)},
        {"agile without integrity, cut", quick_agile(false), [](Streams& s) { s.package.resize(4000); },
         corrupt("пакет короче заявленного / package too short")},
        {"agile without integrity, stated size past the cipher text", quick_agile(false), stated(+16),
         corrupt("пакет короче заявленного / package too short")},
        {"agile without integrity, stated size smaller", quick_agile(false), stated(-100), plain_docx.size() - 100},
        {"standard stated size larger", quick_standard(), stated(+200),
         corrupt("пакет короче заявленного / package too short")},
        {"standard stated size smaller", quick_standard(), stated(-1), plain_xlsx.size() - 1},
        {"standard cipher text cut", quick_standard(), [](Streams& s) { s.package.resize(1000); },
         corrupt("пакет короче заявленного / package too short")},
        {"short EncryptionInfo", quick_agile(), [](Streams& s) { s.info.resize(7); },
         corrupt("короткие потоки / short streams")},
        {"short EncryptedPackage", quick_standard(), [](Streams& s) { s.package.resize(7); },
         corrupt("короткие потоки / short streams")},
        {"version 3.3", quick_agile(), version(3, 3), unsupported("версия / version 3.3")},
        {"version 4.3", quick_agile(), version(4, 3), unsupported("версия / version 4.3")},
        {"version 1.1", quick_standard(), version(1, 1), unsupported("версия / version 1.1")},
        {"version 5.2", quick_standard(), version(5, 2), unsupported("версия / version 5.2")},
        {"standard read as 2.2", quick_standard(), version(2, 2), plain_xlsx.size()},
        {"standard read as 4.2", quick_standard(), version(4, 2), plain_xlsx.size()},
    };
    for (const auto& row : rows) {
        Streams s = Streams::of(row.file);
        row.change(s);
        auto plain = decrypt(s.file(), "pw");
        if (auto* error = std::get_if<OffCryptoError>(&row.result)) {
            ASSERT_FALSE(plain.has_value()) << row.name;
            EXPECT_EQ(plain.error(), *error) << row.name;
        } else {
            ASSERT_TRUE(plain.has_value()) << row.name << ": " << plain.error();
            // Comparing addresses works because the cache returns the same entry for the same
            // label on every call.
            const Bytes& whole = &row.file == &quick_standard() ? plain_xlsx : plain_docx;
            const size_t length = std::get<size_t>(row.result);
            // The result must be exactly the beginning of the original, of the length given in the
            // row.
            EXPECT_EQ(*plain, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length))) << row.name;
        }
    }
}

TEST(Decrypt, MissingPackageAndBrokenCompoundFile) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    const Streams s = Streams::of(quick_agile());
    // A well-formed compound file that lacks one stream, as opposed to the broken container built
    // next.
    CfbWriter only_info;
    only_info.add("EncryptionInfo", s.info);
    EXPECT_EQ(decrypt(std::move(only_info).finish(), "pw").error(),
              corrupt("нет EncryptedPackage / no EncryptedPackage"));

    // The package stream's first sector moved past the end of the file.
    Bytes file = s.file();
    const std::u16string name = u"EncryptedPackage";
    const std::string_view raw(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    // A directory entry begins with its name in UTF-16, so the place where the name is found is
    // the start of the entry.
    const size_t entry = std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find(raw);
    ASSERT_NE(entry, std::string_view::npos);
    // The entry holds its first sector number at offset 0x74. The new number is far beyond this
    // small file, so reading the stream has to fail with the container's own error, wrapped as
    // corrupt encryption data.
    set32(file, entry + 0x74, 0x00FFFFFF);
    EXPECT_EQ(
        decrypt(file, "pw").error(),
        corrupt("повреждённый составной файл: сектор за концом файла / sector past the end / corrupt compound file"));
}

TEST(Decrypt, StandardHeaderFaults) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    const Streams base = Streams::of(quick_standard());
    // The low half of a 32-bit field is enough for a header this small.
    const size_t s = base.info[8] | base.info[9] << 8;  // header size
    // Twelve bytes come before the header: version, flags and the header size itself. All offsets
    // into the verifier are counted from its end, so they hold for any header length.
    const size_t verifier = 12 + s;                     // SaltSize, then the 16-byte salt
    using Edit = std::function<void(Bytes&)>;
    // Cuts the stream to a given length, while the next helper overwrites one 32-bit field in
    // place.
    const auto cut = [](size_t n) -> Edit { return [=](Bytes& b) { b.resize(n); }; };
    const auto put = [](size_t at, uint32_t v) -> Edit { return [=](Bytes& b) { set32(b, at, v); }; };
    // Most cuts end one byte short of a field: verifier + 4 + 15 leaves 15 of the 16 salt bytes,
    // and verifier + 4 + 36 + 31 leaves 31 of the 32 hash bytes. The salt size of 0xFFFFFFFF must
    // be refused without overflowing the sum of offsets. A key size of 512 bits asks for 64 bytes
    // where 40 can be derived, so the error names 40 * 8 = 320 bits.
    const struct {
        std::string name;
        Edit change;
        OffCryptoError error;
    } rows[] = {
        {"no header size", cut(10), corrupt("заголовок / header")},
        {"header size 19", put(8, 19), corrupt("заголовок / header")},
        {"header past the stream", put(8, 4000), corrupt("заголовок / header")},
        {"RC4", put(20, 0x6801), unsupported("алгоритм / algorithm 0x6801 (RC4?)")},
        {"unknown hash", put(24, 0x8003), unsupported("хеш / hash 0x8003")},
        {"no salt size", cut(verifier + 3), corrupt("заголовок / header")},
        {"salt cut", cut(verifier + 4 + 15), corrupt("соль / salt")},
        {"salt size past the stream", put(verifier, 0xFFFFFFFF), corrupt("соль / salt")},
        {"verifier cut", cut(verifier + 4 + 16 + 15), corrupt("verifier")},
        {"verifier hash size cut", cut(verifier + 4 + 32 + 3), corrupt("заголовок / header")},
        {"verifier hash cut", cut(verifier + 4 + 36 + 31), corrupt("verifier hash")},
        {"verifier hash size below 20", put(verifier + 4 + 32, 19), WRONG_PASSWORD},
        {"key size past 40 bytes", put(28, 512), unsupported("ключ 320 бит / 320-bit key")},
    };
    for (const auto& row : rows) {
        // Starts from the intact streams again, so each row shows its own fault alone.
        Streams st = base;
        row.change(st.info);
        EXPECT_EQ(decrypt(st.file(), "pw").error(), row.error) << row.name;
    }
}

// The writer's output: stream layout, segment padding, round trip.
TEST(Encrypt, RoundTripsAndPadsSegments) {
    // The stream is the 8-byte size plus the data in segments of 4096, padded to whole blocks of
    // 16. So 4097 bytes take one full segment and one block, and 10000 leave 1808 after two
    // segments, which is 113 blocks and needs no padding. An empty package is just the size field.
    const struct {
        size_t size;
        size_t stream;  // "EncryptedPackage" length
    } rows[] = {
        {0, 8}, {1, 8 + 16}, {4096, 8 + 4096}, {4097, 8 + 4096 + 16}, {10000, 8 + 8192 + 1808},
    };
    for (const auto& row : rows) {
        Bytes package(row.size);
        // A running pattern, so swapped or repeated blocks within a segment would change the
        // result.
        for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31 + 5);
        auto file = encrypt(package, "pw");
        ASSERT_TRUE(file.has_value());
        auto cfb = Cfb::open(*file);
        ASSERT_TRUE(cfb);
        ASSERT_GE(cfb->entries().size(), 3u);
        // The first entry is the root, and the two streams must follow it in this order.
        EXPECT_EQ(cfb->entries()[1].name, "EncryptionInfo");
        EXPECT_EQ(cfb->entries()[2].name, "EncryptedPackage");
        const Bytes stream = cfb->stream("EncryptedPackage")->value();
        EXPECT_EQ(stream.size(), row.stream) << row.size;
        // Three bytes are enough for these sizes, all of which are below 2^24.
        EXPECT_EQ(stream[0] | stream[1] << 8 | stream[2] << 16, static_cast<int>(row.size));
        auto plain = decrypt(*file, "pw");
        ASSERT_TRUE(plain.has_value()) << plain.error();
        EXPECT_EQ(*plain, package) << row.size;
    }
}

TEST(Encrypt, PasswordsAndRandomness) {
    const Bytes package = test_data("plain.xlsx");
    // The wrong passwords are near misses: a space for nothing, another case and a missing last
    // letter.
    const struct { std::string password, other; } rows[] = {{"", " "}, {"pw", "Pw"}, {"пароль", "парол"}};
    for (const auto& row : rows) {
        auto file = encrypt(package, row.password);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(decrypt(*file, row.password).value(), package) << row.password;
        EXPECT_EQ(decrypt(*file, row.other).error(), WRONG_PASSWORD) << row.password;
    }
    // Two encryptions share only the fixed text.
    const Streams a = Streams::of(*encrypt(package, "pw")), b = Streams::of(*encrypt(package, "pw"));
    // Salts and keys are drawn anew for each file, so even the same package and password must give
    // another descriptor.
    EXPECT_NE(a.descriptor(), b.descriptor());
    size_t same = 0;
    // Skips the size field, which is equal in both files.
    for (size_t i = 8; i < a.package.size(); ++i) same += a.package[i] == b.package[i];
    // Unrelated bytes agree about once in 256 by chance. The limit is four times that, so chance
    // doesn't fail the test, but a reused key and salt would.
    EXPECT_LT(same, a.package.size() / 64);
}

TEST(Encrypt, DescriptorText) {
    const Streams s = Streams::of(*encrypt(bytes("PK"), "pw"));
    // Version 4.4 as two 16-bit numbers, then the flags 0x40 as a 32-bit one, each with the low
    // byte first.
    EXPECT_EQ(Bytes(s.info.begin(), s.info.begin() + 8), (Bytes{4, 0, 4, 0, 0x40, 0, 0, 0}));
    // The random values in document order, each with its length: salts of
    // 16 bytes, the HMAC key and value of 64, the verifier of 16, its SHA-512
    // of 64 and the package key of 32, each in whole blocks.
    const std::pair<std::string_view, size_t> random[] = {
        {"saltValue", 16},         {"encryptedHmacKey", 64},           {"encryptedHmacValue", 64},
        {"saltValue", 16},         {"encryptedVerifierHashInput", 16}, {"encryptedVerifierHashValue", 64},
        {"encryptedKeyValue", 32},
    };
    std::string text = s.descriptor();
    size_t from = 0;
    for (auto [name, size] : random) {
        auto [begin, end] = value_span(text, name, from);
        auto value = b64(text.substr(begin, end - begin));
        ASSERT_TRUE(value.has_value()) << name;
        EXPECT_EQ(value->size(), size) << name;
        // With a star in place of each random value the rest of the text is fixed and can be
        // compared whole.
        text.replace(begin, end - begin, "*");
        // The next search starts at the star, past the name just handled. This is how the second
        // saltValue is found and not the first one again.
        from = begin;
    }
    // The data element and the password key carry this same list of attributes, in this order.
    const std::string run = R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" )"
                            R"(cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";
    const std::string ns = "http://schemas.microsoft.com/office/2006/";
    // Readers differ in how strict they are, so the whole text is pinned, down to the line end
    // after the declaration and the order of the attributes.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<encryption xmlns=\"" +
                  ns + "encryption\" xmlns:p=\"" + ns + "keyEncryptor/password\" xmlns:c=\"" + ns +
                  "keyEncryptor/certificate\"><keyData " + run +
                  " saltValue=\"*\"/>"
                  "<dataIntegrity encryptedHmacKey=\"*\" encryptedHmacValue=\"*\"/>"
                  "<keyEncryptors><keyEncryptor uri=\"" +
                  ns +
                  "keyEncryptor/password\"><p:encryptedKey "
                  "spinCount=\"100000\" " +
                  run +
                  " saltValue=\"*\" encryptedVerifierHashInput=\"*\" "
                  "encryptedVerifierHashValue=\"*\" encryptedKeyValue=\"*\"/></keyEncryptor></keyEncryptors>"
                  "</encryption>");
}

TEST(Encrypt, RandomSourceFailure) {
    // The replacement is global to the process and stands for a system generator that fails.
    tavrinel_cipher::platform::set_random_source([](std::span<uint8_t>) { return false; });
    auto file = encrypt(bytes("PK"), "pw");
    // Restored before the checks, because a fatal one leaves the test at once and later tests
    // would then run without random numbers.
    tavrinel_cipher::platform::set_random_source(nullptr);
    ASSERT_FALSE(file.has_value());
    // Encryption has to stop with an error here, as salts and keys can't be made without random
    // bytes.
    EXPECT_EQ(file.error(), unsupported("генератор случайных чисел ОС недоступен / OS random generator unavailable"));
}

// Our output opens with the independent readers, and its HMAC verifies when
// they recompute it.
TEST(Encrypt, OtherReadersOpenOurFiles) {
    TAVRINEL_REQUIRE_REFERENCE(have_node_references(), "node with officecrypto-tool and xlsx-populate");
    TAVRINEL_REQUIRE_REFERENCE(have_msoffcrypto(), "msoffcrypto-tool (python3-msoffcrypto-tool)");
    // The second password has Cyrillic letters, a space and a digit, so the readers must agree on
    // the UTF-16 form of the password as well.
    const struct { std::string package, password; } rows[] = {{"plain.docx", "secret"}, {"plain.xlsx", "пароль 2"}};
    for (const auto& row : rows) {
        const Bytes package = test_data(row.package);
        const Bytes file = encrypt(package, row.password).value();
        // Three readers must each return the same package, so an error that one of them tolerates
        // can still show in another.
        EXPECT_EQ(msoffcrypto_decrypt(file, row.password), package) << row.package;
        EXPECT_EQ(node_reference("officecrypto-decrypt", file, row.password), package) << row.package;
        EXPECT_EQ(node_reference("populate-decrypt", file, row.password), package) << row.package;
        // Asked for separately, because getting the right package back doesn't show that a reader
        // compared the integrity value.
        EXPECT_EQ(node_integrity(file, row.password), "ok") << row.package;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
