/*
 * Turns the bytes of an encryption header into an EncryptionHeader, or into the first error met.
 * from_xml runs the stages in a fixed order: check_text judges the raw text, the XML parser builds
 * a tree, shape_of copies it into plain attribute lists, and the element readers turn those lists
 * into typed values. Each reader wraps its list in an AttrMap, takes the attributes it knows
 * through get and then calls finish, so a missing attribute and a surplus one are both errors. The
 * views that get returns point into those lists, which must outlive them.
 */
#include "tavrinel-crypto/header_read.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_crypto::header {

namespace {

using error::CryptoError;
using tavrinel_xml::Element;

std::unexpected<CryptoError> syntax(std::string_view ru, std::string_view en) {
    return std::unexpected(CryptoError::syntax(ru, en));
}
// The detail names a field of the format, the same in both languages.
std::unexpected<CryptoError> unsupported(std::string_view field) {
    return std::unexpected(CryptoError::of(CryptoError::Kind::Unsupported, field, field));
}

// Leading and trailing Unicode White_Space.
std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t next = pos;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
    // Walk forwards, remembering where the last non-space character ended.
    std::size_t end = 0;
    // next_utf8 advances pos itself, hence no step in the loop header. With "a b  " end becomes 1,
    // then 3, and stays there over the last two spaces, so the inner space is kept; spaces alone
    // leave end at 0.
    for (std::size_t pos = 0; pos < s.size();) {
        bool space = tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, pos));
        if (!space) end = pos;
    }
    return s.substr(0, end);
}

// Rule A: the attributes of an element as a plain list.
error::Result<AttrList> attributes_of(const Element& e) {
    AttrList out;
    for (const auto& [name, value] : e.attrs) {
        if (name.find(':') != std::string::npos || name.starts_with('{'))
            return syntax("атрибут с пространством имён " + name, "namespaced attribute " + name);
        if (value.size() > MAX_ATTRIBUTE_BYTES)
            return std::unexpected(CryptoError::limits(error::texts::ATTRIBUTE_TOO_LONG));
        // With duplicates refused here, AttrMap::get may stop at the first match.
        if (std::ranges::any_of(out, [&](const auto& a) { return a.first == name; }))
            return syntax("повторный атрибут " + name, "duplicate attribute " + name);
        out.emplace_back(name, value);
    }
    return out;
}

// Rule B: the element children, refusing text that is not white space.
error::Result<std::vector<const Element*>> elements_of(const Element& e) {
    // The pointers lead into e.children, so the tree must stay alive and unchanged while they are
    // used.
    std::vector<const Element*> out;
    for (const auto& child : e.children) {
        if (const auto* el = child.element()) {
            out.push_back(el);
        } else if (!trim_end(trim_start(*child.text())).empty()) {
            return syntax("текст здесь недопустим", "text content is not allowed");
        }
    }
    return out;
}

// Rule C: an element with attributes only.
error::Result<AttrList> leaf(const Element& e) {
    TAVRINEL_LET(children, elements_of(e));
    if (!children.empty()) return syntax("лишний элемент в " + e.name, "unexpected element in " + e.name);
    return attributes_of(e);
}

std::optional<std::string_view> local_in_namespace(const Element& e) {
    // "m" is the prefix that from_xml hands the parser for CORE_NAMESPACE, whatever prefix the
    // document itself binds to it.
    if (!e.name.starts_with("m:")) return std::nullopt;
    return std::string_view(e.name).substr(2);
}

constexpr error::Detail OUTSIDE = {"элемент вне пространства имён m:", "element outside the m: namespace"};

