/*
 * Checks that an update manifest is accepted or refused for the right reason. Helpers assemble
 * manifests as JSON text from a valid base with single members changed, python3-cryptography or
 * openssl signs them with the test key, and verify judges them under one fixed policy, its
 * refusals compared by their Russian text. Because altered manifests are signed after the change,
 * a refusal in the content table comes from the content; the signature table varies the signature,
 * the key or the signed bytes instead. Version parsing, names and hex are tested without signing.
 */
#include "tavrinel-net/manifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavrinel-cipher/encodings/base64.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace manifest = tavrinel_net::manifest;

namespace TAVRINEL_FILE_LOCAL {

// The public half of tests/data/test-key.pem.
constexpr std::string_view TEST_KEY = "46e2f100a1093b1a9b64f5d1286ed5c914bcf4d20d4e88f3a1d5b7a73b23398a";
// Sixty-four hex digits, read as 32 bytes of 0xaa. It must stay above PACKAGE, which is built from
// it during static initialization in order of definition.
const std::string DIGEST(64, 'a');

// Binary mode keeps raw signature bytes unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a command started next reads the file.
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The command goes through the shell, so paths in it need quoting. True means exit status 0 only.
bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Signature files for each manifest, made by python3-cryptography at once.
std::vector<std::string> sign_all(const std::vector<std::string>& manifests) {
    tavrinel_testing::TempDir dir;
    std::string command =
        std::string("python3 '") + TAVRINEL_TEST_DATA + "/sign_manifest.py' '" + TAVRINEL_TEST_DATA + "/test-key.pem'";
    for (std::size_t i = 0; i < manifests.size(); ++i) {
        // The index in the name ties a manifest to its signature: m0 is signed into m0.sig, which
        // is read back below.
        const auto path = dir / ("m" + std::to_string(i));
        write_file(path, manifests[i]);
        command += " '" + path.string() + "'";
    }
    std::vector<std::string> out;
    // An empty result stands for a signer that could not run. Callers compare the sizes before
    // they index into it.
    if (!run(command + " 2>/dev/null")) return out;
    // Read back in input order, so signature i belongs to manifest i.
    for (std::size_t i = 0; i < manifests.size(); ++i)
        out.push_back(read_file(dir / ("m" + std::to_string(i) + ".sig")));
    return out;
}

// Builds a signature file around raw signature bytes. The defaults agree with the key in policy(),
// so a test overrides just the part it wants wrong. alg and key_id are pasted in without escaping
// and must not hold quotes or backslashes.
std::string sig_file(const std::vector<std::uint8_t>& signature, std::string_view alg = "Ed25519",
                     std::string_view key_id = "quobrix-test") {
    return "{\"alg\":\"" + std::string(alg) + "\",\"key_id\":\"" + std::string(key_id) + "\",\"sig\":\"" +
           tavrinel_cipher::base64::encode(signature) + "\"}";
}

// The reverse of sig_file: the raw bytes out of a signature file. Nothing is checked on the way,
// so the file must be valid JSON with a Base64 "sig", as the signer's output is.
std::vector<std::uint8_t> signature_of(const std::string& file) {
    const auto v = tavrinel_net::json::parse(file);
    return *tavrinel_cipher::base64::decode(*v->get("sig")->as_string());
}

using Members = std::map<std::string, std::string>;

// The one package of the base manifest. package_with relies on its members being strings or
// numbers.
const std::string PACKAGE =
    "{\"url\":\"https://updates.example/p.zip\",\"target\":\"x86_64-unknown-linux-gnu\","
    "\"kind\":\"apps-zip\",\"bytes\":10,\"sha256\":\"" +
    DIGEST + "\"}";

// The manifest of the members, each given as JSON text; "" drops one.
std::string manifest_with(const Members& changes) {
    // Sequence 5 and expiry 1001 are the lowest values that policy() still accepts, so a change by
    // one is enough for a refusal. The map writes the members in key order, whatever their order
    // here.
    Members m = {{"schema", "1"},
                 {"product", "\"quobrix\""},
                 {"channel", "\"stable\""},
                 {"version", "\"1.2.3\""},
                 {"sequence", "5"},
                 {"expires_unix", "1001"},
                 {"packages", "[" + PACKAGE + "]"},
                 {"published_at", "\"2026-12-30\""},
                 {"notes_ru", "\"Исправлено\""}};
    // Values are JSON text, not plain strings: 2 gives a number, while a string must bring its own
    // quotes.
    for (const auto& [k, v] : changes) m[k] = v;
    std::string out = "{";
    for (const auto& [k, v] : m) {
        if (v.empty()) continue;
        // A size above 1 means that a member already follows the opening brace, so a comma is due.
        // Counting by index would go wrong when the first member is dropped.
        out += (out.size() > 1 ? "," : "") + std::string("\"") + k + "\":" + v;
    }
    return out + "}";
}

// PACKAGE with one member replaced by the given JSON text, or dropped if that is empty, and
// wrapped in an array ready to be the value of "packages". The loop walks the members PACKAGE has,
// so a name it lacks changes nothing.
std::string package_with(const std::string& member, const std::string& value) {
    const auto v = tavrinel_net::json::parse(PACKAGE);
    std::string out = "{";
    for (const auto& [k, item] : *v->as_object()) {
        // Strings are quoted anew because the parser has already removed their quotes and escapes.
        // What is neither replaced nor a string is taken as a number and copied as written.
        std::string text = k == member        ? value
                           : item.as_string() ? tavrinel_net::json::quote(*item.as_string())
                                              : std::get<tavrinel_net::json::Number>(item.v).text;
        if (text.empty()) continue;
        out += (out.size() > 1 ? "," : "") + std::string("\"") + k + "\":" + text;
    }
    return "[" + out + "}]";
}

// The fixed conditions of these tests. A sequence equal to last_sequence passes and 4 does not; an
// expiry has to lie after now, so 1000 is refused and 1001 passes.
manifest::TrustPolicy policy() {
    manifest::TrustPolicy p;
    p.keys.push_back({"quobrix-test", *manifest::hex32(TEST_KEY)});
    p.allowed_hosts = {"updates.example"};
    p.last_sequence = 5;
    p.now = 1000;
    p.channel = manifest::Channel::Stable;
    return p;
}

// A fresh policy for each call, so no case can influence the next.
std::string outcome(const std::string& doc, const std::string& sig) {
    const auto r = manifest::verify(doc, sig, policy());
    return r ? "ok" : r.error().russian();
}

TEST(Manifest, SignedMessageIsThePrefixAZeroAndTheBytes) {
    const auto empty = manifest::signed_message("");
    // The prefix has 17 characters and the zero makes 18. The length is given because the zero
    // would otherwise end the literal early.
    EXPECT_EQ(std::string(empty.begin(), empty.end()), std::string("QUOBRIX-UPDATE-v1\0", 18));
    // 18 bytes of prefix and zero, and the 3 of the document.
    EXPECT_EQ(manifest::signed_message("{ }").size(), 21u);
}

// Each refusal with its Russian text, on manifests the test key signed.
TEST(Manifest, EveryRefusalWithItsText) {
    struct Case {
        const char* label;
        std::string manifest;
        std::string result;
    };
    const std::string base = manifest_with({});
    // Rows mostly change one member of the base. A wrong schema in whatever form gives the same
    // text as a foreign product, while a product of the wrong type counts as a bad field. A
    // channel in capitals is compared as it stands and reported as another channel. A package that
    // is no object is reported by its missing url. Host names match regardless of case, and the
    // explicit port 443 is accepted with https.
    const std::vector<Case> cases = {
        {"valid", base, "ok"},
        {"not JSON", "", "манифест не разобран (JSON: unexpected end at byte 0)"},
        {"broken JSON", "{\"schema\":1,}", "манифест не разобран (JSON: expected key at byte 12)"},
        {"top level not an object", "[1]", "манифест другого продукта или схемы"},
        {"schema 2", manifest_with({{"schema", "2"}}), "манифест другого продукта или схемы"},
        {"schema as text", manifest_with({{"schema", "\"1\""}}), "манифест другого продукта или схемы"},
        {"schema 1.0", manifest_with({{"schema", "1.0"}}), "манифест другого продукта или схемы"},
        {"no schema", manifest_with({{"schema", ""}}), "манифест другого продукта или схемы"},
        {"product with a capital", manifest_with({{"product", "\"Quobrix\""}}), "манифест другого продукта или схемы"},
        {"product a number", manifest_with({{"product", "1"}}), "в манифесте нет поля «product» или оно неверно"},
        {"no channel", manifest_with({{"channel", ""}}), "в манифесте нет поля «channel» или оно неверно"},
        {"channel with a capital", manifest_with({{"channel", "\"Stable\""}}),
         "манифест канала «Stable», а ожидался «stable»"},
        {"another channel", manifest_with({{"channel", "\"beta\""}}), "манифест канала «beta», а ожидался «stable»"},
        {"bad version", manifest_with({{"version", "\"1..2\""}}), "в манифесте нет поля «version» или оно неверно"},
        {"version a number", manifest_with({{"version", "1"}}), "в манифесте нет поля «version» или оно неверно"},
        {"sequence negative", manifest_with({{"sequence", "-6"}}), "в манифесте нет поля «sequence» или оно неверно"},
        {"sequence equal", manifest_with({{"sequence", "5"}}), "ok"},
        {"sequence older", manifest_with({{"sequence", "4"}}), "манифест старше уже полученного (номер 4, а был 5)"},
        {"no expiry", manifest_with({{"expires_unix", ""}}), "в манифесте нет поля «expires_unix» или оно неверно"},
        {"expires now", manifest_with({{"expires_unix", "1000"}}),
         "срок действия манифеста истёк (1000, сейчас 1000) — проверьте часы компьютера"},
        {"expires a second later", manifest_with({{"expires_unix", "1001"}}), "ok"},
        {"no packages", manifest_with({{"packages", ""}}), "в манифесте нет поля «packages» или оно неверно"},
        {"packages an object", manifest_with({{"packages", "{}"}}), "в манифесте нет поля «packages» или оно неверно"},
        {"empty packages", manifest_with({{"packages", "[]"}}), "ok"},
        {"package not an object", manifest_with({{"packages", "[1]"}}), "в манифесте нет поля «url» или оно неверно"},
        {"package over HTTP", manifest_with({{"packages", package_with("url", "\"http://updates.example/p.zip\"")}}),
         "недоверенный адрес пакета http://updates.example/p.zip"},
        {"package on another host",
         manifest_with({{"packages", package_with("url", "\"https://evil.example/p.zip\"")}}),
         "недоверенный адрес пакета https://evil.example/p.zip"},
        {"allowed host in capitals",
         manifest_with({{"packages", package_with("url", "\"https://UPDATES.example:443/p.zip\"")}}), "ok"},
        {"no target", manifest_with({{"packages", package_with("target", "")}}),
         "в манифесте нет поля «target» или оно неверно"},
        {"kind zip", manifest_with({{"packages", package_with("kind", "\"zip\"")}}),
         "в манифесте нет поля «kind» или оно неверно"},
        {"kind deb", manifest_with({{"packages", package_with("kind", "\"deb\"")}}), "ok"},
        {"bytes 0", manifest_with({{"packages", package_with("bytes", "0")}}),
         "в манифесте нет поля «bytes» или оно неверно"},
        {"sha256 of 63", manifest_with({{"packages", package_with("sha256", "\"" + std::string(63, 'a') + "\"")}}),
         "в манифесте нет поля «sha256» или оно неверно"},
        {"sha256 of 65", manifest_with({{"packages", package_with("sha256", "\"" + std::string(65, 'a') + "\"")}}),
         "в манифесте нет поля «sha256» или оно неверно"},
        {"sha256 with a plus",
         manifest_with({{"packages", package_with("sha256", "\"+" + std::string(63, 'a') + "\"")}}),
         "в манифесте нет поля «sha256» или оно неверно"},
        {"sha256 upper case", manifest_with({{"packages", package_with("sha256", "\"" + std::string(64, 'F') + "\"")}}),
         "ok"},
        {"no publication", manifest_with({{"published_at", ""}}),
         "в манифесте нет поля «published_at» или оно неверно"},
        {"no notes", manifest_with({{"notes_ru", ""}}), "ok"},
        {"notes a number", manifest_with({{"notes_ru", "3"}}), "ok"},
        {"too large", std::string(tavrinel_net::json::MAX_DOCUMENT_BYTES + 1, ' '),
         "манифест не разобран (JSON: document too large at byte 0)"},
    };
    // All rows are signed in one run of the script, the broken and oversized ones too, so that
    // each gets past the signature check and is judged by its content.
    std::vector<std::string> docs;
    for (const auto& c : cases) docs.push_back(c.manifest);
    const auto sigs = sign_all(docs);
    // Has to come before the loop, which indexes sigs by row.
    TAVRINEL_REQUIRE_REFERENCE(sigs.size() == docs.size(), "python3-cryptography");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcome(cases[i].manifest, sigs[i]), cases[i].result) << cases[i].label;

