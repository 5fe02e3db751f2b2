#pragma once
// The template catalogue's records: its roots, the files it found, the
// problems it met, and the names the gallery shows for them. The worker
// writes them, the supervisor checks them, the gallery reads them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::template_catalog {

// Where a template comes from; a root's kind and a card's source.
enum class Source : std::uint8_t { BuiltIn = 0, User = 1, Org = 2 };
inline constexpr std::uint8_t SOURCES = 3;
// "Встроенные", "Мои шаблоны", "Корпоративные".
std::string_view source_name(Source s);

// The catalogue's formats; the value is the wire value.
enum class Format : std::uint8_t {
    Docx = 0,
    Dotx,
    Odt,
    Ott,
    Xlsx,
    Xltx,
    Ods,
    Ots,
    Pptx,
    Potx,
    Odp,
    Otp,
    Kzx,
    Kzt,
};
inline constexpr std::uint8_t FORMATS = 14;
// "Docx" to "Kzt"; `upper` gives "DOCX" to "KZT".
std::string_view format_name(Format f);
std::string format_upper(Format f);
// 0 the word processor, 1 the spreadsheet, 2 presentations.
std::uint8_t format_app(Format f);

enum class IssueKind : std::uint8_t {
    Unreadable = 0,
    Damaged,
    Unsupported,
    PasswordProtected,
    TooLarge,
    ChangedDuringRead,
    LinkSkipped,
};
inline constexpr std::uint8_t ISSUE_KINDS = 7;
// The gallery's line for each kind.
std::string_view issue_text(IssueKind k);

struct Root {
    std::filesystem::path path;
    std::uint8_t kind = 0;  // a Source
    bool operator==(const Root&) const = default;
    // The profile's "templates" folder, the user's own.
    static Root user(std::filesystem::path profile);
};

// The texts of an entry, in wire order.
enum Text : std::uint8_t { Title = 0, Category, Language, Author, Description, Date };

struct Entry {
    Root root;
    std::filesystem::path path;
    std::uint8_t format = 0;  // a Format
    std::array<std::string, 6> texts;
    std::uint64_t size = 0;
    std::uint64_t modified = 0;  // larger is newer
    std::array<std::uint8_t, 32> digest{};
    bool operator==(const Entry&) const = default;
    Source source() const { return static_cast<Source>(root.kind); }
};

struct Issue {
    std::filesystem::path path;
    std::uint8_t kind = 0;  // an IssueKind
    bool operator==(const Issue&) const = default;
};

struct Snapshot {
    std::vector<Entry> entries;
    std::vector<Issue> issues;
    bool operator==(const Snapshot&) const = default;
};

}  // namespace tavrinel_hub::template_catalog
