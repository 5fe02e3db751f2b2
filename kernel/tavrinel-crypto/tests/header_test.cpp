/*
 * Tests the XML form of the encryption header and the canonical bytes that stand for its content.
 * Reading is tested mostly by editing one valid text, SAMPLE_XML, and comparing the outcome with
 * an exact message; writing is tested against the same text byte for byte. The canonical tests
 * check which changes alter the bytes and then rebuild the record layout by hand. Since the cases
 * find their places by searching the sample, its spacing matters to them.
 */
#include "tavrinel-crypto/header.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-crypto/header_read.h"

using namespace crypto_test;
using namespace tavrinel_crypto::header;

namespace TAVRINEL_FILE_LOCAL {

// Must match sample_header() field for field. The plain size is one byte over the chunk size, so
// the second chunk holds a single byte. One expected message quotes byte 684, so a change of
// length ahead of the m:mac element shifts it.
const std::string SAMPLE_XML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<m:encryption xmlns:m=\"urn:quobrix:core:1\" version=\"1\" inner-mime=\"application/vnd.quobrix.write\">\n"
    "  <m:data cipher=\"AES-256-GCM\" stream=\"stream-v1\" chunk-size=\"4194304\" chunks=\"2\" "
    "plain-size=\"4194305\" nonce-prefix=\"b64:AAECAwQFBg==\" file-id=\"b64:EBESExQVFhcYGRobHB0eHw==\" "
    "package-sha256=\"b64:q6urq6urq6urq6urq6urq6urq6urq6urq6urq6urq6s=\"/>\n"
    "  <m:key-encryptors>\n"
    "    <m:password id=\"pw1\" kdf=\"argon2id\" kdf-version=\"19\" memory=\"65536\" time=\"3\" parallelism=\"4\" "
    "salt=\"b64:IiIiIiIiIiIiIiIiIiIiIg==\" wrap-nonce=\"b64:MzMzMzMzMzMzMzMz\" "
    "wrapped-key=\"b64:RERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERERE\"/>\n"
    "  </m:key-encryptors>\n"
    "  <m:mac alg=\"HMAC-SHA256\" value=\"b64:VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVU=\"/>\n"
    "</m:encryption>\n";

std::string read_text(std::string_view xml) {
    auto bytes = bytes_of(xml);
    return text_of(EncryptionHeader::from_xml(bytes));
}

// Changes the first occurrence only, which is why a name used in both a start and an end tag takes
// two nested calls. Throwing on a missing text keeps a case from running on the unedited sample.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + std::string(from));
    return text.replace(at, from.size(), to);
}

TEST(EncryptionHeader, WritesTheExactTextAndReadsItBack) {
    auto h = sample_header();
    // The literal comparison also fixes attribute order, indentation and the final newline.
    EXPECT_EQ(h.to_xml(), SAMPLE_XML);
    auto back = EncryptionHeader::from_xml(bytes_of(SAMPLE_XML));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, h);
}

TEST(EncryptionHeader, RoundTripsEveryEncryptorKind) {
    auto h = sample_header();
    h.key_encryptors.push_back({RecoveryCodeEncryptor{"rc_1", {}, {}}});
    // The first value holds the five characters that XML may need escaped, and the second is
    // empty; both must come back unchanged.
    h.key_encryptors.push_back({OtherEncryptor{"hardware-token", {{"serial", "a\"<&>'b"}, {"slot", ""}}}});
    // Zero plain bytes go with one chunk, not none, or the header would not read back.
    h.data.plain_size = 0;
    h.data.chunks = 1;
    auto back = EncryptionHeader::from_xml(bytes_of(h.to_xml()));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, h);
}

struct ReadCase {
    std::string name;
    std::string xml;
    std::string expected;
};

