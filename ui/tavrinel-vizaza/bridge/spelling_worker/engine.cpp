/*
 * Answers spelling requests one at a time: a frame is read, decoded, run by the engine and
 * answered before the next is read. A successful load sets the dictionaries, their folder and the
 * lower-cased user words together, and later checks work from the dictionaries and those words.
 * Adding a word needs no earlier load, but renews the words in memory when it concerns the loaded
 * folder. A failure inside a request travels back in its reply and leaves the loop running, while
 * a broken frame or pipe ends it. Dictionary files count only if they stay unchanged while being
 * read.
 */
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include "tavrinel-base/byte_order.h"
#include "tavrinel-core/lines.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-spell/words.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::spelling_worker {

namespace fs = std::filesystem;
namespace fp = tavrinel_file_platform;
using Kind = dictionary_io::ErrorKind;

namespace {

std::unexpected<Failure> fail(Failure f) {
    return std::unexpected(f);
}

// User words, ignored words and the words under test must all pass through this one folding, or
// the set lookups in check would miss.
std::string lower(std::string_view s) {
    return tavrinel_unicode::casing::to_lower_utf8(s);
}

// Compares component by component and never asks the file system, so two spellings of one folder
// through a link count as different.
bool same_path(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

Failure status_failure(const fp::IoError& e) {
    return io_failure(dictionary_io::from_io(e));
}

}  // namespace

// Narrows the store's errors to the few a reply can carry. Conflict and InvalidInput both become
// Changed, and a kind with no case of its own ends as Io.
Failure io_failure(const Error& error) {
    switch (error.kind) {
        case Kind::InvalidData:
            return Failure::InvalidData;
        case Kind::Conflict:
        case Kind::InvalidInput:
            return Failure::Changed;
        case Kind::WouldBlock:
            return Failure::Busy;
        case Kind::Io:
            // A lock another program holds.
            if (error.io == fp::IoKind::WouldBlock) return Failure::Busy;
            return Failure::Io;
        case Kind::Other:
            break;
    }
    return Failure::Io;
}

// when_free retries on this form alone; an error of another kind is returned to its caller at
// once.
bool lock_busy(const Error& error) {
    return error.kind == Kind::Io && error.io == fp::IoKind::WouldBlock;
}

// Characters that are not alphabetic neither count nor spoil an acronym: "U.S." has two letters,
// both capitals, and is skipped, while "A" has one and is checked. Letters of a script without
// case are not uppercase, so such words are checked.
bool skipped_word(std::string_view word) {
    if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    std::size_t letters = 0;
    bool all_upper = true;
    for (std::size_t at = 0; at < word.size();) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(word, at);
        if (!tavrinel_unicode::props::is_alphabetic(c)) continue;
        ++letters;
        if (!tavrinel_unicode::props::is_uppercase(c)) all_upper = false;
    }
    return letters >= 2 && all_upper;
}

// The path is looked at, opened, read, and looked at again, and each stamp must equal the first.
// This catches a file swapped between the look and the open as well as one rewritten during the
// read. The budget is reduced only on success, by the file's size.
std::expected<Bounded, Failure> bounded_file(const fs::path& path, std::uint64_t& budget) {
    const fp::Platform& platform = fp::default_platform();
    auto before = platform.status_at(path.string());
    if (!before) return fail(status_failure(before.error()));
    if (!dictionary_io::plain_file(*before)) return fail(Failure::InvalidData);
    const auto identity = dictionary_io::file_stamp(*before);
    // With 100 MiB of a 128 MiB load budget already spent, the limit is 28 MiB rather than the 64
    // MiB cap for one file.
    const std::uint64_t limit = std::min(budget, MAX_FILE);
    if (before->size > limit) return fail(Failure::Limit);
    auto file = platform.open_entry(path.string(), false);
    if (!file) return fail(status_failure(file.error()));
    auto opened = platform.status(*file);
    if (!opened) return fail(status_failure(opened.error()));
    if (!dictionary_io::plain_file(*opened)) return fail(Failure::InvalidData);
    if (dictionary_io::file_stamp(*opened) != identity) return fail(Failure::Changed);
    // One byte more than the limit is asked for, so a file that grew past it after the size check
    // shows up as too long instead of being cut off unnoticed.
    auto bytes = platform.read_head(*file, static_cast<std::size_t>(limit) + 1);
    if (!bytes) return fail(status_failure(bytes.error()));
    if (bytes->size() > limit) return fail(Failure::Limit);
    if (bytes->size() != before->size) return fail(Failure::Changed);
    auto after = platform.status(*file);
    if (!after) return fail(status_failure(after.error()));
    if (dictionary_io::file_stamp(*after) != identity) return fail(Failure::Changed);
    // The descriptor would go on showing the old file if the path had been given to a new one, so
    // the path itself is looked at once more.
    auto again = platform.status_at(path.string());
    if (!again) return fail(status_failure(again.error()));
    if (dictionary_io::file_stamp(*again) != identity) return fail(Failure::Changed);
    budget -= before->size;
    return Bounded{std::move(*bytes), identity};
}