// Steps 1 to 5: what must hold of the text before it is parsed.
error::Result<void> check_text(std::string_view text) {
    // Size comes first so that the scans below run over bounded input, and UTF-8 validity comes
    // before any trimming, because trim_start and trim_end decode characters. Exactly 65536 bytes
    // still pass.
    if (text.size() > MAX_HEADER_BYTES) return std::unexpected(CryptoError::of(CryptoError::Kind::HeaderTooLarge));
    if (!tavrinel_unicode::utf::valid_utf8(text)) return syntax("не UTF-8", "not UTF-8");
    if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!ENTITY") != std::string_view::npos)
        return syntax("DTD недопустим", "DTD is not allowed");
    // A scratch view for finding stray markup; text itself stays whole for the parser. U+FEFF is
    // not White_Space, so byte-order marks are dropped separately before trim_start.
    std::string_view rest = text;
    while (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    rest = trim_start(rest);
    // One XML declaration at the start is allowed and skipped; a "<?" found after it is refused,
    // as is CDATA.
    if (rest.starts_with("<?xml")) {
        auto end = rest.find("?>");
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    }
    if (rest.find("<?") != std::string_view::npos || rest.find("<![CDATA[") != std::string_view::npos)
        return syntax("недопустимая разметка", "unexpected markup");
    // The text must end with the closing tag of the root, so a header cut short is refused before
    // parsing. The substring runs from behind the last "</" up to the final '>': "</m:encryption
    // >" passes once trimmed, while "<m:encryption/>" has no "</" and is refused. Only the end of
    // the name is compared, since the document chooses its prefix; shape_of checks the name in
    // full.
    std::string_view whole = trim_end(text);
    auto last_close = whole.rfind("</");
    if (whole.empty() || !whole.ends_with('>') || last_close == std::string_view::npos ||
        !trim_end(whole.substr(last_close + 2, whole.size() - 1 - (last_close + 2))).ends_with("encryption"))
        return syntax("документ не закончен", "document is incomplete");
    return {};
}

struct Sections {
    AttrList root;
    AttrList data;
    std::vector<std::pair<std::string, AttrList>> encryptors;  // local name, attributes
    AttrList mac;
};

// Steps 7 to 12: the shape of the tree.
error::Result<Sections> shape_of(const Element& root) {
    auto root_local = local_in_namespace(root);
    if (!root_local) return syntax(OUTSIDE.ru, OUTSIDE.en);
    if (*root_local != "encryption") return syntax("неожиданный корневой элемент", "unexpected root element");
    Sections out;
    TAVRINEL_LET(root_attrs, attributes_of(root));
    out.root = std::move(root_attrs);

    TAVRINEL_LET(children, elements_of(root));
    std::string found;
    for (const Element* child : children) {
        auto local = local_in_namespace(*child);
        if (!local) return syntax(OUTSIDE.ru, OUTSIDE.en);
        found += found.empty() ? "" : ", m:";
        found += *local;
    }
    // One comparison settles presence, order and count. An XML name can hold neither a comma nor a
    // space, so the joined text matches only for exactly these three children, which is what makes
    // the indexes 0, 1 and 2 below valid.
    if (found != "data, m:key-encryptors, m:mac")
        return syntax("неожиданные элементы m:" + found, "unexpected elements m:" + found);

    auto data = leaf(*(children)[0]);
    if (!data) return std::unexpected(data.error());
    out.data = std::move(*data);

    const Element& wrapper = *(children)[1];
    TAVRINEL_LET(wrapper_attrs, attributes_of(wrapper));
    if (!wrapper_attrs.empty())
        return syntax("у m:key-encryptors не бывает атрибутов", "m:key-encryptors takes no attributes");
    TAVRINEL_LET(encryptors, elements_of(wrapper));
    for (const Element* e : encryptors) {
        // Tested before the element is read: the 32nd is accepted, the 33rd refused.
        if (out.encryptors.size() == MAX_KEY_ENCRYPTORS)
            return std::unexpected(CryptoError::limits(error::texts::TOO_MANY_ENCRYPTORS));
        auto local = local_in_namespace(*e);
        if (!local) return syntax(OUTSIDE.ru, OUTSIDE.en);
        TAVRINEL_LET(attrs, leaf(*e));
        out.encryptors.emplace_back(std::string(*local), std::move(attrs));
    }

    auto mac = leaf(*(children)[2]);
    if (!mac) return std::unexpected(mac.error());
    out.mac = std::move(*mac);
    return out;
}

error::Result<std::string> encryptor_id(std::string_view value) {
    bool ok = !value.empty() && value.size() <= 64 && std::ranges::all_of(value, [](char c) {
        return tavrinel_base::ascii::is_alnum(c) || c == '_' || c == '-';
    });
    if (!ok) return syntax("id шифровальщика: 1..64 из [A-Za-z0-9_-]", "encryptor id: 1..64 of [A-Za-z0-9_-]");
    return std::string(value);
}

bool other_name(std::string_view name) {
    return !name.empty() && name.size() <= 64 &&
           std::ranges::all_of(name, [](char c) { return tavrinel_base::ascii::is_alnum(c) || c == '-'; });
}

// value is a scratch view into attrs, reused for each attribute. The order of the reads decides
// which error is reported when several apply: an unknown kdf gives Unsupported even if the salt is
// missing too.
error::Result<PasswordEncryptor> password_from(const AttrList& attrs) {
    AttrMap map(attrs, "m:password");
    PasswordEncryptor p;
    std::string_view value;
    TAVRINEL_TRY_SET(value, map.get("id"));
    TAVRINEL_TRY_SET(p.id, encryptor_id(value));
    TAVRINEL_TRY_SET(value, map.get("kdf"));
    if (value != "argon2id") return unsupported("kdf");
    TAVRINEL_TRY_SET(value, map.get("kdf-version"));
    std::uint32_t kdf_version = 0;
    TAVRINEL_TRY_SET(kdf_version, num32("kdf-version", value));
    if (kdf_version != 19) return unsupported("kdf-version");
    TAVRINEL_TRY_SET(value, map.get("memory"));
    TAVRINEL_TRY_SET(p.params.memory, num32("memory", value));
    TAVRINEL_TRY_SET(value, map.get("time"));
    TAVRINEL_TRY_SET(p.params.time, num32("time", value));
    TAVRINEL_TRY_SET(value, map.get("parallelism"));
    TAVRINEL_TRY_SET(p.params.parallelism, num32("parallelism", value));
    // Only the hard bounds apply on reading. A header with memory 2097152, time 3 and parallelism
    // 4 passes here, and is refused later by kdf::argon2id, which has the lower MEMORY_CAP_KIB.
    TAVRINEL_TRY(kdf::check_bounds(p.params));
    TAVRINEL_TRY_SET(value, map.get("salt"));
    TAVRINEL_TRY(unb64("salt", value, p.salt));
    TAVRINEL_TRY_SET(value, map.get("wrap-nonce"));
    TAVRINEL_TRY(unb64("wrap-nonce", value, p.wrap_nonce));
    TAVRINEL_TRY_SET(value, map.get("wrapped-key"));
    TAVRINEL_TRY(unb64("wrapped-key", value, p.wrapped_key));
    TAVRINEL_TRY(map.finish());
    return p;
}

error::Result<RecoveryCodeEncryptor> recovery_from(const AttrList& attrs) {
    AttrMap map(attrs, "m:recovery-code");
    RecoveryCodeEncryptor r;
    std::string_view value;
    TAVRINEL_TRY_SET(value, map.get("id"));
    TAVRINEL_TRY_SET(r.id, encryptor_id(value));
    TAVRINEL_TRY_SET(value, map.get("wrap-nonce"));
    TAVRINEL_TRY(unb64("wrap-nonce", value, r.wrap_nonce));
    TAVRINEL_TRY_SET(value, map.get("wrapped-key"));
    TAVRINEL_TRY(unb64("wrapped-key", value, r.wrapped_key));
    TAVRINEL_TRY(map.finish());
    return r;
}

// The view points into e, so use it before e is moved from or destroyed. OtherEncryptor gives an
// empty id.
std::string_view id_of(const KeyEncryptor& e) {
    if (const auto* p = std::get_if<PasswordEncryptor>(&e.value)) return p->id;
    if (const auto* r = std::get_if<RecoveryCodeEncryptor>(&e.value)) return r->id;
    return {};
}

}  // namespace

