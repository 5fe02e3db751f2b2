/*
 * Reads and writes ZIP archives held in memory. ZipArchive::open lists entries from the central
 * directory, while recover rebuilds the list from local headers, and both finish in indexed, which
 * refuses repeated names. Reads go through extract, which takes the output size from a budget
 * shared by the whole archive before unpacking, then gives back what was not used. ZipWriter
 * appends local headers and data to out_ while building the directory in central_. Its finish
 * joins the two and must be the last call, because it moves the output away.
 */
#include "tavrinel-archive/zip.h"

#include "tavrinel-archive/cp437_table.h"
#include "tavrinel-archive/crc32.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

namespace tavrinel_archive::zip {

namespace {

// Bounded fields: one beyond the end reads as 0.
constexpr auto u16 = tavrinel_base::read_le<uint16_t>;
constexpr auto u32 = tavrinel_base::read_le<uint32_t>;
constexpr auto u64 = tavrinel_base::read_le<uint64_t>;
constexpr auto put16 = tavrinel_base::append_le<uint16_t>;
constexpr auto put32 = tavrinel_base::append_le<uint32_t>;
constexpr auto put64 = tavrinel_base::append_le<uint64_t>;

constexpr uint32_t LOCAL_SIG = 0x04034b50;
constexpr uint32_t CENTRAL_SIG = 0x02014b50;
constexpr uint32_t END_SIG = 0x06054b50;
constexpr uint32_t ZIP64_END_SIG = 0x06064b50;
constexpr uint32_t ZIP64_LOCATOR_SIG = 0x07064b50;
constexpr uint32_t DESCRIPTOR_SIG = 0x08074b50;

constexpr uint64_t END_RECORD_SIZE = 22;
// The end record sits before a comment of at most 65,535 bytes.
constexpr uint64_t MAX_END_SEARCH = END_RECORD_SIZE + 65535;
constexpr uint64_t CENTRAL_HEADER_SIZE = 46;
constexpr uint64_t LOCAL_HEADER_SIZE = 30;
// Counts the signature, CRC-32 and two 32-bit sizes, 4 bytes each. The format lets a writer omit
// the signature, but recover searches for it, so this size includes it.
constexpr uint64_t DESCRIPTOR_SIZE = 16;
// In a 32-bit size or offset field, this value means that the real number is in the ZIP64 extra
// block. The writer therefore switches to ZIP64 at this value itself, not one above it.
constexpr uint32_t NO_VALUE32 = 0xFFFFFFFF;
// Batches smaller than this have their checksums summed on the calling
// thread: a thread costs more than it saves.
constexpr size_t SUMMED_APART = size_t{1} << 20;
constexpr uint16_t ZIP64_EXTRA_ID = 0x0001;

constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t FLAG_DESCRIPTOR = 0x0008;
constexpr uint16_t FLAG_UTF8 = 0x0800;

std::unexpected<ZipError> corrupt(std::string_view why) {
    return std::unexpected(ZipError{ZipError::Kind::Corrupt, why});
}
std::unexpected<ZipError> not_zip() {
    return std::unexpected(ZipError{ZipError::Kind::NotZip});
}
std::unexpected<ZipError> named(ZipError::Kind kind, const std::string& name) {
    return std::unexpected(ZipError{kind, {}, name});
}

// The division tests for overflow before multiplying, so a huge input gets the largest uint64_t
// and not a small wrapped product. MIN_BUDGET is the floor for small inputs.
uint64_t default_budget(size_t input) {
    uint64_t scaled = input > std::numeric_limits<uint64_t>::max() / ZipArchive::BUDGET_FACTOR
                          ? std::numeric_limits<uint64_t>::max()
                          : input * ZipArchive::BUDGET_FACTOR;
    return std::max(scaled, ZipArchive::MIN_BUDGET);
}

// Whether [pos, pos + len) lies within an input of `size` bytes.
bool within(uint64_t pos, uint64_t len, uint64_t size) {
    // Subtracting after the first test avoids computing pos + len, which could wrap for forged
    // values. With size 12, pos 10 and len 5, only 2 bytes remain and the result is false. An
    // empty range at pos == size is accepted.
    return pos <= size && size - pos >= len;
}

// Holds the values as the archive states them. Bytes placed before the archive are not yet
// accounted for; open works out that shift.
struct Directory {
    uint64_t count;
    uint64_t size;
    uint64_t offset;
};

// Searches backwards, so the signature nearest the end wins. For 100 bytes it tries positions 78
// down to 0. The loop tests pos before decrementing it, which lets it visit position 0 without the
// unsigned counter wrapping into another round.
std::optional<uint64_t> find_end_record(std::span<const uint8_t> data) {
    uint64_t len = data.size();
    uint64_t start = len >= END_RECORD_SIZE ? len - END_RECORD_SIZE : 0;
    uint64_t stop = len >= MAX_END_SEARCH ? len - MAX_END_SEARCH : 0;
    for (uint64_t pos = start + 1; pos-- > stop;)
        if (u32(data, pos) == END_SIG) return pos;
    return std::nullopt;
}

std::expected<Directory, ZipError> read_directory_location(std::span<const uint8_t> data, uint64_t record) {
    Directory dir{u16(data, record + 10), u32(data, record + 12), u32(data, record + 16)};
    // The ZIP64 locator is 20 bytes long and sits directly before the end record. Testing record
    // >= 20 first keeps the subtraction from wrapping.
    if (record >= 20 && u32(data, record - 20) == ZIP64_LOCATOR_SIG) {
        // The position of the ZIP64 end record is 8 bytes into the locator, hence record - 20 + 8.
        uint64_t z = u64(data, record - 12);
        if (u32(data, z) == ZIP64_END_SIG) {
            // z comes from the file and may be close to the uint64_t maximum, so z + 32 > z
            // rejects a sum that wrapped. Each field is replaced only if all its 8 bytes are
            // present; otherwise the value from the ordinary end record stays.
            if (within(z + 32, 8, data.size()) && z + 32 > z) dir.count = u64(data, z + 32);
            if (within(z + 40, 8, data.size()) && z + 40 > z) dir.size = u64(data, z + 40);
            if (within(z + 48, 8, data.size()) && z + 48 > z) dir.offset = u64(data, z + 48);
            if (dir.count > ZipArchive::MAX_ENTRIES) return corrupt(reason::TOO_MANY_ENTRIES);
        }
    }
    return dir;
}

// Replaces 32-bit fields that hold 0xFFFFFFFF from a ZIP64 extra block.
void apply_zip64_extra(std::span<const uint8_t> data, uint64_t extra, uint64_t extra_len, Entry& e) {
    uint64_t end = extra + extra_len;
    // Each block is a 2-byte id, a 2-byte size and its payload. Since blk moves on by at least 4,
    // even a block of size 0 cannot stall the loop.
    for (uint64_t blk = extra; blk + 4 <= end;) {
        uint16_t id = u16(data, blk);
        uint16_t size = u16(data, blk + 2);
        if (id == ZIP64_EXTRA_ID) {
            uint64_t cur = blk + 4;
            // The order of this list matters: the block stores only the values whose 32-bit fields
            // are full, in the order size, compressed size, offset. If only the offset holds
            // 0xFFFFFFFF, the first 8 bytes of the payload belong to the offset, so skipped fields
            // must not advance cur.
            for (uint64_t* field : {&e.size, &e.compressed_size, &e.offset}) {
                if (*field != NO_VALUE32) continue;
                if (cur + 8 > end) break;
                *field = u64(data, cur);
                cur += 8;
            }
        }
        blk += 4 + uint64_t{size};
    }
}

}  // namespace

// The message depends on which fields the error was built with: text carries the entry name,
// reason the cause of a Corrupt error, and inflate_error the decoder's own error. A new Kind needs
// its own case, or it displays as an empty string.
std::string ZipError::display() const {
    switch (kind) {
        case Kind::NotZip:
            return "не ZIP-архив / not a ZIP archive";
        case Kind::Corrupt:
            return "повреждённый ZIP: " + std::string(reason) + " / corrupt ZIP";
        case Kind::Unsupported:
            return text + ": метод не поддерживается / unsupported";
        case Kind::Inflate:
            return inflate_error.display();
        case Kind::CrcMismatch:
            return text + ": CRC-32 не совпала / CRC mismatch";
        case Kind::EntryTooLarge:
            return text + ": запись больше предела / entry too large";
        case Kind::OverBudget:
            return text + ": распакованный архив больше общего предела / archive unpacks beyond the total budget";
        case Kind::SizeMismatch:
            return text + ": распакованная запись больше объявленного размера / entry unpacks beyond its declared size";
        case Kind::NameTooLong:
            return "имя записи длиннее 65535 байт / entry name longer than 65535 bytes";
        case Kind::DuplicateName:
            return text + ": имя записи повторяется / duplicate entry name";
    }
    return {};
}

// Pure ASCII reads the same in both encodings, so it takes the UTF-8 path whatever the flag says.
// Other names without the flag are read as CP437, where bytes from 0x80 up index the table from 0:
// byte 0x82 uses element 2.
std::string decode_name(std::span<const uint8_t> raw, bool utf8_flag) {
    std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    bool ascii = std::all_of(raw.begin(), raw.end(), [](uint8_t b) { return b < 0x80; });
    std::string out;
    out.reserve(raw.size());
    if (utf8_flag || ascii) {
        for (size_t pos = 0; pos < bytes.size();)
            tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(bytes, pos));
        return out;
    }
    for (uint8_t b : raw) {
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else
            tavrinel_unicode::utf::append_utf8(out, CP437_UPPER_HALF[b - 0x80]);
    }
    return out;
}