// Leaves the journal cache alone, since that keeps its own folder and source. With no folder set,
// refresh_custom does nothing until a load succeeds.
void Engine::reset() {
    loaded_ = false;
    dictionaries_.clear();
    custom_.clear();
    folder_.reset();
}

void Engine::refresh_custom(const fs::path& at, const std::vector<std::string>& words) {
    // Words of another folder must not mix with the loaded dictionaries, so a change made
    // elsewhere is ignored here.
    if (!folder_ || !same_path(*folder_, at)) return;
    custom_.clear();
    for (const auto& w : words) custom_.insert(lower(w));
}

namespace {

// A user dictionary file and its stamp when read, kept so that load can compare it again after the
// last pair.
struct Loaded {
    fs::path path;
    dictionary_io::FileStamp identity;
};

// The store refuses a list longer than a reply can carry as invalid data;
// a sound list that is only too long is past the reply's limit instead.
bool only_too_many_words(const fs::path& folder) {
    // A separate budget, so this second look at the list takes nothing from the load's.
    std::uint64_t budget = dictionary_io::MAX_FILE_BYTES;
    auto file = bounded_file(folder / "custom.dic", budget);
    if (!file || !tavrinel_unicode::utf::valid_utf8(file->bytes)) return false;
    const std::string_view bytes = file->bytes;
    std::unordered_set<std::string_view> seen;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::string_view line =
            tavrinel_core::trim::trim_white_space(tavrinel_core::lines::next_line(bytes, start));
        if (line.empty()) continue;
        // One unacceptable word means the list really is invalid, however long it is, and the
        // store's own verdict stands.
        if (!dictionary_io::validate_word(line)) return false;
        // Repeats count once: MAX_WORDS + 1 lines with one word twice are not too many. The views
        // point into the file's bytes, which must outlive the set.
        seen.insert(line);
    }
    return seen.size() > dictionary_io::MAX_WORDS;
}

// Both files draw on the same budget, so a large .aff leaves less for its .dic. The stamps are
// recorded only when `seen` is given, which load does for the user's folder and not for installed
// pairs.
std::expected<tavrinel_spell::Dictionary, Failure> load_files(const fs::path& aff_path, const fs::path& dic_path,
                                                              std::uint64_t& budget, std::vector<Loaded>* seen) {
    auto aff = bounded_file(aff_path, budget);
    if (!aff) return fail(aff.error());
    auto dic = bounded_file(dic_path, budget);
    if (!dic) return fail(dic.error());
    if (seen) {
        seen->push_back({aff_path, aff->identity});
        seen->push_back({dic_path, dic->identity});
    }
    auto built = tavrinel_spell::Dictionary::from_bytes(aff->bytes, dic->bytes);
    if (!built) return fail(Failure::InvalidData);
    return std::move(*built);
}

std::expected<tavrinel_spell::Dictionary, Failure> load_pair(const fs::path& folder, const std::string& name,
                                                             std::uint64_t& budget, std::vector<Loaded>* seen) {
    return load_files(folder / (name + ".aff"), folder / (name + ".dic"), budget, seen);
}

// An installed pair's files as they really are. The installed folder is
// the program's or the system's, only ever read: links there are followed,
// since the system names one dictionary under several languages by links
// (de_BE.aff -> de_DE.aff). The user's folder keeps refusing them.
std::expected<std::pair<fs::path, fs::path>, Failure> installed_files(const fs::path& folder, const std::string& name) {
    // canonical needs the file to exist, so a pair lacking either half gives Io, and load then
    // fails as a whole instead of passing over the name.
    std::error_code aff_error, dic_error;
    fs::path aff = fs::canonical(folder / (name + ".aff"), aff_error);
    fs::path dic = fs::canonical(folder / (name + ".dic"), dic_error);
    if (aff_error || dic_error) return fail(Failure::Io);
    return std::pair{std::move(aff), std::move(dic)};
}

}  // namespace

