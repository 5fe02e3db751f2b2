#include "tavrinel-crypto/header_read.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "tavrinel-crypto/b64.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_crypto::header {

namespace {

using error::CryptoError;
using tavrinel_xml::Element;

std::unexpected<CryptoError> syntax(std::string text) { return std::unexpected(CryptoError::syntax(text)); }
std::unexpected<CryptoError> unsupported(std::string_view text) {
    return std::unexpected(CryptoError::of(CryptoError::Kind::Unsupported, text));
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
    for (std::size_t pos = 0; pos < s.size();) {
        bool space = tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, pos));
        if (!space) end = pos;
    }
    return s.substr(0, end);
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Rule A: the attributes of an element as a plain list.
error::Result<AttrList> attributes_of(const Element& e) {
    AttrList out;
    for (const auto& [name, value] : e.attrs) {
        if (name.find(':') != std::string::npos || name.starts_with('{')) return syntax("namespaced attribute " + name);
        if (value.size() > max_attribute_bytes) return std::unexpected(CryptoError::limits(error::texts::attribute_too_long));
        if (std::ranges::any_of(out, [&](const auto& a) { return a.first == name; }))
            return syntax("duplicate attribute " + name);
        out.emplace_back(name, value);
    }
    return out;
}

// Rule B: the element children, refusing text that is not white space.
error::Result<std::vector<const Element*>> elements_of(const Element& e) {
    std::vector<const Element*> out;
    for (const auto& child : e.children) {
        if (const auto* el = child.element()) {
            out.push_back(el);
        } else if (!trim_end(trim_start(*child.text())).empty()) {
            return syntax("text content is not allowed");
        }
    }
    return out;
}

// Rule C: an element with attributes only.
error::Result<AttrList> leaf(const Element& e) {
    auto children = elements_of(e);
    if (!children) return std::unexpected(children.error());
    if (!children->empty()) return syntax("unexpected element in " + e.name);
    return attributes_of(e);
}

std::optional<std::string_view> local_in_namespace(const Element& e) {
    if (!e.name.starts_with("m:")) return std::nullopt;
    return std::string_view(e.name).substr(2);
}

const std::string_view outside = "element outside the m: namespace";