// Leaves index_ empty; indexed fills it, and until then find returns null for every name.
ZipArchive::ZipArchive(std::span<const uint8_t> data, std::vector<Entry> entries)
    : data_(data), entries_(std::move(entries)), budget_(default_budget(data.size())) {}

// Two entries with one decoded name would let two readers of the same
// package see different parts, so such an archive is refused whole. Names
// compare exactly, as the format compares them.
std::expected<ZipArchive, ZipError> ZipArchive::indexed(std::span<const uint8_t> data, std::vector<Entry> entries) {
    // The entries are moved in before indexing because index_ maps each name to a position in
    // entries_. Reordering or removing entries later would make find return the wrong one.
    ZipArchive archive(data, std::move(entries));
    for (size_t i = 0; i < archive.entries_.size(); ++i)
        if (!archive.index_.try_emplace(archive.entries_[i].name, i).second)
            return named(ZipError::Kind::DuplicateName, archive.entries_[i].name);
    return archive;
}

// Written out because the atomic budget_ cannot be moved and has to be loaded and stored. The new
// archive continues with what is left of the budget, not a fresh one. No other thread may be using
// either archive during a move.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : data_(other.data_),
      entries_(std::move(other.entries_)),
      index_(std::move(other.index_)),
      budget_(other.budget_.load()) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    data_ = other.data_;
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    budget_.store(other.budget_.load());
    return *this;
}

