// Sheet, workbook and range protection with the passwords that guard them:
// reading from the elements' attributes, writing back, new salted hashes and
// verification.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/area.h"
#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::protect {

using Attributes = std::span<const tavrinel_xml::Element::Attribute>;
using sheet_layout::Merge;

// Spin count of every hash this system makes.
inline constexpr std::uint32_t NEW_SPIN_COUNT = 100'000;
// A stored spin count above this is not tried: a hostile file could
// otherwise keep the thread that asks busy for hours. The bound is the one
// password-encrypted packages are held to.
inline constexpr std::uint32_t MAX_SPIN_COUNT = 10'000'000;

inline constexpr std::string_view SALT_ERROR = "соль пароля / password salt: ";
inline constexpr std::string_view RANGE_NAME_ERROR = "Введите имя диапазона";
inline constexpr std::string_view RANGE_ADDRESS_ERROR = "Неверный адрес диапазона";

// A salted, spin-counted digest with its texts as stored.
struct PasswordHash {
    std::string algorithm;
    std::string hash_value;
    std::string salt_value;
    std::uint32_t spin_count = 0;

    static PasswordHash with_salt(std::string_view password, std::span<const std::uint8_t> salt,
                                  std::uint32_t spin_count);
    bool verify(std::string_view password) const;

    friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<PasswordHash> take(tavrinel_wire::Reader& r);
};

// A stored password: neither form means none.
struct Password {
    std::optional<PasswordHash> hash;
    std::optional<std::uint16_t> legacy;

    bool empty() const { return !hash && !legacy; }
    static Password read(Attributes attrs, std::string_view legacy_name, std::string_view prefix);
    void xml(std::string& out, std::string_view legacy_name, std::string_view prefix) const;
    bool verify(std::string_view typed) const;

    friend bool operator==(const Password&, const Password&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Password> take(tavrinel_wire::Reader& r);
};

// The actions a protected sheet may still allow, by bit.
struct Action {
    std::string_view name;
    bool locked_by_default;  // the attribute's default is "1"
};
inline constexpr Action ACTIONS[15] = {
    {"selectLockedCells", false},
    {"selectUnlockedCells", false},
    {"formatCells", true},
    {"formatColumns", true},
    {"formatRows", true},
    {"insertColumns", true},
    {"insertRows", true},
    {"insertHyperlinks", true},
    {"deleteColumns", true},
    {"deleteRows", true},
    {"sort", true},
    {"autoFilter", true},
    {"pivotTables", true},
    {"objects", false},
    {"scenarios", false},
};
inline constexpr std::uint32_t ALL_ACTIONS = 0x7FFF;

struct SheetProtection {
    Password password;
    std::uint32_t allowed = 0;  // a set bit: the action stays allowed
    std::uint32_t present = 0;  // a set bit: the source carried the attribute
    bool sheet = false;

    static std::expected<SheetProtection, std::string> make(std::string_view password, std::uint32_t allowed);
    static SheetProtection read(Attributes attrs);
    std::string xml() const;

    friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<SheetProtection> take(tavrinel_wire::Reader& r);
};

struct WorkbookProtection {
    Password workbook_password;
    Password revisions_password;
    bool lock_structure = false;
    bool lock_windows = false;
    bool lock_revision = false;

    static std::expected<WorkbookProtection, std::string> make(std::string_view password);
    static WorkbookProtection read(Attributes attrs);
    std::string xml() const;

    friend bool operator==(const WorkbookProtection&, const WorkbookProtection&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<WorkbookProtection> take(tavrinel_wire::Reader& r);
};

struct ProtectedRange {
    std::string name;
    std::vector<Merge> areas;
    Password password;
    std::optional<std::string> security_descriptor;
    // The user gave the range's password in this session; never stored.
    bool unlocked = false;

    static std::expected<ProtectedRange, std::string> make(std::string_view name, std::string_view range,
                                                           std::string_view password);
    static std::optional<ProtectedRange> read(Attributes attrs);
    std::string xml() const;
    std::string sqref() const;
    bool contains(std::uint32_t row, std::uint32_t col) const;

    // The session state takes no part in equality.
    friend bool operator==(const ProtectedRange& a, const ProtectedRange& b) {
        return a.name == b.name && a.areas == b.areas && a.password == b.password &&
               a.security_descriptor == b.security_descriptor;
    }
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<ProtectedRange> take(tavrinel_wire::Reader& r);
};

std::string ranges_xml(std::span<const ProtectedRange> ranges);

// The digest chain of the stored form; nothing for an algorithm not known.
std::optional<std::vector<std::uint8_t>> iterate(std::string_view algorithm, std::string_view password,
                                                 std::span<const std::uint8_t> salt, std::uint32_t spin_count);
std::uint16_t legacy_hash(std::string_view password);
// Areas of a space-separated reference list, "$" ignored; nothing when any
// piece does not read.
std::optional<std::vector<Merge>> parse_sqref(std::string_view text);
// "&", the double quote and "<" as entities; characters XML forbids as
// "_xHHHH_".
std::string esc(std::string_view text);

// The first attribute of that exact name.
std::optional<std::string_view> find_attr(Attributes attrs, std::string_view name);

}  // namespace tavrinel_calc_xlsx::protect
