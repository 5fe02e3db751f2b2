/*
 * Encodes one change of a word list as a checksummed record on disk, so that it can be applied,
 * resumed or dismissed later, even by another process. `prepare` encodes the change, writes it
 * under an id and reads it back; `load` lists the records found in a folder and decodes each into
 * an `Intent`, or a `Damaged` when its contents do not hold up. `Intent::apply_inner` then carries
 * the change out, and `Recovery::dismiss_matching` discards it. These calls share no memory beyond
 * the id counter: they meet in the folder, take its lock, and compare what they read there with
 * the record they hold before changing anything. The folder's stamp travels with the record, so
 * work prepared for one folder is refused in another.
 */
#include "tavrinel-core/dictionary/journal.h"

#include <algorithm>
#include <atomic>

#include "tavrinel-base/try.h"
#include "tavrinel-core/dictionary/temporary.h"
#include "tavrinel-file-platform/system.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::dictionary_store::journal {

namespace fs = std::filesystem;

namespace {

// Magic 4, version 4 and the folder stamp's two u64 values 16, together 24; the file flag is the
// first byte after them.
constexpr std::size_t HEADER_BYTES = 24;
constexpr std::size_t CRC_BYTES = 4;
// A file stamp takes 7 x 8 = 56 bytes on disk. An attempt is therefore 4 + 4 + 16 + 56 + 4 = 84
// bytes, which is `ATTEMPT_BYTES`.
constexpr std::size_t STAMP_VALUES = 7;

// Atomic because threads may ask for ids at the same time, and each must draw a different number.
std::atomic<std::uint64_t> id_counter{0};

// `std::to_string` has no overload for 128-bit values. Digits come out lowest first and are put in
// front: 120 grows as "0", "20", "120". Zero is answered apart, since the loop would leave an
// empty string.
std::string decimal(unsigned __int128 v) {
    if (v == 0) return "0";
    std::string out;
    for (; v != 0; v /= 10) out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    return out;
}

// Absent gives false; a present entry of any kind gives true.
std::expected<bool, Error> exists(const fs::path& path, const Platform& platform) {
    TAVRINEL_LET(gone, temporary::absent(path, platform));
    return !gone;
}

// The entry is removed by name inside the folder that was opened against the stamp, not through
// the full path, so the check and the removal concern the same folder.
std::expected<void, Error> remove(const fs::path& path, const FolderStamp& stamp, const Platform& platform) {
    TAVRINEL_LET(dir, open_checked(path.parent_path(), stamp, platform));
    if (auto done = platform.remove_in(dir, path.filename().string()); !done)
        return std::unexpected(from_io(done.error()));
    return {};
}

// Creates `path` new and flushes its bytes; the guard is handed back armed.
// Its name reaches the device with the folder flush of the list's commit:
// names reach the device in the order they were made, so a list replaced
// after a cut has its intent beside it, and an intent lost with the power
// was never applied. An attempt lost so marks nothing that matters either (a
// loaded intent is resumed anyway, and a cut attempt is taken for none).
std::expected<Pending, Error> write_new(const fs::path& path, const FolderStamp& stamp, std::string_view bytes,
                                        const Platform& platform) {
    TAVRINEL_LET(dir, open_checked(path.parent_path(), stamp, platform));
    auto file = platform.create_in(dir, path.filename().string(), true);
    if (!file) return std::unexpected(from_io(file.error()));
    // Taken before the first check that can fail, so that each early return below leaves with the
    // guard still armed. Callers disarm it only after they have read the file back and found the
    // bytes they asked for.
    TAVRINEL_LET(guard, Pending::create(path, *file, platform));
    auto st = platform.status(*file);
    if (!st) return std::unexpected(from_io(st.error()));
    TAVRINEL_TRY(safe(*st));
    if (auto wrote = platform.write_all(*file, bytes); !wrote) return std::unexpected(from_io(wrote.error()));
    if (auto flushed = platform.flush(*file); !flushed) return std::unexpected(from_io(flushed.error()));
    file->close();
    return guard;
}

}  // namespace

