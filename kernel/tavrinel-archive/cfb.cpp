/*
 * Reads a compound file held in memory. Opening it checks the header, gathers the FAT from the
 * DIFAT, follows FAT chains to the directory and the mini stream, and indexes the entries by
 * parent and upper-cased name. A stream is then found by walking that index down its path, and its
 * bytes are copied out through the FAT or, if it is small, the mini FAT. The object keeps a view
 * of the caller's bytes, so those must outlive it and its copies. After opening only the budget
 * changes, and it is charged by `stream` alone; a direct call of `chain` costs nothing.
 */
#include "tavrinel-archive/cfb.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>
#include <array>

namespace tavrinel_archive::cfb {

namespace {

// Bounded fields: one beyond the end reads as 0.
constexpr auto u16 = tavrinel_base::read_le<uint16_t>;
constexpr auto u32 = tavrinel_base::read_le<uint32_t>;
constexpr auto u64 = tavrinel_base::read_le<uint64_t>;

constexpr std::array<uint8_t, 8> SIGNATURE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t HEADER_SIZE = 512;
constexpr unsigned MIN_SECTOR_SHIFT = 9;   // 512-byte sectors
constexpr unsigned MAX_SECTOR_SHIFT = 12;  // 4096-byte sectors
constexpr size_t HEADER_DIFAT_ENTRIES = 109;
// 109 entries of 4 bytes from 0x4C (76) end exactly at byte 512, the end of the header.
constexpr size_t HEADER_DIFAT_OFFSET = 0x4C;
constexpr size_t DIR_ENTRY_SIZE = 128;
// The name field holds 32 UTF-16 units including the terminator.
constexpr uint16_t MAX_NAME_BYTES = 64;

// Sector numbers from here up are special (DIFSECT, FATSECT, ...).
constexpr uint32_t FIRST_SPECIAL = 0xFFFFFFFA;
constexpr uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr uint32_t FREE_SECT = 0xFFFFFFFF;

// The error keeps only a view of the text, so the text must outlive it; the callers pass the
// constants of `detail`.
std::unexpected<CfbError> corrupt(std::string_view what) {
    return std::unexpected(CfbError{CfbError::Kind::Corrupt, what});
}

// Only these two values end a chain quietly. Another special number, such as 0xFFFFFFFD, goes on
// to the offset check, where with 512-byte sectors it stands for a position of about 2 TiB and
// fails in a shorter file.
bool ends_chain(uint32_t s) {
    return s == END_OF_CHAIN || s == FREE_SECT;
}

// Bytes after the last whole group of four are dropped.
std::vector<uint32_t> to_words(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) words[i] = u32(bytes, 4 * i);
    return words;
}

// The division tests for overflow before the product is formed. A 10 MiB file gets the 64 MiB
// minimum, a 100 MiB file gets 400 MiB.
uint64_t default_budget(size_t input) {
    uint64_t scaled = input > UINT64_MAX / Cfb::BUDGET_FACTOR ? UINT64_MAX : input * Cfb::BUDGET_FACTOR;
    return std::max(scaled, Cfb::MIN_BUDGET);
}

// Left sibling, right sibling, first child.
std::array<uint32_t, 3> read_links(std::span<const uint8_t> e) {
    return {u32(e, 0x44), u32(e, 0x48), u32(e, 0x4C)};
}

CfbEntry read_entry(std::span<const uint8_t> e, unsigned sector_shift) {
    CfbEntry entry;
    // The length is in bytes and counts the terminator: 22 gives the 10 units of "Root Entry".
    // Lengths over 64 are cut to 31 units; 0 and 1 give an empty name, since the subtraction would
    // go below zero.
    uint16_t name_bytes = std::min(u16(e, 0x40), MAX_NAME_BYTES);
    size_t units = name_bytes < 2 ? 0 : (name_bytes - 2) / 2;
    std::u16string name(units, u'\0');
    for (size_t i = 0; i < units; ++i) name[i] = static_cast<char16_t>(u16(e, 2 * i));
    entry.name = tavrinel_unicode::utf::from_utf16(name);
    entry.kind = e[0x42];
    entry.start = u32(e, 0x74);
    entry.size = u64(e, 0x78);
    // 512-byte-sector files leave the high half of the size undefined.
    if (sector_shift == MIN_SECTOR_SHIFT) entry.size &= 0xFFFFFFFFu;
    return entry;
}

}  // namespace

