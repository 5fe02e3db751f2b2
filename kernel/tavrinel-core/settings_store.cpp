/*
 * Keeps a small map of text entries in a file that several processes may change. A change enters
 * through persist, which checks it alone, then gives write_locked a callback that reads the file,
 * applies the change, checks the result and serialises it. The callback runs with the lock held,
 * so no other writer that takes the lock can slip in between the read and the rename. Readers take
 * no lock and rely on the rename to show them one whole version. Tally holds the limits, and both
 * parse and persist reach them through validate.
 */
#include "tavrinel-core/settings_store.h"

#include <cerrno>
#include <thread>

#include "tavrinel-base/try.h"
#include "tavrinel-core/lines.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::settings_store {

namespace fs = std::filesystem;
namespace fp = tavrinel_file_platform;

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One pass without branches: a search for any of three bytes looks each
// byte up in the set, which for a full file costs more than writing it.
bool has_control(std::string_view text) {
    // These three bytes are the separators of the file. A line break inside a value would start a
    // new entry on the next read. A second tab, as in "a", tab, "b", tab, "c", would parse as key
    // "a" with a tab in its value, and is refused here too.
    unsigned char any = 0;
    for (char c : text) any |= static_cast<unsigned char>((c == '\t') | (c == '\n') | (c == '\r'));
    return any != 0;
}

// Both languages end with the same system text, and os_code keeps the number for callers that must
// tell failures apart.
Error io_failure(const char* russian, const char* english, const fp::IoError& error) {
    return Error{ErrorKind::Io, std::string(russian) + ": " + error.text, std::string(english) + ": " + error.text,
                 error.os_code};
}

}  // namespace

Error invalid_settings() {
    return Error{ErrorKind::InvalidData, "недопустимые или слишком большие параметры", "invalid or oversized settings",
                 0};
}

Error busy() {
    return Error{ErrorKind::Busy, "Не удалось сохранить параметры; повторите запись",
                 "cannot save the settings; try again", 0};
}

Error not_regular() {
    return Error{ErrorKind::InvalidInput, "файл параметров не является обычным файлом",
                 "settings entry is not a regular file", 0};
}

bool is_favourite_key(std::string_view key) {
    // The prefix has 18 bytes, so 82 leaves 64 for the digits. Both letter cases pass, and since
    // keys compare byte-wise, two spellings of one digest are two entries.
    if (key.size() != FAVOURITE_KEY_BYTES || !key.starts_with(FAVOURITE_PREFIX)) return false;
    for (char c : key.substr(FAVOURITE_PREFIX.size()))
        if (!is_hex(c)) return false;
    return true;
}

namespace {

// A key that has the prefix but not the full form is broken; it does not pass as an ordinary key.
// The value "0" is accepted because a map of changes uses it to ask for removal.
bool entry_broken(std::string_view key, std::string_view value, bool favourite) {
    if (key.starts_with(FAVOURITE_PREFIX) && (!favourite || (value != "0" && value != "1"))) return true;
    if (key.empty() || key.size() > MAX_KEY_BYTES || value.size() > MAX_VALUE_BYTES) return true;
    return has_control(key) || has_control(value);
}

}  // namespace

Tally Tally::of(const Values& values) {
    Tally out;
    for (const auto& [key, value] : values) out.add(key, value);
    return out;
}

void Tally::add(std::string_view key, std::string_view value) {
    const bool favourite = is_favourite_key(key);
    ++entries;
    favourites += favourite;
    // The 2 stands for the tab and the line feed: key "ab" with value "c" counts 5 bytes.
    bytes += key.size() + value.size() + 2;
    broken += entry_broken(key, value, favourite);
}

// The pair must be one that was added with exactly this value. The sums are unsigned, so taking
// away an entry that was never counted would wrap them round to huge numbers.
void Tally::remove(std::string_view key, std::string_view value) {
    const bool favourite = is_favourite_key(key);
    --entries;
    favourites -= favourite;
    bytes -= key.size() + value.size() + 2;
    broken -= entry_broken(key, value, favourite);
}

// Call it before apply_change on the same map, because the old value is looked up there. Changing
// "x" from "abc" to "d" takes off 6 bytes and adds 4. A favourite set to "0" is only taken off,
// and if it was absent the sums stay as they are.
void Tally::change(const Values& values, std::string_view key, std::string_view value) {
    if (auto old = values.find(key); old != values.end()) remove(old->first, old->second);
    if (!is_favourite_key(key) || value != "0") add(key, value);
}