// In the base64 cases, 24 characters without padding decode to 18 bytes, so that salt has the
// wrong length although its text is valid. In the loose bits case g becomes h: the last two
// characters carry 12 bits for one byte, and h sets one of the 4 spare bits. Refusing that leaves
// each value one spelling.
std::vector<ReadCase> read_cases() {
    const std::string& x = SAMPLE_XML;
    const std::string pw = "    <m:password id=\"pw1\"";
    // Adds a bare entry as a marker. The duplicate id case swaps it for a full copy of the
    // sample's entry, where the + 3 in the length takes in the closing slash, bracket and newline.
    std::string two_pw = replaced(x, "  </m:key-encryptors>", "    <m:password id=\"pw1\"/>\n  </m:key-encryptors>");
    // One byte over 65536. It is blank throughout, so getting the size error and not a syntax
    // error shows that the length is checked first.
    std::string big(65537, ' ');
    std::string exact = x;
    // Pads in front of the final newline to exactly 65536 bytes, the largest size accepted; blanks
    // after the root element are allowed.
    exact.insert(exact.size() - 1, 65536 - x.size(), ' ');
    std::string many;
    for (int i = 0; i < 33; ++i) many += "    <m:token" + std::to_string(i) + "/>\n";
    std::string thirty_two;
    // The sample's password entry counts as well, so 31 more make 32, the most the reader takes.
    for (int i = 0; i < 31; ++i) thirty_two += "    <m:token" + std::to_string(i) + "/>\n";
    // Syntax covers malformed or inconsistent text, including a number too large for 32 bits.
    // Unsupported is for a readable value other than the one known, and limits for sizes and costs
    // outside their allowed range.
    const std::string S = "CRYPTO_HEADER_SYNTAX: ";
    const std::string U = "CRYPTO_UNSUPPORTED: ";
    const std::string L = "CRYPTO_LIMITS: ";
    // The chunk count must be the plain size divided by the chunk size, rounded up: 4194305 / 4096
    // gives 1024 full chunks and one byte, so 1025. Argon2 values are held to the general ranges
    // only, so 8192 KiB with one pass reads although validate_for_write would refuse it. Memory of
    // 31 KiB fails because 4 lanes need 8 * 4 = 32.
    return {
        {"exactly 64 KiB", exact, "ok"},
        {"one byte over 64 KiB", big, "CRYPTO_HEADER_TOO_LARGE"},
        {"not UTF-8", replaced(x, "pw1", "pw\xff"), S + "not UTF-8"},
        {"document type", "<!DOCTYPE m:encryption>" + x, S + "DTD is not allowed"},
        {"entity declaration", replaced(x, "  <m:data", "<!ENTITY e 'x'>  <m:data"), S + "DTD is not allowed"},
        {"processing instruction", replaced(x, "  <m:data", "<?pi x?>  <m:data"), S + "unexpected markup"},
        {"CDATA", replaced(x, "  <m:data", "<![CDATA[ ]]>  <m:data"), S + "unexpected markup"},
        {"byte-order mark, comments", "\xEF\xBB\xBF" + replaced(x, "  <m:data", "<!-- c -->\n  <m:data"), "ok"},
        {"truncated", x.substr(0, x.size() - 5), S + "document is incomplete"},
        {"no root end", replaced(x, "</m:encryption>", "</m:other>"), S + "document is incomplete"},
        {"malformed", replaced(x, "<m:mac alg", "<m:mac alg alg"), S + "XML: missing '=' (byte 684)"},
        {"root in another namespace", replaced(x, "urn:quobrix:core:1", "urn:other"),
         S + "element outside the m: namespace"},
        {"other prefix for the namespace",
         replaced(replaced(replaced(replaced(replaced(replaced(replaced(replaced(x, "m:encryption", "q:encryption"),
                                                                        "m:encryption", "q:encryption"),
                                                               "xmlns:m", "xmlns:q"),
                                                      "<m:data", "<q:data"),
                                             "<m:key-encryptors", "<q:key-encryptors"),
                                    "</m:key-encryptors", "</q:key-encryptors"),
                           "<m:password", "<q:password"),
                  "<m:mac", "<q:mac"),
         "ok"},
        {"root name", replaced(replaced(x, "<m:encryption", "<m:encrypted"), "</m:encryption", "</m:encrypted"),
         S + "document is incomplete"},
        {"namespaced attribute", replaced(x, " id=\"pw1\"", " m:id=\"pw1\""), S + "namespaced attribute m:id"},
        {"long attribute value", replaced(x, "pw1", std::string(4097, 'p')), L + "attribute value too long"},
        {"children out of order",
         replaced(
             replaced(x, "  <m:mac alg=\"HMAC-SHA256\" value=\"b64:VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVU=\"/>\n",
                      ""),
             "  <m:data", "  <m:mac/>\n  <m:data"),
         S + "unexpected elements m:mac, m:data, m:key-encryptors"},
        {"no children",
         "<m:encryption xmlns:m=\"urn:quobrix:core:1\" version=\"1\" inner-mime=\"a/b\">\n</m:encryption>",
         S + "unexpected elements m:"},
        {"text in root", replaced(x, "  <m:data", "x<m:data"), S + "text content is not allowed"},
        {"child in m:data", replaced(x, "=\"/>\n  <m:key-encryptors>", "=\"><m:x/></m:data>\n  <m:key-encryptors>"),
         S + "unexpected element in m:data"},
        {"wrapper attribute", replaced(x, "<m:key-encryptors>", "<m:key-encryptors a=\"1\">"),
         S + "m:key-encryptors takes no attributes"},
        {"thirty-two encryptors", replaced(x, "  </m:key-encryptors>", thirty_two + "  </m:key-encryptors>"), "ok"},
        {"thirty-three encryptors", replaced(x, "  </m:key-encryptors>", many + "  </m:key-encryptors>"),
         L + "too many key encryptors"},
        {"encryptor in another namespace",
         replaced(x, "    <m:password", "    <q:other xmlns:q=\"urn:q\"/><m:password"),
         S + "element outside the m: namespace"},
        {"version 2", replaced(x, "version=\"1\" inner", "version=\"2\" inner"), U + "header version 2"},
        {"version missing", replaced(x, "version=\"1\" inner", "inner"), S + "m:encryption: missing @version"},
        {"unknown root attribute", replaced(x, "version=\"1\"", "version=\"1\" extra=\"\""),
         S + "m:encryption: unexpected @extra"},
        {"bad media type", replaced(x, "application/vnd.quobrix.write", "Application/X"),
         S + "inner-mime: invalid media type"},
        {"nested encryption", replaced(x, "application/vnd.quobrix.write", "application/vnd.quobrix.encrypted"),
         S + "inner-mime: nested encryption"},
        {"cipher", replaced(x, "AES-256-GCM", "AES-128-GCM"), U + "cipher"},
        {"stream", replaced(x, "stream-v1", "stream-v2"), U + "stream"},
        {"chunk size 4096", replaced(replaced(x, "4194304", "4096"), "chunks=\"2\"", "chunks=\"1025\""), "ok"},
        {"chunk size 64 MiB", replaced(replaced(x, "4194304", "67108864"), "chunks=\"2\"", "chunks=\"1\""), "ok"},
        {"chunk size 4095", replaced(x, "4194304", "4095"), L + "chunk-size outside 4 KiB..=64 MiB"},
        {"no chunks", replaced(x, "chunks=\"2\"", "chunks=\"0\""), S + "chunks does not match plain-size"},
        {"one chunk of nothing", replaced(replaced(x, "chunks=\"2\"", "chunks=\"1\""), "4194305", "0"), "ok"},
        {"leading zero", replaced(x, "memory=\"65536\"", "memory=\"065536\""), S + "memory: not a decimal number"},
        {"sign", replaced(x, "time=\"3\"", "time=\"+3\""), S + "time: not a decimal number"},
        {"2^32", replaced(x, "time=\"3\"", "time=\"4294967296\""), S + "time: out of range"},
        {"kdf", replaced(x, "argon2id", "argon2i"), U + "kdf"},
        {"kdf version", replaced(x, "kdf-version=\"19\"", "kdf-version=\"16\""), U + "kdf-version"},
        {"lanes", replaced(x, "parallelism=\"4\"", "parallelism=\"17\""), L + "argon2 parallelism outside 1..=16"},
        {"passes", replaced(x, "time=\"3\"", "time=\"0\""), L + "argon2 time outside 1..=16"},
        {"memory", replaced(x, "memory=\"65536\"", "memory=\"31\""), L + "argon2 memory outside 8*p KiB..=4 GiB"},
        {"weak but readable",
         replaced(replaced(replaced(x, "memory=\"65536\"", "memory=\"8192\""), "time=\"3\"", "time=\"1\""),
                  "parallelism=\"4\"", "parallelism=\"1\""),
         "ok"},
        {"salt of 18 bytes", replaced(x, "IiIiIiIiIiIiIiIiIiIiIg==", "IiIiIiIiIiIiIiIiIiIiIiIi"),
         S + "salt: wrong length"},
        {"salt without prefix", replaced(x, "b64:IiIi", "IiIi"), S + "salt: expected b64: prefix"},
        {"space in base64", replaced(x, "IiIiIiIiIiIi", "IiIiIiIiIi I"), S + "salt: bad base64"},
        {"loose trailing bits", replaced(x, "IiIiIiIiIiIiIiIiIiIiIg==", "IiIiIiIiIiIiIiIiIiIiIh=="),
         S + "salt: bad base64"},
        {"bad encryptor id", replaced(x, "id=\"pw1\"", "id=\"pw 1\""), S + "encryptor id: 1..64 of [A-Za-z0-9_-]"},
        {"duplicate id",
         replaced(two_pw, "    <m:password id=\"pw1\"/>",
                  std::string(x.substr(x.find(pw), x.find("/>\n  </m:key") - x.find(pw) + 3))),
         S + "duplicate encryptor id pw1"},
        {"other encryptor name with underscore", replaced(x, "    <m:password", "    <m:hw_token/><m:password"),
         S + "key encryptor: bad element name"},
        {"no encryptors", replaced(x, x.substr(x.find(pw), x.find("  </m:key-encryptors>") - x.find(pw)), ""),
         S + "no key encryptors"},
        {"mac alg", replaced(x, "HMAC-SHA256", "HMAC-SHA512"), U + "mac alg"},
        {"mac length", replaced(x, "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVU=", "VVVV"), S + "mac: wrong length"},
        {"missing salt", replaced(x, " salt=\"b64:IiIiIiIiIiIiIiIiIiIiIg==\"", ""), S + "m:password: missing @salt"},
        {"recovery entry attribute",
         replaced(x, "    <m:password", "    <m:recovery-code id=\"r\" x=\"1\"/><m:password"),
         S + "m:recovery-code: missing @wrap-nonce"},
    };
}