std::string CfbError::display() const {
    if (kind == Kind::NotCompound) return "не составной файл / not a compound file";
    if (kind == Kind::OverBudget)
        return "составной файл читается сверх общего предела / compound file read beyond its total budget";
    return "повреждённый составной файл: " + std::string(detail) + " / corrupt compound file";
}

std::expected<Cfb, CfbError> Cfb::open(std::span<const uint8_t> data) {
    if (data.size() < HEADER_SIZE || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), data.begin()))
        return std::unexpected(CfbError{CfbError::Kind::NotCompound});
    Cfb c;
    c.data_ = data;
    c.sector_shift_ = u16(data, 0x1E);
    c.mini_shift_ = u16(data, 0x20);
    // Checked before either value serves as a shift count.
    if (c.sector_shift_ < MIN_SECTOR_SHIFT || c.sector_shift_ > MAX_SECTOR_SHIFT || c.mini_shift_ >= c.sector_shift_)
        return corrupt(detail::SECTOR_SIZE);
    const uint32_t fat_count = u32(data, 0x2C);
    const uint32_t first_dir = u32(data, 0x30);
    c.mini_cutoff_ = u32(data, 0x38);
    const uint32_t first_mini_fat = u32(data, 0x3C);
    const uint32_t first_difat = u32(data, 0x44);
    const uint64_t sector = uint64_t{1} << c.sector_shift_;
    const uint64_t sectors_in_file = data.size() / sector;

    std::vector<uint32_t> difat;
    for (size_t i = 0; i < HEADER_DIFAT_ENTRIES; ++i)
        if (uint32_t s = u32(data, HEADER_DIFAT_OFFSET + 4 * i); s < FIRST_SPECIAL) difat.push_back(s);
    // A looping DIFAT chain ends after as many sectors as the file holds.
    uint32_t next = first_difat;
    for (uint64_t walked = 0; next < FIRST_SPECIAL && walked < sectors_in_file; ++walked) {
        // The header takes the place of one sector, so with 512-byte sectors sector 0 starts at
        // byte 512 and sector 1 at 1024.
        uint64_t at = (uint64_t{next} + 1) * sector;
        if (at > data.size() || data.size() - at < sector) return corrupt(detail::DIFAT);
        // The last word links to the next DIFAT sector, so a 512-byte sector lists 127 FAT sectors
        // and has its link at byte 508.
        for (uint64_t i = 0; i + 1 < sector / 4; ++i)
            if (uint32_t s = u32(data, at + 4 * i); s < FIRST_SPECIAL) difat.push_back(s);
        next = u32(data, at + sector - 4);
    }

    // The smallest count wins: sectors listed, the header's count (0 taken as 1), or what the file
    // can hold. This keeps `i` inside `difat` and bounds the reserve when the header gives a huge
    // count.
    uint64_t fat_sectors = std::min<uint64_t>({difat.size(), fat_count == 0 ? 1 : fat_count, sectors_in_file});
    c.fat_.reserve(fat_sectors * sector / 4);
    for (uint64_t i = 0; i < fat_sectors; ++i) {
        uint64_t at = (uint64_t{difat[i]} + 1) * sector;
        if (at > data.size() || data.size() - at < sector) return corrupt(detail::FAT);
        for (uint64_t w = 0; w < sector / 4; ++w) c.fat_.push_back(u32(data, at + 4 * w));
    }

    // `chain` needs the finished FAT, so the directory cannot be read earlier.
    TAVRINEL_LET(dir, c.chain(first_dir, std::nullopt));
    std::vector<std::array<uint32_t, 3>> links;
    // Both lists grow together, so one index serves an entry and its links; a tail shorter than
    // 128 bytes is left out.
    for (size_t at = 0; at + DIR_ENTRY_SIZE <= dir.size(); at += DIR_ENTRY_SIZE) {
        auto e = std::span(dir).subspan(at, DIR_ENTRY_SIZE);
        c.entries_.push_back(read_entry(e, c.sector_shift_));
        links.push_back(read_links(e));
    }
    // `index_tree` marks entry 0 without looking, so an empty directory has to be turned away
    // first.
    if (c.entries_.empty() || c.entries_[0].kind != CfbEntry::ROOT) return corrupt(detail::NO_ROOT);
    c.index_tree(links);
    c.budget_.left.store(default_budget(data.size()));

    // A special number means there is no mini FAT. The mini tables then stay empty, and a small
    // stream with a real start is reported as corrupt when it is read.
    if (first_mini_fat <= 0xFFFFFFF9) {
        TAVRINEL_LET(mini_fat, c.chain(first_mini_fat, std::nullopt));
        c.mini_fat_ = to_words(mini_fat);
        // The root entry's start and size describe the mini stream, itself an ordinary chain.
        TAVRINEL_LET(mini_stream, c.chain(c.entries_[0].start, c.entries_[0].size));
        c.mini_stream_ = std::move(mini_stream);
    }
    return c;
}

