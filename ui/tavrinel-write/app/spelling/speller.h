#pragma once
// The window's spell checker: dictionaries loaded on a thread of their own,
// a word test with three outcomes, suggestions and added words on threads.
// The Speller is touched only by the window thread; its threads answer
// through one-message channels that the frame polls without waiting.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavrinel-spell/dictionary.h"
#include "tavrinel-spell/words.h"

namespace tavrinel_write::app::spell {

inline constexpr const char* LOAD_THREAD = "quobrix-spell-load";
inline constexpr const char* SUGGEST_THREAD = "quobrix-spell-suggest";
inline constexpr const char* ADD_THREAD = "quobrix-spell-add";
inline constexpr std::string_view DICTIONARIES_FOLDER = "dictionaries";
inline constexpr std::string_view ADD_FAILED_TEXT = "Не удалось записать слово в словарь пользователя: ";
inline constexpr std::size_t MAX_SUGGESTIONS = 6;
// Of the system's dictionaries only the languages the checker is made for are
// loaded: a machine's dozen others would cost their memory and load time for
// words the pane never offers.
inline constexpr std::string_view SYSTEM_LANGUAGES[] = {"ru", "en"};
// A busy custom word list is tried again this often, this many times.
inline constexpr int LOCK_RETRY_MS = 20, LOCK_TRIES = 25;

// 0 misspelt, 1 correct, 2 undecided (no dictionary serves the word).
enum class Outcome : std::uint8_t { Misspelt = 0, Correct = 1, Undecided = 2 };

// One message from a thread that may have died or been abandoned.
template <class T>
class Channel {
  public:
    enum class State : std::uint8_t { Empty, Ready, Closed };

    struct Shared {
        std::mutex lock;
        std::optional<T> value;
        bool sender_gone = false;
    };

    class Sender {
      public:
        explicit Sender(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
        Sender(Sender&& o) noexcept = default;
        Sender& operator=(Sender&&) = delete;
        ~Sender() {
            if (!s_) return;
            const std::lock_guard hold(s_->lock);
            s_->sender_gone = true;
        }
        // Dropped when the receiver is gone; never blocks.
        void send(T v) {
            const std::lock_guard hold(s_->lock);
            if (!s_->value) s_->value = std::move(v);
        }

      private:
        std::shared_ptr<Shared> s_;
    };

    class Receiver {
      public:
        explicit Receiver(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
        // Ready moves the value into `out`.
        State try_receive(std::optional<T>& out) {
            const std::lock_guard hold(s_->lock);
            if (s_->value) {
                out = std::exchange(s_->value, std::nullopt);
                return State::Ready;
            }
            return s_->sender_gone ? State::Closed : State::Empty;
        }

      private:
        std::shared_ptr<Shared> s_;
    };

    static std::pair<Sender, Receiver> make() {
        auto s = std::make_shared<Shared>();
        return {Sender(s), Receiver(s)};
    }
};

struct Named {
    std::string name;
    tavrinel_spell::Dictionary dictionary;
};

// Never changed once built; shared by the Speller and suggestion threads.
struct Dicts {
    std::vector<Named> list;

    // The dictionaries that serve the word, in load order.
    std::vector<const tavrinel_spell::Dictionary*> for_word(std::string_view word, std::string_view lang) const;
    std::vector<const Named*> named_for_word(std::string_view word, std::string_view lang) const;
};

struct Loaded {
    std::vector<Named> list;
    std::vector<std::string> words;
};

// Empty for success, else the failure text.
using AddResult = std::optional<std::string>;
using Suggestions = std::vector<std::string>;

// Language part: the bytes before the first "-" or "_".
std::string_view language_part(std::string_view tag);
// ru, uk, be, bg, sr, mk, kk, ky, tg, mn.
bool cyrillic_dictionary(std::string_view name);
// Abbreviations (two or more letters, all capitals) and words with a digit.
bool skipped_word(std::string_view word);
// At most six, merged over the dictionaries that serve the word.
Suggestions suggest_in(const Dicts& dicts, std::string_view word, std::string_view lang);
// The body of the load thread.
Loaded load(const std::vector<std::filesystem::path>& folders, const std::optional<std::filesystem::path>& user_folder,
            bool search_installed);
// The body of the add-word thread.
AddResult add_to_user(const std::filesystem::path& user_folder, const std::string& word);

class Speller {
  public:
    void configure(std::vector<std::filesystem::path> folders, std::optional<std::filesystem::path> user_folder,
                   bool search_installed);
    void ensure();
    bool poll();
    Outcome check(std::string_view word, std::string_view lang) const;
    // The name of the dictionary that judges the word; empty when none does.
    std::string checked_in(std::string_view word, std::string_view lang) const;
    std::vector<std::string> names() const;
    std::optional<Channel<Suggestions>::Receiver> suggest_async(std::string_view word, std::string_view lang);
    void add_word(std::string_view word);
    // The ignore-all action: lasts until the process ends.
    void ignore_all(std::string_view word);
    // Byte ranges of the misspelt words; empty while nothing is loaded.
    std::vector<tavrinel_spell::WordRange> misses(std::string_view text, std::string_view lang) const;

    bool loaded() const { return dicts != nullptr; }
    bool loading() const { return load_rx.has_value(); }
    bool has_dictionaries() const { return dicts && !dicts->list.empty(); }
    // The last add-word failure, taken by the frame for the notice list.
    std::optional<std::string> take_error() { return std::exchange(error, std::nullopt); }

    std::optional<Channel<Loaded>::Receiver> load_rx;
    std::vector<std::filesystem::path> folders;
    std::vector<Channel<AddResult>::Receiver> add_rx;
    std::optional<std::filesystem::path> user_folder;
    std::optional<std::string> error;
    std::unordered_set<std::string> user_words;
    std::unordered_set<std::string> ignored;
    std::shared_ptr<const Dicts> dicts;
    std::uint64_t generation = 0;
    bool search_installed = true;
    bool live = true;
};

}  // namespace tavrinel_write::app::spell
