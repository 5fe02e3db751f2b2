#pragma once
// The spelling worker: the program started as "--spelling-worker", which
// loads dictionaries, checks and replaces words in the cell texts it is sent
// and changes the user dictionary through the dictionary store. It holds no
// window and no workbook.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <chrono>
#include <thread>

#include "tavrinel-spell/bundle.h"
#include "tavrinel-spell/dictionary.h"
#include "tavrinel-vizaza/bridge/spelling_worker/journal.h"
#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace tavrinel_vizaza::spelling_worker {

inline constexpr std::uint64_t LOAD_BUDGET = 134'217'728;
inline constexpr std::uint64_t MAX_FILE = 67'108'864;
// A busy lock is tried again this often, this many times: another program's
// short write is waited out, a stuck one is reported.
inline constexpr int LOCK_RETRY_MS = 20, LOCK_TRIES = 25;

Failure io_failure(const Error& error);
// Another program holds the folder's lock.
bool lock_busy(const Error& error);

// Runs a step that takes the folder's lock until the lock was free or the
// tries are spent.
template <class Step>
auto when_free(Step&& step) {
    for (int attempt = 1;; ++attempt) {
        auto r = step();
        if (r || attempt >= LOCK_TRIES || !lock_busy(r.error())) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(LOCK_RETRY_MS));
    }
}
// Words with a digit and acronyms of two or more capitals are not checked.
bool skipped_word(std::string_view word);

struct Bounded {
    std::string bytes;
    dictionary_io::FileStamp identity;
};
// The file's bytes within the budget and the size cap, read only when the
// path, the open file and the bytes all agree; the budget shrinks by them.
std::expected<Bounded, Failure> bounded_file(const std::filesystem::path& path, std::uint64_t& budget);

class Engine {
  public:
    // `system` stands in for the system's dictionary folders in tests.
    explicit Engine(std::vector<std::filesystem::path> system = tavrinel_spell::bundle::system_dirs())
        : system_(std::move(system)) {}
    Outcome run(const Request& request);

    // For the folder of the last load, the lower-cased words of `words`.
    void refresh_custom(const std::filesystem::path& at, const std::vector<std::string>& words);
    bool loaded() const { return loaded_; }
    std::size_t dictionary_count() const { return dictionaries_.size(); }

  private:
    Outcome load(const request::Load& r);
    Outcome check(const request::Check& r) const;
    Outcome add_word(const request::AddWord& r);
    Outcome run_journal(const Request& request);
    void reset();

    std::vector<std::filesystem::path> system_;
    std::vector<tavrinel_spell::Dictionary> dictionaries_;
    journal::Cache cache_;
    std::optional<std::filesystem::path> folder_;
    std::unordered_set<std::string> custom_;
    bool loaded_ = false;
};

Outcome replace_all(const request::ReplaceAll& r);

// The worker's whole life on standard input and output: true after the
// orderly end of input, an error after a broken frame or pipe.
std::expected<void, Error> run_stdio();
// The same over two descriptors, for tests.
std::expected<void, Error> run_fds(int in, int out);

}  // namespace tavrinel_vizaza::spelling_worker