// Replaces whatever budget remains; it does not add to it. Call it before reading, since earlier
// charges are forgotten.
ZipArchive ZipArchive::with_budget(ZipArchive archive, uint64_t budget) {
    archive.budget_.store(budget);
    return archive;
}

std::expected<ZipArchive, ZipError> ZipArchive::open(std::span<const uint8_t> data) {
    auto record = find_end_record(data);
    if (!record) return not_zip();
    auto dir = read_directory_location(data, *record);
    if (!dir) return std::unexpected(dir.error());

    uint64_t shift = 0;
    // A directory offset that already points at a central header needs no correction. An empty
    // archive has no such header to look for, so it is left alone.
    if (dir->count != 0 && u32(data, dir->offset) != CENTRAL_SIG) {
        // Bytes were put before the archive: the directory ends where the
        // end record starts.
        if (dir->size <= *record && dir->offset <= *record - dir->size) shift = *record - dir->size - dir->offset;
    }
    // With offset 1000, size 200 and the end record at 1500, shift is 1500 - 200 - 1000 = 300 and
    // the directory starts at 1300. The check after the sums catches wrapping as well as a
    // directory that runs past the input.
    uint64_t start = dir->offset + shift;
    uint64_t end = start + dir->size;
    if (start < dir->offset || end < start || end > data.size()) return corrupt(reason::DIRECTORY_PAST_END);

    std::vector<Entry> entries;
    // A forged count must not reserve memory the directory cannot fill.
    entries.reserve(std::min<uint64_t>({dir->count, dir->size / CENTRAL_HEADER_SIZE, MAX_ENTRIES}));
    // The walk stops at the end of the directory or at the first position without a central
    // signature. The stated count does not steer it.
    for (uint64_t pos = start; pos + CENTRAL_HEADER_SIZE <= end && u32(data, pos) == CENTRAL_SIG;) {
        Entry e;
        e.flags = u16(data, pos + 8);
        e.method = u16(data, pos + 10);
        e.crc32 = u32(data, pos + 16);
        e.compressed_size = u32(data, pos + 20);
        e.size = u32(data, pos + 24);
        // Lengths of the name, the extra field and the comment, which follow the fixed header in
        // that order. Together they give the position of the next header.
        uint64_t n = u16(data, pos + 28), x = u16(data, pos + 30), k = u16(data, pos + 32);
        e.offset = u32(data, pos + 42);
        uint64_t name = pos + CENTRAL_HEADER_SIZE;
        if (!within(name, n, data.size())) return corrupt(reason::ENTRY_NAME);
        if (within(name + n, x, data.size())) apply_zip64_extra(data, name + n, x, e);
        // Must come after apply_zip64_extra, which compares the raw field with 0xFFFFFFFF and
        // overwrites it. Shifting first would hide the marker or lose the shift.
        e.offset += shift;
        e.name = decode_name(data.subspan(name, n), e.flags & FLAG_UTF8);
        // Tested on the entries really found, so the limit holds even when the end record states a
        // smaller count.
        if (entries.size() == MAX_ENTRIES) return corrupt(reason::TOO_MANY_ENTRIES);
        entries.push_back(std::move(e));
        pos = name + n + x + k;
    }
    // A directory that claims entries but yields none is an error, while a stated count of 0 gives
    // a valid empty archive.
    if (dir->count != 0 && entries.empty()) return corrupt(reason::EMPTY_DIRECTORY);
    return indexed(data, std::move(entries));
}

