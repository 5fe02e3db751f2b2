// Swap, undo, the kept previous version and rollback.
#include <algorithm>
#include <system_error>

#include "tavrinel-net/updater/config.h"

namespace tavrinel_net::updater {

void (*step_done_hook)(std::string_view step) = nullptr;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view JOURNAL = "journal.json";
constexpr std::string_view PREVIOUS_RECORD = "previous.json";
// The only folders a journal may name as source or backup: a journal is
// read back from disk, and must not move items anywhere else.
constexpr std::string_view JOURNAL_FOLDERS[] = {"staging", "previous", "previous.new"};

void step_done(std::string_view step) {
    if (step_done_hook) step_done_hook(step);
}

// Exists, or is a link itself (dangling or not).
bool present(const fs::path& p) {
    std::error_code e;
    return fs::symlink_status(p, e).type() != fs::file_type::not_found && !e;
}

bool exists_now(const fs::path& p) {
    std::error_code e;
    return fs::exists(p, e);
}

std::string text_of(const fs::path& p) {
    return p.string();
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A record's member read as a list of item names ("items" by string_list).
std::expected<std::vector<std::string>, UpdateError> names_in(const json::Value& record, std::string_view member) {
    const json::Value* list = record.get(member);
    if (!list) return std::vector<std::string>{};
    json::Object wrapped;
    wrapped.emplace("items", *list);
    return string_list(json::Value{std::move(wrapped)});
}

std::string names_json(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
    return out + "]";
}

std::expected<void, UpdateError> remove_tree(const fs::path& p, std::string_view label) {
    std::error_code e;
    fs::remove_all(p, e);
    if (e) return std::unexpected(io(label, e));
    return {};
}

}  // namespace

std::expected<void, UpdateError> copy_tree(const fs::path& from, const fs::path& to) {
    std::error_code e;
    const auto status = fs::symlink_status(from, e);
    if (e) return std::unexpected(io("stat", e));
    if (fs::is_symlink(status)) return std::unexpected(io_error("symlink copy unsupported"));
    if (fs::is_directory(status)) {
        fs::create_directories(to, e);
        if (e) return std::unexpected(io("mkdir", e));
        fs::directory_iterator it(from, e);
        if (e) return std::unexpected(io("readdir", e));
        for (; it != fs::directory_iterator(); it.increment(e)) {
            if (e) return std::unexpected(io("readdir", e));
            if (auto copied = copy_tree(it->path(), to / it->path().filename()); !copied) return copied;
        }
        if (e) return std::unexpected(io("readdir", e));
        return {};
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, e);
    if (e) return std::unexpected(io("copy", e));
    return {};
}

std::expected<void, UpdateError> move_path(const fs::path& from, const fs::path& to) {
    std::error_code e;
    if (to.has_parent_path()) {
        fs::create_directories(to.parent_path(), e);
        if (e) return std::unexpected(io("create parent", e));
    }
    fs::rename(from, to, e);
    if (!e) {
        step_done("move");
        return {};
    }
    if (auto copied = copy_tree(from, to); !copied) return copied;
    const bool real_folder = fs::is_directory(fs::symlink_status(from, e));
    if (real_folder) {
        fs::remove_all(from, e);
    } else {
        fs::remove(from, e);
    }
    if (e) return std::unexpected(io("remove after copy", e));
    step_done("move");
    return {};
}

std::expected<void, UpdateError> Updater::swap(const fs::path& source, const fs::path& backup,
                                               const std::vector<std::string>& items,
                                               const std::vector<std::string>& removals) const {
    for (const std::string& item : items)
        if (!listed(removals, item) && !exists_now(source / item))
            return std::unexpected(damaged(item + " missing in " + text_of(source)));
    if (exists_now(backup))
        if (auto removed = remove_tree(backup, "clear backup"); !removed) return removed;
    std::error_code e;
    fs::create_directories(backup, e);
    if (e) return std::unexpected(io("backup dir", e));
    const fs::path journal = config_.updates_dir / JOURNAL;
    const std::string record = "{\"source\":" + json::quote(text_of(source)) +
                               ",\"backup\":" + json::quote(text_of(backup)) + ",\"items\":" + names_json(items) +
                               (removals.empty() ? "" : ",\"remove\":" + names_json(removals)) + "}\n";
    if (auto written = atomic_write(journal, record); !written) return written;
    step_done("record");
    for (const std::string& item : items) {
        const fs::path installed = config_.install_root / item;
        std::expected<void, UpdateError> moved;
        if (present(installed)) moved = move_path(installed, backup / item);
        if (moved && !listed(removals, item)) moved = move_path(source / item, installed);
        if (!moved) {
            if (auto undone = undo(config_.install_root, source, backup, items, removals); !undone) return undone;
            fs::remove(journal, e);
            return moved;
        }
    }
    fs::remove(journal, e);
    if (e) return std::unexpected(io("clear journal", e));
    step_done("remove");
    return {};
}

std::expected<void, UpdateError> Updater::undo(const fs::path& root, const fs::path& source, const fs::path& backup,
                                               const std::vector<std::string>& items,
                                               const std::vector<std::string>& removals) const {
    for (const std::string& item : items) {
        const fs::path installed = root / item;
        if (!present(backup / item)) {
            if (listed(removals, item)) continue;  // not reached yet
            // Nothing displaced: an item the swap added goes back too (its
            // source no longer holds it), so the installation is the old
            // one again, not the old one and some new items.
            if (present(installed) && !present(source / item))
                if (auto moved = move_path(installed, source / item); !moved) return moved;
            continue;
        }
        if (present(installed))
            if (auto moved = move_path(installed, source / item); !moved) return moved;
        if (auto moved = move_path(backup / item, installed); !moved) return moved;
    }
    return {};
}

std::expected<void, UpdateError> Updater::promote_backup(const fs::path& updates, const fs::path& backup,
                                                         const manifest::Version& version,
                                                         const std::vector<std::string>& items) const {
    const fs::path previous = updates / "previous";
    std::vector<std::string> added;
    for (const std::string& item : items)
        if (!present(backup / item)) added.push_back(item);
    if (exists_now(previous))
        if (auto removed = remove_tree(previous, "clear previous"); !removed) return removed;
    std::error_code e;
    fs::rename(backup, previous, e);
    if (e) return std::unexpected(io("keep previous", e));
    step_done("move");
    const std::string record = "{\"version\":" + json::quote(version.display()) + ",\"items\":" + names_json(items) +
                               (added.empty() ? "" : ",\"added\":" + names_json(added)) + "}\n";
    if (auto written = atomic_write(updates / PREVIOUS_RECORD, record); !written) return written;
    step_done("record");
    return {};
}

std::optional<manifest::Version> Updater::rollback_version() const {
    const auto record = read_state(config_.updates_dir, PREVIOUS_RECORD);
    const std::string* text = record ? record->get("version") ? record->get("version")->as_string() : nullptr : nullptr;
    return text ? manifest::Version::parse(*text) : std::nullopt;
}

std::expected<Applied, UpdateError> Updater::rollback() const {
    const auto record = read_state(config_.updates_dir, PREVIOUS_RECORD);
    const auto kept = rollback_version();
    if (!record || !kept) return std::unexpected(UpdateError{UpdateError::Kind::NothingToDo, {}, {}, {}});
    auto items = string_list(*record);
    if (!items) return std::unexpected(std::move(items).error());
    auto added = names_in(*record, "added");
    if (!added) return std::unexpected(std::move(added).error());
    const fs::path& updates = config_.updates_dir;
    // What the kept version's install added goes out again; any other item
    // missing from "previous" still stops the rollback.
    std::vector<std::string> removals;
    for (const std::string& item : *added)
        if (listed(*items, item) && !present(updates / "previous" / item)) removals.push_back(item);
    if (auto swapped = swap(updates / "previous", updates / "previous.new", *items, removals); !swapped)
        return std::unexpected(std::move(swapped).error());
    if (auto kept_now = promote_backup(updates, updates / "previous.new", config_.current, *items); !kept_now)
        return std::unexpected(std::move(kept_now).error());
    return Applied{config_.current, *kept};
}

std::expected<void, UpdateError> Updater::finish_interrupted_swap() const {
    const auto journal = read_state(config_.updates_dir, JOURNAL);
    if (!journal) return {};  // none, or not readable: nothing was recorded
    const json::Value* source = journal->get("source");
    const json::Value* backup = journal->get("backup");
    if (!source || !source->as_string() || !backup || !backup->as_string()) return std::unexpected(io_error("journal"));
    auto items = string_list(*journal);
    if (!items) return std::unexpected(std::move(items).error());
    const fs::path from(*source->as_string()), to(*backup->as_string());
    auto ours = [&](const fs::path& p) {
        for (const std::string_view name : JOURNAL_FOLDERS)
            if (p == config_.updates_dir / name) return true;
        return false;
    };
    if (!ours(from) || !ours(to)) return std::unexpected(damaged("journal names a folder outside the updates folder"));
    auto removals = names_in(*journal, "remove");
    if (!removals) return std::unexpected(std::move(removals).error());
    if (auto undone = undo(config_.install_root, from, to, *items, *removals); !undone) return undone;
    std::error_code e;
    fs::remove(config_.updates_dir / JOURNAL, e);
    if (e) return std::unexpected(io("clear journal", e));
    return {};
}

}  // namespace tavrinel_net::updater