// Everything is gathered in locals and moved into the engine at the end. Since the old state is
// dropped first, a failed load leaves nothing loaded rather than the previous dictionaries.
Outcome Engine::load(const request::Load& r) {
    reset();
    // One budget for the user's and the installed dictionaries together; the user's are read first
    // and so have first claim on it.
    std::uint64_t budget = LOAD_BUDGET;
    std::vector<tavrinel_spell::Dictionary> held;
    std::vector<std::string> user_names;
    reply::Loaded out;
    if (r.folder) {
        // Only invalid data is worth the second read of custom.dic that tells an overlong list
        // from a bad one.
        const auto refused = [&](const Error& e) {
            return e.kind == Kind::InvalidData && only_too_many_words(*r.folder) ? Failure::Limit : io_failure(e);
        };
        auto scanned = dictionary_io::scan(*r.folder);
        if (!scanned) return fail(refused(scanned.error()));
        if (scanned->names.size() > MAX_DICTIONARIES) return fail(Failure::Limit);
        std::vector<Loaded> files;
        for (const auto& name : scanned->names) {
            auto d = load_pair(*r.folder, name, budget, &files);
            if (!d) return fail(d.error());
            held.push_back(std::move(*d));
        }
        // Each pair was steady while it was read, but an early one may have changed while later
        // ones were loading. This pass accepts the folder only if all its pairs still have the
        // stamps they were read with.
        for (const auto& f : files) {
            auto now = fp::default_platform().status_at(f.path.string());
            if (!now) return fail(status_failure(now.error()));
            if (!dictionary_io::plain_file(*now)) return fail(Failure::InvalidData);
            if (dictionary_io::file_stamp(*now) != f.identity) return fail(Failure::Changed);
        }
        auto custom = dictionary_io::read_custom(*r.folder);
        if (!custom) return fail(refused(custom.error()));
        // The word list must come from the same state of the folder as the scan that named the
        // pairs.
        if (custom->source != scanned->custom.source) return fail(Failure::Changed);
        out.source = custom->source.folder;
        out.custom = custom->words;
        user_names = scanned->names;
    }
    if (auto installed = tavrinel_spell::bundle::bundled_dir(system_)) {
        // A pair another name already brought in adds no word and would
        // only take its memory again.
        std::vector<std::pair<fs::path, fs::path>> read;
        for (const auto& name : tavrinel_spell::bundle::pairs(*installed)) {
            // Reaching the cap here just leaves out further installed pairs, whereas too many in
            // the user's own folder fail the load.
            if (held.size() >= MAX_DICTIONARIES) break;
            // A user pair takes the place of the installed one with the same name.
            if (std::find(user_names.begin(), user_names.end(), name) != user_names.end()) continue;
            auto files = installed_files(*installed, name);
            if (!files) return fail(files.error());
            // The paths are already resolved, so two names linked to the same files compare equal
            // and the second is passed over.
            if (std::find(read.begin(), read.end(), *files) != read.end()) continue;
            auto d = load_files(files->first, files->second, budget, nullptr);
            if (!d) return fail(d.error());
            held.push_back(std::move(*d));
            read.push_back(std::move(*files));
        }
    }
    dictionaries_ = std::move(held);
    folder_ = r.folder;
    for (const auto& w : out.custom) custom_.insert(lower(w));
    loaded_ = true;
    out.dictionaries = static_cast<std::uint32_t>(dictionaries_.size());
    return out;
}

