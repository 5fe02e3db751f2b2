/*
 * Makes, reads, checks and writes the protection of sheets, workbooks and cell ranges. Each record
 * carries one or more Password values, and a Password may hold a short legacy hash, a salted
 * iterated digest, both or neither. The make functions start from a typed password, the read
 * functions from the attributes of an existing element, and the xml functions write either kind
 * back. Hash texts from a file are stored as found and judged only in verify, so an unknown
 * algorithm still survives a read and a write.
 */
#include "tavrinel-calc-xlsx/sheet/protect.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hashes/sha512.h"
#include "tavrinel-cipher/rng.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc_xlsx::protect {

namespace {

constexpr std::string_view SPACES = " \t\r\n";

// Only "true" and "1" count after trimming; a missing attribute and other spellings such as "TRUE"
// are false.
bool flag(std::optional<std::string_view> v) {
    if (!v) return false;
    auto t = xml_text::trim(*v);
    return t == "true" || t == "1";
}

// One optional "+", then digits of the base; nothing on overflow.
template <class T>
std::optional<T> unsigned_number(std::string_view s, int base) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v = 0;
    // For an unsigned type from_chars takes no minus, and it knows no "0x" prefix: "0x1F" stops at
    // the x, and the test below refuses it because text is left over.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Attribute names come in two shapes: "workbook" with "HashValue" gives workbookHashValue, and an
// empty prefix gives hashValue. The word must start with an ASCII capital, since its first letter
// is lowered by plain arithmetic.
std::string attr_name(std::string_view prefix, std::string_view word) {
    if (!prefix.empty()) return std::string(prefix) + std::string(word);
    std::string name(word);
    name[0] = char(name[0] - 'A' + 'a');
    return name;
}

// Each call draws a new salt, so equal passwords get different digests. If the generator fails,
// the error is returned and no hash is made from the zeroed salt.
std::expected<PasswordHash, std::string> new_hash(std::string_view password) {
    std::array<std::uint8_t, 16> salt{};
    if (auto ok = tavrinel_cipher::rng::fill(salt); !ok)
        return std::unexpected(std::string(SALT_ERROR) + ok.error().debug());
    return PasswordHash::with_salt(password, salt, NEW_SPIN_COUNT);
}

// An empty password yields a Password without any hash, which Password::verify accepts for any
// typed text. Otherwise only the salted hash is filled in, not the legacy one.
std::expected<Password, std::string> new_password(std::string_view password) {
    Password p;
    if (password.empty()) return p;
    TAVRINEL_TRY_SET(p.hash, new_hash(password));
    return p;
}

// Digest of one algorithm over a reused buffer.
template <class Fn>
std::vector<std::uint8_t> chain(Fn digest, std::size_t size, std::span<const std::uint8_t> first,
                                std::uint32_t spin_count) {
    // Holds the latest digest followed by a four-byte round number. `size` must be the digest
    // length of the algorithm, as it decides both how much is copied and where the number starts.
    std::vector<std::uint8_t> buf(size + 4);
    auto h = digest(first);
    std::copy(h.begin(), h.begin() + size, buf.begin());
    for (std::uint32_t i = 0; i < spin_count; ++i) {
        // The round number is stored low byte first and starts at 0: round 258 appends 02 01 00
        // 00. The order and the start are part of the hash scheme, so changing either makes stored
        // hashes fail.
        buf[size] = std::uint8_t(i);
        buf[size + 1] = std::uint8_t(i >> 8);
        buf[size + 2] = std::uint8_t(i >> 16);
        buf[size + 3] = std::uint8_t(i >> 24);
        // As a span: the generic digests would take a copy of the vector each time.
        h = digest(std::span<const std::uint8_t>(buf));
        std::copy(h.begin(), h.begin() + size, buf.begin());
    }
    // Cuts off the round number. With a spin count of 0 the result is simply the digest of
    // `first`.
    buf.resize(size);
    return buf;
}

}  // namespace

// Names are matched exactly and the first match wins. The result is a view, usable only while the
// attribute text lives.
std::optional<std::string_view> find_attr(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs) {
        if (std::string_view(n) == name) return std::string_view(v);
    }
    return std::nullopt;
}