    // The accepted manifest, typed.
    const auto r = manifest::verify(base, sigs[0], policy());
    // sigs[0] fits base because the first row is the unchanged manifest.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version.display(), "1.2.3");
    EXPECT_EQ(r->sequence, 5u);
    EXPECT_EQ(r->expires, 1001u);
    EXPECT_EQ(r->notes_ru, "Исправлено");
    EXPECT_EQ(r->key_id, "quobrix-test");
    ASSERT_EQ(r->packages.size(), 1u);
    EXPECT_EQ(r->packages[0].kind, manifest::PackageKind::AppsZip);
    EXPECT_EQ(r->packages[0].bytes, 10u);
    // The digest is kept as bytes, so the leading "aa" of the text is the single byte 0xaa.
    EXPECT_EQ(r->packages[0].sha256[0], 0xaa);
    // Row 37, counted from 0, is "no notes". A row added or removed above it shifts this index,
    // which has to follow.
    const auto no_notes = manifest::verify(cases[37].manifest, sigs[37], policy());
    ASSERT_TRUE(no_notes);
    // Notes are optional: a manifest without them is accepted and shows an empty string.
    EXPECT_EQ(no_notes->notes_ru, "");
}

// Refusals of the signature itself, before the manifest is read.
TEST(Manifest, SignatureRefusals) {
    const std::string base = manifest_with({});
    // Sequence 9 would pass the policy too, so this manifest's signature is good in itself and
    // fails only when paired with base.
    const std::string other = manifest_with({{"sequence", "9"}});
    const auto sigs = sign_all({base, other});
    TAVRINEL_REQUIRE_REFERENCE(sigs.size() == 2, "python3-cryptography");
    auto sig = signature_of(sigs[0]);
    // One byte less and one more than the 64 of an Ed25519 signature. Both are still good Base64,
    // so it is the decoded length that gets them refused.
    auto short_sig = sig;
    short_sig.pop_back();
    auto long_sig = sig;
    long_sig.push_back(0);
    std::string split = sig_file(sig);
    // The searched text is 7 characters long, so the insertion lands 13 characters into the
    // Base64.
    const auto at = split.find("\"sig\":\"") + 20;
    // Inserts the JSON escape \n and two spaces, not a raw newline, which the parser refuses
    // inside a string. The Base64 decoder then meets a real line break.
    split.insert(at, "\\n  ");
    const std::string unreadable = "файл подписи не читается";
    const std::string mismatch = "подпись не совпадает с манифестом";
    struct Case {
        const char* label;
        std::string manifest, signature, result;
    };
    // The order of the checks shows in the rows. An unknown key is named although the manifest is
    // just "{", so the key is looked up before the manifest is parsed. A space before or after the
    // document changes nothing in its JSON meaning, but the signature covers the exact bytes and
    // no longer matches. An unreadable signature file gives one text whatever is wrong with it.
    const std::vector<Case> cases = {
        {"as signed", base, sigs[0], "ok"},
        {"alg in lower case", base, sig_file(sig, "ed25519"), unreadable},
        {"63 bytes", base, sig_file(short_sig), unreadable},
        {"65 bytes", base, sig_file(long_sig), unreadable},
        {"not Base64", base, "{\"alg\":\"Ed25519\",\"key_id\":\"quobrix-test\",\"sig\":\"!!\"}", unreadable},
        {"no key id", base, "{\"alg\":\"Ed25519\",\"sig\":\"" + tavrinel_cipher::base64::encode(sig) + "\"}",
         unreadable},
        {"empty object", base, "{}", unreadable},
        {"not JSON", base, "sig", unreadable},
        {"oversized signature file", base, std::string(tavrinel_net::json::MAX_DOCUMENT_BYTES + 1, ' '), unreadable},
        {"extra members and Base64 over lines", base, split.substr(0, split.size() - 1) + ",\"comment\":\"x\"}", "ok"},
        {"unknown key on a broken manifest", "{", sig_file(sig, "Ed25519", "someone"),
         "подписано неизвестным ключом «someone»"},
        {"one byte changed", base + " ", sigs[0], mismatch},
        {"whitespace inside", " " + base, sigs[0], mismatch},
        {"signature of another manifest", base, sigs[1], mismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.manifest, c.signature), c.result) << c.label;
}