// On failure the position stays where it was. The result is a view into the record's own bytes, so
// it must not outlive them.
std::expected<std::string_view, Error> Cursor::bytes(std::size_t n) {
    // The order matters: with `at_` past `end_` the unsigned subtraction would wrap to a huge
    // number and let the read through. With `end_` 36 and `at_` 30, 6 bytes are left, so a u64 is
    // refused.
    if (at_ > end_ || end_ - at_ < n) return std::unexpected(invalid());
    std::string_view out = bytes_.substr(at_, n);
    at_ += n;
    return out;
}

std::expected<std::uint8_t, Error> Cursor::take() {
    TAVRINEL_LET(b, bytes(1));
    return static_cast<std::uint8_t>(b[0]);
}

std::expected<std::uint32_t, Error> Cursor::count() {
    TAVRINEL_LET(b, bytes(4));
    return get_u32(b, 0);
}

std::expected<std::uint64_t, Error> Cursor::u64() {
    TAVRINEL_LET(b, bytes(8));
    return get_u64(b, 0);
}

// The length is held against `limit` before any byte is taken or copied. A length of 0 passes and
// gives an empty string; whether that is acceptable is for the caller to check, as `word` does.
// After a failure the cursor may already stand past the length, so the decoding has to be given
// up.
std::expected<std::string, Error> Cursor::field(std::size_t limit) {
    TAVRINEL_LET(n, count());
    if (n > limit) return std::unexpected(invalid());
    TAVRINEL_LET(b, bytes(n));
    if (!tavrinel_unicode::utf::valid_utf8(b)) return std::unexpected(invalid());
    return std::string(b);
}

std::expected<std::string, Error> Cursor::word() {
    TAVRINEL_LET(w, field(MAX_WORD_BYTES));
    TAVRINEL_TRY(validate_word(w));
    return w;
}

// Joins the three parts with dashes, as in "812-1700000000000000000-0". The counter keeps ids
// apart when two calls in one process read the same clock value; the process id does so between
// processes running together. A clock reading of 0 counts as a failure.
std::expected<std::string, Error> new_id() {
    const unsigned __int128 now = fp::system::now_ns();
    if (now == 0) return std::unexpected(invalid());
    return std::to_string(fp::system::process_id()) + "-" + decimal(now) + "-" +
           std::to_string(id_counter.fetch_add(1));
}

// Reads what `encode` writes, in the same order, so a change to the layout has to be made in both
// and needs a new version number. Malformed contents give `invalid`; a well-formed record made for
// another folder gives `conflict`.
std::expected<Decoded, Error> decode(const Record& record) {
    const std::string_view bytes = record.intent.bytes;
    // At least 8 bytes are needed before the version at offset 4 can be read, and this also keeps
    // the subtraction of `CRC_BYTES` below from wrapping.
    if (bytes.size() < 8 || !bytes.starts_with(INTENT_MAGIC) ||
        (get_u32(bytes, 4) != RECORD_VERSION && get_u32(bytes, 4) != ATTEMPTED_RECORD_VERSION))
        return std::unexpected(invalid());
    const std::size_t end = bytes.size() - CRC_BYTES;
    // The checksum covers everything before its own 4 bytes. The minimum of 28 is the header's 24
    // plus those 4, which makes the stamp reads at offsets 8 and 16 stay inside the record.
    if (crc32(bytes.substr(0, end)) != get_u32(bytes, end) || bytes.size() < MIN_INTENT_BYTES)
        return std::unexpected(invalid());
    if (get_u64(bytes, 8) != record.folder.created || get_u64(bytes, 16) != record.folder.reserved)
        return std::unexpected(conflict());
    Cursor at(bytes, HEADER_BYTES, end);
    Decoded out;
    out.source.folder = record.folder;
    TAVRINEL_LET(flag, at.take());
    // Only 0 and 1 are written, so another value means the bytes are not a record of this layout.
    // With 0 no stamp follows, and the list's length comes next.
    if (flag > 1) return std::unexpected(invalid());
    if (flag == 1) {
        std::array<std::uint64_t, STAMP_VALUES> v{};
        for (auto& x : v) TAVRINEL_TRY_SET(x, at.u64());
        out.source.file = FileStamp::from_values(v);
    }
    TAVRINEL_TRY_SET(out.source.bytes, at.field(MAX_FILE_BYTES));
    TAVRINEL_TRY(validate_source(out.source));
    TAVRINEL_LET(op, at.take());
    if (op == OPERATION_ADD) {
        TAVRINEL_LET(w, at.word());
        out.operation = Operation::add(std::move(w));
    } else if (op == OPERATION_REMOVE) {
        TAVRINEL_LET(n, at.count());
        // Checked before `reserve`, so a nonsensical count cannot ask for a huge allocation.
        if (n == 0 || n > MAX_REMOVED_WORDS) return std::unexpected(invalid());
        std::vector<std::string> words;
        words.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            TAVRINEL_LET(w, at.word());
            words.push_back(std::move(w));
        }
        // The words are checked against the list stored in this same record, not against the list
        // now on disk.
        TAVRINEL_TRY(validate_removal(out.source, words));
        out.operation = Operation::remove(std::move(words));
    } else {
        return std::unexpected(invalid());
    }
    // The fields must end exactly at the checksum; left-over bytes make the record invalid even
    // though the checksum matched.
    if (at.position() != end) return std::unexpected(invalid());
    return out;
}