// Stops at the first unknown word and returns it with suggestions; a reply without a miss means
// all the cells were gone through. `examined` counts the cell holding the miss, so a miss in the
// third cell gives 3.
Outcome Engine::check(const request::Check& r) const {
    // A load that found no dictionary counts as not loaded; otherwise every word not in the user
    // or ignored lists would be reported.
    if (!loaded_ || dictionaries_.empty()) return fail(Failure::NotLoaded);
    std::unordered_set<std::string> ignored;
    for (const auto& w : r.ignored) ignored.insert(lower(w));
    reply::Checked out;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        const Cell& cell = r.cells[i];
        const std::string_view text = cell.text;
        out.examined = static_cast<std::uint32_t>(i + 1);
        // Text starting with "=" is taken as a formula and not checked.
        if (text.empty() || text.front() == '=') continue;
        // Addresses: words inside them are not language.
        std::vector<std::pair<std::size_t, std::size_t>> addresses;
        // Cuts the text at white space and keeps the byte ranges of tokens that look like
        // addresses. In "x@y ok" the token from 0 to 3 is kept, so words within it are passed
        // over, while one starting at 4 is checked.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t begin = at;
            if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, at))) continue;
            std::size_t end = at;
            while (end < text.size()) {
                std::size_t next = end;
                if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, next))) break;
                end = next;
            }
            const std::string_view token = text.substr(begin, end - begin);
            if (token.find("://") != std::string_view::npos || token.find('@') != std::string_view::npos ||
                lower(token).starts_with("www."))
                addresses.emplace_back(begin, end);
            at = end;
        }
        for (const auto& [start, end] : tavrinel_spell::words(text)) {
            // Offsets are bytes into the whole text, so a search can resume inside a cell without
            // cutting the text and shifting the positions reported.
            if (start < cell.start) continue;
            if (std::any_of(addresses.begin(), addresses.end(),
                            [&](const auto& a) { return a.first <= start && end <= a.second; }))
                continue;
            const std::string_view word = text.substr(start, end - start);
            if (skipped_word(word)) continue;
            // Tested after the skip rules, so an overlong run containing digits does not fail the
            // request, while any other overlong word does.
            if (word.size() > MAX_WORD) return fail(Failure::Limit);
            const std::string folded = lower(word);
            if (ignored.contains(folded) || custom_.contains(folded)) continue;
            // The dictionaries get the word as written, because its capitals may matter to them;
            // only the user and ignored lists compare without case. One dictionary accepting it is
            // enough.
            if (std::any_of(dictionaries_.begin(), dictionaries_.end(), [&](const auto& d) { return d.check(word); }))
                continue;
            reply::Miss miss{cell, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), {}};
            // Dictionaries are asked in load order, so the user's fill the list before the
            // installed ones, and a suggestion several of them make is offered once.
            for (const auto& d : dictionaries_) {
                for (auto& s : d.suggest(word)) {
                    if (miss.suggestions.size() >= MAX_SUGGESTIONS) break;
                    // A suggestion the reply could not carry is not offered.
                    if (s.size() > MAX_WORD || !dictionary_io::validate_word(s)) continue;
                    if (std::find(miss.suggestions.begin(), miss.suggestions.end(), s) != miss.suggestions.end())
                        continue;
                    miss.suggestions.push_back(std::move(s));
                }
                if (miss.suggestions.size() >= MAX_SUGGESTIONS) break;
            }
            out.miss = std::move(miss);
            return out;
        }
    }
    out.examined = static_cast<std::uint32_t>(r.cells.size());
    return out;
}

namespace {

// The folder as the spreadsheet last saw it, or the failure that says why not.
std::expected<dictionary_io::FolderStamp, Failure> folder_as_expected(const fs::path& folder, const Source& expected) {
    auto st = fp::default_platform().status_at(folder.string());
    if (!st) {
        // A folder that has vanished is reported as changed, not as a read error.
        if (st.error().kind == fp::IoKind::NotFound) return fail(Failure::Changed);
        return fail(status_failure(st.error()));
    }
    if (!dictionary_io::plain_folder(*st)) return fail(Failure::InvalidData);
    const auto stamp = dictionary_io::folder_stamp(*st);
    if (stamp.created != expected.created || expected.reserved != 0) return fail(Failure::Changed);
    return stamp;
}

}  // namespace

Outcome Engine::add_word(const request::AddWord& r) {
    // Checked before the folder is touched, so an unacceptable word never takes the lock.
    if (auto ok = dictionary_io::validate_word(r.word); !ok) return fail(io_failure(ok.error()));
    auto first = folder_as_expected(r.folder, r.expected);
    if (!first) return fail(first.error());
    auto stamp = folder_as_expected(r.folder, r.expected);
    if (!stamp) return fail(stamp.error());
    // With 25 tries and 20 ms between them, a busy lock is waited for about half a second before
    // Busy is returned.
    auto held = when_free([&] { return dictionary_io::lock(r.folder); });
    if (!held) return fail(io_failure(held.error()));
    auto done = dictionary_io::add_locked(r.folder, *held, *stamp, r.word);
    if (!done) return fail(io_failure(done.error()));
    if (done->custom.source.folder != r.expected) return fail(Failure::Changed);
    refresh_custom(r.folder, done->custom.words);
    return reply::WordAdded{r.expected, done->durable, done->custom.words};
}