// Each storage's children form a binary tree through the sibling links. The
// walk visits every entry at most once, so a damaged tree that loops or
// shares a subtree cannot make it run on; an entry reached twice keeps its
// first place.
void Cfb::index_tree(const std::vector<std::array<uint32_t, 3>>& links) {
    const size_t n = entries_.size();
    std::vector<bool> seen(n, false);
    seen[0] = true;
    // Explicit stacks replace recursion, so a very deep tree uses heap and not call stack.
    // `storages` holds those whose children are still to be walked, `pending` the links to follow
    // within the current one.
    std::vector<uint32_t> storages = {0};
    std::vector<uint32_t> pending;
    while (!storages.empty()) {
        uint32_t storage = storages.back();
        storages.pop_back();
        pending.assign(1, links[storage][2]);
        while (!pending.empty()) {
            uint32_t at = pending.back();
            pending.pop_back();
            if (at >= n || seen[at]) continue;
            seen[at] = true;
            CfbEntry& e = entries_[at];
            // An entry of another kind stays marked as seen but its sibling links are not
            // followed.
            if (e.kind != CfbEntry::STREAM && e.kind != CfbEntry::STORAGE) continue;
            e.parent = storage;
            children_.try_emplace({storage, tavrinel_unicode::casing::to_upper_utf8(e.name)}, at);
            if (e.kind == CfbEntry::STORAGE) storages.push_back(at);
            // The left link is pushed last and popped first, so an entry comes before its left
            // subtree and that before its right one. This order decides which of two equal names
            // is kept.
            pending.push_back(links[at][1]);
            pending.push_back(links[at][0]);
        }
    }
}

std::optional<std::string> Cfb::path_of(size_t index) const {
    // Without the test for `NONE` the climb would use 0xFFFFFFFF as an index.
    if (index == 0 || index >= entries_.size() || entries_[index].parent == CfbEntry::NONE) return std::nullopt;
    std::string path = entries_[index].name;
    // Parents were set walking down from the root, so this climb ends there.
    for (uint32_t up = entries_[index].parent; up != 0; up = entries_[up].parent) path = entries_[up].name + "/" + path;
    return path;
}

std::expected<std::vector<uint8_t>, CfbError> Cfb::chain(uint32_t first, std::optional<uint64_t> limit) const {
    std::vector<uint8_t> out;
    const uint64_t sector = uint64_t{1} << sector_shift_;
    // A chain that repeats nothing cannot outgrow the FAT or the file, so a walk beyond this count
    // is a loop.
    const uint64_t max_sectors = std::min<uint64_t>(data_.size() / sector, fat_.size()) + 1;
    uint64_t visited = 0;
    for (uint32_t s = first; !ends_chain(s);) {
        if (visited++ == max_sectors) return corrupt(detail::CHAIN_LOOP);
        uint64_t at = (uint64_t{s} + 1) * sector;
        if (at >= data_.size()) return corrupt(detail::SECTOR_PAST_END);
        // The file's last sector may be cut short, and what is there is taken; the FAT and DIFAT
        // reads in `open` demand whole sectors.
        uint64_t take = std::min(sector, data_.size() - at);
        out.insert(out.end(), data_.begin() + static_cast<ptrdiff_t>(at),
                   data_.begin() + static_cast<ptrdiff_t>(at + take));
        // Tested before the FAT lookup, so once the limit is reached the last sector needs no
        // valid link.
        if (limit && out.size() >= *limit) break;
        if (s >= fat_.size()) return corrupt(detail::FAT);
        s = fat_[s];
    }
    if (limit && out.size() > *limit) out.resize(*limit);
    return out;
}

