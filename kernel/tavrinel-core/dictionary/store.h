#pragma once
// The user's custom word list "custom.dic" in a dictionaries folder, the
// installed dictionaries beside it, and the folder's write lock. Every program
// that changes the list goes through here, so the start centre, the word
// processor and the spreadsheet agree on the file and serialise on one lock.
// Nothing is kept between calls: each operation reads what it needs and
// compares what it read before it acts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tavrinel-core/dictionary/folder.h"

namespace tavrinel_core::dictionary_store {

inline constexpr std::size_t MAX_FILE_BYTES = 0x40000;
inline constexpr std::size_t MAX_WORDS = 4096;
inline constexpr std::size_t MAX_WORD_BYTES = 1024;
// A listing is held in memory whole; a folder this full is not a dictionaries folder.
inline constexpr std::size_t MAX_FOLDER_ENTRIES = 8192;
inline constexpr std::size_t MAX_NAMES = 256;
inline constexpr std::size_t MAX_NAME_BYTES = 256;
inline constexpr std::string_view CUSTOM_FILE = "custom.dic";
inline constexpr std::string_view LOCK_FILE = ".custom.dic.lock";
inline constexpr std::string_view PAYLOAD_PREFIX = ".custom.dic.intent-";

// A list's bytes as read, one copy that a source, its copies and the
// words read from it share; never written once made.
class Bytes {
  public:
    Bytes() = default;
    Bytes(std::string bytes) : held_(std::make_shared<const std::string>(std::move(bytes))) {}
    Bytes(const char* bytes) : Bytes(std::string(bytes)) {}

