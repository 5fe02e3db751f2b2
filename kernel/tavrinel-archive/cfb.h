#pragma once
// Reader of compound files (sector-based structured storage) held in memory:
// hands out streams by their path in the storage tree, and the flat
// directory. Every sector, chain, table index and tree link is checked, so a
// damaged file cannot make it read outside the data or loop, and the bytes
// handed out stay within a total budget.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_archive::cfb {

struct CfbError {
    enum class Kind : uint8_t { NotCompound, Corrupt, OverBudget };
    Kind kind;
    std::string_view detail{};

    std::string display() const;
    bool operator==(const CfbError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const CfbError& e) { return os << e.display(); }
};

namespace detail {
inline constexpr std::string_view SECTOR_SIZE = "размер сектора / sector size";
inline constexpr std::string_view DIFAT = "DIFAT";
inline constexpr std::string_view FAT = "FAT";
inline constexpr std::string_view NO_ROOT = "нет корня / no root entry";
inline constexpr std::string_view SECTOR_PAST_END = "сектор за концом файла / sector past the end";
inline constexpr std::string_view CHAIN_LOOP = "петля в цепочке / chain loop";
inline constexpr std::string_view MINI_FAT = "MiniFAT";
inline constexpr std::string_view MINI_SECTOR = "мини-сектор / mini sector";
inline constexpr std::string_view MINI_CHAIN_LOOP = "петля в мини-цепочке / mini chain loop";
}  // namespace detail

struct CfbEntry {
    std::string name;
    uint64_t size = 0;
    uint32_t start = 0;
    uint8_t kind = 0;  // 0 unused, 1 storage, 2 stream, 5 root storage
    // The storage that holds the entry; NONE for the root and for entries
    // the tree does not reach.
    uint32_t parent = NONE;

    static constexpr uint8_t STORAGE = 1;
    static constexpr uint8_t STREAM = 2;
    static constexpr uint8_t ROOT = 5;
    static constexpr uint32_t NONE = 0xFFFFFFFF;
};

class Cfb {
  public:
    // The bytes handed out by `stream` together stay within
    // max(BUDGET_FACTOR x input, MIN_BUDGET). Every sector belongs to one
    // chain, so honest reads total about the file's size; the factor leaves
    // room to read streams again, and stops a directory of many entries that
    // share one long chain from costing the square of the file's size.
    static constexpr uint64_t BUDGET_FACTOR = 4;
    static constexpr uint64_t MIN_BUDGET = uint64_t{64} << 20;

    static std::expected<Cfb, CfbError> open(std::span<const uint8_t> data);

    // The stream at `path`: names of storages from the root down, then the
    // stream's, joined by "/" ("\x06DataSpaces/DataSpaceMap"). Each name is
    // compared with the names of one storage after full upper-casing of
    // both; the first of equal names wins. Nothing when there is none.
    std::expected<std::optional<std::vector<uint8_t>>, CfbError> stream(std::string_view path) const;

    const std::vector<CfbEntry>& entries() const { return entries_; }
    // The path `stream` finds entry `index` by; none when the tree does not
    // reach it.
    std::optional<std::string> path_of(size_t index) const;

    // The bytes of the sector chain from `first`, cut to `limit` if given.
    std::expected<std::vector<uint8_t>, CfbError> chain(uint32_t first, std::optional<uint64_t> limit) const;

  private:
    Cfb() = default;
    std::expected<std::vector<uint8_t>, CfbError> mini_chain(uint32_t first, uint64_t size) const;
    void index_tree(const std::vector<std::array<uint32_t, 3>>& links);

    std::span<const uint8_t> data_;
    unsigned sector_shift_ = 9;
    unsigned mini_shift_ = 6;
    uint64_t mini_cutoff_ = 0;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> mini_fat_;
    std::vector<uint8_t> mini_stream_;
    std::vector<CfbEntry> entries_;
    // (parent, upper-cased name) -> entry
    std::map<std::pair<uint32_t, std::string>, uint32_t, std::less<>> children_;
    // Atomic so that threads may read streams of one file at once; a copy
    // starts with what is left.
    struct Budget {
        std::atomic<uint64_t> left{0};
        Budget() = default;
        Budget(const Budget& other) : left(other.left.load()) {}
        Budget& operator=(const Budget& other) {
            left.store(other.left.load());
            return *this;
        }
    };
    mutable Budget budget_;
};

}  // namespace tavrinel_archive::cfb