// Escapes what a value in double quotes cannot hold as it is, the quote included.
std::string esc(std::string_view text) {
    return xml_text::escaped_chars(text, "&\"<");
}

// ---------------------------------------------------------------------------
// Hashes.

std::optional<std::vector<std::uint8_t>> iterate(std::string_view algorithm, std::string_view password,
                                                 std::span<const std::uint8_t> salt, std::uint32_t spin_count) {
    // Gives nothing for an empty or unknown algorithm, and the caller decides what that means.
    if (algorithm.empty()) return std::nullopt;
    // Lets spellings from different writers meet: "sha_512" becomes "SHA-512". The form without a
    // hyphen is matched separately below.
    std::string name = tavrinel_base::ascii::to_upper(algorithm);
    std::replace(name.begin(), name.end(), '_', '-');
    // The first digest covers the salt and then the password as UTF-16, low byte first, so "A"
    // adds the bytes 41 00. Hashing the UTF-8 text instead would match no stored value.
    std::vector<std::uint8_t> first(salt.begin(), salt.end());
    for (char16_t u : tavrinel_unicode::utf::to_utf16(password)) {
        first.push_back(std::uint8_t(u));
        first.push_back(std::uint8_t(u >> 8));
    }
    if (name == "SHA1" || name == "SHA-1")
        return chain([](auto d) { return tavrinel_cipher::sha1::sha1(d); }, 20, first, spin_count);
    if (name == "SHA256" || name == "SHA-256")
        return chain([](auto d) { return tavrinel_cipher::sha256::sha256(d); }, 32, first, spin_count);
    if (name == "SHA384" || name == "SHA-384") {
        // SHA-384 runs on the SHA-512 engine from its own starting state, and chain keeps 48 bytes
        // of each digest.
        auto d384 = [](std::span<const std::uint8_t> d) {
            auto s = tavrinel_cipher::sha512::Sha512::new_384();
            s.update(d);
            return s.finish().bytes;
        };
        return chain(d384, 48, first, spin_count);
    }
    if (name == "SHA512" || name == "SHA-512")
        return chain([](auto d) { return tavrinel_cipher::sha512::sha512(d); }, 64, first, spin_count);
    return std::nullopt;
}

PasswordHash PasswordHash::with_salt(std::string_view password, std::span<const std::uint8_t> salt,
                                     std::uint32_t spin_count) {
    // The algorithm is fixed to a name iterate knows, so the digest is present and can be
    // dereferenced without a test.
    auto digest = iterate("SHA-512", password, salt, spin_count);
    return {"SHA-512", tavrinel_cipher::base64::encode(*digest), tavrinel_cipher::base64::encode(salt), spin_count};
}

bool PasswordHash::verify(std::string_view password) const {
    // The count may come from a file and sets how long the hashing takes, so it is limited before
    // any work is done. A count above the limit fails even for the right password.
    if (spin_count > MAX_SPIN_COUNT) return false;
    auto salt = tavrinel_cipher::base64::decode(xml_text::trim(salt_value));
    auto stored = tavrinel_cipher::base64::decode(xml_text::trim(hash_value));
    // Salt or hash text that is not valid base64 counts as a mismatch, not as an error.
    if (!salt || !stored) return false;
    auto digest = iterate(algorithm, password, *salt, spin_count);
    // An unknown algorithm gives no digest. A stored value of another length cannot match and is
    // turned away before the byte comparison.
    if (!digest || digest->size() != stored->size()) return false;
    return tavrinel_cipher::ct::eq(*digest, *stored);
}

// Works on at most 15 UTF-16 units and only the low byte of each, so longer passwords with the
// same first 15 units collide. For "A" the loop gives 0x41, the last rotation 0x82, and mixing in
// the length 1 and the constant gives 0xCEC8. An empty password gives 0xCE4B.
std::uint16_t legacy_hash(std::string_view password) {
    auto units = tavrinel_unicode::utf::to_utf16(password);
    std::size_t n = std::min<std::size_t>(units.size(), 15);
    // Rotates left by one within 15 bits: 0x4000 becomes 1, and bit 15 stays clear.
    auto rot = [](std::uint32_t x) { return ((x >> 14) & 1) | ((x << 1) & 0x7FFF); };
    std::uint32_t h = 0;
    // Runs from the last unit to the first. The test before the decrement keeps the unsigned index
    // from passing below zero when n is 0.
    for (std::size_t i = n; i-- > 0;) h = rot(h) ^ (units[i] & 0xFF);
    return std::uint16_t(rot(h) ^ n ^ 0xCE4B);
}