// The table shows that elements are matched by namespace URI and not by prefix: renaming m to q
// throughout is accepted, while another URI behind m is refused.
TEST(EncryptionHeader, ReadingRefusesWithTheExactText) {
    // EXPECT_EQ goes on after a mismatch, so one run reports all failing cases, each by its name.
    for (const auto& c : read_cases()) EXPECT_EQ(read_text(c.xml), c.expected) << c.name;
}

TEST(EncryptionHeader, CanonicalBytesIgnoreAttributeOrderButNotValues) {
    auto h = sample_header();
    h.key_encryptors.push_back({OtherEncryptor{"token", {{"b", "2"}, {"a", "1"}}}});
    auto reordered = h;
    // Index 1 is the token entry; the sample's password entry stands at 0.
    std::get<OtherEncryptor>(reordered.key_encryptors[1].value).attrs = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(h.canonical_bytes(), reordered.canonical_bytes());

    std::vector<std::pair<std::string, EncryptionHeader>> changed;
    // Each edit starts from its own copy of h, so a difference in the bytes comes from that one
    // change.
    auto change = [&](std::string name, auto edit) {
        auto copy = h;
        edit(copy);
        changed.emplace_back(std::move(name), std::move(copy));
    };
    change("inner-mime", [](auto& c) { c.inner_mime = "application/vnd.quobrix.write-template"; });
    change("chunks", [](auto& c) { c.data.chunks = 3; });
    change("digest", [](auto& c) { c.data.package_sha256[31] ^= 1; });
    change("nonce prefix", [](auto& c) { c.data.nonce_prefix[0] ^= 1; });
    change("memory", [](auto& c) { std::get<PasswordEncryptor>(c.key_encryptors[0].value).params.memory += 1; });
    change("wrapped key", [](auto& c) { std::get<PasswordEncryptor>(c.key_encryptors[0].value).wrapped_key[0] ^= 1; });
    change("other value", [](auto& c) { std::get<OtherEncryptor>(c.key_encryptors[1].value).attrs[0].second = "3"; });
    change("encryptor dropped", [](auto& c) { c.key_encryptors.pop_back(); });
    // Attributes are sorted but entries are not: their order in the list is part of the bytes.
    change("encryptors swapped", [](auto& c) { std::swap(c.key_encryptors[0], c.key_encryptors[1]); });
    for (const auto& [name, copy] : changed) EXPECT_NE(copy.canonical_bytes(), h.canonical_bytes()) << name;

    auto mac_only = h;
    // If the stored value changed these bytes, a MAC computed before it was filled in could not be
    // reproduced from the finished header.
    mac_only.mac[0] ^= 1;
    EXPECT_EQ(mac_only.canonical_bytes(), h.canonical_bytes()) << "the MAC does not cover itself";
}