// Keeps a reference to attrs and a view of display_name, so both must outlive the map.
AttrMap::AttrMap(const AttrList& attrs, std::string_view display_name)
    : attrs_(attrs), taken_(attrs.size(), false), display_name_(display_name) {}

error::Result<std::string_view> AttrMap::get(std::string_view name) {
    for (std::size_t i = 0; i < attrs_.size(); ++i) {
        if (attrs_[i].first != name) continue;
        taken_[i] = true;
        return std::string_view(attrs_[i].second);
    }
    return syntax(std::string(display_name_) + ": нет @" + std::string(name),
                  std::string(display_name_) + ": missing @" + std::string(name));
}

// Call it after the last get, since whatever has not been taken by then is reported as unexpected.
error::Result<void> AttrMap::finish() const {
    for (std::size_t i = 0; i < attrs_.size(); ++i)
        if (!taken_[i])
            return syntax(std::string(display_name_) + ": лишний @" + attrs_[i].first,
                          std::string(display_name_) + ": unexpected @" + attrs_[i].first);
    return {};
}

// Refusing a leading zero leaves one spelling per value: "0" passes, "007" does not. name serves
// only the messages.
error::Result<std::uint64_t> num(std::string_view name, std::string_view value, std::uint64_t max) {
    bool digits = !value.empty() && std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (value.size() > 1 && value[0] == '0'))
        return syntax(std::string(name) + ": не десятичное число", std::string(name) + ": not a decimal number");
    std::uint64_t out = 0;
    // The value is all digits here, so from_chars can fail only by overflow: 18446744073709551616,
    // one past UINT64_MAX, sets ec. A value that fits 64 bits but not the field is caught by max,
    // as 4294967296 is for num32.
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc{} || ptr != value.data() + value.size() || out > max)
        return syntax(std::string(name) + ": вне диапазона", std::string(name) + ": out of range");
    return out;
}