std::expected<std::vector<uint8_t>, CfbError> Cfb::mini_chain(uint32_t first, uint64_t size) const {
    std::vector<uint8_t> out;
    if (first >= END_OF_CHAIN) return out;
    const uint64_t mini = uint64_t{1} << mini_shift_;
    const uint64_t max_sectors = std::min<uint64_t>(mini_stream_.size() / mini, mini_fat_.size()) + 1;
    uint64_t visited = 0;
    for (uint32_t m = first; out.size() < size;) {
        if (visited++ == max_sectors) return corrupt(detail::MINI_CHAIN_LOOP);
        // Offsets count within the mini stream, with no header to skip: 64-byte mini sector 3
        // starts at byte 192.
        uint64_t at = uint64_t{m} * mini;
        if (at > mini_stream_.size() || mini_stream_.size() - at < mini) return corrupt(detail::MINI_SECTOR);
        out.insert(out.end(), mini_stream_.begin() + static_cast<ptrdiff_t>(at),
                   mini_stream_.begin() + static_cast<ptrdiff_t>(at + mini));
        if (m >= mini_fat_.size()) return corrupt(detail::MINI_FAT);
        m = mini_fat_[m];
        // A chain that ends early gives fewer bytes than `size`, and no error.
        if (ends_chain(m)) break;
    }
    if (out.size() > size) out.resize(size);
    return out;
}

std::expected<std::optional<std::vector<uint8_t>>, CfbError> Cfb::stream(std::string_view path) const {
    const std::string wanted = tavrinel_unicode::casing::to_upper_utf8(path);
    uint32_t at = 0;
    for (size_t from = 0;;) {
        size_t slash = std::min(wanted.find('/', from), wanted.size());
        auto it = children_.find(std::pair(at, wanted.substr(from, slash - from)));
        if (it == children_.end()) return std::optional<std::vector<uint8_t>>{};
        at = it->second;
        if (slash == wanted.size()) break;
        // A path that goes on below a stream finds nothing, which is not an error.
        if (entries_[at].kind != CfbEntry::STORAGE) return std::optional<std::vector<uint8_t>>{};
        from = slash + 1;
    }
    const CfbEntry& e = entries_[at];
    if (e.kind != CfbEntry::STREAM) return std::optional<std::vector<uint8_t>>{};
    // Size alone picks the table: with a cutoff of 4096, 4095 bytes come from the mini stream and
    // 4096 from ordinary sectors.
    const bool mini = e.size < mini_cutoff_;
    // The most the chain can give, charged before reading and refunded after.
    const uint64_t most = std::min<uint64_t>(e.size, mini ? mini_stream_.size() : data_.size());
    uint64_t available = budget_.left.load();
    // A failed exchange reloads `available`, so the limit is tested again against what other
    // threads have left.
    do {
        if (most > available) return std::unexpected(CfbError{CfbError::Kind::OverBudget});
    } while (!budget_.left.compare_exchange_weak(available, available - most));
    auto bytes = mini ? mini_chain(e.start, e.size) : chain(e.start, e.size);
    // Gives back what was not delivered: 10000 charged and 6000 read returns 4000, and a failed
    // read returns it all. The inner min keeps the unsigned subtraction from wrapping when a chain
    // that repeats sectors yields more than was charged.
    budget_.left.fetch_add(most - (bytes ? std::min<uint64_t>(bytes->size(), most) : 0));
    if (!bytes) return std::unexpected(bytes.error());
    return std::optional<std::vector<uint8_t>>(std::move(*bytes));
}

}  // namespace tavrinel_archive::cfb