// Holds the change to the limits `decode` applies, so that what is written can be read again.
// Adding "cat" with no list file and no list bytes gives 24 header + 1 flag + 4 length + 1
// operation + 4 length + 3 word + 4 checksum = 41 bytes.
std::expected<std::string, Error> encode(const Source& source, const Operation& operation) {
    if (!source.folder) return std::unexpected(conflict());
    TAVRINEL_TRY(validate_source(source));
    if (source.bytes.size() > MAX_FILE_BYTES) return std::unexpected(invalid());
    if (operation.kind == Operation::Kind::Remove) {
        TAVRINEL_TRY(validate_removal(source, operation.words));
        if (operation.words.empty() || operation.words.size() > MAX_REMOVED_WORDS) return std::unexpected(invalid());
    } else {
        // An addition is stored without a count, so exactly one word can be represented; a removal
        // writes its count first.
        if (operation.words.size() != 1) return std::unexpected(invalid());
        TAVRINEL_TRY(validate_word(operation.words.front()));
    }
    std::string out(INTENT_MAGIC);
    put_u32(out, RECORD_VERSION);
    put_u64(out, source.folder->created);
    put_u64(out, source.folder->reserved);
    out.push_back(source.file ? 1 : 0);
    if (source.file) put_stamp(out, *source.file);
    put_u32(out, static_cast<std::uint32_t>(source.bytes.size()));
    out += source.bytes;
    if (operation.kind == Operation::Kind::Add) {
        out.push_back(static_cast<char>(OPERATION_ADD));
    } else {
        out.push_back(static_cast<char>(OPERATION_REMOVE));
        put_u32(out, static_cast<std::uint32_t>(operation.words.size()));
    }
    for (const auto& w : operation.words) {
        put_u32(out, static_cast<std::uint32_t>(w.size()));
        out += w;
    }
    // The checksum is computed before `put_u32` appends it, so it covers all bytes but itself. It
    // must stay the last field written.
    put_u32(out, crc32(out));
    if (out.size() > MAX_INTENT_BYTES) return std::unexpected(invalid());
    return out;
}

// Derived from the record alone, so an attempt is verified by building it again and comparing
// bytes. It binds the folder, the intent file's stamp and the checksum of its contents: an intent
// rewritten under the same id no longer matches an older attempt.
std::string attempt_bytes(const Record& record) {
    std::string out(ATTEMPT_MAGIC);
    put_u32(out, ATTEMPT_VERSION);
    put_u64(out, record.folder.created);
    put_u64(out, record.folder.reserved);
    put_stamp(out, record.intent.stamp);
    put_u32(out, crc32(record.intent.bytes));
    return out;
}