    const std::string& str() const {
        static const std::string EMPTY;
        return held_ ? *held_ : EMPTY;
    }
    operator std::string_view() const { return str(); }
    operator const std::string&() const { return str(); }
    const char* data() const { return str().data(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    // The copy itself, for views that outlive this holder.
    std::shared_ptr<const std::string> shared() const { return held_; }

    bool operator==(const Bytes& other) const { return held_ == other.held_ || str() == other.str(); }
    bool operator==(std::string_view other) const { return str() == other; }
    bool operator==(const std::string& other) const { return str() == other; }
    bool operator==(const char* other) const { return str() == other; }

  private:
    std::shared_ptr<const std::string> held_;
};

// What one read saw.
struct Source {
    std::optional<FolderStamp> folder;
    std::optional<FileStamp> file;
    Bytes bytes;
    bool operator==(const Source&) const = default;
};

// The words of a list in file order, as views into one copy of the list's
// bytes that the list and all its copies share: a read makes no string a
// word. Callers that keep or change words take them as strings.
class Words {
  public:
    using value_type = std::string_view;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;

    Words() = default;
    // A list of its own, such as one a reply or a test spells out.
    Words(const std::vector<std::string>& words) : Words(std::span<const std::string>(words)) {}
    Words(std::initializer_list<std::string_view> words) : Words(std::span<const std::string_view>(words)) {}
    // Views into `bytes`, which the list keeps.
    Words(std::shared_ptr<const std::string> bytes, std::vector<std::string_view> views)
        : bytes_(std::move(bytes)), views_(std::move(views)) {}

    const_iterator begin() const { return views_.begin(); }
    const_iterator end() const { return views_.end(); }
    std::size_t size() const { return views_.size(); }
    bool empty() const { return views_.empty(); }
    std::string_view operator[](std::size_t i) const { return views_[i]; }
    std::vector<std::string> strings() const { return std::vector<std::string>(views_.begin(), views_.end()); }
    operator std::vector<std::string>() const { return strings(); }

    friend bool operator==(const Words& a, const Words& b) { return std::ranges::equal(a.views_, b.views_); }
    friend bool operator==(const Words& a, const std::vector<std::string>& b) {
        return std::ranges::equal(a.views_, b);
    }

  private:
    template <class Word>
    explicit Words(std::span<const Word> words);
    std::shared_ptr<const std::string> bytes_;
    std::vector<std::string_view> views_;
};

struct Custom {
    Source source;
    Words words;  // file order, no repeats
};

struct Commit {
    Custom custom;
    // The new list and its folder entry reached the device.
    bool durable = false;
};

// A scan: the custom list and the sorted names of the installed pairs.
struct Snapshot {
    Custom custom;
    std::vector<std::string> names;
};

// Nothing for 1 to 1024 bytes of UTF-8 without surrounding white space and
// without control characters (below U+0020, U+007F to U+009F).
std::expected<void, Error> validate_word(std::string_view word);

// The words of the file's bytes: LF lines, a CR before the LF dropped, each
// line trimmed, blank lines skipped, repeats dropped.
std::expected<std::vector<std::string>, Error> parse(std::string_view bytes);
// The same words as views into `bytes`.
std::expected<std::vector<std::string_view>, Error> parse_views(std::string_view bytes);

// A missing folder or file gives no words; links, FIFOs and anything but a
// plain folder and a regular file are refused without being read.
std::expected<Custom, Error> read_custom(const std::filesystem::path& folder,
                                         const Platform& platform = fp::default_platform());

// What `read_custom` reads, its words not yet taken from the bytes: for a
// read only compared with an earlier one.
std::expected<Source, Error> read_source(const std::filesystem::path& folder,
                                         const Platform& platform = fp::default_platform());

// The list of a recorded source, when its parts agree with each other.
std::expected<Custom, Error> custom_of(Source source);

// The words of a recorded source, when its parts agree with each other.
std::expected<std::vector<std::string>, Error> validate_source(const Source& source);

// The words to remove: each in `expected`, none twice.
std::expected<std::unordered_set<std::string>, Error> validate_removal(const Source& expected,
                                                                       const std::vector<std::string>& words);

// The custom list and the ".aff" files that have a ".dic" beside them.
std::expected<Snapshot, Error> scan(const std::filesystem::path& folder,
                                    const Platform& platform = fp::default_platform());

// Creates the folder and its parents; it must then be a plain folder.
std::expected<void, Error> ensure(const std::filesystem::path& folder,
                                  const Platform& platform = fp::default_platform());

// The folder's write lock, held until destroyed. A lock held by anyone else,
// in this process or another, fails at once with EWOULDBLOCK.
class Lock {
  public:
    Lock(Lock&&) noexcept = default;
    Lock& operator=(Lock&&) = delete;

  private:
    friend std::expected<Lock, Error> lock(const std::filesystem::path& folder, const Platform& platform);
    explicit Lock(fp::File file) : file_(std::move(file)) {}
    fp::File file_;
};

std::expected<Lock, Error> lock(const std::filesystem::path& folder, const Platform& platform = fp::default_platform());

// Appends the word unless present; the folder must still be the one of
// `expected`. With a journal record the payload gets its receipt; without
// one nothing but the list is written. Called with the lock held.
std::expected<Commit, Error> add_locked(const std::filesystem::path& folder, const Lock& held,
                                        const FolderStamp& expected, std::string_view word,
                                        const journal::Record* record = nullptr,
                                        const Platform& platform = fp::default_platform());

// Removes words of `expected` from the current list. With `resume` the file
// must still be the expected one while any of the words remains in it.
std::expected<Commit, Error> remove_locked(const std::filesystem::path& folder, const Lock& held,
                                           const Source& expected, const std::vector<std::string>& words, bool resume,
                                           const journal::Record* record = nullptr,
                                           const Platform& platform = fp::default_platform());

// Writes `words` as the whole list when `base` is still what the folder
// holds: each word and an LF in one rename, or no file for an empty list.
std::expected<Commit, Error> commit(const std::filesystem::path& folder, const Lock& held, const Custom& base,
                                    const std::vector<std::string>& words, const journal::Record* record = nullptr,
                                    const Platform& platform = fp::default_platform());

}  // namespace tavrinel_core::dictionary_store