// Works without the central directory, for archives whose end is cut off. A damaged or truncated
// entry ends the scan, but the entries found before it are kept. Only a scan that finds nothing
// reports NotZip.
std::expected<ZipArchive, ZipError> ZipArchive::recover(std::span<const uint8_t> data) {
    const uint64_t len = data.size();
    if (len < LOCAL_HEADER_SIZE) return not_zip();
    std::vector<Entry> entries;
    uint64_t pos = 0;
    while (entries.size() < MAX_ENTRIES) {
        while (pos + 4 <= len && u32(data, pos) != LOCAL_SIG) ++pos;
        // The min keeps the subtraction from wrapping if pos lies beyond the input.
        if (len - std::min(pos, len) < LOCAL_HEADER_SIZE) break;
        Entry e;
        e.flags = u16(data, pos + 6);
        e.method = u16(data, pos + 8);
        e.crc32 = u32(data, pos + 14);
        e.compressed_size = u32(data, pos + 18);
        e.size = u32(data, pos + 22);
        uint64_t n = u16(data, pos + 26), x = u16(data, pos + 28);
        if (!within(pos + LOCAL_HEADER_SIZE, n, len)) break;
        uint64_t start = pos + LOCAL_HEADER_SIZE + n + x;
        bool descriptor = e.flags & FLAG_DESCRIPTOR;
        // With this flag the sizes and checksum follow the data, so the header's own values cannot
        // be relied on to find the end of the entry.
        if (descriptor) {
            if (!within(start, DESCRIPTOR_SIZE, len)) break;
            // The descriptor is the first signature whose compressed size
            // equals its distance from the data start.
            bool found = false;
            for (uint64_t d = 0; start + d + DESCRIPTOR_SIZE <= len; ++d) {
                uint64_t at = start + d;
                // Comparing the stored size with the distance rejects most chance signatures
                // inside the data. For 5 bytes of data, the match is at d = 5 with a compressed
                // size field of 5.
                if (u32(data, at) == DESCRIPTOR_SIG && u32(data, at + 8) == d) {
                    e.crc32 = u32(data, at + 4);
                    e.compressed_size = d;
                    e.size = u32(data, at + 12);
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }
        if (!within(start, e.compressed_size, len)) break;
        e.offset = pos;
        e.name = decode_name(data.subspan(pos + LOCAL_HEADER_SIZE, n), e.flags & FLAG_UTF8);
        entries.push_back(std::move(e));
        // Continuing after the data means that local signatures inside an entry, such as those of
        // a nested stored archive, are not taken for entries of this one.
        pos = start + entries.back().compressed_size + (descriptor ? DESCRIPTOR_SIZE : 0);
        if (!within(pos, LOCAL_HEADER_SIZE, len)) break;
    }
    if (entries.empty()) return not_zip();
    return indexed(data, std::move(entries));
}

// The pointer refers into entries_, so it must not be used after the archive is destroyed or
// assigned to.
const Entry* ZipArchive::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// The views refer to the names in entries_ and share the archive's lifetime. They come in entry
// order.
std::vector<std::string_view> ZipArchive::names() const {
    std::vector<std::string_view> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
}

// Fails with CrcMismatch if the unpacked bytes do not match the entry's checksum; read_unchecked
// skips just that comparison and keeps the size and budget limits.
std::expected<std::vector<uint8_t>, ZipError> ZipArchive::read(const Entry& entry, uint64_t max) const {
    return extract(entry, max, true);
}

std::expected<std::vector<uint8_t>, ZipError> ZipArchive::read_unchecked(const Entry& entry, uint64_t max) const {
    return extract(entry, max, false);
}

std::expected<std::vector<uint8_t>, ZipError> ZipArchive::extract(const Entry& entry, uint64_t max,
                                                                  bool check_crc) const {
    if (entry.flags & FLAG_ENCRYPTED)
        return std::unexpected(ZipError{ZipError::Kind::Unsupported, {}, entry.name + " (зашифрована / encrypted)"});
    if (entry.size > max) return named(ZipError::Kind::EntryTooLarge, entry.name);
    // An early refusal that takes nothing from the budget. Another read may change the budget
    // after this test, so the loop below decides.
    if (entry.size > budget_.load()) return named(ZipError::Kind::OverBudget, entry.name);
    if (u32(data_, entry.offset) != LOCAL_SIG) return corrupt(reason::LOCAL_HEADER);
    // The name and extra lengths are read from the local header because its extra field may differ
    // in length from the one in the directory.
    uint64_t start = entry.offset + LOCAL_HEADER_SIZE + u16(data_, entry.offset + 26) + u16(data_, entry.offset + 28);
    if (start < entry.offset || !within(start, entry.compressed_size, data_.size()))
        return corrupt(reason::DATA_PAST_END);
    if (entry.method != 0 && entry.method != 8)
        return std::unexpected(ZipError{
            ZipError::Kind::Unsupported, {}, entry.name + " (метод / method " + std::to_string(entry.method) + ")"});

    // The output is held to what the entry declares (a stored entry to its
    // data, which the caller's maximum bounds as well), so an entry whose
    // directory understates its size is refused at that size for what it is,
    // and the budget is charged only for what a read can really produce. The
    // charge is taken before unpacking, so reads running at the same time can
    // never unpack more than the budget together; the unused part is given
    // back afterwards.
    const bool stored_method = entry.method == 0;
    const uint64_t need = stored_method ? entry.compressed_size : entry.size;
    if (need > max) return named(ZipError::Kind::EntryTooLarge, entry.name);
    uint64_t available = budget_.load();
    do {
        // A failed exchange reloads available, so the test is repeated on the current value. With
        // 100 left and two reads needing 60 each, one leaves 40 and the other then gets
        // OverBudget.
        if (available < need) return named(ZipError::Kind::OverBudget, entry.name);
    } while (!budget_.compare_exchange_weak(available, available - need));
    // used must not exceed need, since the subtraction is unsigned. Every return after the charge
    // has to call this once, or the budget stays short by the full amount.
    auto refund = [&](uint64_t used) { budget_.fetch_add(need - used); };

    auto stored = data_.subspan(start, entry.compressed_size);
    std::vector<uint8_t> out;
    if (stored_method) {
        if (entry.compressed_size > entry.size) {
            refund(0);
            return named(ZipError::Kind::SizeMismatch, entry.name);
        }
        out.assign(stored.begin(), stored.end());
    } else {
        auto r = inflate::inflate(stored, entry.size, entry.size);
        if (!r) {
            refund(0);
            // The limit given to the decoder is the declared size, so TooLarge here means that the
            // entry understated its size, not that it passed the caller's maximum.
            if (r.error().kind == inflate::InflateError::Kind::TooLarge)
                return named(ZipError::Kind::SizeMismatch, entry.name);
            return std::unexpected(ZipError{ZipError::Kind::Inflate, {}, {}, r.error()});
        }
        out = std::move(*r);
    }
    // An entry that declares 100 bytes and unpacks to 80 gives back 20. This comes before the
    // checksum test, so a read that fails with CrcMismatch still pays for the bytes it produced.
    refund(out.size());
    if (check_crc && crc32::crc32(out) != entry.crc32) return named(ZipError::Kind::CrcMismatch, entry.name);
    return out;
}

// Charges the budget for an entry without unpacking it. The full need is taken first and the
// surplus returned, so the lasting cost is the smaller of need and produced: 80 for a need of 100
// and 80 produced.
std::expected<void, ZipError> ZipArchive::charge(const Entry& entry, uint64_t max, uint64_t produced) const {
    // The checks of `extract` that do not depend on the bytes, in its order.
    if (entry.size > max) return named(ZipError::Kind::EntryTooLarge, entry.name);
    if (entry.size > budget_.load()) return named(ZipError::Kind::OverBudget, entry.name);
    const uint64_t need = entry.method == 0 ? entry.compressed_size : entry.size;
    if (need > max) return named(ZipError::Kind::EntryTooLarge, entry.name);
    uint64_t available = budget_.load();
    do {
        if (available < need) return named(ZipError::Kind::OverBudget, entry.name);
    } while (!budget_.compare_exchange_weak(available, available - need));
    // produced comes from the caller and may exceed need; the min then makes the refund 0 where a
    // plain subtraction would wrap.
    budget_.fetch_add(need - std::min(need, produced));
    return {};
}

// Records the name before anything is written, so each entry must pass here before append. The
// length limit is what allows append to store the length in 16 bits. A refused name leaves the
// writer unchanged.
std::expected<void, ZipError> ZipWriter::take_name(std::string_view name) {
    if (name.size() > MAX_NAME_BYTES) return std::unexpected(ZipError{ZipError::Kind::NameTooLong});
    if (names_.contains(name)) return named(ZipError::Kind::DuplicateName, std::string(name));
    names_.emplace(name);
    return {};
}

std::expected<void, ZipError> ZipWriter::add(std::string_view name, std::span<const uint8_t> data, bool compress) {
    // Taking the name first means that a refused entry costs no checksum or compression.
    if (auto taken = take_name(name); !taken) return taken;
    append(name, data, crc32::crc32(data), compress ? deflate::deflate(data) : std::vector<uint8_t>{});
    return {};
}

// Stops at the first refused name, yet still writes the entries before it and then returns the
// error. For names a, b, a, c, the first two are written, the second a is reported, and c is
// neither examined nor recorded.
std::expected<void, ZipError> ZipWriter::add_all(std::span<const Pending> entries) {
    std::expected<void, ZipError> refused;
    size_t count = 0;
    for (; count < entries.size(); ++count)
        if (refused = take_name(entries[count].name); !refused) break;
    const auto batch = entries.first(count);

    std::vector<std::span<const uint8_t>> inputs;
    for (const Pending& e : batch)
        if (e.compress) inputs.push_back(e.data);
    // The checksums of a large batch are summed beside the compression.
    std::vector<uint32_t> crcs(batch.size());
    size_t total = 0;
    for (const Pending& e : batch) total += e.data.size();
    const auto sum = [&] {
        for (size_t i = 0; i < batch.size(); ++i) crcs[i] = crc32::crc32(batch[i].data);
    };
    std::optional<std::thread> summing;
    try {
        if (total >= SUMMED_APART) summing.emplace(sum);
    } catch (const std::system_error&) {}
    if (!summing) sum();
    auto packed = deflate::deflate_all(inputs);
    // The other thread writes crcs, so nothing may read them before this join.
    if (summing) summing->join();

    // The output grows once: the entries with their headers (zip64 extras
    // included), then the whole directory and its end records.
    size_t local = 0, directory = central_.size() + 98;
    for (size_t i = 0, next = 0; i < batch.size(); ++i) {
        const size_t body = batch[i].compress && packed[next].size() < batch[i].data.size() ? packed[next].size()
                                                                                            : batch[i].data.size();
        // packed has results only for entries that asked for compression, so next moves on for
        // those alone. Using i here would pair entries with the wrong data.
        next += batch[i].compress;
        local += LOCAL_HEADER_SIZE + 20 + batch[i].name.size() + body;
        directory += CENTRAL_HEADER_SIZE + 28 + batch[i].name.size();
    }
    out_.reserve(out_.size() + local + directory);
    central_.reserve(directory);

    size_t next = 0;
    for (size_t i = 0; i < batch.size(); ++i)
        append(batch[i].name, batch[i].data, crcs[i],
               batch[i].compress ? std::move(packed[next++]) : std::vector<uint8_t>{});
    return refused;
}

// Writes the local header and data to out_ and the matching directory header to central_. It
// checks nothing about the name. An empty packed means that the entry is to be stored.
void ZipWriter::append(std::string_view name, std::span<const uint8_t> data, uint32_t crc,
                       std::vector<uint8_t> packed) {
    // Compression is kept only when it saves space: 100 bytes that pack to 100 or more are stored
    // as they are.
    const uint16_t method = !packed.empty() && packed.size() < data.size() ? 8 : 0;
    std::span<const uint8_t> body = method == 8 ? std::span<const uint8_t>(packed) : data;

    // Must be taken before the header is written, because the directory has to point at the local
    // signature.
    const uint64_t offset = out_.size();
    // One value that does not fit moves all of them to the extra block, so the block has a fixed
    // layout and every matching 32-bit field must hold the marker.
    const bool zip64 = offset >= NO_VALUE32 || data.size() >= NO_VALUE32 || body.size() >= NO_VALUE32;
    // Without this flag a reader, decode_name included, would take the bytes of a non-ASCII name
    // for CP437.
    const uint16_t flags =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; }) ? FLAG_UTF8 : 0;
    const uint16_t version = zip64 ? 45 : 20;
    constexpr uint16_t DOS_TIME = 0, DOS_DATE = 0x0021;  // 1 January 1980: no time stamps in output

    put32(out_, LOCAL_SIG);
    put16(out_, version);
    put16(out_, flags);
    put16(out_, method);
    put16(out_, DOS_TIME);
    put16(out_, DOS_DATE);
    put32(out_, crc);
    put32(out_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(body.size()));
    put32(out_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(data.size()));
    put16(out_, static_cast<uint16_t>(name.size()));
    put16(out_, zip64 ? 20 : 0);
    out_.insert(out_.end(), name.begin(), name.end());
    if (zip64) {
        put16(out_, ZIP64_EXTRA_ID);
        put16(out_, 16);
        // The uncompressed size comes first here, the reverse of the header fields above. The
        // block is 4 + 16 = 20 bytes, matching the extra length written earlier.
        put64(out_, data.size());
        put64(out_, body.size());
    }
    out_.insert(out_.end(), body.begin(), body.end());

    put32(central_, CENTRAL_SIG);
    put16(central_, version);
    put16(central_, version);
    put16(central_, flags);
    put16(central_, method);
    put16(central_, DOS_TIME);
    put16(central_, DOS_DATE);
    put32(central_, crc);
    put32(central_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(body.size()));
    put32(central_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(data.size()));
    put16(central_, static_cast<uint16_t>(name.size()));
    put16(central_, zip64 ? 28 : 0);
    put16(central_, 0);  // comment length
    put16(central_, 0);  // disk number start
    put16(central_, 0);  // internal attributes
    put32(central_, 0);  // external attributes
    put32(central_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(offset));
    central_.insert(central_.end(), name.begin(), name.end());
    if (zip64) {
        put16(central_, ZIP64_EXTRA_ID);
        // The directory block also carries the offset, giving 24 bytes of payload and 28 with its
        // id and size. The order is the one apply_zip64_extra reads.
        put16(central_, 24);
        put64(central_, data.size());
        put64(central_, body.size());
        put64(central_, offset);
    }
    ++count_;
}