// Steps 1 to 5: what must hold of the text before it is parsed.
error::Result<void> check_text(std::string_view text) {
    if (text.size() > max_header_bytes) return std::unexpected(CryptoError::of(CryptoError::Kind::HeaderTooLarge));
    if (!tavrinel_unicode::utf::valid_utf8(text)) return syntax("not UTF-8");
    if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!ENTITY") != std::string_view::npos)
        return syntax("DTD is not allowed");
    std::string_view rest = text;
    while (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    rest = trim_start(rest);
    if (rest.starts_with("<?xml")) {
        auto end = rest.find("?>");
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    }
    if (rest.find("<?") != std::string_view::npos || rest.find("<![CDATA[") != std::string_view::npos)
        return syntax("unexpected markup");
    std::string_view whole = trim_end(text);
    auto last_close = whole.rfind("</");
    if (whole.empty() || !whole.ends_with('>') || last_close == std::string_view::npos ||
        !trim_end(whole.substr(last_close + 2, whole.size() - 1 - (last_close + 2))).ends_with("encryption"))
        return syntax("document is incomplete");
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
    if (!root_local) return syntax(std::string(outside));
    if (*root_local != "encryption") return syntax("unexpected root element");
    Sections out;
    auto root_attrs = attributes_of(root);
    if (!root_attrs) return std::unexpected(root_attrs.error());
    out.root = std::move(*root_attrs);

    auto children = elements_of(root);
    if (!children) return std::unexpected(children.error());
    std::string found;
    for (const Element* child : *children) {
        auto local = local_in_namespace(*child);
        if (!local) return syntax(std::string(outside));
        found += found.empty() ? "" : ", m:";
        found += *local;
    }
    if (found != "data, m:key-encryptors, m:mac") return syntax("unexpected elements m:" + found);

    auto data = leaf(*(*children)[0]);
    if (!data) return std::unexpected(data.error());
    out.data = std::move(*data);

    const Element& wrapper = *(*children)[1];
    auto wrapper_attrs = attributes_of(wrapper);
    if (!wrapper_attrs) return std::unexpected(wrapper_attrs.error());
    if (!wrapper_attrs->empty()) return syntax("m:key-encryptors takes no attributes");
    auto encryptors = elements_of(wrapper);
    if (!encryptors) return std::unexpected(encryptors.error());
    for (const Element* e : *encryptors) {
        if (out.encryptors.size() == max_key_encryptors)
            return std::unexpected(CryptoError::limits(error::texts::too_many_encryptors));
        auto local = local_in_namespace(*e);
        if (!local) return syntax(std::string(outside));
        auto attrs = leaf(*e);
        if (!attrs) return std::unexpected(attrs.error());
        out.encryptors.emplace_back(std::string(*local), std::move(*attrs));
    }

    auto mac = leaf(*(*children)[2]);
    if (!mac) return std::unexpected(mac.error());
    out.mac = std::move(*mac);
    return out;
}

error::Result<std::string> encryptor_id(std::string_view value) {
    bool ok = !value.empty() && value.size() <= 64 &&
              std::ranges::all_of(value, [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
    if (!ok) return syntax("encryptor id: 1..64 of [A-Za-z0-9_-]");
    return std::string(value);
}

bool other_name(std::string_view name) {
    return !name.empty() && name.size() <= 64 &&
           std::ranges::all_of(name, [](char c) { return is_ascii_alnum(c) || c == '-'; });
}

// A macro-free early return for the many fallible reads below.
#define TRY_TO(target, expr)                                  \
    do {                                                      \
        auto tried_ = (expr);                                 \
        if (!tried_) return std::unexpected(tried_.error());  \
        target = *tried_;                                     \
    } while (0)
#define TRY(expr)                                             \
    do {                                                      \
        auto tried_ = (expr);                                 \
        if (!tried_) return std::unexpected(tried_.error());  \
    } while (0)

error::Result<PasswordEncryptor> password_from(const AttrList& attrs) {
    AttrMap map(attrs, "m:password");
    PasswordEncryptor p;
    std::string_view value;
    TRY_TO(value, map.get("id"));
    TRY_TO(p.id, encryptor_id(value));
    TRY_TO(value, map.get("kdf"));
    if (value != "argon2id") return unsupported("kdf");
    TRY_TO(value, map.get("kdf-version"));
    std::uint32_t kdf_version = 0;
    TRY_TO(kdf_version, num32("kdf-version", value));
    if (kdf_version != 19) return unsupported("kdf-version");
    TRY_TO(value, map.get("memory"));
    TRY_TO(p.params.memory, num32("memory", value));
    TRY_TO(value, map.get("time"));
    TRY_TO(p.params.time, num32("time", value));
    TRY_TO(value, map.get("parallelism"));
    TRY_TO(p.params.parallelism, num32("parallelism", value));
    TRY(kdf::check_bounds(p.params));
    TRY_TO(value, map.get("salt"));
    TRY(unb64("salt", value, p.salt));
    TRY_TO(value, map.get("wrap-nonce"));
    TRY(unb64("wrap-nonce", value, p.wrap_nonce));
    TRY_TO(value, map.get("wrapped-key"));
    TRY(unb64("wrapped-key", value, p.wrapped_key));
    TRY(map.finish());
    return p;
}

error::Result<RecoveryCodeEncryptor> recovery_from(const AttrList& attrs) {
    AttrMap map(attrs, "m:recovery-code");
    RecoveryCodeEncryptor r;
    std::string_view value;
    TRY_TO(value, map.get("id"));
    TRY_TO(r.id, encryptor_id(value));
    TRY_TO(value, map.get("wrap-nonce"));
    TRY(unb64("wrap-nonce", value, r.wrap_nonce));
    TRY_TO(value, map.get("wrapped-key"));
    TRY(unb64("wrapped-key", value, r.wrapped_key));
    TRY(map.finish());
    return r;
}

std::string_view id_of(const KeyEncryptor& e) {
    if (const auto* p = std::get_if<PasswordEncryptor>(&e.value)) return p->id;
    if (const auto* r = std::get_if<RecoveryCodeEncryptor>(&e.value)) return r->id;
    return {};
}

}  // namespace

AttrMap::AttrMap(const AttrList& attrs, std::string_view display_name)
    : attrs_(attrs), taken_(attrs.size(), false), display_name_(display_name) {}

error::Result<std::string_view> AttrMap::get(std::string_view name) {
    for (std::size_t i = 0; i < attrs_.size(); ++i) {
        if (attrs_[i].first != name) continue;
        taken_[i] = true;
        return std::string_view(attrs_[i].second);
    }
    return syntax(std::string(display_name_) + ": missing @" + std::string(name));
}

error::Result<void> AttrMap::finish() const {
    for (std::size_t i = 0; i < attrs_.size(); ++i)
        if (!taken_[i]) return syntax(std::string(display_name_) + ": unexpected @" + attrs_[i].first);
    return {};
}

error::Result<std::uint64_t> num(std::string_view name, std::string_view value, std::uint64_t max) {
    bool digits = !value.empty() && std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (value.size() > 1 && value[0] == '0')) return syntax(std::string(name) + ": not a decimal number");
    std::uint64_t out = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc{} || ptr != value.data() + value.size() || out > max)
        return syntax(std::string(name) + ": out of range");
    return out;
}

error::Result<std::uint32_t> num32(std::string_view name, std::string_view value) {
    auto n = num(name, value, UINT32_MAX);
    if (!n) return std::unexpected(n.error());
    return static_cast<std::uint32_t>(*n);
}