// ---------------------------------------------------------------------------
// Passwords.

Password Password::read(Attributes attrs, std::string_view legacy_name, std::string_view prefix) {
    // The HashValue attribute decides whether there is a salted hash; without it the algorithm,
    // salt and spin count are ignored. The legacy value is hexadecimal and must fit 16 bits, so
    // "1CE4B" is left out.
    Password p;
    if (auto v = find_attr(attrs, legacy_name)) p.legacy = unsigned_number<std::uint16_t>(xml_text::trim(*v), 16);
    if (auto value = find_attr(attrs, attr_name(prefix, "HashValue"))) {
        PasswordHash h;
        h.hash_value = *value;
        h.algorithm = find_attr(attrs, attr_name(prefix, "AlgorithmName")).value_or("SHA-512");
        h.salt_value = find_attr(attrs, attr_name(prefix, "SaltValue")).value_or("");
        // An unreadable count becomes 0, while a missing one leaves the initial value of
        // PasswordHash.
        if (auto s = find_attr(attrs, attr_name(prefix, "SpinCount")))
            h.spin_count = unsigned_number<std::uint32_t>(xml_text::trim(*s), 10).value_or(0);
        p.hash = std::move(h);
    }
    return p;
}

// Writes whichever forms are held, both if both are there, under the same names that
// Password::read looks up.
void Password::xml(std::string& out, std::string_view legacy_name, std::string_view prefix) const {
    if (legacy) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        // Four digits with leading zeros kept: 0x0CE4 gives "0CE4". Each index is at most 15
        // because the value has 16 bits.
        char digits[4] = {HEX[*legacy >> 12], HEX[(*legacy >> 8) & 15], HEX[(*legacy >> 4) & 15], HEX[*legacy & 15]};
        xml_text::append_attr(out, legacy_name, std::string_view(digits, 4));
    }
    if (hash) {
        xml_text::append_attr(out, attr_name(prefix, "AlgorithmName"), esc(hash->algorithm));
        xml_text::append_attr(out, attr_name(prefix, "HashValue"), esc(hash->hash_value));
        xml_text::append_attr(out, attr_name(prefix, "SaltValue"), esc(hash->salt_value));
        xml_text::append_attr(out, attr_name(prefix, "SpinCount"), std::to_string(hash->spin_count));
    }
}

// The salted hash has the last word: if it is present and does not match, the legacy hash is not
// tried. With neither there is no password, and any text passes.
bool Password::verify(std::string_view typed) const {
    if (hash) return hash->verify(typed);
    if (legacy) return *legacy == legacy_hash(typed);
    return true;
}

// ---------------------------------------------------------------------------
// Records.

std::expected<SheetProtection, std::string> SheetProtection::make(std::string_view password, std::uint32_t allowed) {
    SheetProtection p;
    TAVRINEL_TRY_SET(p.password, new_password(password));
    // Bits outside the known actions are dropped. Marking the known ones as present makes xml
    // write each of them out, even where the value equals the default.
    p.allowed = allowed & ALL_ACTIONS;
    p.present = ALL_ACTIONS;
    p.sheet = true;
    return p;
}

// The attributes state locks while the bits state permissions, so the sense is turned round: a
// value of "0" sets both the present and the allowed bit. A missing attribute takes the action's
// default and leaves its present bit clear.
SheetProtection SheetProtection::read(Attributes attrs) {
    SheetProtection p;
    for (std::uint32_t bit = 0; bit < 15; ++bit) {
        if (auto v = find_attr(attrs, ACTIONS[bit].name)) {
            p.present |= 1u << bit;
            if (!flag(v)) p.allowed |= 1u << bit;
        } else if (!ACTIONS[bit].locked_by_default) {
            p.allowed |= 1u << bit;
        }
    }
    p.sheet = flag(find_attr(attrs, "sheet"));
    p.password = Password::read(attrs, "password", "");
    return p;
}