bool needs_attempt(const Record& record) {
    const std::string_view bytes = record.intent.bytes;
    return bytes.size() >= 8 && get_u32(bytes, 4) == ATTEMPTED_RECORD_VERSION;
}

namespace {

// An attempt file cut short before its last byte marks nothing begun: the
// list is changed only after the whole attempt is written and read back.
bool cut_attempt(const Record& record, const std::optional<FileSnapshot>& attempt) {
    if (!attempt) return false;
    const std::string whole = attempt_bytes(record);
    return attempt->bytes.size() < whole.size() && std::string_view(whole).starts_with(attempt->bytes);
}

// Removes a cut attempt file (the lock is held); true when there was one.
std::expected<bool, Error> drop_cut_attempt(const fs::path& folder, const Record& record,
                                            const std::optional<FileSnapshot>& attempt, const Platform& platform) {
    if (!cut_attempt(record, attempt)) return false;
    TAVRINEL_LET(at, attempt_path(folder, record.id));
    TAVRINEL_TRY(remove(at, record.folder, platform));
    return true;
}

}  // namespace

std::expected<std::vector<Recovery>, Error> load(const fs::path& folder, const Platform& platform) {
    auto st = platform.status_at(folder.string());
    if (!st) {
        // A folder that does not exist yet has nothing pending, so this is an empty result rather
        // than an error.
        if (st.error().kind == fp::IoKind::NotFound) return std::vector<Recovery>{};
        return std::unexpected(from_io(st.error()));
    }
    if (!plain_folder(*st)) return std::unexpected(invalid());
    // The stamp is taken before the lock is held, so the folder could be replaced in between;
    // `load_locked` checks it again once the records are read.
    const FolderStamp stamp = folder_stamp(*st);
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    TAVRINEL_LET(held, lock(folder, platform));
    return load_locked(folder, held, stamp, platform);
}

// Contents that do not decode become a `Damaged` entry, so one bad record does not hide the
// others. A malformed id, a record that cannot be read or more than `MAX_PENDING` intents fails
// the whole call.
std::expected<std::vector<Recovery>, Error> load_locked(const fs::path& folder, const Lock&, const FolderStamp& stamp,
                                                        const Platform& platform) {
    auto listed = platform.list_directory(folder.string());
    if (!listed) return std::unexpected(from_io(listed.error()));
    if (listed->size() > MAX_LISTED_ENTRIES) return std::unexpected(invalid());
    std::vector<std::string> ids;
    for (const auto& name : *listed) {
        // The length test comes first because a short name could match prefix and suffix with the
        // same characters, and the id's length below would then wrap.
        if (name.size() < INTENT_PREFIX.size() + INTENT_SUFFIX.size() || !name.starts_with(INTENT_PREFIX) ||
            !name.ends_with(INTENT_SUFFIX))
            continue;
        std::string id = name.substr(INTENT_PREFIX.size(), name.size() - INTENT_PREFIX.size() - INTENT_SUFFIX.size());
        if (!valid_id(id) || ids.size() >= MAX_PENDING) return std::unexpected(invalid());
        ids.push_back(std::move(id));
    }
    // Makes the order independent of the directory listing. Ids compare as text, so "10-..." comes
    // before "9-...", and this is not the order in which the changes were made.
    std::sort(ids.begin(), ids.end());
    std::vector<Recovery> out;
    for (const auto& id : ids) {
        TAVRINEL_LET(record, read_record(folder, stamp, id, platform));
        // Forgotten only in memory here; the file stays until the entry is applied, prepared again
        // or dismissed.
        if (cut_attempt(record, record.attempt)) record.attempt.reset();
        auto decoded = decode(record);
        if (!decoded || (record.attempt && record.attempt->bytes != attempt_bytes(record))) {
            out.push_back(Recovery{Damaged{std::move(record)}});
            continue;
        }
        out.push_back(Recovery{
            Intent{std::move(decoded->source), std::move(decoded->operation), std::move(record), true, false}});
    }
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    return out;
}

