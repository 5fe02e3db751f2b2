#pragma once
// The frames between the spreadsheet and its spelling worker: requests on
// the worker's standard input, replies on its standard output, each behind a
// 4-byte little-endian length. One encoder and one decoder serve both ends,
// so what one side refuses to write the other refuses to read.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-core/dictionary/journal.h"
#include "tavrinel-core/dictionary/snapshot.h"
#include "tavrinel-core/dictionary/store.h"

namespace tavrinel_vizaza::spelling_worker {

namespace dictionary_io = tavrinel_core::dictionary_store;
using Error = dictionary_io::Error;
using Source = dictionary_io::FolderStamp;
using Snapshot = dictionary_io::journal::snapshot::Snapshot;

inline constexpr std::string_view MAGIC = "ZQSS";
inline constexpr std::uint32_t VERSION = 3;
inline constexpr std::size_t MAX_FRAME = 0x100000;
inline constexpr std::size_t HEADER_BYTES = 16;
inline constexpr std::size_t MAX_CELLS = 256;
inline constexpr std::size_t MAX_CELL_TEXT = 262'144;
inline constexpr std::size_t MAX_NEW_TEXT = 524'288;
inline constexpr std::size_t MAX_PATH_BYTES = 65'536;
inline constexpr std::size_t MAX_WORD = 1024;
inline constexpr std::size_t MAX_WORDS = 4096;
inline constexpr std::size_t MAX_SUGGESTIONS = 10;
inline constexpr std::size_t MAX_DICTIONARIES = 32;
inline constexpr std::size_t MAX_RECOVERIES = 32;
inline constexpr std::size_t MAX_ID = 96;
inline constexpr std::string_view FRAME_TEXT = "invalid spelling frame";

// One byte in error replies and in completions alike.
enum class Failure : std::uint8_t {
    Io = 1,
    InvalidData = 2,
    Limit = 3,
    Changed = 4,
    NotLoaded = 5,
    TimedOut = 6,
    Cancelled = 7,
    Incomplete = 8,
    Unavailable = 9,
    Busy = 10,
};

// After these the worker is in doubt and is discarded.
inline bool discards_worker(Failure f) {
    return f == Failure::Limit || f == Failure::TimedOut || f == Failure::Cancelled || f == Failure::Incomplete ||
           f == Failure::Unavailable;
}

Error frame_error();

struct Cell {
    std::string text;
    std::uint64_t id = 0;  // the cell's place in the caller's scan, returned unchanged
    std::uint32_t start = 0;
    std::uint32_t row = 0, column = 0;
    bool operator==(const Cell&) const = default;
};

namespace journal {

struct RecoveryItem {
    enum class Operation : std::uint8_t { Add = 1, Remove = 2, Undecoded = 3 };
    std::string id;
    Snapshot snapshot;
    Operation operation = Operation::Undecoded;
    std::string word;           // an addition's
    std::uint32_t removed = 0;  // a removal's word count
    bool operator==(const RecoveryItem&) const = default;
};

}  // namespace journal

namespace request {
struct Load {
    std::optional<std::filesystem::path> folder;
    bool operator==(const Load&) const = default;
};
struct Check {
    std::vector<Cell> cells;
    std::vector<std::string> ignored;
    bool operator==(const Check&) const = default;
};
struct AddWord {
    std::filesystem::path folder;
    Source expected;
    std::string word;
    bool operator==(const AddWord&) const = default;
};
struct ReplaceAll {
    std::vector<Cell> cells;
    std::string from, to;
    bool operator==(const ReplaceAll&) const = default;
};
struct Prepare {
    std::filesystem::path folder;
    Source expected;
    std::string id, word;
    bool operator==(const Prepare&) const = default;
};
struct Commit {
    std::filesystem::path folder;
    Source expected;
    std::string id, word;
    Snapshot snapshot;
    bool operator==(const Commit&) const = default;
};
struct Finish {
    std::filesystem::path folder;
    Source expected;
    std::string id;
    Snapshot snapshot;
    bool operator==(const Finish&) const = default;
};
struct ListRecoveries {
    std::filesystem::path folder;
    Source expected;
    bool operator==(const ListRecoveries&) const = default;
};
struct Cancel {
    std::filesystem::path folder;
    Source expected;
    std::string id;
    Snapshot snapshot;
    bool operator==(const Cancel&) const = default;
};
}  // namespace request

// The index is the kind byte.
using Request = std::variant<request::Load, request::Check, request::AddWord, request::ReplaceAll, request::Prepare,
                             request::Commit, request::Finish, request::ListRecoveries, request::Cancel>;

namespace reply {
struct Loaded {
    std::uint32_t dictionaries = 0;
    std::optional<Source> source;
    std::vector<std::string> custom;
    bool operator==(const Loaded&) const = default;
};
struct Miss {
    Cell cell;
    std::uint32_t start = 0, end = 0;
    std::vector<std::string> suggestions;
    bool operator==(const Miss&) const = default;
};
struct Checked {
    std::uint32_t examined = 0;
    std::optional<Miss> miss;
    bool operator==(const Checked&) const = default;
};
struct WordAdded {
    Source source;
    bool durable = false;
    std::vector<std::string> words;
    bool operator==(const WordAdded&) const = default;
};
struct Replacement {
    Cell cell;
    std::string text;
    bool operator==(const Replacement&) const = default;
};
struct Replaced {
    std::vector<Replacement> cells;
    bool operator==(const Replaced&) const = default;
};
struct Prepared {
    std::string id;
    Snapshot snapshot;
    bool operator==(const Prepared&) const = default;
};
struct Committed {
    std::string id;
    Snapshot snapshot;
    Source source;
    bool durable = false;
    std::vector<std::string> words;
    bool operator==(const Committed&) const = default;
};
struct Settled {
    std::string id;
    Snapshot snapshot;
    bool settled = false;
    bool operator==(const Settled&) const = default;
};
struct Recoveries {
    Source source;
    std::vector<journal::RecoveryItem> items;
    bool operator==(const Recoveries&) const = default;
};
}  // namespace reply

// The index plus one is the kind byte; 0 is the failure reply.
using Reply = std::variant<reply::Loaded, reply::Checked, reply::WordAdded, reply::Replaced, reply::Prepared,
                           reply::Committed, reply::Settled, reply::Recoveries>;
using Outcome = std::expected<Reply, Failure>;

// Encoders append to a frame and refuse anything past its limits without
// leaving the request sent.
std::expected<void, Error> cells(std::string& out, const std::vector<Cell>& list);
std::expected<void, Error> field(std::string& out, std::string_view text);
std::expected<void, Error> words(std::string& out, const std::vector<std::string>& list, std::size_t limit);
std::string native_bytes(const std::filesystem::path& path);
std::expected<void, Error> path(std::string& out, const std::filesystem::path& folder);
// A 0 unit or an odd length is invalid.
std::expected<std::filesystem::path, Error> native_path(std::string_view bytes);

namespace journal {
std::expected<void, Error> op(std::string& out, std::string_view id);
std::expected<void, Error> write_snapshot(std::string& out, const Snapshot& snapshot);
}  // namespace journal

// Reads one received frame forward; every read checks its bytes are there.
class Cursor {
  public:
    explicit Cursor(std::string_view frame, std::size_t at = 0) : bytes_(frame), at_(at) {}
    std::expected<bool, Error> flag();
    std::expected<std::uint8_t, Error> byte();
    std::expected<std::uint32_t, Error> u32();
    std::expected<std::uint32_t, Error> count(std::size_t limit);
    std::expected<std::uint64_t, Error> number();
    std::expected<std::string, Error> text(std::size_t limit);
    std::expected<std::string, Error> word();
    std::expected<std::vector<std::string>, Error> words(std::size_t limit);
    std::expected<std::vector<Cell>, Error> cells();
    std::expected<std::filesystem::path, Error> path();
    std::expected<Source, Error> source();
    std::expected<std::string, Error> journal_id();
    std::expected<Snapshot, Error> snapshot();
    // Nothing may follow the last field.
    std::expected<void, Error> end() const;
    std::size_t position() const { return at_; }