std::string SheetProtection::xml() const {
    // Bit numbers in the order their attributes are written, each of 0 to 14 once. A new action
    // needs an entry here as well as a higher loop bound in read.
    static constexpr std::uint32_t ORDER[] = {13, 14, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 1};
    std::string out = "<sheetProtection";
    password.xml(out, "password", "");
    if (sheet) out += " sheet=\"1\"";
    for (std::uint32_t bit : ORDER) {
        bool locked = (allowed >> bit & 1) == 0;
        // An attribute is written if the source had it or if its value differs from the default. A
        // default that was left out therefore stays left out after a read and a write.
        if ((present >> bit & 1) || locked != ACTIONS[bit].locked_by_default)
            xml_text::append_attr(out, ACTIONS[bit].name, locked ? "1" : "0");
    }
    out += "/>";
    return out;
}

// The structure is locked even when the password is empty; the result is then a lock that any
// typed text opens.
std::expected<WorkbookProtection, std::string> WorkbookProtection::make(std::string_view password) {
    WorkbookProtection p;
    TAVRINEL_TRY_SET(p.workbook_password, new_password(password));
    p.lock_structure = true;
    return p;
}

WorkbookProtection WorkbookProtection::read(Attributes attrs) {
    WorkbookProtection p;
    // The legacy attribute has its full name, while the prefix builds the newer ones, such as
    // workbookSaltValue.
    p.workbook_password = Password::read(attrs, "workbookPassword", "workbook");
    p.revisions_password = Password::read(attrs, "revisionsPassword", "revisions");
    p.lock_structure = flag(find_attr(attrs, "lockStructure"));
    p.lock_windows = flag(find_attr(attrs, "lockWindows"));
    p.lock_revision = flag(find_attr(attrs, "lockRevision"));
    return p;
}

std::string WorkbookProtection::xml() const {
    std::string out = "<workbookProtection";
    workbook_password.xml(out, "workbookPassword", "workbook");
    revisions_password.xml(out, "revisionsPassword", "revisions");
    if (lock_structure) out += " lockStructure=\"1\"";
    if (lock_windows) out += " lockWindows=\"1\"";
    if (lock_revision) out += " lockRevision=\"1\"";
    out += "/>";
    return out;
}

// Takes areas separated by white space, with or without dollar signs: "$A$1:$B$2 D4" gives two.
// One bad piece refuses the whole text, and so does a text without any piece.
std::optional<std::vector<Merge>> parse_sqref(std::string_view text) {
    std::vector<Merge> areas;
    std::size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(SPACES, pos);
        if (pos == std::string_view::npos) break;
        // The last piece has no separator after it; the search then returns npos, which the
        // minimum turns into the text's length.
        auto end = std::min(text.find_first_of(SPACES, pos), text.size());
        std::string piece;
        for (char c : text.substr(pos, end - pos))
            if (c != '$') piece += c;
        auto area = sheet_layout::parse_area(piece);
        if (!area) return std::nullopt;
        areas.push_back(*area);
        pos = end;
    }
    if (areas.empty()) return std::nullopt;
    return areas;
}

std::expected<ProtectedRange, std::string> ProtectedRange::make(std::string_view name, std::string_view range,
                                                                std::string_view password) {
    ProtectedRange r;
    auto trimmed = xml_text::trim(name);
    std::size_t scalars = 0;
    // next_utf8 moves the index on, so the limit of 255 counts characters and not bytes. A
    // Cyrillic name may thus take 510 bytes.
    for (std::size_t i = 0; i < trimmed.size(); tavrinel_unicode::utf::next_utf8(trimmed, i)) ++scalars;
    if (trimmed.empty() || scalars >= 256) return std::unexpected(std::string(RANGE_NAME_ERROR));
    auto areas = parse_sqref(range);
    if (!areas) return std::unexpected(std::string(RANGE_ADDRESS_ERROR));
    // Hashing is the slow step and comes after the checks, so a bad name or address is refused at
    // once.
    TAVRINEL_TRY_SET(r.password, new_password(password));
    r.name = trimmed;
    r.areas = std::move(*areas);
    return r;
}