// Reads the list itself while holding the lock, so the intent records the list as it is now. A
// list whose folder stamp is missing or differs from the caller's gives `conflict`.
std::expected<Intent, Error> prepare_add_id(const fs::path& folder, const FolderStamp& stamp, std::string_view id,
                                            std::string_view word, const Platform& platform) {
    TAVRINEL_TRY(validate_word(word));
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    TAVRINEL_LET(held, lock(folder, platform));
    // The intent's encoding checks the list's words.
    TAVRINEL_LET(current, read_source(folder, platform));
    if (current.folder != stamp) return std::unexpected(conflict());
    return prepare(folder, held, current, Operation::add(std::string(word)), id, platform);
}

// Unlike an addition, this records the list the caller passes in, since the words were chosen from
// that one; the list on disk is not read here.
std::expected<Intent, Error> prepare_remove_id(const fs::path& folder, const Source& source, std::string_view id,
                                               const std::vector<std::string>& words, const Platform& platform) {
    TAVRINEL_TRY(validate_removal(source, words));
    if (!source.folder) return std::unexpected(conflict());
    TAVRINEL_TRY(validate_directory(folder, *source.folder, platform));
    TAVRINEL_LET(held, lock(folder, platform));
    return prepare(folder, held, source, Operation::remove(words), id, platform);
}

// May be repeated with the same id: the first call writes the intent, and a later one for the same
// change finds it and returns it with `resumed` set. The same id with a different change gives
// `conflict`. The caller must already hold the lock.
std::expected<Intent, Error> prepare(const fs::path& folder, const Lock& held, const Source& source,
                                     const Operation& operation, std::string_view id, const Platform& platform) {
    if (!source.folder) return std::unexpected(conflict());
    const FolderStamp stamp = *source.folder;
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    if (!valid_id(id)) return std::unexpected(invalid());
    TAVRINEL_LET(bytes, encode(source, operation));
    auto found = read_record(folder, stamp, id, platform);
    // An intent cut short while it was written was never applied (applying
    // needs it whole and an attempt beside it): it is written again.
    const bool cut = found && !found->attempt && found->intent.bytes.size() < bytes.size() &&
                     std::string_view(bytes).starts_with(found->intent.bytes);
    if (cut) {
        TAVRINEL_LET(cut_at, path(folder, id));
        TAVRINEL_TRY(remove(cut_at, stamp, platform));
    }
    if (!found || cut) {
        // `found.error()` may be asked for only when there is no value, and a cut intent does have
        // one, so `cut` must be tested first.
        if (!cut && !is_not_found(found.error())) return std::unexpected(found.error());
        TAVRINEL_LET(pending, load_locked(folder, held, stamp, platform));
        // Refused before writing, because `load_locked` rejects a folder with more than
        // `MAX_PENDING` intents: with 32 present, a 33rd would make every later load fail. Damaged
        // entries count too.
        if (pending.size() >= MAX_PENDING) return std::unexpected(make_error(ErrorKind::WouldBlock, QUEUE_FULL_TEXT));
        TAVRINEL_LET(at, path(folder, id));
        TAVRINEL_LET(guard, write_new(at, stamp, bytes, platform));
        TAVRINEL_LET(record, read_record(folder, stamp, id, platform));
        // The guard is still armed here, so a mismatch does not leave as a success. An attempt
        // already lying beside a newly written intent belongs to something else under this id.
        if (record.intent.bytes != bytes || record.attempt) return std::unexpected(conflict());
        guard.disarm();
        return Intent{source, operation, std::move(record), false, false};
    }
    TAVRINEL_LET(decoded, decode(*found));
    TAVRINEL_LET(was_cut, drop_cut_attempt(folder, *found, found->attempt, platform));
    if (was_cut) found->attempt.reset();
    // For an addition the stored list may differ from the caller's, as the list can have changed
    // since; the stored one is returned. A removal must match in both list and words.
    if (decoded.operation != operation || (operation.kind == Operation::Kind::Remove && decoded.source != source) ||
        (found->attempt && found->attempt->bytes != attempt_bytes(*found)))
        return std::unexpected(conflict());
    TAVRINEL_LET(intent_at, path(folder, id));
    TAVRINEL_LET(attempt_at, attempt_path(folder, id));
    // The files may come from a process that stopped before its flush was done, so the intent is
    // not reported as prepared until both syncs succeed. The record and the attempt are then
    // checked again, in case they changed meanwhile.
    if (!sync(intent_at, true, platform) || !sync(attempt_at, found->attempt.has_value(), platform))
        return std::unexpected(make_error(ErrorKind::Other, INTENT_SYNC_TEXT));
    TAVRINEL_TRY(validate_record(folder, *found, platform));
    TAVRINEL_LET(attempt, read_attempt(folder, stamp, id, platform));
    if (attempt != found->attempt) return std::unexpected(conflict());
    return Intent{std::move(decoded.source), std::move(decoded.operation), std::move(*found), true, false};
}