  private:
    std::expected<std::string_view, Error> take(std::size_t n);
    std::string_view bytes_;
    std::size_t at_;
};

// Header, identifier, kind and fields; no length prefix.
std::expected<std::string, Error> encode_request(std::uint64_t id, const Request& request);
struct Framed {
    std::uint64_t id = 0;
    Request request;
};
std::expected<Framed, Error> decode_request(std::string_view frame);

// A failure is kind 0 and its code.
std::expected<std::string, Error> encode_reply(std::uint64_t id, const Outcome& outcome);
// The worker's fallback when a reply does not encode: failure 3.
std::string limit_reply(std::uint64_t id);

// The spreadsheet's acceptance: a reply that breaks any rule, answers
// another request or another kind is Incomplete; an error reply is its code.
Outcome accept_reply(std::string_view frame, std::uint64_t id, const Request& request);

namespace journal {
// Replies of kinds 5 to 8 against the request in flight; the cursor stands
// after the kind byte. The caller then requires the frame's end.
std::expected<Reply, Error> decode_reply(std::uint8_t kind, const Request& request, Cursor& cursor);
// The items whose id is not `id`, in their order.
std::vector<RecoveryItem> without(const std::vector<RecoveryItem>& items, std::string_view id);
}  // namespace journal

}  // namespace tavrinel_vizaza::spelling_worker