// openssl signs the same message; its signature is accepted too.
TEST(Manifest, OpensslSignatureIsAccepted) {
    tavrinel_testing::TempDir dir;
    const std::string doc = manifest_with({});
    const auto message = manifest::signed_message(doc);
    // openssl must sign the prefixed message, not the bare document, because that is what verify
    // checks the signature against.
    write_file(dir / "message", std::string(message.begin(), message.end()));
    // With -rawin openssl takes the file as the message itself and not as a digest made
    // beforehand.
    const bool signed_ok =
        run("openssl pkeyutl -sign -rawin -inkey '" + std::string(TAVRINEL_TEST_DATA) + "/test-key.pem' -in '" +
            (dir / "message").string() + "' -out '" + (dir / "sig").string() + "' 2>/dev/null");
    TAVRINEL_REQUIRE_REFERENCE(signed_ok, "openssl");
    const std::string raw = read_file(dir / "sig");
    // openssl writes the bare 64 bytes, so they still have to be put into a signature file before
    // verify can take them.
    ASSERT_EQ(raw.size(), 64u);
    EXPECT_EQ(outcome(doc, sig_file(std::vector<std::uint8_t>(raw.begin(), raw.end()))), "ok");
}

TEST(Manifest, VersionParseAndOrder) {
    struct Case {
        const char* text;
        const char* shown;  // nullptr: refused
    };
    // One to four parts of one to nine digits each: 999999999 passes and the ten digits of
    // 1234567890 do not. Leading zeros are dropped, missing parts are shown as zeros up to three,
    // and a fourth part appears only when it is not zero. Signs, spaces and empty parts are
    // refused.
    const Case cases[] = {
        {"1", "1.0.0"},
        {"1.2.3.4", "1.2.3.4"},
        {"0.9.4", "0.9.4"},
        {"1.2.0.0", "1.2.0"},
        {"007.1", "7.1.0"},
        {"0", "0.0.0"},
        {"999999999", "999999999.0.0"},
        {"", nullptr},
        {"1.", nullptr},
        {"1..2", nullptr},
        {"1.2.3.4.5", nullptr},
        {"a1", nullptr},
        {" 1", nullptr},
        {"1234567890", nullptr},
        {"+1", nullptr},
        {"1.+2", nullptr},
        {".1", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = manifest::Version::parse(c.text);
        if (!c.shown) {
            EXPECT_FALSE(v) << c.text;
            continue;
        }
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->display(), c.shown) << c.text;
    }
    // Dereferenced without a check, so it is meant for texts that are known to parse.
    const auto v = [](const char* t) { return *manifest::Version::parse(t); };
    // Missing parts compare as zeros.
    EXPECT_EQ(v("1.2.0.0"), v("1.2"));
    // Parts compare as numbers; as text, 1.10 would come before 1.9.
    EXPECT_GT(v("1.10"), v("1.9"));
    EXPECT_LT(v("1.2"), v("1.2.1"));
    EXPECT_LT(v("0.9.9"), v("1"));
}

TEST(Manifest, NamesAndHex) {
    EXPECT_EQ(manifest::channel_from_name("beta"), manifest::Channel::Beta);
    // Names match exactly, capitals included.
    EXPECT_EQ(manifest::channel_from_name("Beta"), std::nullopt);
    EXPECT_EQ(manifest::name(manifest::Channel::Development), "development");
    EXPECT_EQ(manifest::kind_from_name("deb"), manifest::PackageKind::Deb);
    EXPECT_EQ(manifest::kind_from_name("zip"), std::nullopt);
    // Two digits and 62 more make the 64 that 32 bytes need. The capital A shows that either case
    // is read, and the two ends show the byte order: the first pair goes to index 0, the last to
    // 31.
    const auto h = manifest::hex32("0A" + std::string(62, 'f'));
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0], 0x0a);
    EXPECT_EQ((*h)[31], 0xff);
    // The length is right here, so the refusal is due to the letter g alone.
    EXPECT_FALSE(manifest::hex32(std::string(64, 'g')));
}

}  // namespace TAVRINEL_FILE_LOCAL
