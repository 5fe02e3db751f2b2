#pragma once
// Reader of compound files (sector-based structured storage) held in memory:
// hands out named streams and the flat directory. Every sector, chain and
// table index is checked, so a damaged file cannot make it read outside the
// data or loop.

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_archive::cfb {

struct CfbError {
    enum class Kind : uint8_t { NotCompound, Corrupt };
    Kind kind;
    std::string_view detail{};

    std::string display() const;
    bool operator==(const CfbError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const CfbError& e) { return os << e.display(); }
};

namespace detail {
inline constexpr std::string_view kSectorSize = "размер сектора / sector size";
inline constexpr std::string_view kDifat = "DIFAT";
inline constexpr std::string_view kFat = "FAT";
inline constexpr std::string_view kNoRoot = "нет корня / no root entry";
inline constexpr std::string_view kSectorPastEnd = "сектор за концом файла / sector past the end";
inline constexpr std::string_view kChainLoop = "петля в цепочке / chain loop";
inline constexpr std::string_view kMiniFat = "MiniFAT";
inline constexpr std::string_view kMiniSector = "мини-сектор / mini sector";
inline constexpr std::string_view kMiniChainLoop = "петля в мини-цепочке / mini chain loop";
} // namespace detail

struct CfbEntry {
    std::string name;
    uint64_t size = 0;
    uint32_t start = 0;
    uint8_t kind = 0; // 0 unused, 1 storage, 2 stream, 5 root storage

    static constexpr uint8_t kStorage = 1;
    static constexpr uint8_t kStream = 2;
    static constexpr uint8_t kRoot = 5;
};

class Cfb {
public:
    static std::expected<Cfb, CfbError> open(std::span<const uint8_t> data);

    // The first stream whose name equals `name` after full upper-casing of
    // both, wherever it lies in the tree; nothing when there is none.
    std::expected<std::optional<std::vector<uint8_t>>, CfbError> stream(std::string_view name) const;

    const std::vector<CfbEntry>& entries() const { return entries_; }

    // The bytes of the sector chain from `first`, cut to `limit` if given.
    std::expected<std::vector<uint8_t>, CfbError> chain(uint32_t first, std::optional<uint64_t> limit) const;

private:
    Cfb() = default;
    std::expected<std::vector<uint8_t>, CfbError> mini_chain(uint32_t first, uint64_t size) const;

    std::span<const uint8_t> data_;
    unsigned sector_shift_ = 9;
    unsigned mini_shift_ = 6;
    uint64_t mini_cutoff_ = 0;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> mini_fat_;
    std::vector<uint8_t> mini_stream_;
    std::vector<CfbEntry> entries_;
};

} // namespace tavrinel_archive::cfb