// The subtraction cannot wrap while every remove matches an earlier add, since favourites are
// counted among the entries. An empty map is valid.
bool Tally::valid() const {
    return broken == 0 && entries <= MAX_ENTRIES && favourites <= MAX_FAVOURITES &&
           entries - favourites <= MAX_OTHERS && bytes <= MAX_SERIALISED_BYTES;
}

std::expected<void, Error> validate(const Values& values) {
    if (!Tally::of(values).valid()) return std::unexpected(invalid_settings());
    return {};
}

std::expected<bool, Error> regular(const fs::path& path, const fp::Platform& platform) {
    auto st = platform.status_at(path.string());
    if (!st) {
        // Absence is an answer, not a failure: the first save starts without a file, a lock or a
        // temporary file.
        if (st.error().kind == fp::IoKind::NotFound) return false;
        return std::unexpected(
            io_failure("не удалось проверить файл параметров", "cannot examine the settings file", st.error()));
    }
    // A FIFO or a device would block or never end on the first read.
    if (st->type != fp::Status::Type::Regular) return std::unexpected(not_regular());
    return true;
}

std::expected<Values, Error> parse(std::string_view bytes) {
    // A read cut off at READ_BYTES is one byte over the limit and so is refused here, before any
    // line is split.
    if (bytes.size() > MAX_FILE_BYTES || !tavrinel_unicode::utf::valid_utf8(bytes))
        return std::unexpected(invalid_settings());
    Values values;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::string_view line = lines::next_line(bytes, start);
        if (line.empty()) continue;
        // The first tab ends the key. A line without one is an error, while a line that starts
        // with one gives an empty key, which validate refuses below.
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::unexpected(invalid_settings());
        auto [at, inserted] = values.emplace(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        // A repeated key makes the whole file invalid; neither of the two values is preferred.
        if (!inserted) return std::unexpected(invalid_settings());
    }
    if (auto ok = validate(values); !ok) return std::unexpected(ok.error());
    return values;
}

std::expected<Values, Error> read_values(const fs::path& path, const fp::Platform& platform) {
    auto present = regular(path, platform);
    if (!present) return std::unexpected(present.error());
    if (!*present) return Values{};
    // Non-blocking: an entry swapped for a FIFO after the check must not hang the open.
    auto file = platform.open_entry(path.string(), false);
    if (!file) {
        // A link put in place after the check above makes the open fail with ELOOP, and gets the
        // same answer as a link found by the check.
        if (file.error().os_code == ELOOP) return std::unexpected(not_regular());
        return std::unexpected(
            io_failure("не удалось открыть файл параметров", "cannot open the settings file", file.error()));
    }
    // The path may have changed since it was examined, so the type is asked again of the entry
    // that is now open.
    auto st = platform.status(*file);
    if (!st)
        return std::unexpected(
            io_failure("не удалось проверить файл параметров", "cannot examine the settings file", st.error()));
    if (st->type != fp::Status::Type::Regular) return std::unexpected(not_regular());
    auto bytes = platform.read_head(*file, READ_BYTES);
    if (!bytes)
        return std::unexpected(
            io_failure("не удалось прочитать файл параметров", "cannot read the settings file", bytes.error()));
    return parse(*bytes);
}

void apply_change(Values& values, std::string_view key, std::string_view value) {
    // Only a full favourite key is erased by "0"; for other keys "0" is a value like the rest.
    // Removing an absent favourite does nothing.
    if (is_favourite_key(key) && value == "0") {
        if (auto at = values.find(key); at != values.end()) values.erase(at);
        return;
    }
    values.insert_or_assign(std::string(key), std::string(value));
}

// Nothing is escaped or checked, so the map must have passed validate first. The length of the
// result equals Tally's bytes for the same map.
std::string serialise(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += key;
        out += '\t';
        out += value;
        out += '\n';
    }
    return out;
}

fs::path sibling(const fs::path& path, std::string_view extension) {
    fs::path out = path;
    // replace_extension puts in the dot itself, which is why the extension constants have none.
    out.replace_extension(std::string(extension));
    return out;
}

