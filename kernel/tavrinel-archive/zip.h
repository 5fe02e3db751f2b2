#pragma once
// ZIP archives held wholly in memory: a reader over borrowed bytes with a
// per-entry size limit and a total unpack budget, recovery from local
// headers, and a one-pass writer.

#include "tavrinel-archive/inflate.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_archive::zip {

struct Entry {
    std::string name;
    uint64_t compressed_size = 0;
    uint64_t size = 0;    // declared uncompressed size
    uint64_t offset = 0;  // local header position, prefix shift included
    uint32_t crc32 = 0;
    uint16_t method = 0;
    uint16_t flags = 0;  // bit 0 encrypted, bit 3 data descriptor, bit 11 UTF-8
};

struct ZipError {
    enum class Kind : uint8_t {
        NotZip,
        Corrupt,
        Unsupported,
        Inflate,
        CrcMismatch,
        EntryTooLarge,
        OverBudget,
        // The entry unpacks to more bytes than its header declares.
        SizeMismatch,
        // Refused by the writer: the archive would be unreadable or ambiguous.
        NameTooLong,
        // Refused by the writer and by both readers.
        DuplicateName,
    };
    Kind kind;
    std::string_view reason{};              // Corrupt
    std::string text{};                     // Unsupported; the entry name otherwise
    inflate::InflateError inflate_error{};  // Inflate

    std::string display() const;
    bool operator==(const ZipError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const ZipError& e) { return os << e.display(); }
};

namespace reason {
inline constexpr std::string_view TOO_MANY_ENTRIES = "слишком много записей / too many entries";
inline constexpr std::string_view DIRECTORY_PAST_END = "каталог за концом файла / directory past the end";
inline constexpr std::string_view ENTRY_NAME = "имя записи / entry name";
inline constexpr std::string_view EMPTY_DIRECTORY = "пустой каталог / empty directory";
inline constexpr std::string_view LOCAL_HEADER = "локальный заголовок / local header";
inline constexpr std::string_view DATA_PAST_END = "данные за концом файла / data past the end";
}  // namespace reason

// Decodes a raw entry name: UTF-8 (ill-formed sequences become U+FFFD) when
// the flag is set or every byte is ASCII, code page 437 otherwise.
std::string decode_name(std::span<const uint8_t> raw, bool utf8_flag);

class ZipArchive {
  public:
    // At most this many entries: a directory cannot make the reader build an
    // entry list of unbounded size.
    static constexpr uint64_t MAX_ENTRIES = 1'048'576;
    // The default budget is max(16 x input, 1 GiB).
    static constexpr uint64_t MIN_BUDGET = uint64_t{1} << 30;
    static constexpr uint64_t BUDGET_FACTOR = 16;

    // Both refuse an archive in which two entries have the same decoded name.
    static std::expected<ZipArchive, ZipError> open(std::span<const uint8_t> data);
    static std::expected<ZipArchive, ZipError> recover(std::span<const uint8_t> data);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;

    static ZipArchive with_budget(ZipArchive archive, uint64_t budget);

    const std::vector<Entry>& entries() const { return entries_; }
    std::span<const uint8_t> data() const { return data_; }
    uint64_t budget() const { return budget_.load(); }

    const Entry* find(std::string_view name) const;
    std::vector<std::string_view> names() const;

    // The entry's bytes after checking their CRC-32; `max` and the entry's
    // declared size bound the output.
    std::expected<std::vector<uint8_t>, ZipError> read(const Entry& entry, uint64_t max) const;
    std::expected<std::vector<uint8_t>, ZipError> read_unchecked(const Entry& entry, uint64_t max) const;
    std::expected<std::vector<uint8_t>, ZipError> extract(const Entry& entry, uint64_t max, bool check_crc) const;
    // What a read of the entry that gives `produced` bytes takes from the
    // budget, taken without unpacking, or the refusal such a read would meet
    // over the size or the budget: a caller holding the bytes of an earlier
    // read leaves the budget as reading them again would.
    std::expected<void, ZipError> charge(const Entry& entry, uint64_t max, uint64_t produced) const;

  private:
    ZipArchive(std::span<const uint8_t> data, std::vector<Entry> entries);
    static std::expected<ZipArchive, ZipError> indexed(std::span<const uint8_t> data, std::vector<Entry> entries);

    std::span<const uint8_t> data_;
    std::vector<Entry> entries_;
    std::map<std::string, size_t, std::less<>> index_;
    mutable std::atomic<uint64_t> budget_;
};

class ZipWriter {
  public:
    // Name lengths are 16-bit fields.
    static constexpr size_t MAX_NAME_BYTES = 65535;

    // Appends an entry, deflated when asked and when that saves a byte.
    // Refuses a name of 65,536 bytes or more and a name already added.
    std::expected<void, ZipError> add(std::string_view name, std::span<const uint8_t> data, bool compress);

    struct Pending {
        std::string_view name;
        std::span<const uint8_t> data;
        bool compress;
    };
    // Appends the entries in order, exactly as add would one at a time, but
    // with all of them compressed at once. On a refused name the entries
    // before it are added.
    std::expected<void, ZipError> add_all(std::span<const Pending> entries);
    // The number of entries added so far.
    uint64_t count() const { return count_; }
    // Room for this many more bytes of output, so that a caller who knows
    // the sizes of its entries has each one copied once.
    void reserve(size_t bytes) { out_.reserve(out_.size() + bytes); }
    std::vector<uint8_t> finish() &&;

  private:
    std::expected<void, ZipError> take_name(std::string_view name);
    // `packed` is the deflated data, or empty for none.
    void append(std::string_view name, std::span<const uint8_t> data, uint32_t crc, std::vector<uint8_t> packed);

    std::vector<uint8_t> out_;
    std::vector<uint8_t> central_;
    uint64_t count_ = 0;
    std::set<std::string, std::less<>> names_;
};

}  // namespace tavrinel_archive::zip