error::Result<std::uint32_t> num32(std::string_view name, std::string_view value) {
    TAVRINEL_LET(n, num(name, value, UINT32_MAX));
    return static_cast<std::uint32_t>(n);
}

// Writes to out only once prefix, decoding and length have all passed, so a failed call leaves out
// as it was. The span sets the length wanted: a 12-byte wrap_nonce takes 16 Base64 characters
// after "b64:", and text that decodes to 11 or 13 bytes is refused.
error::Result<void> unb64(std::string_view name, std::string_view value, std::span<std::uint8_t> out) {
    if (!value.starts_with("b64:"))
        return syntax(std::string(name) + ": нужен префикс b64:", std::string(name) + ": expected b64: prefix");
    auto bytes = tavrinel_cipher::base64::decode(value.substr(4), tavrinel_cipher::base64::Form::Canonical);
    if (!bytes) return syntax(std::string(name) + ": неверный base64", std::string(name) + ": bad base64");
    if (bytes->size() != out.size())
        return syntax(std::string(name) + ": неверная длина", std::string(name) + ": wrong length");
    std::ranges::copy(*bytes, out.begin());
    return {};
}

// Upper-case letters, spaces and parameters after ';' all fail the character test, so the exact
// comparison with SEALED_MIME needs no case folding. Refusing that type keeps a sealed package
// from declaring another one as its content.
error::Result<void> check_mime(std::string_view mime) {
    bool ok =
        !mime.empty() && mime.size() <= 255 && mime.find('/') != std::string_view::npos &&
        std::ranges::all_of(mime, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/' || c == '+';
        });
    if (!ok) return syntax("inner-mime: недопустимый тип данных", "inner-mime: invalid media type");
    if (mime == SEALED_MIME) return syntax("inner-mime: вложенное шифрование", "inner-mime: nested encryption");
    return {};
}

error::Result<DataSection> DataSection::from_attrs(const AttrList& attrs) {
    AttrMap map(attrs, "m:data");
    DataSection d;
    std::string_view value;
    TAVRINEL_TRY_SET(value, map.get("cipher"));
    if (value != "AES-256-GCM") return unsupported("cipher");
    TAVRINEL_TRY_SET(value, map.get("stream"));
    if (value != "stream-v1") return unsupported("stream");
    TAVRINEL_TRY_SET(value, map.get("nonce-prefix"));
    TAVRINEL_TRY(unb64("nonce-prefix", value, d.nonce_prefix));
    TAVRINEL_TRY_SET(value, map.get("file-id"));
    TAVRINEL_TRY(unb64("file-id", value, d.file_id));
    TAVRINEL_TRY_SET(value, map.get("chunk-size"));
    TAVRINEL_TRY_SET(d.chunk_size, num32("chunk-size", value));
    TAVRINEL_TRY_SET(value, map.get("chunks"));
    TAVRINEL_TRY_SET(d.chunks, num32("chunks", value));
    TAVRINEL_TRY_SET(value, map.get("plain-size"));
    TAVRINEL_TRY_SET(d.plain_size, num("plain-size", value, UINT64_MAX));
    TAVRINEL_TRY_SET(value, map.get("package-sha256"));
    TAVRINEL_TRY(unb64("package-sha256", value, d.package_sha256));
    TAVRINEL_TRY(map.finish());
    // Must come before the division below, which a chunk_size of 0 would break.
    if (d.chunk_size < 4096 || d.chunk_size > 67108864)
        return std::unexpected(CryptoError::limits(error::texts::CHUNK_SIZE_RANGE));
    // Division rounded up, in a form that cannot overflow near UINT64_MAX. With 4096-byte chunks,
    // 8192 bytes give 8191 / 4096 + 1 = 2 and 8193 give 3; an empty package still has one chunk.
    // The comparison is in 64 bits, so an expected count too large for chunks is a mismatch and
    // does not wrap.
    std::uint64_t expected = d.plain_size == 0 ? 1 : (d.plain_size - 1) / d.chunk_size + 1;
    if (d.chunks != expected) return syntax("chunks не согласуется с plain-size", "chunks does not match plain-size");
    return d;
}