error::Result<void> unb64(std::string_view name, std::string_view value, std::span<std::uint8_t> out) {
    if (!value.starts_with("b64:")) return syntax(std::string(name) + ": expected b64: prefix");
    auto bytes = b64::decode(value.substr(4));
    if (!bytes) return syntax(std::string(name) + ": bad base64");
    if (bytes->size() != out.size()) return syntax(std::string(name) + ": wrong length");
    std::ranges::copy(*bytes, out.begin());
    return {};
}

error::Result<void> check_mime(std::string_view mime) {
    bool ok = !mime.empty() && mime.size() <= 255 && mime.find('/') != std::string_view::npos &&
              std::ranges::all_of(mime, [](char c) {
                  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/' ||
                         c == '+';
              });
    if (!ok) return syntax("inner-mime: invalid media type");
    if (mime == sealed_mime) return syntax("inner-mime: nested encryption");
    return {};
}

error::Result<DataSection> DataSection::from_attrs(const AttrList& attrs) {
    AttrMap map(attrs, "m:data");
    DataSection d;
    std::string_view value;
    TRY_TO(value, map.get("cipher"));
    if (value != "AES-256-GCM") return unsupported("cipher");
    TRY_TO(value, map.get("stream"));
    if (value != "stream-v1") return unsupported("stream");
    TRY_TO(value, map.get("nonce-prefix"));
    TRY(unb64("nonce-prefix", value, d.nonce_prefix));
    TRY_TO(value, map.get("file-id"));
    TRY(unb64("file-id", value, d.file_id));
    TRY_TO(value, map.get("chunk-size"));
    TRY_TO(d.chunk_size, num32("chunk-size", value));
    TRY_TO(value, map.get("chunks"));
    TRY_TO(d.chunks, num32("chunks", value));
    TRY_TO(value, map.get("plain-size"));
    TRY_TO(d.plain_size, num("plain-size", value, UINT64_MAX));
    TRY_TO(value, map.get("package-sha256"));
    TRY(unb64("package-sha256", value, d.package_sha256));
    TRY(map.finish());
    if (d.chunk_size < 4096 || d.chunk_size > 67108864)
        return std::unexpected(CryptoError::limits(error::texts::chunk_size_range));
    std::uint64_t expected = d.plain_size == 0 ? 1 : (d.plain_size - 1) / d.chunk_size + 1;
    if (d.chunks != expected) return syntax("chunks does not match plain-size");
    return d;
}

error::Result<KeyEncryptor> KeyEncryptor::from_element(std::string_view local_name, const AttrList& attrs) {
    if (local_name == "password") {
        auto p = password_from(attrs);
        if (!p) return std::unexpected(p.error());
        return KeyEncryptor{std::move(*p)};
    }
    if (local_name == "recovery-code") {
        auto r = recovery_from(attrs);
        if (!r) return std::unexpected(r.error());
        return KeyEncryptor{std::move(*r)};
    }
    if (!other_name(local_name)) return syntax("key encryptor: bad element name");
    return KeyEncryptor{OtherEncryptor{std::string(local_name), attrs}};
}

error::Result<EncryptionHeader> EncryptionHeader::from_xml(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TRY(check_text(text));
    auto root = tavrinel_xml::parse(text, [](std::string_view uri) -> std::optional<std::string_view> {
        if (uri == core_namespace) return "m";
        return std::nullopt;
    });
    if (!root)
        return syntax("XML: " + std::string(root.error().message) + " (байт / byte " + std::to_string(root.error().at) +
                      ")");
    auto sections = shape_of(*root);
    if (!sections) return std::unexpected(sections.error());

    EncryptionHeader h;
    AttrMap root_map(sections->root, "m:encryption");
    std::string_view value;
    TRY_TO(value, root_map.get("version"));
    TRY_TO(h.version, num32("version", value));
    if (h.version != 1) return unsupported("header version " + std::to_string(h.version));
    TRY_TO(value, root_map.get("inner-mime"));
    h.inner_mime = std::string(value);
    TRY(root_map.finish());
    TRY(check_mime(h.inner_mime));

    TRY_TO(h.data, DataSection::from_attrs(sections->data));

    std::set<std::string, std::less<>> ids;
    for (const auto& [name, attrs] : sections->encryptors) {
        auto encryptor = KeyEncryptor::from_element(name, attrs);
        if (!encryptor) return std::unexpected(encryptor.error());
        if (auto id = id_of(*encryptor); !std::holds_alternative<OtherEncryptor>(encryptor->value) &&
                                         !ids.insert(std::string(id)).second)
            return syntax("duplicate encryptor id " + std::string(id));
        h.key_encryptors.push_back(std::move(*encryptor));
    }
    if (h.key_encryptors.empty()) return syntax("no key encryptors");

    AttrMap mac_map(sections->mac, "m:mac");
    TRY_TO(value, mac_map.get("alg"));
    if (value != "HMAC-SHA256") return unsupported("mac alg");
    TRY_TO(value, mac_map.get("value"));
    TRY(unb64("mac", value, h.mac));
    TRY(mac_map.finish());
    return h;
}

}  // namespace tavrinel_crypto::header
