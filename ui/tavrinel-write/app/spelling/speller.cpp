/*
 * Loads dictionaries and the user's words on a detached thread and decides which words of a text
 * are misspelt. A word's script picks the candidate dictionaries, and the text's language narrows
 * them when one matches. Threads work on copies or on a shared constant dictionary set and answer
 * through channels; poll takes up a finished load and the failures of saved words, so it has to be
 * called repeatedly. A change of folders or words raises the generation, by which callers notice
 * that their earlier results are out of date.
 */
#include "tavrinel-write/app/spelling/speller.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-spell/bundle.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::app::spell {

namespace fs = std::filesystem;
namespace props = tavrinel_unicode::props;
namespace utf = tavrinel_unicode::utf;
namespace store = tavrinel_core::dictionary_store;

namespace {

enum class Script : std::uint8_t { None, Latin, Cyrillic };

// One Cyrillic letter decides for the whole word, even after Latin ones; Latin needs a Latin
// letter and no Cyrillic. Words of other scripts, or without letters, give None and so get no
// dictionary.
Script script_of(std::string_view word) {
    bool latin = false;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t c = utf::next_utf8(word, pos);
        if (!props::is_alphabetic(c)) continue;
        if (c >= 0x0400 && c <= 0x052F) return Script::Cyrillic;
        if (c < 0x80 || (c >= 0x00C0 && c <= 0x024F)) latin = true;
    }
    return latin ? Script::Latin : Script::None;
}