// Returns the snapshot read back from disk rather than the bytes in memory, so later comparisons
// with the file include its real stamp.
std::expected<FileSnapshot, Error> write_attempt(const fs::path& folder, const Record& record,
                                                 const Platform& platform) {
    TAVRINEL_LET(at, attempt_path(folder, record.id));
    const std::string content = attempt_bytes(record);
    TAVRINEL_LET(guard, write_new(at, record.folder, content, platform));
    TAVRINEL_LET(written, read_file(folder, record.folder, at, MAX_ATTEMPT_BYTES, platform));
    if (written.bytes != content) return std::unexpected(conflict());
    guard.disarm();
    return written;
}

// Compares everything first, then marks the intent as begun, sweeps left-over temporary files,
// changes the list, and releases the record only if the change is durable. After an error or a
// commit that is not durable the same object can be applied again, and then counts as resumed.
std::expected<Commit, Error> Intent::apply_inner(const fs::path& folder,
                                                 const std::optional<snapshot::Snapshot>& expected,
                                                 const Platform& platform) {
    TAVRINEL_TRY(validate_directory(folder, record.folder, platform));
    TAVRINEL_LET(held, lock(folder, platform));
    // The intent and attempt as this hold of the lock finds them: what
    // follows in it trusts them without reading them again.
    TAVRINEL_LET(found, read_record(folder, record.folder, record.id, platform));
    if (found.intent != record.intent) return std::unexpected(conflict());
    std::optional<FileSnapshot> current = std::move(found.attempt);
    TAVRINEL_LET(was_cut, drop_cut_attempt(folder, record, current, platform));
    if (was_cut) current.reset();
    if (expected) {
        if (expected->intent != snapshot::Fingerprint::of(record.intent)) return std::unexpected(conflict());
        // One-sided on purpose of the test: an attempt the caller saw must still be there
        // unchanged, while one that has appeared since the caller's snapshot is not refused here.
        if (expected->attempt && (!current || *expected->attempt != snapshot::Fingerprint::of(*current)))
            return std::unexpected(conflict());
    }
    if (current && current->bytes != attempt_bytes(record)) return std::unexpected(conflict());
    if (record.attempt && current != record.attempt) return std::unexpected(conflict());
    // Worked out before `resumed` is set, or a first application would look like a repeated one.
    // `resumed` is set before the list is touched, so a call that fails further down is followed
    // by a resuming one.
    const bool resume = current.has_value() || resumed;
    resumed = true;
    confirmed = false;
    if (!current) {
        // For a version 1 intent the attempt must be on disk before the list changes. For version
        // 2 nothing is written, and `record.attempt` is already empty, since a recorded attempt
        // missing from disk was refused above.
        if (needs_attempt(record)) TAVRINEL_TRY_SET(record.attempt, write_attempt(folder, record, platform));
    } else {
        record.attempt = std::move(current);
    }
    TAVRINEL_TRY(temporary::cleanup(folder, record, platform));
    std::expected<Commit, Error> done =
        operation.kind == Operation::Kind::Remove
            ? remove_locked(folder, held, source, operation.words, resume, &record, platform)
            : add_locked(folder, held, record.folder, operation.words.front(), &record, platform);
    if (!done) return done;
    if (done->durable) {
        // In this hold of the lock, swept before the change, the id has no
        // file but the change's own payload and receipt.
        TAVRINEL_TRY(temporary::release(folder, record, platform));
        confirmed = true;
    }
    return done;
}

