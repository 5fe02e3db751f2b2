/*
 * Writes an encryption header in two forms: the XML stored with the file and the canonical bytes
 * its MAC covers. Both draw on the same attribute lists, so an attribute added to a list reaches
 * the file and the MAC together. The XML form carries the MAC, so the MAC has to be computed from
 * the canonical form and stored before to_xml() is called for the final text.
 */
#include "tavrinel-crypto/header.h"

#include <algorithm>

#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-crypto/labels.h"
#include "tavrinel-xml/writer.h"

namespace tavrinel_crypto::header {

namespace {

void write_attrs(std::string& out, const AttrList& attrs) {
    using namespace tavrinel_xml::escape;
    // Both quotes, so a value reads the same in either delimiter.
    constexpr Options VALUE{Quotes::both, GreaterThan::reference, Breaks::kept, Forbidden::replaced, Malformed::kept};
    for (const auto& [name, value] : attrs) tavrinel_xml::writer::append_attribute(out, name, value, VALUE);
}

// Big-endian, low 32 bits only: 258 becomes 00 00 01 02.
void put_u32(std::vector<std::uint8_t>& out, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length prefix keeps neighbouring texts apart: "ab", "c" and "a", "bc" would otherwise give
// the same bytes.
void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
    put_u32(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// One element's record: name, then its attributes sorted by name, so the
// order they were written in does not matter.
void put_element(std::vector<std::uint8_t>& out, std::string_view name, AttrList attrs) {
    // The list is taken by value, so sorting leaves the caller's order alone; attributes of equal
    // name keep their relative order.
    std::ranges::stable_sort(attrs, {}, &AttrList::value_type::first);
    put_text(out, name);
    // The count marks where this element's record ends and the next begins.
    put_u32(out, attrs.size());
    for (const auto& [attr_name, value] : attrs) {
        put_text(out, attr_name);
        put_text(out, value);
    }
}

}  // namespace

std::string b64(std::span<const std::uint8_t> bytes) {
    return "b64:" + tavrinel_cipher::base64::encode(bytes);
}

// Changing a name or a value's spelling here changes the canonical bytes, so MACs of existing
// files would no longer match.
AttrList DataSection::attrs() const {
    return {{"cipher", "AES-256-GCM"},
            {"stream", "stream-v1"},
            {"chunk-size", std::to_string(chunk_size)},
            {"chunks", std::to_string(chunks)},
            {"plain-size", std::to_string(plain_size)},
            {"nonce-prefix", b64(nonce_prefix)},
            {"file-id", b64(file_id)},
            {"package-sha256", b64(package_sha256)}};
}

std::string_view KeyEncryptor::element_name() const {
    if (std::holds_alternative<PasswordEncryptor>(value)) return "password";
    if (std::holds_alternative<RecoveryCodeEncryptor>(value)) return "recovery-code";
    // An entry of another kind keeps its own name and attributes, so it is written back and enters
    // the MAC like the known kinds.
    return std::get<OtherEncryptor>(value).name;
}

// Numbers are written in decimal and byte strings through b64(), giving each value one spelling.
AttrList KeyEncryptor::attrs() const {
    if (const auto* p = std::get_if<PasswordEncryptor>(&value))
        return {{"id", p->id},
                {"kdf", "argon2id"},
                {"kdf-version", "19"},
                {"memory", std::to_string(p->params.memory)},
                {"time", std::to_string(p->params.time)},
                {"parallelism", std::to_string(p->params.parallelism)},
                {"salt", b64(p->salt)},
                {"wrap-nonce", b64(p->wrap_nonce)},
                {"wrapped-key", b64(p->wrapped_key)}};
    if (const auto* r = std::get_if<RecoveryCodeEncryptor>(&value))
        return {{"id", r->id}, {"wrap-nonce", b64(r->wrap_nonce)}, {"wrapped-key", b64(r->wrapped_key)}};
    return std::get<OtherEncryptor>(value).attrs;
}

AttrList EncryptionHeader::root_attrs() const {
    return {{"version", std::to_string(version)}, {"inner-mime", inner_mime}};
}

std::string EncryptionHeader::to_xml() const {
    std::string out = "<?xml";
    write_attrs(out, {{"version", "1.0"}, {"encoding", "UTF-8"}});
    out += "?>\n<m:encryption";
    write_attrs(out, {{"xmlns:m", std::string(CORE_NAMESPACE)}});
    write_attrs(out, root_attrs());
    out += ">\n  <m:data";
    write_attrs(out, data.attrs());
    out += "/>\n  <m:key-encryptors>\n";
    for (const auto& encryptor : key_encryptors) {
        out += "    <m:";
        out += encryptor.element_name();
        write_attrs(out, encryptor.attrs());
        out += "/>\n";
    }
    out += "  </m:key-encryptors>\n  <m:mac";
    write_attrs(out, {{"alg", "HMAC-SHA256"}, {"value", b64(mac)}});
    out += "/>\n</m:encryption>\n";
    return out;
}

// Starts with a fixed label, then root, data and entries. Attribute order is evened out, but
// entries stay in header order, so swapping two of them changes the MAC.
std::vector<std::uint8_t> EncryptionHeader::canonical_bytes() const {
    std::vector<std::uint8_t> out(labels::header.begin(), labels::header.end());
    put_element(out, "encryption", root_attrs());
    put_element(out, "data", data.attrs());
    for (const auto& encryptor : key_encryptors) put_element(out, encryptor.element_name(), encryptor.attrs());
    return out;
}

}  // namespace tavrinel_crypto::header