// An unknown kind is not an error: its name must pass other_name, and its attributes are kept as
// they are, with no id required and no finish check.
error::Result<KeyEncryptor> KeyEncryptor::from_element(std::string_view local_name, const AttrList& attrs) {
    if (local_name == "password") {
        TAVRINEL_LET(p, password_from(attrs));
        return KeyEncryptor{std::move(p)};
    }
    if (local_name == "recovery-code") {
        TAVRINEL_LET(r, recovery_from(attrs));
        return KeyEncryptor{std::move(r)};
    }
    if (!other_name(local_name))
        return syntax("шифровальщик ключа: недопустимое имя элемента", "key encryptor: bad element name");
    return KeyEncryptor{OtherEncryptor{std::string(local_name), attrs}};
}

error::Result<EncryptionHeader> EncryptionHeader::from_xml(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TAVRINEL_TRY(check_text(text));
    auto root = tavrinel_xml::parse(text, [](std::string_view uri) -> std::optional<std::string_view> {
        if (uri == CORE_NAMESPACE) return "m";
        return std::nullopt;
    });
    if (!root) {
        auto at = std::to_string(root.error().at);
        auto xml = CryptoError::of_bilingual(CryptoError::Kind::HeaderSyntax, root.error().message);
        return syntax("XML: " + xml.text_ru + " (байт " + at + ")", "XML: " + xml.text + " (byte " + at + ")");
    }
    TAVRINEL_LET(sections, shape_of(*root));

    EncryptionHeader h;
    AttrMap root_map(sections.root, "m:encryption");
    std::string_view value;
    // Judged before the other root attributes are read, so a header of another version is reported
    // as Unsupported and not as having a missing or unexpected attribute.
    TAVRINEL_TRY_SET(value, root_map.get("version"));
    TAVRINEL_TRY_SET(h.version, num32("version", value));
    if (h.version != 1)
        return std::unexpected(CryptoError::of(CryptoError::Kind::Unsupported,
                                               "версия заголовка " + std::to_string(h.version),
                                               "header version " + std::to_string(h.version)));
    TAVRINEL_TRY_SET(value, root_map.get("inner-mime"));
    h.inner_mime = std::string(value);
    TAVRINEL_TRY(root_map.finish());
    TAVRINEL_TRY(check_mime(h.inner_mime));

    TAVRINEL_TRY_SET(h.data, DataSection::from_attrs(sections.data));

    std::set<std::string, std::less<>> ids;
    for (const auto& [name, attrs] : sections.encryptors) {
        auto encryptor = KeyEncryptor::from_element(name, attrs);
        if (!encryptor) return std::unexpected(encryptor.error());
        // id points into the encryptor, so the set gets its own copy and the push_back, which
        // moves the encryptor away, comes last. One set covers both known kinds: a password and a
        // recovery code may not share an id. For OtherEncryptor the variant test stops before the
        // insert, so several of them do not clash on the empty id.
        if (auto id = id_of(*encryptor);
            !std::holds_alternative<OtherEncryptor>(encryptor->value) && !ids.insert(std::string(id)).second)
            return syntax("повторный id шифровальщика " + std::string(id), "duplicate encryptor id " + std::string(id));
        h.key_encryptors.push_back(std::move(*encryptor));
    }
    // Unknown kinds count as well, so a header holding nothing else still passes here.
    if (h.key_encryptors.empty()) return syntax("нет шифровальщиков ключа", "no key encryptors");

    // No key is at hand here: the MAC is decoded but not compared with anything.
    AttrMap mac_map(sections.mac, "m:mac");
    TAVRINEL_TRY_SET(value, mac_map.get("alg"));
    if (value != "HMAC-SHA256") return unsupported("mac alg");
    TAVRINEL_TRY_SET(value, mac_map.get("value"));
    TAVRINEL_TRY(unb64("mac", value, h.mac));
    TAVRINEL_TRY(mac_map.finish());
    return h;
}

}  // namespace tavrinel_crypto::header
