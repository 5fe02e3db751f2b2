/*
 * Decides whether a manifest is accepted and turns it into typed data. `verify` reads the
 * signature file, finds the named key in the policy, checks the signature over `signed_message`
 * and only then parses the manifest and compares its members with the policy; `package` does the
 * same for each entry of the list. The first failure ends the work with a ManifestError, whose
 * `kind` tells which of its other fields are filled and which sentence `russian` and `english`
 * build. Nothing is stored here: the time and the last accepted sequence come in with the policy.
 */
#include "tavrinel-net/manifest.h"

#include <algorithm>

#include "tavrinel-base/ascii.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/signatures/ed25519.h"
#include "tavrinel-net/address.h"

namespace tavrinel_net::manifest {

namespace {

using Kind = ManifestError::Kind;

std::unexpected<ManifestError> fail(Kind kind, std::string text = {}) {
    ManifestError e{kind, std::move(text)};
    return std::unexpected(std::move(e));
}

// Also used for a member that is present but has the wrong type or an unacceptable value, which is
// why the messages say "missing or wrong".
std::unexpected<ManifestError> missing(std::string_view field) {
    return fail(Kind::MissingField, std::string(field));
}

// Null for an absent member, for one that is no string and for a `v` that is no object. The
// pointer refers into `v`, so the document must stay alive while it is used.
const std::string* string_member(const json::Value& v, std::string_view key) {
    const json::Value* member = v.get(key);
    return member ? member->as_string() : nullptr;
}

std::optional<std::uint64_t> u64_member(const json::Value& v, std::string_view key) {
    const json::Value* member = v.get(key);
    return member ? member->as_u64() : std::nullopt;
}

// Checks one entry of "packages" in a fixed order, so an entry with several faults reports the
// first: address, target, kind, size, digest. The target may be any string here; it is not
// compared with the running system.
std::expected<Package, ManifestError> package(const json::Value& item, const TrustPolicy& policy) {
    Package p;
    const std::string* url = string_member(item, "url");
    if (!url) return missing("url");
    const auto host = https_host(*url);
    // Stays false when the address has no acceptable https host or the policy lists no hosts, so
    // an empty list refuses every package. Hosts are compared whole and without regard to ASCII
    // case: an allowed "example.org" does not admit "cdn.example.org".
    bool allowed = false;
    if (host)
        for (const std::string& h : policy.allowed_hosts) allowed |= tavrinel_base::ascii::equal_fold(*host, h);
    if (!allowed) return fail(Kind::UntrustedUrl, *url);
    p.url = *url;
    const std::string* target = string_member(item, "target");
    if (!target) return missing("target");
    p.target = *target;
    const std::string* kind = string_member(item, "kind");
    // An unknown kind ends like an absent one, as the field "kind" being wrong.
    const auto parsed_kind = kind ? kind_from_name(*kind) : std::nullopt;
    if (!parsed_kind) return missing("kind");
    p.kind = *parsed_kind;
    const auto bytes = u64_member(item, "bytes");
    // A package of zero bytes is refused too.
    if (!bytes || *bytes == 0) return missing("bytes");
    p.bytes = *bytes;
    const std::string* digest = string_member(item, "sha256");
    const auto parsed_digest = digest ? hex32(*digest) : std::nullopt;
    if (!parsed_digest) return missing("sha256");
    p.sha256 = *parsed_digest;
    return p;
}

}  // namespace

// Splits at the dots and reads each part as decimal. An empty part is refused, so "", "1." and
// "1..2" all fail, as does a fifth component. Leading zeros are harmless: "01.2" equals "1.2".
std::optional<Version> Version::parse(std::string_view text) {
    Version v;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Nine digits always fit 32 bits.
        if (part.empty() || part.size() > 9 || v.parts_.size() == 4) return std::nullopt;
        std::uint32_t value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        v.parts_.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    while (v.parts_.size() > 1 && v.parts_.back() == 0) v.parts_.pop_back();
    // Trailing zeros had to go because the comparisons work directly on the vectors, where {1, 2}
    // and {1, 2, 0} would differ. The first component always stays, so "0.0" becomes {0} and not
    // an empty list.
    return v;
}

std::string Version::display() const {
    std::string out;
    // Puts back the zeros that `parse` dropped, up to three components: {1, 2} shows as "1.2.0",
    // while {1, 2, 0, 4} keeps all four.
    for (std::size_t i = 0; i < std::max<std::size_t>(3, parts_.size()); ++i) {
        if (i) out += '.';
        out += std::to_string(i < parts_.size() ? parts_[i] : 0);
    }
    return out;
}

std::string_view name(Channel channel) {
    switch (channel) {
        case Channel::Stable:
            return "stable";
        case Channel::Beta:
            return "beta";
        case Channel::Development:
            return "development";
    }
    // Reached only by a value outside the enumerators.
    return "stable";
}

// Searches through `name`, so both directions share one set of spellings. The match is exact, case
// included. A new channel must be added to this list as well as to the switch.
std::optional<Channel> channel_from_name(std::string_view text) {
    for (const Channel c : {Channel::Stable, Channel::Beta, Channel::Development})
        if (name(c) == text) return c;
    return std::nullopt;
}

std::string_view name(PackageKind kind) {
    return kind == PackageKind::AppsZip ? "apps-zip" : "deb";
}

// Exact match through `name`, as for channels; a new kind needs a place both here and there.
std::optional<PackageKind> kind_from_name(std::string_view text) {
    for (const PackageKind k : {PackageKind::AppsZip, PackageKind::Deb})
        if (name(k) == text) return k;
    return std::nullopt;
}

// The wording for each kind relies on the fields `verify` and `package` filled for it. It must be
// kept in step with `english`, since `display` joins the two.
std::string ManifestError::russian() const {
    switch (kind) {
        case Kind::SignatureUnreadable:
            return "файл подписи не читается";
        case Kind::UnknownKey:
            return "подписано неизвестным ключом «" + text + "»";
        case Kind::SignatureMismatch:
            return "подпись не совпадает с манифестом";
        case Kind::Unparsed:
            return "манифест не разобран (" + json.display() + ")";
        case Kind::MissingField:
            return "в манифесте нет поля «" + text + "» или оно неверно";
        case Kind::WrongProduct:
            return "манифест другого продукта или схемы";
        case Kind::WrongChannel:
            return "манифест канала «" + text + "», а ожидался «" + std::string(name(expected_channel)) + "»";
        case Kind::OlderSequence:
            // `second` is the manifest's own number and `first` the one accepted before, so they
            // appear in reverse order here; for an expired manifest `first` comes first.
            return "манифест старше уже полученного (номер " + std::to_string(second) + ", а был " +
                   std::to_string(first) + ")";
        case Kind::Expired:
            return "срок действия манифеста истёк (" + std::to_string(first) + ", сейчас " + std::to_string(second) +
                   ") — проверьте часы компьютера";
        case Kind::UntrustedUrl:
            return "недоверенный адрес пакета " + text;
    }
    return {};
}

std::string ManifestError::english() const {
    switch (kind) {
        case Kind::SignatureUnreadable:
            return "the signature file cannot be read";
        case Kind::UnknownKey:
            return "signed by an unknown key \"" + text + "\"";
        case Kind::SignatureMismatch:
            return "the signature does not match the manifest";
        case Kind::Unparsed:
            return "the manifest could not be parsed (" + json.display() + ")";
        case Kind::MissingField:
            return "the manifest's field \"" + text + "\" is missing or wrong";
        case Kind::WrongProduct:
            return "a manifest of another product or schema";
        case Kind::WrongChannel:
            return "a manifest of channel \"" + text + "\", expected \"" + std::string(name(expected_channel)) + "\"";
        case Kind::OlderSequence:
            return "the manifest is older than one already received (number " + std::to_string(second) + ", was " +
                   std::to_string(first) + ")";
        case Kind::Expired:
            return "the manifest expired (" + std::to_string(first) + ", now " + std::to_string(second) +
                   ") - check the computer's clock";
        case Kind::UntrustedUrl:
            return "untrusted package address " + text;
    }
    return {};
}

// The signer must build exactly these bytes. The prefix ties a signature to this use of the key,
// and the zero byte marks where the prefix ends. The manifest goes in unparsed, so even a change
// of whitespace breaks the signature.
std::vector<std::uint8_t> signed_message(std::string_view manifest) {
    std::vector<std::uint8_t> out(SIGNED_PREFIX.begin(), SIGNED_PREFIX.end());
    out.push_back(0);
    out.insert(out.end(), manifest.begin(), manifest.end());
    return out;
}

std::optional<std::array<std::uint8_t, 32>> hex32(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    std::array<std::uint8_t, 32> out{};
    for (std::size_t i = 0; i < 64; ++i) {
        const int d = tavrinel_base::ascii::hex_digit(text[i]);
        if (d < 0) return std::nullopt;
        // Each byte takes two digits, the high one first: for "a3" it becomes 0x0a, then 0x0a << 4
        // | 3 = 0xa3.
        out[i / 2] = static_cast<std::uint8_t>((out[i / 2] << 4) | d);
    }
    return out;
}

// The order of the checks decides which error is reported when several apply, and no result is
// returned until all have passed.
std::expected<VerifiedManifest, ManifestError> verify(std::string_view manifest, std::string_view signature_file,
                                                      const TrustPolicy& policy) {
    // The signature first: nothing of the manifest is read before it holds.
    const auto sig_doc = json::parse(signature_file);
    if (!sig_doc || !sig_doc->as_object() || sig_doc->as_object()->empty()) return fail(Kind::SignatureUnreadable);
    const std::string* alg = string_member(*sig_doc, "alg");
    const std::string* key_id = string_member(*sig_doc, "key_id");
    const std::string* sig_text = string_member(*sig_doc, "sig");
    // The algorithm's name is compared exactly, so no other algorithm can be chosen through the
    // signature file.
    if (!alg || *alg != "Ed25519" || !key_id || !sig_text) return fail(Kind::SignatureUnreadable);
    const auto sig = tavrinel_cipher::base64::decode(*sig_text);
    // The length must be settled here, since the fixed 64-byte span built below does not check it.
    if (!sig || sig->size() != 64) return fail(Kind::SignatureUnreadable);
    const TrustedKey* key = nullptr;
    // The key id only selects a key from the policy; the public key itself never comes from the
    // signature file. If two keys share an id, the first one is used.
    for (const TrustedKey& k : policy.keys) {
        if (k.id == *key_id) {
            key = &k;
            break;
        }
    }
    if (!key) return fail(Kind::UnknownKey, *key_id);
    const auto message = signed_message(manifest);
    if (!tavrinel_cipher::ed25519::verify(key->public_key, message, std::span<const std::uint8_t, 64>(sig->data(), 64)))
        return fail(Kind::SignatureMismatch);

    const auto doc = json::parse(manifest);
    if (!doc) {
        ManifestError e{Kind::Unparsed, {}};
        e.json = doc.error();
        return std::unexpected(std::move(e));
    }
    // An absent or non-numeric schema is also unequal to 1, so it is reported as a wrong product,
    // not a missing field. A manifest whose top value is no object ends here too.
    if (u64_member(*doc, "schema") != 1) return fail(Kind::WrongProduct);
    const std::string* product = string_member(*doc, "product");
    if (!product) return missing("product");
    if (*product != "quobrix") return fail(Kind::WrongProduct);
    const std::string* channel = string_member(*doc, "channel");
    if (!channel) return missing("channel");
    // An unknown channel name gives an empty optional, which differs from every channel, so it is
    // refused here with its text kept for the message.
    if (channel_from_name(*channel) != policy.channel) {
        ManifestError e{Kind::WrongChannel, *channel};
        e.expected_channel = policy.channel;
        return std::unexpected(std::move(e));
    }
    const std::string* version_text = string_member(*doc, "version");
    const auto version = version_text ? Version::parse(*version_text) : std::nullopt;
    if (!version) return missing("version");
    const auto sequence = u64_member(*doc, "sequence");
    if (!sequence) return missing("sequence");
    // An equal sequence is accepted, so the manifest already received can be checked again. With 7
    // accepted before, 7 passes and 6 is refused.
    if (*sequence < policy.last_sequence) {
        ManifestError e{Kind::OlderSequence, {}};
        e.first = policy.last_sequence;
        e.second = *sequence;
        return std::unexpected(std::move(e));
    }
    const auto expires = u64_member(*doc, "expires_unix");
    if (!expires) return missing("expires_unix");
    // The moment of expiry already counts as expired: with `now` at 2000, 2000 is refused and 2001
    // passes.
    if (*expires <= policy.now) {
        ManifestError e{Kind::Expired, {}};
        e.first = *expires;
        e.second = policy.now;
        return std::unexpected(std::move(e));
    }
    const json::Value* packages = doc->get("packages");
    if (!packages || !packages->as_array()) return missing("packages");
    VerifiedManifest out;
    // One bad entry refuses the whole manifest, even if it is meant for another system. An empty
    // list is accepted.
    for (const json::Value& item : *packages->as_array()) {
        auto p = package(item, policy);
        if (!p) return std::unexpected(std::move(p).error());
        out.packages.push_back(std::move(*p));
    }
    const std::string* published = string_member(*doc, "published_at");
    if (!published) return missing("published_at");
    // The one optional member: if it is absent or no string, the notes stay empty.
    if (const std::string* notes = string_member(*doc, "notes_ru")) out.notes_ru = *notes;
    out.version = *version;
    out.sequence = *sequence;
    out.expires = *expires;
    out.channel = policy.channel;
    out.published_at = *published;
    // Copied, because `key` points into the caller's policy.
    out.key_id = key->id;
    return out;
}

}  // namespace tavrinel_net::manifest