std::expected<void, Error> write_locked(const fs::path& path,
                                        const std::function<std::expected<std::string, Error>()>& merge,
                                        std::optional<std::chrono::milliseconds> wait, const fp::Platform& platform) {
    // A bare file name has no parent, and then there is no folder to create.
    if (const fs::path parent = path.parent_path(); !parent.empty())
        if (auto made = platform.create_directories(parent.string()); !made)
            return std::unexpected(
                io_failure("не удалось создать папку параметров", "cannot create the settings folder", made.error()));
    // The lock is on a sibling because the rename replaces the settings file itself: a lock on the
    // old one would not stop a writer that opens the new one. The lock file is left in place
    // afterwards.
    const fs::path lock_path = sibling(path, LOCK_EXTENSION);
    if (auto ok = regular(lock_path, platform); !ok) return std::unexpected(ok.error());
    auto lock = platform.open_or_create(lock_path.string(), false);
    if (!lock) {
        if (lock.error().os_code == ELOOP) return std::unexpected(not_regular());
        return std::unexpected(
            io_failure("не удалось открыть блокировку параметров", "cannot open the settings lock", lock.error()));
    }
    auto held = platform.status(*lock);
    if (!held)
        return std::unexpected(
            io_failure("не удалось проверить блокировку параметров", "cannot examine the settings lock", held.error()));
    if (held->type != fp::Status::Type::Regular) return std::unexpected(not_regular());
    // The steady clock keeps the deadline right when the system time is changed. Without a wait
    // the value is not used.
    const auto until = std::chrono::steady_clock::now() + wait.value_or(std::chrono::milliseconds::zero());
    for (;;) {
        auto taken = platform.lock_whole(*lock);
        if (taken) break;
        if (taken.error().kind != fp::IoKind::WouldBlock)
            return std::unexpected(
                io_failure("не удалось открыть блокировку параметров", "cannot open the settings lock", taken.error()));
        // The deadline is looked at after a failed try, so even a zero wait tries once. With a
        // wait of 50 ms the tries come at about 0, 20, 40 and 60 ms, and the last one gives up.
        // Without a wait the loop goes on until the lock is free.
        if (wait && std::chrono::steady_clock::now() >= until) return std::unexpected(busy());
        std::this_thread::sleep_for(LOCK_RETRY);
    }
    // Runs only now that the lock is held; bytes built earlier could drop what another writer has
    // just saved. If it fails, nothing has been written yet.
    auto bytes = merge();
    if (!bytes) return std::unexpected(bytes.error());
    const fs::path temporary = sibling(path, TEMPORARY_EXTENSION);
    auto stale = regular(temporary, platform);
    if (!stale) return std::unexpected(stale.error());
    // A writer that was stopped midway can leave this file behind. The name is fixed, so the lock
    // is what keeps two writers from using it at once.
    if (*stale)
        if (auto gone = platform.remove_file(temporary.string()); !gone)
            return std::unexpected(io_failure("не удалось удалить временный файл параметров",
                                              "cannot delete the temporary settings file", gone.error()));
    // The steps sit in one lambda so that a failure in any of them reaches the single clean-up
    // below.
    const auto written = [&]() -> std::expected<void, fp::IoError> {
        TAVRINEL_LET(file, platform.open_or_create(temporary.string(), true));
        TAVRINEL_TRY(platform.write_all(file, *bytes));
        // The contents must be on the device before the rename, or a crash could leave the final
        // name on an incomplete file.
        TAVRINEL_TRY(platform.flush(file));
        file.close();
        return platform.rename_replace(temporary.string(), path.string());
    }();
    if (!written) {
        (void)platform.remove_file(temporary.string());
        return std::unexpected(
            io_failure("не удалось записать файл параметров", "cannot write the settings file", written.error()));
    }
    // The rename is on the device only once the folder is flushed.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // By now the new file is already under its name, so an error from here does not mean that the
    // old contents are still there.
    if (auto flushed = platform.flush_folder(folder.string()); !flushed)
        return std::unexpected(
            io_failure("не удалось записать файл параметров", "cannot write the settings file", flushed.error()));
    return {};
}

std::expected<Values, Error> persist(const fs::path& path, const Values& changes,
                                     std::optional<std::chrono::milliseconds> wait, const fp::Platform& platform) {
    // Refuses bad changes before a folder or lock file is created.
    if (auto ok = validate(changes); !ok) return std::unexpected(ok.error());
    Values merged;
    auto done = write_locked(
        path,
        [&]() -> std::expected<std::string, Error> {
            auto current = read_values(path, platform);
            if (!current) return std::unexpected(current.error());
            for (const auto& [key, value] : changes) apply_change(*current, key, value);
            // Valid changes can still overfill a valid file: 256 other entries plus one new key
            // make 257, over MAX_OTHERS.
            if (auto ok = validate(*current); !ok) return std::unexpected(ok.error());
            // Kept outside the callback because write_locked passes back no map. It is returned
            // only if the write succeeded.
            merged = std::move(*current);
            return serialise(merged);
        },
        wait, platform);
    if (!done) return std::unexpected(done.error());
    return merged;
}

}  // namespace tavrinel_core::settings_store
