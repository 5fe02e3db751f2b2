/*
 * Ties one payload file to a journal record through a receipt, and uses that receipt to decide
 * what may be removed. `payload_path` picks a name; once the payload is written, `bind` encodes a
 * receipt from the record and the payload's snapshot, writes it to a stage file and publishes it
 * under the id's single receipt name. Later `release` decodes it against the record and removes
 * first the payload, if it still matches, then the receipt. `cleanup` adds `sweep` for leftovers
 * no receipt names. Files are read again between steps, and a difference ends in a conflict error.
 */
#include "tavrinel-core/dictionary/temporary.h"

#include <algorithm>
#include <atomic>

#include "tavrinel-base/try.h"
#include "tavrinel-core/dictionary/publish.h"
#include "tavrinel-file-platform/system.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::dictionary_store::journal::temporary {

namespace fs = std::filesystem;

namespace {

// Offsets of the receipt's fields.
constexpr std::size_t BINDING_END = 84;
// The intent stamp fills 24 to 80 and its checksum ends the binding at 84; the payload stamp runs
// to 140, then come its checksum and, at 144, the leaf length. The longest receipt is 148 + 256 +
// 4 = 408 bytes, MAX_RECEIPT_BYTES.
constexpr std::size_t LEAF_AT = 148;
constexpr std::size_t CRC_BYTES = 4;

// Keeps names apart when two calls in one process read the same clock value.
std::atomic<std::uint64_t> payload_counter{0};

std::string intent_leaf(std::string_view id) {
    return std::string(INTENT_PREFIX) + std::string(id) + std::string(INTENT_SUFFIX);
}

bool digits(std::string_view run) {
    if (run.empty()) return false;
    for (char c : run)
        if (c < '0' || c > '9') return false;
    return true;
}

// The birth time with the identity: what tells a file from a same-named successor.
struct Creation {
    std::uint64_t birth, inode, device;
    bool operator==(const Creation&) const = default;
};

std::expected<Creation, Error> creation_of(const fs::path& path, const Platform& platform) {
    auto st = platform.status_at(path.string());
    if (!st) return std::unexpected(from_io(st.error()));
    return Creation{st->birth, st->inode, st->device};
}

// A payload or staging file of the id that no receipt names: left by a
// process that stopped before its receipt was published. The id's name
// pattern is the journal's own, and the caller holds the folder's lock, so
// no change of this id is under way.
std::expected<void, Error> sweep(const fs::path& folder, const Record& record, const Platform& platform) {
    TAVRINEL_LET(dir, open_checked(folder, record.folder, platform));
    auto listed = platform.list_directory(folder.string());
    if (!listed) return std::unexpected(from_io(listed.error()));
    for (const auto& name : *listed) {
        std::string_view leaf = name;
        // A stage file is named after its payload plus the suffix, so one check covers both. The
        // receipt itself is passed over: what follows ".tmp-" in its name is "receipt", which has
        // no dash.
        if (leaf.ends_with(STAGE_SUFFIX)) leaf.remove_suffix(STAGE_SUFFIX.size());
        if (!validate_leaf(record.id, leaf)) continue;
        auto st = platform.status_in(dir, name);
        // An entry that can't be examined or isn't a plain file is skipped without an error, while
        // a failed removal ends the sweep.
        if (!st || !plain_file(*st)) continue;
        if (auto removed = platform.remove_in(dir, name); !removed) return std::unexpected(from_io(removed.error()));
    }
    return {};
}

}  // namespace

