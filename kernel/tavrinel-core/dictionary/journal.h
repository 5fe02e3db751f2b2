#pragma once
// The journal that makes each change of the custom list safe against a
// stopped process and against several processes on one folder. A change is
// prepared as an intent file ("ZQJI") holding the list it was computed
// against, applied, and finished by removing it; an intent a stopped process
// left behind is found by `load` and applied again or dismissed. Every call
// that touches journal files holds the folder's lock for its whole length.
//
// An intent of version 2 marks its change begun itself: an intent found on
// disk is resumed whether or not it was applied, so the attempt file
// ("ZQJA") that version 1 wrote beside it before applying says nothing more
// and costs a file and its flush. Intents of version 1, left by earlier
// builds, are still read and applied with their attempt files.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-core/dictionary/folder.h"
#include "tavrinel-core/dictionary/snapshot.h"
#include "tavrinel-core/dictionary/store.h"

namespace tavrinel_core::dictionary_store::journal {

inline constexpr std::string_view INTENT_MAGIC = "ZQJI";
inline constexpr std::string_view ATTEMPT_MAGIC = "ZQJA";
inline constexpr std::uint32_t RECORD_VERSION = 2;
// Read as well: its change is applied after an attempt file marks it begun.
inline constexpr std::uint32_t ATTEMPTED_RECORD_VERSION = 1;
inline constexpr std::uint32_t ATTEMPT_VERSION = 1;
inline constexpr std::size_t ATTEMPT_BYTES = 84;
// Magic, version, folder stamp and the file flag: the shortest intent that
// can hold anything, with its checksum.
inline constexpr std::size_t MIN_INTENT_BYTES = 28;
inline constexpr std::size_t MAX_REMOVED_WORDS = 4096;
// Each pending intent is a change the user has not seen settled; more than
// this means something keeps failing.
inline constexpr std::size_t MAX_PENDING = 32;
inline constexpr std::size_t MAX_LISTED_ENTRIES = 8192;
inline constexpr std::uint8_t OPERATION_ADD = 1;
inline constexpr std::uint8_t OPERATION_REMOVE = 2;
inline constexpr std::string_view QUEUE_FULL_TEXT = "dictionary intent queue is full";
inline constexpr std::string_view INTENT_SYNC_TEXT = "dictionary intent sync unconfirmed";

struct Operation {
    enum class Kind : std::uint8_t { Add, Remove };
    Kind kind = Kind::Add;
    std::vector<std::string> words;  // one for an addition

    static Operation add(std::string word) { return Operation{Kind::Add, {std::move(word)}}; }
    static Operation remove(std::vector<std::string> words) { return Operation{Kind::Remove, std::move(words)}; }
    bool operator==(const Operation&) const = default;
};

struct Intent {
    Source source;
    Operation operation;
    Record record;
    // Found on disk rather than written by this call, or applied once already.
    bool resumed = false;
    // The change and its clean-up reached the device.
    bool confirmed = false;

    std::expected<Commit, Error> apply_inner(const std::filesystem::path& folder,
                                             const std::optional<snapshot::Snapshot>& expected,
                                             const Platform& platform = fp::default_platform());
    snapshot::Snapshot snapshot() const;
};

struct Damaged {
    Record record;
};

struct Recovery {
    std::variant<Intent, Damaged> entry;

    const Record& record() const;
    // Removes the entry's journal files while they still match `expected`.
    std::expected<bool, Error> dismiss_matching(const std::filesystem::path& folder, const snapshot::Snapshot& expected,
                                                const Platform& platform = fp::default_platform()) const;
};

struct Decoded {
    Source source;
    Operation operation;
};

// Reads an intent record between its header and its checksum.
class Cursor {
  public:
    Cursor(std::string_view bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end) {}
    std::expected<std::uint8_t, Error> take();
    std::expected<std::uint32_t, Error> count();
    std::expected<std::uint64_t, Error> u64();
    // A u32 length of at most `limit`, then that many bytes of UTF-8.
    std::expected<std::string, Error> field(std::size_t limit);
    // A field of at most 1,024 bytes that is a valid word.
    std::expected<std::string, Error> word();
    std::size_t position() const { return at_; }

  private:
    std::expected<std::string_view, Error> bytes(std::size_t n);
    std::string_view bytes_;
    std::size_t at_, end_;
};

// Process id, nanoseconds since 1970 and a process-wide counter.
std::expected<std::string, Error> new_id();

std::expected<Decoded, Error> decode(const Record& record);
// The record's intent file as an intent record would hold it.
std::expected<std::string, Error> encode(const Source& source, const Operation& operation);
std::string attempt_bytes(const Record& record);
// Whether the record's change is applied only after an attempt file marks it
// begun: an intent of version 1.
bool needs_attempt(const Record& record);

std::expected<std::vector<Recovery>, Error> load(const std::filesystem::path& folder,
                                                 const Platform& platform = fp::default_platform());
std::expected<std::vector<Recovery>, Error> load_locked(const std::filesystem::path& folder, const Lock& held,
                                                        const FolderStamp& stamp,
                                                        const Platform& platform = fp::default_platform());

std::expected<Intent, Error> prepare_add_id(const std::filesystem::path& folder, const FolderStamp& stamp,
                                            std::string_view id, std::string_view word,
                                            const Platform& platform = fp::default_platform());
std::expected<Intent, Error> prepare_remove_id(const std::filesystem::path& folder, const Source& source,
                                               std::string_view id, const std::vector<std::string>& words,
                                               const Platform& platform = fp::default_platform());
std::expected<Intent, Error> prepare(const std::filesystem::path& folder, const Lock& held, const Source& source,
                                     const Operation& operation, std::string_view id,
                                     const Platform& platform = fp::default_platform());
std::expected<FileSnapshot, Error> write_attempt(const std::filesystem::path& folder, const Record& record,
                                                 const Platform& platform = fp::default_platform());
// True when no intent, attempt or receipt of the id is left.
std::expected<bool, Error> confirm_absent(const std::filesystem::path& folder, const FolderStamp& stamp,
                                          std::string_view id, const Platform& platform = fp::default_platform());

}  // namespace tavrinel_core::dictionary_store::journal