snapshot::Snapshot Intent::snapshot() const {
    return snapshot::of(record);
}

const Record& Recovery::record() const {
    if (const auto* intent = std::get_if<Intent>(&entry)) return intent->record;
    return std::get<Damaged>(entry).record;
}

// Can be repeated after a dismissal that stopped halfway: a missing intent is accepted, and
// whatever attempt is left is read on its own. It returns true or an error, never false.
std::expected<bool, Error> Recovery::dismiss_matching(const fs::path& folder, const snapshot::Snapshot& expected,
                                                      const Platform& platform) const {
    const Record& rec = record();
    if (snapshot::of(rec) != expected) return std::unexpected(conflict());
    TAVRINEL_TRY(validate_directory(folder, rec.folder, platform));
    TAVRINEL_LET(held, lock(folder, platform));
    bool intent_present = true;
    std::optional<FileSnapshot> attempt;
    if (auto found = read_record(folder, rec.folder, rec.id, platform); found) {
        if (found->intent != rec.intent) return std::unexpected(conflict());
        attempt = std::move(found->attempt);
    } else {
        if (!is_not_found(found.error())) return std::unexpected(found.error());
        intent_present = false;
        TAVRINEL_TRY_SET(attempt, read_attempt(folder, rec.folder, rec.id, platform));
    }
    TAVRINEL_LET(was_cut, drop_cut_attempt(folder, rec, attempt, platform));
    if (was_cut) attempt.reset();
    // With no attempt in the record, one on disk means the change was begun since, so it is
    // refused. With one in the record, a missing file is accepted and a different one is refused.
    if (!rec.attempt ? attempt.has_value() : (attempt && *attempt != *rec.attempt)) return std::unexpected(conflict());
    TAVRINEL_TRY(temporary::cleanup(folder, rec, platform));
    TAVRINEL_LET(attempt_at, attempt_path(folder, rec.id));
    TAVRINEL_LET(intent_at, path(folder, rec.id));
    // The attempt goes first: a stop between the two removals leaves an intent that `load` still
    // lists, not an attempt without its intent.
    if (rec.attempt && attempt) TAVRINEL_TRY(remove(attempt_at, rec.folder, platform));
    if (intent_present) TAVRINEL_TRY(remove(intent_at, rec.folder, platform));
    TAVRINEL_LET(left, exists(intent_at, platform));
    if (left) return std::unexpected(conflict());
    TAVRINEL_TRY(validate_directory(folder, rec.folder, platform));
    return true;
}

// Removes nothing itself. A file still present gives `conflict` rather than false, so callers have
// to handle the error and not just the value.
std::expected<bool, Error> confirm_absent(const fs::path& folder, const FolderStamp& stamp, std::string_view id,
                                          const Platform& platform) {
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    if (!valid_id(id)) return std::unexpected(invalid());
    TAVRINEL_LET(held, lock(folder, platform));
    TAVRINEL_LET(intent_at, path(folder, id));
    TAVRINEL_LET(attempt_at, attempt_path(folder, id));
    TAVRINEL_LET(receipt_at, temporary::receipt_path(folder, id));
    for (const auto& p : {intent_at, attempt_at, receipt_at}) {
        TAVRINEL_LET(left, exists(p, platform));
        if (left) return std::unexpected(conflict());
    }
    // Checked again because the files were looked up by path: their absence means something only
    // if this is still the stamped folder.
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    return true;
}

}  // namespace tavrinel_core::dictionary_store::journal