// Never a FIFO or a device, and nothing larger than a dictionary may be:
// the size is known before a byte is read.
std::optional<std::string> read_regular(const fs::path& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, before fstat can tell
    // what the path is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= tavrinel_spell::Dictionary::INPUT_LIMIT) {
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        bool failed = false;
        // A read may return fewer bytes than asked for, so it repeats until the size from fstat is
        // reached. A file that shrank meanwhile ends the loop early and gives the shorter content;
        // bytes added after fstat are not read.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (!failed) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// A folder reached through a symbolic link is not searched.
bool plain_folder(const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void name_thread(const char* name) {
    // The system keeps 15 bytes of a thread's name.
    std::array<char, 16> cut{};
    // At most 15 of the 16 zeroed bytes are filled, which leaves the terminating zero.
    std::copy_n(name, std::min<std::size_t>(std::char_traits<char>::length(name), 15), cut.begin());
    ::pthread_setname_np(::pthread_self(), cut.data());
}

// The thread or nothing when the system refuses one.
template <class Body>
bool start_detached(const char* name, Body&& body) {
    // std::thread reports a refused start by throwing; callers get false and choose their own
    // fallback. Since the thread is detached, `body` must own everything it uses.
    try {
        std::thread([name, body = std::forward<Body>(body)]() mutable {
            name_thread(name);
            body();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

// "en_US" gives "en", and "ru" without a separator is returned whole, as npos is cut down to the
// size. The result is a view into `tag`.
std::string_view language_part(std::string_view tag) {
    return tag.substr(0, std::min(tag.find_first_of("-_"), tag.size()));
}

// Judged by the language in the dictionary's name, not by its content: "ru_RU" is Cyrillic and
// "en_US" is not.
bool cyrillic_dictionary(std::string_view name) {
    static constexpr std::string_view CYRILLIC[] = {"ru", "uk", "be", "bg", "sr", "mk", "kk", "ky", "tg", "mn"};
    const std::string_view part = language_part(name);
    return part.size() == 2 && std::find(std::begin(CYRILLIC), std::end(CYRILLIC), part) != std::end(CYRILLIC);
}

// Words with digits, and words of two or more letters that are all capitals, are not checked:
// "NATO" is skipped, "Nato" is not. A single capital is checked, since it may just begin a
// sentence.
bool skipped_word(std::string_view word) {
    if (word.find_first_of("0123456789") != std::string_view::npos) return true;
    std::size_t letters = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        const char32_t c = utf::next_utf8(word, pos);
        if (!props::is_alphabetic(c)) continue;
        if (!props::is_uppercase(c)) return false;
        ++letters;
    }
    return letters >= 2;
}

// The pointers lead into `list` and live as long as this Dicts. With ru_RU and en_US loaded,
// "hello" in a "ru" text keeps en_US: the script leaves it as the one candidate, and no candidate
// is "ru", so the language does not narrow the choice. In an "en" text with en_US and de_DE, only
// en_US stays.
std::vector<const Named*> Dicts::named_for_word(std::string_view word, std::string_view lang) const {
    std::vector<const Named*> out;
    const Script s = script_of(word);
    if (s == Script::None) return out;
    std::vector<const Named*> candidates;
    for (const auto& d : list)
        if ((s == Script::Cyrillic) == cyrillic_dictionary(d.name)) candidates.push_back(&d);
    const std::string_view want = language_part(lang);
    const bool preferred = !want.empty() && std::any_of(candidates.begin(), candidates.end(),
                                                        [&](const Named* d) { return language_part(d->name) == want; });
    for (const Named* d : candidates)
        if (!preferred || language_part(d->name) == want) out.push_back(d);
    return out;
}

std::vector<const tavrinel_spell::Dictionary*> Dicts::for_word(std::string_view word, std::string_view lang) const {
    std::vector<const tavrinel_spell::Dictionary*> out;
    for (const Named* d : named_for_word(word, lang)) out.push_back(&d->dictionary);
    return out;
}

// Joins the answers in dictionary order without repeats and cuts the end, so earlier dictionaries
// win when there are too many.
Suggestions suggest_in(const Dicts& dicts, std::string_view word, std::string_view lang) {
    Suggestions out;
    for (const auto* d : dicts.for_word(word, lang))
        for (auto& s : d->suggest(word))
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
    if (out.size() > MAX_SUGGESTIONS) out.resize(MAX_SUGGESTIONS);
    return out;
}

// Runs on the loading thread and uses nothing but its arguments. Given folders come before
// installed ones, and the first pair that loads under a name wins.
Loaded load(const std::vector<fs::path>& folders, const std::optional<fs::path>& user_folder, bool search_installed) {
    Loaded out;
    std::vector<fs::path> all = folders;
    if (search_installed)
        for (auto& installed : tavrinel_spell::bundle::installed_dirs()) all.push_back(std::move(installed));
    for (const auto& folder : all) {
        if (!plain_folder(folder)) continue;
        const bool system = std::ranges::any_of(tavrinel_spell::bundle::SYSTEM_DIRS,
                                                [&](std::string_view d) { return folder == fs::path(d); });
        for (const auto& name : tavrinel_spell::bundle::pairs(folder)) {
            // In system folders only the listed languages are taken; other folders are not
            // filtered.
            if (system && std::ranges::find(SYSTEM_LANGUAGES, language_part(name)) == std::end(SYSTEM_LANGUAGES))
                continue;
            // Looks at pairs already loaded, so a pair that failed to read or parse leaves its
            // name open for a later folder.
            if (std::any_of(out.list.begin(), out.list.end(), [&](const Named& n) { return n.name == name; })) continue;
            auto aff = read_regular(folder / (name + ".aff"));
            if (!aff) continue;
            auto dic = read_regular(folder / (name + ".dic"));
            if (!dic) continue;
            auto built = tavrinel_spell::Dictionary::from_bytes(*aff, *dic);
            if (!built) continue;
            out.list.push_back(Named{name, std::move(*built)});
        }
    }
    if (user_folder)
        if (auto custom = store::read_custom(*user_folder)) out.words = std::move(custom->words);
    // Unreadable user words do not fail the load: the dictionaries are returned and the word list
    // stays empty.
    return out;
}

// Returns nothing on success and the text of the failure otherwise. The word is validated before
// the store is prepared, and the list is read only once the lock is held, so a word added by
// another window just before is part of what gets extended.
AddResult add_to_user(const fs::path& user_folder, const std::string& word) {
    const auto failed = [](const std::string& text) { return AddResult(std::string(ADD_FAILED_TEXT) + text); };
    std::error_code ec;
    fs::create_directories(user_folder, ec);
    if (ec && ec != std::errc::file_exists && ec != std::errc::not_a_directory) return failed(ec.message());
    if (auto ok = store::validate_word(word); !ok) return failed(ok.error().text);
    if (auto ok = store::ensure(user_folder); !ok) return failed(ok.error().text);
    // Another window adding a word at the same moment holds the lock only
    // briefly: both words are kept, and only a lock held longer fails.
    const auto take = [&] {
        for (int tries = 0;; ++tries) {
            auto lock = store::lock(user_folder);
            // Only a lock held by someone else is worth waiting for; other errors return at once.
            // Counting starts at 0, so there are up to LOCK_TRIES pauses and one attempt more than
            // that.
            if (lock || lock.error().os_code != EWOULDBLOCK || tries >= LOCK_TRIES) return lock;
            std::this_thread::sleep_for(std::chrono::milliseconds(LOCK_RETRY_MS));
        }
    };
    auto held = take();
    if (!held) return failed(held.error().text);
    auto current = store::read_custom(user_folder);
    if (!current) return failed(current.error().text);
    if (!current->source.folder) return failed(std::string(store::CONFLICT_TEXT));
    auto added = store::add_locked(user_folder, *held, *current->source.folder, word);
    if (!added) return failed(added.error().text);
    return std::nullopt;
}

// Dropping the old receiver means that a load still running for the former folders can no longer
// deliver here. Ignored words are kept, and the user's words come back with the new load.
void Speller::configure(std::vector<fs::path> new_folders, std::optional<fs::path> new_user_folder,
                        bool new_search_installed) {
    folders = std::move(new_folders);
    user_folder = std::move(new_user_folder);
    search_installed = new_search_installed;
    load_rx.reset();
    dicts.reset();
    user_words.clear();
    ++generation;
    ensure();
}

void Speller::ensure() {
    // Does nothing while a load runs or after one ended, so it can be called freely. The reset of
    // both fields in configure is what lets it start again.
    if (dicts || load_rx) return;
    auto [tx, rx] = Channel<Loaded>::make();
    auto sender = std::make_shared<Channel<Loaded>::Sender>(std::move(tx));
    // The thread gets copies of the folders, so later changes to the Speller do not reach it.
    const bool started = start_detached(
        LOAD_THREAD, [sender, folders = folders, user = user_folder, installed = search_installed]() mutable {
            sender->send(load(folders, user, installed));
            sender.reset();
        });
    if (!started) {
        // An empty set ends the waiting: nothing is loading any more, and words stay undecided.
        dicts = std::make_shared<const Dicts>();
        return;
    }
    load_rx.emplace(std::move(rx));
}

// Takes what has arrived without waiting and returns true while a load or a save is still out.
bool Speller::poll() {
    if (load_rx) {
        std::optional<Loaded> got;
        switch (load_rx->try_receive(got)) {
            case Channel<Loaded>::State::Ready:
                // Inserts into the set instead of replacing it, so words added while the load was
                // running stay known.
                for (const auto& w : got->words) user_words.insert(tavrinel_unicode::casing::to_lower_utf8(w));
                dicts = std::make_shared<const Dicts>(Dicts{std::move(got->list)});
                load_rx.reset();
                ++generation;
                break;
            case Channel<Loaded>::State::Closed:
                // The loader ended without a result; an empty set takes its place, as when no
                // thread could be started.
                dicts = std::make_shared<const Dicts>();
                load_rx.reset();
                break;
            case Channel<Loaded>::State::Empty:
                break;
        }
    }
    std::optional<std::string> last;
    for (auto it = add_rx.begin(); it != add_rx.end();) {
        std::optional<AddResult> got;
        const auto state = it->try_receive(got);
        if (state == Channel<AddResult>::State::Empty) {
            ++it;
            continue;
        }
        // A successful save carries no text, so it leaves an earlier error standing. Of several
        // failures in one call the last is kept.
        if (state == Channel<AddResult>::State::Ready && *got) last = std::move(**got);
        it = add_rx.erase(it);
    }
    if (last) error = std::move(last);
    return load_rx.has_value() || !add_rx.empty();
}

// Undecided means that no dictionary can judge the word, either because none is loaded or because
// none fits its script; misses does not report it. The skipped, added and ignored words are tested
// before the dictionaries, and one dictionary that accepts the word is enough.
Outcome Speller::check(std::string_view word, std::string_view lang) const {
    if (!dicts) return Outcome::Undecided;
    if (skipped_word(word)) return Outcome::Correct;
    const std::string low = tavrinel_unicode::casing::to_lower_utf8(word);
    if (user_words.contains(low) || ignored.contains(low)) return Outcome::Correct;
    const auto candidates = dicts->for_word(word, lang);
    if (candidates.empty()) return Outcome::Undecided;
    for (const auto* d : candidates)
        if (d->check(word)) return Outcome::Correct;
    return Outcome::Misspelt;
}

// Names the first candidate. A misspelt word was refused by all of them, so the first stands for
// the rest.
std::string Speller::checked_in(std::string_view word, std::string_view lang) const {
    if (!dicts) return {};
    const auto named = dicts->named_for_word(word, lang);
    return named.empty() ? std::string() : named.front()->name;
}

std::vector<std::string> Speller::names() const {
    std::vector<std::string> out;
    if (dicts)
        for (const auto& d : dicts->list) out.push_back(d.name);
    return out;
}

// Gives nothing when no dictionaries are loaded or no thread could start. The thread shares
// ownership of the dictionary set, so configure may drop the Speller's own reference while
// suggestions are still being worked out.
std::optional<Channel<Suggestions>::Receiver> Speller::suggest_async(std::string_view word, std::string_view lang) {
    if (!dicts) return std::nullopt;
    auto [tx, rx] = Channel<Suggestions>::make();
    auto sender = std::make_shared<Channel<Suggestions>::Sender>(std::move(tx));
    const bool started = start_detached(
        SUGGEST_THREAD, [sender, shared = dicts, word = std::string(word), lang = std::string(lang)]() mutable {
            sender->send(suggest_in(*shared, word, lang));
            sender.reset();
            shared.reset();
        });
    if (!started) return std::nullopt;
    return std::move(rx);
}

// The word counts from this moment, before it is written to disk; a failed write shows up later
// through poll. Without a user folder it is known only in memory. Several saves may overlap, hence
// a list of receivers.
void Speller::add_word(std::string_view word) {
    user_words.insert(tavrinel_unicode::casing::to_lower_utf8(word));
    ++generation;
    if (!user_folder) return;
    auto [tx, rx] = Channel<AddResult>::make();
    auto sender = std::make_shared<Channel<AddResult>::Sender>(std::move(tx));
    const bool started =
        start_detached(ADD_THREAD, [sender, folder = *user_folder, word = std::string(word)]() mutable {
            sender->send(add_to_user(folder, word));
            sender.reset();
        });
    if (started) add_rx.push_back(std::move(rx));
}

// Kept in memory only. The raised generation makes callers drop results in which the word still
// counted as misspelt.
void Speller::ignore_all(std::string_view word) {
    ignored.insert(tavrinel_unicode::casing::to_lower_utf8(word));
    ++generation;
}

// Returns half-open byte ranges into `text`, in text order, and nothing while no dictionaries are
// loaded.
std::vector<tavrinel_spell::WordRange> Speller::misses(std::string_view text, std::string_view lang) const {
    std::vector<tavrinel_spell::WordRange> out;
    if (!dicts) return out;
    // Links and addresses are whole tokens between white space.
    std::vector<tavrinel_spell::WordRange> skipped;
    std::size_t token = std::string_view::npos;
    const auto close = [&](std::size_t end) {
        if (token == std::string_view::npos) return;
        const std::string_view t = text.substr(token, end - token);
        if (t.find("://") != std::string_view::npos || t.find('@') != std::string_view::npos ||
            tavrinel_unicode::casing::to_lower_utf8(t.substr(0, std::min<std::size_t>(t.size(), 16)))
                .starts_with("www."))
            skipped.emplace_back(token, end);
        token = std::string_view::npos;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(text, pos);
        if (props::is_white_space(c)) {
            // The token ends where the white space begins, so `at` is used and not `pos`, which is
            // already past it.
            close(at);
        } else if (token == std::string_view::npos) {
            token = at;
        }
    }
    // A token that runs to the end of the text has no white space after it to close it.
    close(text.size());
    std::size_t next_skip = 0;
    for (const auto& w : tavrinel_spell::words(text)) {
        while (next_skip < skipped.size() && skipped[next_skip].second <= w.first) ++next_skip;
        if (next_skip < skipped.size() && skipped[next_skip].first <= w.first && w.second <= skipped[next_skip].second)
            continue;
        if (check(text.substr(w.first, w.second - w.first), lang) == Outcome::Misspelt) out.push_back(w);
    }
    return out;
}

}  // namespace tavrinel_write::app::spell