std::vector<uint8_t> ZipWriter::finish() && {
    // Both sizes are taken before the directory is appended, while the end of out_ is still where
    // the directory will start.
    const uint64_t dir_offset = out_.size(), dir_size = central_.size();
    out_.insert(out_.end(), central_.begin(), central_.end());
    // A count of 65,535 is itself the marker in the 16-bit field, so 65,534 entries is the most an
    // ordinary end record can state.
    const bool zip64 = dir_offset >= NO_VALUE32 || dir_size >= NO_VALUE32 || count_ >= 0xFFFF;
    if (zip64) {
        const uint64_t record = out_.size();
        put32(out_, ZIP64_END_SIG);
        // The size of this record leaves out its signature and this field: 56 - 12 = 44.
        put64(out_, 44);
        put16(out_, 45);
        put16(out_, 45);
        put32(out_, 0);
        put32(out_, 0);
        put64(out_, count_);
        put64(out_, count_);
        put64(out_, dir_size);
        put64(out_, dir_offset);
        put32(out_, ZIP64_LOCATOR_SIG);
        put32(out_, 0);
        // Points back to the ZIP64 end record; read_directory_location follows this value.
        put64(out_, record);
        put32(out_, 1);
    }
    put32(out_, END_SIG);
    put16(out_, 0);
    put16(out_, 0);
    // In a ZIP64 archive all four fields hold their markers, even those whose values would fit,
    // and the real numbers are in the record above.
    put16(out_, zip64 ? 0xFFFF : static_cast<uint16_t>(count_));
    put16(out_, zip64 ? 0xFFFF : static_cast<uint16_t>(count_));
    put32(out_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(dir_size));
    put32(out_, zip64 ? NO_VALUE32 : static_cast<uint32_t>(dir_offset));
    put16(out_, 0);  // comment length
    return std::move(out_);
}

}  // namespace tavrinel_archive::zip