// The bytes are a label, then one record each for the root, the data section and every entry. A
// record is its name, the number of attributes and the sorted name and value pairs. Texts in
// records carry a 4-byte length, high byte first, while the label has none. The lengths keep
// neighbours apart: ab with 1 cannot read the same as a with b1.
TEST(EncryptionHeader, CanonicalRecordLayout) {
    EncryptionHeader h;
    h.inner_mime = "a/b";
    h.key_encryptors.push_back({OtherEncryptor{"k", {{"ab", "1"}, {"a", ""}}}});
    auto bytes = h.canonical_bytes();
    // The values come from the header's own attribute list, so this record checks sorting and
    // framing but not how numbers or byte fields are written.
    auto data_record = [&] {
        Bytes out;
        auto put = [&](std::string_view s) {
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(s.size() >> shift));
            out.insert(out.end(), s.begin(), s.end());
        };
        auto attrs = h.data.attrs();
        std::ranges::sort(attrs);
        put("data");
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(attrs.size() >> shift));
        for (auto& [n, v] : attrs) put(n), put(v);
        return out;
    }();
    Bytes expected = bytes_of("tavrinel.kzx.header.v1");
    // Reads as length 10 and encryption, 2 attributes, length 10 and inner-mime with the 3 bytes
    // a/b, then length 7 and version with the single byte 1.
    Bytes root = {0,   0, 0,  10,  'e', 'n', 'c', 'r', 'y', 'p', 't', 'i', 'o', 'n', 0, 0, 0,  2,   0,
                  0,   0, 10, 'i', 'n', 'n', 'e', 'r', '-', 'm', 'i', 'm', 'e', 0,   0, 0, 3,  'a', '/',
                  'b', 0, 0,  0,   7,   'v', 'e', 'r', 's', 'i', 'o', 'n', 0,   0,   0, 1, '1'};
    expected.insert(expected.end(), root.begin(), root.end());
    expected.insert(expected.end(), data_record.begin(), data_record.end());
    // A proper prefix sorts first.
    Bytes other = {0, 0, 0, 1, 'k', 0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 1, '1'};
    expected.insert(expected.end(), other.begin(), other.end());
    EXPECT_EQ(bytes, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
