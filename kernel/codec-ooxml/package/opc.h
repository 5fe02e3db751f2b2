// An OOXML package over a ZIP archive: part lookup by name regardless of
// ASCII case and leading "/", extraction under size caps, relationships and
// the resolution of their targets. It keeps no content-type table; a codec
// that needs "[Content_Types].xml" reads it as an ordinary part.
#pragma once

#include "tavrinel-archive/zip.h"
#include "tavrinel-xml/element.h"

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::opc {

struct PackageError {
    enum class Kind : uint8_t {
        Open,           // neither the directory nor the local headers gave an archive
        Extract,        // a part could not be unpacked
        Ambiguous,      // several entries share the lookup key of a checked part
        MissingEntry,   // the archive lost an entry it listed
        Relationships,  // a relationships part is not well-formed XML
    };
    Kind kind;
    std::string name{};  // the part (Extract, Relationships) or the requested name (Ambiguous)
    tavrinel_archive::zip::ZipError zip{tavrinel_archive::zip::ZipError::Kind::NotZip};
    tavrinel_xml::XmlError xml{};

    std::string display() const;
    bool operator==(const PackageError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const PackageError& e) { return os << e.display(); }
};

template <typename T>
using Result = std::expected<T, PackageError>;

struct Relationship {
    std::string identifier;
    std::string type;
    // A part name for an internal target; the attribute as written otherwise.
    std::string target;
    bool external = false;

    bool operator==(const Relationship&) const = default;
};

struct CheckedPart {
    std::string name;  // as stored in the archive
    std::vector<uint8_t> bytes;
};

// The name with leading "/" removed and only "A" to "Z" lowered.
std::string lookup_key(std::string_view name);

// The part name a target denotes from a folder: "?" and "#" cut it, ".."
// climbs, "/" restarts at the top; never a leading or trailing "/".
std::string resolve(std::string_view base, std::string_view target);

// The relationships part of a part ("" is the package itself).
std::string rels_name(std::string_view source);

class Package {
  public:
    // Each part is read under this cap by `part`.
    static constexpr uint64_t PART_CAP = uint64_t{256} << 20;

    static Result<Package> open(std::span<const uint8_t> bytes);
    static Result<Package> open(std::vector<uint8_t> bytes);

    bool has(std::string_view name) const;
    // A part whose stored CRC-32 does not match is still returned (other
    // programs open such files), and its name is kept in `damaged`.
    Result<std::optional<std::vector<uint8_t>>> part(std::string_view name) const;
    // Refuses a CRC mismatch and a name that several entries fold to.
    Result<std::optional<CheckedPart>> checked_part(std::string_view name, uint64_t cap) const;
    // What `part` gives for a name `checked_part` read as `checked` (under a
    // cap no larger than `part`'s), without unpacking it again: the same
    // bytes, the same charge to the archive's budget.
    Result<std::optional<std::vector<uint8_t>>> part_again(std::string_view name,
                                                           std::span<const uint8_t> checked) const;
    Result<std::vector<Relationship>> rels(std::string_view source) const;

    // Exact entry names of the parts `part` returned despite a CRC mismatch,
    // each once, in the order met.
    std::vector<std::string> damaged() const;
    // The archive's directory could not be read and the entries were found
    // by their local headers: the file is likely cut, and parts past the cut
    // are simply absent.
    bool recovered() const { return state_->recovered; }

    const tavrinel_archive::zip::ZipArchive& archive() const { return state_->archive; }

  private:
    struct State {
        std::vector<uint8_t> bytes;
        tavrinel_archive::zip::ZipArchive archive;
        std::map<std::string, std::string, std::less<>> index;  // lookup key -> exact name
        mutable std::mutex damaged_lock;
        mutable std::vector<std::string> damaged;
        bool recovered = false;
    };
    explicit Package(std::unique_ptr<State> state) : state_(std::move(state)) {}

    std::unique_ptr<State> state_;
};

}  // namespace codec_ooxml::opc