// A range without readable cells is no range, so a missing or bad sqref gives nothing. A missing
// name is tolerated and becomes empty.
std::optional<ProtectedRange> ProtectedRange::read(Attributes attrs) {
    auto sqref = find_attr(attrs, "sqref");
    if (!sqref) return std::nullopt;
    auto areas = parse_sqref(*sqref);
    if (!areas) return std::nullopt;
    ProtectedRange r;
    r.name = find_attr(attrs, "name").value_or("");
    r.areas = std::move(*areas);
    r.password = Password::read(attrs, "password", "");
    // Kept as optional so that an empty descriptor and a missing one stay distinct when written
    // back.
    if (auto d = find_attr(attrs, "securityDescriptor")) r.security_descriptor = std::string(*d);
    return r;
}

// Joins the areas with single blanks, a form parse_sqref splits again.
std::string ProtectedRange::sqref() const {
    std::string out;
    for (const auto& a : areas) {
        if (!out.empty()) out += ' ';
        out += sheet_layout::area_text(a);
    }
    return out;
}

std::string ProtectedRange::xml() const {
    std::string out = "<protectedRange";
    password.xml(out, "password", "");
    xml_text::append_attr(out, "sqref", sqref());
    xml_text::append_attr(out, "name", esc(name));
    if (security_descriptor) xml_text::append_attr(out, "securityDescriptor", esc(*security_descriptor));
    out += "/>";
    return out;
}

bool ProtectedRange::contains(std::uint32_t row, std::uint32_t col) const {
    for (const auto& a : areas)
        if (a.contains(row, col)) return true;
    return false;
}

std::string ranges_xml(std::span<const ProtectedRange> ranges) {
    // No ranges give an empty text, so no bare wrapper element is written.
    if (ranges.empty()) return {};
    std::string out = "<protectedRanges>";
    for (const auto& r : ranges) out += r.xml();
    out += "</protectedRanges>";
    return out;
}

// ---------------------------------------------------------------------------
// Snapshots.

void PasswordHash::put(tavrinel_wire::Bytes& out) const {
    // The order of the arguments is the byte layout. This holds for each put below, and the
    // matching take must list the same fields in the same order.
    tavrinel_wire::put_all(out, algorithm, hash_value, salt_value, spin_count);
}

tavrinel_wire::Result<PasswordHash> PasswordHash::take(tavrinel_wire::Reader& r) {
    PasswordHash h;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, h.algorithm, h.hash_value, h.salt_value, h.spin_count));
    return h;
}

void Password::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, legacy, hash);
}

tavrinel_wire::Result<Password> Password::take(tavrinel_wire::Reader& r) {
    Password p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.legacy, p.hash));
    return p;
}

void SheetProtection::put(tavrinel_wire::Bytes& out) const {
    // The masks are stored as plain numbers, so renumbering the actions would change the meaning
    // of snapshots already written.
    tavrinel_wire::put_all(out, sheet, allowed, present, password);
}

tavrinel_wire::Result<SheetProtection> SheetProtection::take(tavrinel_wire::Reader& r) {
    SheetProtection p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.sheet, p.allowed, p.present, p.password));
    return p;
}

void WorkbookProtection::put(tavrinel_wire::Bytes& out) const {
    // The two passwords have the same type; swapping them in one list only would compile and
    // quietly exchange them.
    tavrinel_wire::put_all(out, lock_structure, lock_windows, lock_revision, workbook_password, revisions_password);
}

tavrinel_wire::Result<WorkbookProtection> WorkbookProtection::take(tavrinel_wire::Reader& r) {
    WorkbookProtection p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.lock_structure, p.lock_windows, p.lock_revision, p.workbook_password,
                                         p.revisions_password));
    return p;
}

void ProtectedRange::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, name, areas, password, security_descriptor);
}

tavrinel_wire::Result<ProtectedRange> ProtectedRange::take(tavrinel_wire::Reader& r) {
    // The record is filled locally, so a failed read returns the error and no half-read range.
    ProtectedRange p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.name, p.areas, p.password, p.security_descriptor));
    return p;
}

}  // namespace tavrinel_calc_xlsx::protect