std::expected<fs::path, Error> Owner::payload_path(const fs::path& folder, const Record& record) {
    const unsigned __int128 now = fp::system::now_ns();
    // The clock reads 0 before 1970.
    if (now == 0) return std::unexpected(invalid());
    const std::uint64_t n = payload_counter.fetch_add(1);
    std::string t;
    // Digits come out lowest first, so each goes to the front: 120 grows as "0", "20", "120".
    for (unsigned __int128 v = now; v != 0; v /= 10)
        t.insert(t.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    const std::string leaf = intent_leaf(record.id) + std::string(PAYLOAD_INFIX) + t + "-" + std::to_string(n);
    // `decode` and `sweep` apply this same check, so a name that failed it could never be cleaned
    // up later.
    TAVRINEL_TRY(validate_leaf(record.id, leaf));
    return folder / leaf;
}

std::expected<void, Error> validate_leaf(std::string_view id, std::string_view leaf) {
    if (!valid_id(id) || leaf.size() > MAX_LEAF_BYTES) return std::unexpected(invalid());
    const std::string prefix = intent_leaf(id) + std::string(PAYLOAD_INFIX);
    if (!leaf.starts_with(prefix)) return std::unexpected(invalid());
    std::string_view rest = leaf.substr(prefix.size());
    // The first dash splits the two numbers: "17-0" passes, while "17", "-0", "17-" and "17-0-1"
    // fail, the last because its second run holds a dash.
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
        return std::unexpected(invalid());
    return {};
}

std::expected<fs::path, Error> receipt_path(const fs::path& folder, std::string_view id) {
    if (!valid_id(id)) return std::unexpected(invalid());
    return folder / (intent_leaf(id) + std::string(RECEIPT_SUFFIX));
}

std::expected<FileSnapshot, Error> read_payload(const fs::path& folder, const FolderStamp& stamp, const fs::path& path,
                                                const Platform& platform) {
    return read_file(folder, stamp, path, MAX_PAYLOAD_BYTES, platform);
}

std::expected<bool, Error> absent(const fs::path& path, const Platform& platform) {
    auto st = platform.status_at(path.string());
    if (st) return false;
    // Only NotFound counts as absence. Any other failure is an error, so an unreadable path is
    // never taken for a removed payload.
    if (st.error().kind == fp::IoKind::NotFound) return true;
    return std::unexpected(from_io(st.error()));
}

// The order and widths of these fields must match the fixed offsets `decode` reads; a change here
// needs one there.
std::string encode(const Record& record, std::string_view leaf, const FileSnapshot& payload) {
    std::string out(RECEIPT_MAGIC);
    put_u32(out, RECEIPT_VERSION);
    put_u64(out, record.folder.created);
    put_u64(out, record.folder.reserved);
    put_stamp(out, record.intent.stamp);
    put_u32(out, crc32(record.intent.bytes));
    put_stamp(out, payload.stamp);
    put_u32(out, crc32(payload.bytes));
    put_u32(out, static_cast<std::uint32_t>(leaf.size()));
    out += leaf;
    // The checksum is computed before its own bytes are appended, so it covers everything ahead of
    // it.
    put_u32(out, crc32(out));
    return out;
}

// Malformed bytes give `invalid`; a well-formed receipt bound to a different folder or intent
// gives `conflict`. The whole checksum is verified before any binding field is compared.
std::expected<Receipt, Error> decode(std::string_view bytes, const Record& record) {
    const std::size_t size = bytes.size();
    if (size < MIN_RECEIPT_BYTES || size > MAX_RECEIPT_BYTES || !bytes.starts_with(RECEIPT_MAGIC) ||
        get_u32(bytes, 4) != RECEIPT_VERSION)
        return std::unexpected(invalid());
    // MIN_RECEIPT_BYTES counts only the magic and version, so 8 to 11 bytes get this far without
    // room for a trailing checksum.
    if (size < MIN_RECEIPT_BYTES + CRC_BYTES) return std::unexpected(invalid());
    const std::size_t end = size - CRC_BYTES;
    if (crc32(bytes.substr(0, end)) != get_u32(bytes, end)) return std::unexpected(invalid());
    if (BINDING_END > end) return std::unexpected(invalid());
    if (get_u64(bytes, 8) != record.folder.created || get_u64(bytes, 16) != record.folder.reserved ||
        get_stamp(bytes, 24) != record.intent.stamp || get_u32(bytes, 80) != crc32(record.intent.bytes))
        return std::unexpected(conflict());
    if (LEAF_AT > end) return std::unexpected(invalid());
    Receipt out;
    out.payload = get_stamp(bytes, 84);
    out.payload_crc = get_u32(bytes, 140);
    const std::uint32_t length = get_u32(bytes, 144);
    // The leaf must fill the space up to the checksum exactly: a length of 20 needs `end` at 168
    // and a receipt of 172 bytes.
    if (length > MAX_LEAF_BYTES || LEAF_AT + length != end) return std::unexpected(invalid());
    out.leaf = std::string(bytes.substr(LEAF_AT, length));
    if (!tavrinel_unicode::utf::valid_utf8(out.leaf)) return std::unexpected(invalid());
    // `release` removes whatever this leaf names, so it must have the form of a payload of this
    // very id.
    TAVRINEL_TRY(validate_leaf(record.id, out.leaf));
    return out;
}

std::expected<void, Error> Owner::bind(const Record& record, const fs::path& folder, const fs::path& payload,
                                       const fp::File& handle, const Platform& platform) {
    TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
    const std::string leaf = payload.filename().string();
    // Rejoining the file name must give the same path back, which requires the payload to sit
    // directly in `folder`.
    if (!tavrinel_unicode::utf::valid_utf8(leaf) || folder / leaf != payload) return std::unexpected(invalid());
    TAVRINEL_TRY(validate_leaf(record.id, leaf));
    TAVRINEL_LET(snapshot, read_payload(folder, record.folder, payload, platform));
    auto held = platform.status(handle);
    if (!held) return std::unexpected(from_io(held.error()));
    // The snapshot was read by path; equal stamps tie it to the file the caller holds open.
    if (file_stamp(*held) != snapshot.stamp) return std::unexpected(conflict());
    const std::string receipt = encode(record, leaf, snapshot);
    TAVRINEL_LET(target, receipt_path(folder, record.id));
    // Built from the payload's leaf so that `sweep` recognises a stage file left by a stopped
    // process.
    const fs::path stage = folder / (leaf + std::string(STAGE_SUFFIX));
    TAVRINEL_LET(dir, open_checked(folder, record.folder, platform));
    auto staged = platform.create_in(dir, stage.filename().string(), true);
    if (!staged) return std::unexpected(from_io(staged.error()));
    TAVRINEL_LET(guard, Pending::create(stage, *staged, platform));
    {
        auto st = platform.status(*staged);
        if (!st) return std::unexpected(from_io(st.error()));
        TAVRINEL_TRY(safe(*st));
    }
    if (auto wrote = platform.write_all(*staged, receipt); !wrote) return std::unexpected(from_io(wrote.error()));
    // Reading back by path and comparing both the bytes and the handle's stamp shows that the
    // stage name still leads to the file just written.
    TAVRINEL_LET(written, read_file(folder, record.folder, stage, MAX_RECEIPT_BYTES, platform));
    if (written.bytes != receipt) return std::unexpected(conflict());
    auto st = platform.status(*staged);
    if (!st) return std::unexpected(from_io(st.error()));
    if (file_stamp(*st) != written.stamp) return std::unexpected(conflict());
    // Taken from the open handle, to be compared after publishing with the file found under the
    // receipt's name.
    const Creation made{st->birth, st->inode, st->device};
    staged->close();
    TAVRINEL_TRY(publish::no_replace(stage, target, record.folder, platform));
    // The caller's commit flushes the folder once for the receipt and the
    // list; the receipt's own bytes may be lost with the power (`release`).
    guard.disarm();
    TAVRINEL_LET(published, read_file(folder, record.folder, target, MAX_RECEIPT_BYTES, platform));
    if (published.bytes != receipt) return std::unexpected(conflict());
    auto now = creation_of(target, platform);
    if (!now) {
        // If the folder itself no longer validates, that error is returned in place of the failed
        // status call's.
        TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
        return std::unexpected(now.error());
    }
    if (*now != made) return std::unexpected(conflict());
    return {};
}

std::expected<void, Error> release(const fs::path& folder, const Record& record, const Platform& platform) {
    TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
    TAVRINEL_LET(receipt_at, receipt_path(folder, record.id));
    auto first = read_file(folder, record.folder, receipt_at, MAX_RECEIPT_BYTES, platform);
    // A missing receipt is success, so a repeated call does no harm; any payload lying there is
    // not looked at.
    if (!first) {
        if (!is_not_found(first.error())) return std::unexpected(first.error());
        return {};
    }
    // A receipt's bytes are not flushed: one that lost them to a power cut
    // names nothing, and what it named is left to the sweep.
    if (std::ranges::all_of(first->bytes, [](char c) { return c == '\0'; })) {
        TAVRINEL_LET(dir, open_checked(folder, record.folder, platform));
        if (auto removed = platform.remove_in(dir, receipt_at.filename().string()); !removed)
            return std::unexpected(from_io(removed.error()));
        return {};
    }
    TAVRINEL_LET(receipt, decode(first->bytes, record));
    const fs::path payload = folder / receipt.leaf;
    // The payload may already be gone if an earlier call stopped between the two removals; then
    // only the receipt is left to remove.
    TAVRINEL_LET(gone, absent(payload, platform));
    if (!gone) {
        TAVRINEL_LET(one, read_payload(folder, record.folder, payload, platform));
        if (one.stamp != receipt.payload || crc32(one.bytes) != receipt.payload_crc) return std::unexpected(conflict());
        // A second read must equal the first, so a payload being changed meanwhile is left in
        // place.
        TAVRINEL_LET(two, read_payload(folder, record.folder, payload, platform));
        if (two != one) return std::unexpected(conflict());
        TAVRINEL_LET(dir, open_checked(folder, record.folder, platform));
        if (auto removed = platform.remove_in(dir, receipt.leaf); !removed)
            return std::unexpected(from_io(removed.error()));
    }
    TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
    TAVRINEL_LET(payload_gone, absent(payload, platform));
    if (!payload_gone) return std::unexpected(conflict());
    // The receipt goes last: were it removed first, a stop in between would leave a payload
    // nothing names. It is read again so that only the receipt acted on is removed.
    TAVRINEL_LET(again, read_file(folder, record.folder, receipt_at, MAX_RECEIPT_BYTES, platform));
    if (again != *first) return std::unexpected(conflict());
    TAVRINEL_LET(dir, open_checked(folder, record.folder, platform));
    if (auto removed = platform.remove_in(dir, receipt_at.filename().string()); !removed)
        return std::unexpected(from_io(removed.error()));
    TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
    // Both names are checked once more, so success means neither was present after the removals.
    TAVRINEL_LET(payload_still_gone, absent(payload, platform));
    TAVRINEL_LET(receipt_gone, absent(receipt_at, platform));
    if (!payload_still_gone || !receipt_gone) return std::unexpected(conflict());
    return {};
}

std::expected<bool, Error> cleanup(const fs::path& folder, const Record& record, const Platform& platform) {
    // The order matters: `sweep` goes by name alone and would remove even a payload that conflicts
    // with its receipt. An error from `release` returns before that can happen.
    TAVRINEL_TRY(release(folder, record, platform));
    TAVRINEL_TRY(sweep(folder, record, platform));
    return true;
}

}  // namespace tavrinel_core::dictionary_store::journal::temporary