// Replaces whole words that equal `from` byte for byte, so another capitalisation stays. Only
// changed cells are returned, and formulas are left alone.
Outcome replace_all(const request::ReplaceAll& r) {
    reply::Replaced out;
    std::size_t produced = 0;
    for (const Cell& cell : r.cells) {
        const std::string_view text = cell.text;
        if (!text.empty() && text.front() == '=') continue;
        std::string next;
        std::size_t copied = 0;
        bool changed = false;
        for (const auto& [start, end] : tavrinel_spell::words(text)) {
            if (text.substr(start, end - start) != r.from) continue;
            // Copies the stretch since the last match, then the new word. For "teh cat teh" with
            // "teh" to "the": "the" is added and copied becomes 3, then " cat " and "the" are
            // added and copied becomes 11, leaving an empty tail.
            next.append(text.substr(copied, start - copied));
            next.append(r.to);
            copied = end;
            changed = true;
        }
        if (!changed) continue;
        next.append(text.substr(copied));
        produced += next.size();
        // The limit is on the new texts of all the cells together, and passing it fails the
        // request without a partial result.
        if (produced > MAX_NEW_TEXT) return fail(Failure::Limit);
        out.cells.push_back({cell, std::move(next)});
    }
    return out;
}

Outcome Engine::run(const Request& request) {
    // The case numbers are positions in the Request variant, so reordering its alternatives must
    // be matched here; std::get throws on a mismatch.
    switch (request.index()) {
        case 0:
            return load(std::get<request::Load>(request));
        case 1:
            return check(std::get<request::Check>(request));
        case 2:
            return add_word(std::get<request::AddWord>(request));
        case 3:
            return replace_all(std::get<request::ReplaceAll>(request));
        default:
            return run_journal(request);
    }
}

namespace {

// Everything or an error; interrupted calls are retried.
std::expected<bool, Error> read_exact(int fd, char* data, std::size_t n) {
    // read may return fewer bytes than asked, so the count is carried on. False means the input
    // ended first, even partway, and the caller decides whether that is orderly. With n of 0
    // nothing is read and the result is true.
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, data + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0)
            return std::unexpected(
                dictionary_io::make_error(Kind::Io, "ошибка чтения запроса орфографии / spelling input failed"));
        if (r == 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::expected<void, Error> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t r = ::write(fd, data.data(), data.size());
        if (r < 0 && errno == EINTR) continue;
        // A write of 0 bytes is treated as a failure too, since retrying it could loop forever.
        if (r <= 0)
            return std::unexpected(
                dictionary_io::make_error(Kind::Io, "ошибка записи ответа орфографии / spelling output failed"));
        data.remove_prefix(static_cast<std::size_t>(r));
    }
    return {};
}

}  // namespace

std::expected<void, Error> run_fds(int in, int out) {
    Engine engine;
    std::string frame;
    for (;;) {
        char length[4];
        // The first byte is read alone because input may end properly only between frames: an end
        // here is success, an end after it is a broken frame.
        auto first = read_exact(in, length, 1);
        if (!first) return std::unexpected(first.error());
        if (!*first) return {};
        auto rest = read_exact(in, length + 1, 3);
        if (!rest) return std::unexpected(rest.error());
        if (!*rest) return std::unexpected(frame_error());
        // The length is little-endian: bytes 5, 1, 0, 0 give 5 + 256 = 261.
        const std::uint32_t n = tavrinel_base::load_le<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(length));
        // Checked before the buffer is sized, so a wrong length cannot ask for up to 4 GiB.
        if (n > MAX_FRAME) return std::unexpected(frame_error());
        frame.assign(n, '\0');
        auto body = read_exact(in, frame.data(), n);
        if (!body) return std::unexpected(body.error());
        if (!*body) return std::unexpected(frame_error());
        auto decoded = decode_request(frame);
        if (!decoded) return std::unexpected(decoded.error());
        auto encoded = encode_reply(decoded->id, engine.run(decoded->request));
        // A result that cannot be encoded is still answered under its own id, so the other side is
        // not left waiting and the loop goes on.
        std::string reply = encoded ? std::move(*encoded) : limit_reply(decoded->id);
        if (reply.size() > MAX_FRAME) return std::unexpected(frame_error());
        std::string framed;
        dictionary_io::journal::put_u32(framed, static_cast<std::uint32_t>(reply.size()));
        framed.append(reply);
        if (auto sent = write_all(out, framed); !sent) return sent;
    }
}

std::expected<void, Error> run_stdio() {
    return run_fds(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace tavrinel_vizaza::spelling_worker
