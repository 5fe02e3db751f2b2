// Installs and rollbacks under "journal.json". The incoming items are first
// brought onto the installation's file system (checked and flushed when that
// takes a copy), the installation then changes by renames alone, the
// displaced items are kept after that, and the kept version is promoted
// last. The journal names the phase reached; opening the engine undoes an
// exchange stopped while its items were being brought in, and finishes one
// stopped later, so a stop at any point leaves one version whole.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <system_error>

#include "tavrinel-core/id.h"
#include "tavrinel-file-platform/file.h"
#include "tavrinel-net/updater/exchange.h"

namespace tavrinel_net::updater {

void (*step_done_hook)(std::string_view step) = nullptr;

namespace {

namespace fs = std::filesystem;

// The installation's own folders of an exchange: the incoming items on its
// file system, and the displaced ones on their way out. An item may not
// bear these names.
constexpr std::string_view INCOMING = ".tavrinel-incoming";
constexpr std::string_view OUTGOING = ".tavrinel-outgoing";
// The only folders a journal may name: it is read back from disk, and must
// not move items anywhere else.
constexpr std::array<std::string_view, 2> SOURCES = {"staging", "previous"};
constexpr std::string_view BACKUP = "previous.new";

enum class Phase : std::uint8_t { Prepare, Swap, Keep, Promote, Undo };
constexpr std::array<std::string_view, 5> PHASES = {"prepare", "swap", "keep", "promote", "undo"};

void step_done(std::string_view step) {
    if (step_done_hook) step_done_hook(step);
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string text_of(const fs::path& p) {
    return p.string();
}

// What the journal holds: the plan, what the installation held of its items
// when it began, and the phase reached.
struct Journal {
    // The exchange's own mark, the same in the releases record.
    std::string exchange;
    Phase phase = Phase::Prepare;
    bool rollback = false;
    fs::path source;
    std::vector<std::string> items, removals, displaced;
    manifest::Version from, to;
    // The file numbers of the incoming items, once brought in: under the
    // item's name in the installation, its own number says it is the new one.
    std::map<std::string, std::uint64_t, std::less<>> incoming;
};

// The exclusive right to change the installation: a lock on the updates
// folder, released when the process ends however it ends.
class InstallLock {
  public:
    static std::optional<InstallLock> take(const fs::path& updates) {
        tavrinel_file_platform::File dir{::open(updates.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (dir.fd() < 0 || ::flock(dir.fd(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
        return InstallLock(std::move(dir));
    }

  private:
    explicit InstallLock(tavrinel_file_platform::File dir) : dir_(std::move(dir)) {}
    tavrinel_file_platform::File dir_;
};

UpdateError busy() {
    return io_error("another install or rollback is under way");
}

// A journal with no process at work on it: the engine that opens next
// finishes or undoes it.
UpdateError unfinished() {
    return io_error("прошлая установка или откат не завершены; откройте стартовый центр снова",
                    "an earlier install or rollback was left unfinished; reopen the start centre");
}

std::string ids_json(const std::map<std::string, std::uint64_t, std::less<>>& ids) {
    std::string out = "{";
    for (const auto& [name, id] : ids)
        out += (out.size() > 1 ? "," : "") + json::quote(name) + ":" + std::to_string(id);
    return out + "}";
}

class Exchange {
  public:
    Exchange(const UpdaterConfig& config, Journal journal, const FileList* files)
        : j(std::move(journal)),
          root_(config.install_root),
          updates_(config.updates_dir),
          incoming_(root_ / INCOMING),
          outgoing_(root_ / OUTGOING),
          backup_(updates_ / BACKUP),
          files_(files) {}

    std::expected<void, UpdateError> record(Phase phase);
    std::expected<void, UpdateError> prepare();
    std::expected<void, UpdateError> swap();
    std::expected<void, UpdateError> keep();
    std::expected<void, UpdateError> promote();
    std::expected<void, UpdateError> undo();

    Journal j;

  private:
    bool incoming(const std::string& item) const { return !listed(j.removals, item); }
    bool displaced(const std::string& item) const { return listed(j.displaced, item); }
    // The incoming item stands in the installation under its name.
    bool new_in_root(const std::string& item) const {
        const auto id = j.incoming.find(item);
        return id != j.incoming.end() && inode_of(root_ / item) == id->second;
    }

    fs::path root_, updates_, incoming_, outgoing_, backup_;
    const FileList* files_;
};

std::expected<void, UpdateError> Exchange::record(Phase phase) {
    const std::string text =
        "{\"exchange\":" + json::quote(j.exchange) + ",\"kind\":" + json::quote(j.rollback ? "rollback" : "apply") +
        ",\"phase\":" + json::quote(PHASES[static_cast<std::size_t>(phase)]) +
        ",\"source\":" + json::quote(text_of(j.source)) + ",\"backup\":" + json::quote(text_of(backup_)) +
        ",\"from\":" + json::quote(j.from.display()) + ",\"to\":" + json::quote(j.to.display()) +
        ",\"items\":" + names_json(j.items) + ",\"remove\":" + names_json(j.removals) +
        ",\"displaced\":" + names_json(j.displaced) + ",\"incoming\":" + ids_json(j.incoming) + "}\n";
    if (auto written = atomic_write(updates_ / JOURNAL, text); !written) return written;
    j.phase = phase;
    step_done("record");
    return {};
}

// The incoming items onto the installation's file system: renamed there
// from the source, or copied and checked, the source left as it is.
std::expected<void, UpdateError> Exchange::prepare() {
    if (auto cleared = remove_tree(incoming_, "clear incoming"); !cleared) return cleared;
    std::error_code e;
    fs::create_directories(incoming_, e);
    if (e) return std::unexpected(io("incoming dir", e));
    const bool rename = same_file_system(j.source, root_);
    for (const std::string& item : j.items) {
        if (!incoming(item)) continue;
        auto moved = rename ? rename_item(j.source / item, incoming_ / item)
                            : copy_checked(j.source / item, incoming_ / item, files_, item);
        if (!moved) return moved;
        step_done("move");
    }
    if (auto synced = sync_folder(incoming_); !synced) return synced;
    if (rename)
        if (auto synced = sync_folder(j.source); !synced) return synced;
    return sync_folder(root_);
}

// Renames alone: each incoming item exchanged with the one it replaces in
// one step (so no program is ever missing while a start could need it), the
// old one then set aside; what is done already is seen from the file numbers.
std::expected<void, UpdateError> Exchange::swap() {
    std::error_code e;
    fs::create_directories(outgoing_, e);
    if (e) return std::unexpected(io("outgoing dir", e));
    for (const std::string& item : j.items) {
        const fs::path installed = root_ / item, in = incoming_ / item, out = outgoing_ / item;
        if (incoming(item) && !new_in_root(item)) {
            if (present(installed)) {
                if (!displaced(item)) return std::unexpected(damaged(item + " appeared during the install"));
                auto swapped = exchange_items(in, installed);
                if (!swapped) return std::unexpected(std::move(swapped).error());
                // Where items cannot be exchanged, the old one leaves first.
                if (!*swapped)
                    if (auto moved = rename_item(installed, out); !moved) return moved;
            }
            if (!new_in_root(item))
                if (auto moved = rename_item(in, installed); !moved) return moved;
            step_done("move");
        }
        // After an exchange the old item stands in the incoming folder.
        const fs::path old = incoming(item) ? in : installed;
        if (displaced(item) && present(old) && !present(out)) {
            if (auto moved = rename_item(old, out); !moved) return moved;
            step_done("move");
        }
    }
    for (const fs::path& folder : {root_, outgoing_, incoming_})
        if (auto synced = sync_folder(folder); !synced) return synced;
    return {};
}

// The displaced items into the backup folder, whole: a copy stopped half way
// is made again from the installation's folder, which holds them until the
// kept version is promoted.
std::expected<void, UpdateError> Exchange::keep() {
    std::error_code e;
    fs::create_directories(backup_, e);
    if (e) return std::unexpected(io("backup dir", e));
    const bool rename = same_file_system(root_, updates_);
    for (const std::string& item : j.displaced) {
        if (rename) {
            if (!present(outgoing_ / item)) continue;
            if (auto moved = rename_item(outgoing_ / item, backup_ / item); !moved) return moved;
        } else {
            if (auto cleared = remove_tree(backup_ / item, "clear backup"); !cleared) return cleared;
            if (auto copied = copy_checked(outgoing_ / item, backup_ / item, nullptr, item); !copied) return copied;
        }
        step_done("move");
    }
    if (auto synced = sync_folder(backup_); !synced) return synced;
    return sync_folder(updates_);
}

// The backup becomes the kept version, the record names it, and what the
// exchange used is cleared away; only then does the journal go.
std::expected<void, UpdateError> Exchange::promote() {
    const fs::path previous = updates_ / "previous";
    if (present(backup_)) {
        if (auto cleared = remove_tree(previous, "clear previous"); !cleared) return cleared;
        std::error_code e;
        fs::rename(backup_, previous, e);
        if (e) return std::unexpected(io("keep previous", e));
        step_done("move");
    }
    std::vector<std::string> items, added;
    for (const std::string& item : j.items) {
        if (!incoming(item) && !displaced(item)) continue;
        items.push_back(item);
        if (incoming(item) && !displaced(item)) added.push_back(item);
    }
    const std::string record = "{\"version\":" + json::quote(j.from.display()) + ",\"items\":" + names_json(items) +
                               (added.empty() ? "" : ",\"added\":" + names_json(added)) + "}\n";
    if (auto written = atomic_write(updates_ / PREVIOUS_RECORD, record); !written) return written;
    step_done("record");
    if (!j.rollback) {
        if (auto cleared = remove_tree(j.source, "clear staging"); !cleared) return cleared;
        if (auto cleared = remove_tree(updates_ / PENDING_RECORD, "pending"); !cleared) return cleared;
    }
    for (const fs::path& folder : {incoming_, outgoing_})
        if (auto cleared = remove_tree(folder, "clear installation folders"); !cleared) return cleared;
    if (auto cleared = remove_tree(updates_ / JOURNAL, "clear journal"); !cleared) return cleared;
    if (auto cleared = remove_tree(updates_ / RELEASES, "clear releases"); !cleared) return cleared;
    return sync_folder(updates_);
}

// Back to the installation as it was, the source holding its items again.
std::expected<void, UpdateError> Exchange::undo() {
    std::error_code e;
    fs::create_directories(j.source, e);
    if (e) return std::unexpected(io("source dir", e));
    if (same_file_system(root_, updates_)) {
        for (const std::string& item : j.displaced)
            if (present(backup_ / item) && !present(outgoing_ / item))
                if (auto moved = rename_item(backup_ / item, outgoing_ / item); !moved) return moved;
    }
    if (auto cleared = remove_tree(backup_, "clear backup"); !cleared) return cleared;
    fs::create_directories(incoming_, e);
    if (e) return std::unexpected(io("incoming dir", e));
    for (auto it = j.items.rbegin(); it != j.items.rend(); ++it) {
        const std::string& item = *it;
        const fs::path installed = root_ / item, in = incoming_ / item, out = outgoing_ / item;
        if (new_in_root(item) && displaced(item)) {
            // The old item back in one step: exchanged with the new one,
            // which goes to the incoming folder.
            if (present(out) && !present(in))
                if (auto moved = rename_item(out, in); !moved) return moved;
            auto swapped = exchange_items(in, installed);
            if (!swapped) return std::unexpected(std::move(swapped).error());
            if (!*swapped) {
                for (const auto& [from, to] : {std::pair{in, out}, std::pair{installed, in}, std::pair{out, installed}})
                    if (auto moved = rename_item(from, to); !moved) return moved;
            }
        } else if (new_in_root(item)) {
            if (auto moved = rename_item(installed, in); !moved) return moved;
        }
        if (displaced(item) && !present(installed) && present(out))
            if (auto moved = rename_item(out, installed); !moved) return moved;
    }
    if (same_file_system(j.source, root_)) {
        for (const std::string& item : j.items)
            if (present(incoming_ / item) && !present(j.source / item))
                if (auto moved = rename_item(incoming_ / item, j.source / item); !moved) return moved;
    }
    for (const fs::path& folder : {root_, j.source, updates_})
        if (auto synced = sync_folder(folder); !synced) return synced;
    for (const fs::path& folder : {incoming_, outgoing_})
        if (auto cleared = remove_tree(folder, "clear installation folders"); !cleared) return cleared;
    if (auto cleared = remove_tree(updates_ / JOURNAL, "clear journal"); !cleared) return cleared;
    if (auto cleared = remove_tree(updates_ / RELEASES, "clear releases"); !cleared) return cleared;
    return sync_folder(updates_);
}

// Forward from the phase reached. A failure before the kept version is
// promoted undoes the exchange: false, with the failure in `cause`; true
// when the exchange went to its end.
std::expected<bool, UpdateError> carry_out(Exchange& x, std::optional<UpdateError>& cause) {
    auto forward = [&]() -> std::expected<void, UpdateError> {
        if (x.j.phase == Phase::Swap) {
            if (auto swapped = x.swap(); !swapped) return swapped;
            if (auto noted = x.record(Phase::Keep); !noted) return noted;
        }
        if (x.j.phase == Phase::Keep) {
            if (auto kept = x.keep(); !kept) return kept;
            if (auto noted = x.record(Phase::Promote); !noted) return noted;
        }
        return {};
    };
    if (auto done = forward(); !done) {
        cause = std::move(done).error();
        if (auto noted = x.record(Phase::Undo); !noted) return std::unexpected(std::move(noted).error());
        if (auto undone = x.undo(); !undone) return std::unexpected(std::move(undone).error());
        return false;
    }
    if (auto promoted = x.promote(); !promoted) return std::unexpected(std::move(promoted).error());
    return true;
}

std::optional<manifest::Version> version_member(const json::Value& record, std::string_view key) {
    const json::Value* v = record.get(key);
    return v && v->as_string() ? manifest::Version::parse(*v->as_string()) : std::nullopt;
}

std::expected<Journal, UpdateError> journal_from(const json::Value& record, const UpdaterConfig& config) {
    const json::Value* source = record.get("source");
    const json::Value* backup = record.get("backup");
    if (!source || !source->as_string() || !backup || !backup->as_string()) return std::unexpected(io_error("journal"));
    auto items = string_list(record);
    if (!items) return std::unexpected(std::move(items).error());
    for (const std::string& item : *items)
        if (item == INCOMING || item == OUTGOING)
            return std::unexpected(damaged("небезопасное имя элемента", "unsafe item name"));
    // No mark: written by a build before the releases record.
    const json::Value* mark = record.get("exchange");
    if (mark && !mark->as_string()) return std::unexpected(io_error("journal"));
    Journal j;
    if (mark) j.exchange = *mark->as_string();
    j.source = *source->as_string();
    const bool ours = std::any_of(SOURCES.begin(), SOURCES.end(),
                                  [&](std::string_view name) { return j.source == config.updates_dir / name; });
    if (!ours || fs::path(*backup->as_string()) != config.updates_dir / BACKUP)
        return std::unexpected(damaged("journal names a folder outside the updates folder"));
    const json::Value* kind = record.get("kind");
    const json::Value* phase = record.get("phase");
    const auto from = version_member(record, "from"), to = version_member(record, "to");
    const auto at =
        phase && phase->as_string() ? std::find(PHASES.begin(), PHASES.end(), *phase->as_string()) : PHASES.end();
    if (!kind || !kind->as_string() || at == PHASES.end() || !from || !to) return std::unexpected(io_error("journal"));
    j.phase = static_cast<Phase>(at - PHASES.begin());
    j.rollback = *kind->as_string() == "rollback";
    j.from = *from;
    j.to = *to;
    j.items = std::move(*items);
    if (const json::Value* ids = record.get("incoming")) {
        if (!ids->as_object()) return std::unexpected(io_error("journal"));
        for (const auto& [name, id] : *ids->as_object()) {
            const auto number = id.as_u64();
            if (!number || !listed(j.items, name)) return std::unexpected(io_error("journal"));
            j.incoming.emplace(name, *number);
        }
    }
    for (auto [member, list] : {std::pair{"remove", &j.removals}, std::pair{"displaced", &j.displaced}}) {
        auto names = string_list(record, member);
        if (!names) return std::unexpected(std::move(names).error());
        for (const std::string& name : *names)
            if (!listed(j.items, name)) return std::unexpected(io_error("journal"));
        *list = std::move(*names);
    }
    return j;
}

// Both releases of an exchange, recorded before its journal: the one
// installed and the one coming in, each with what its items hold (none when
// the files could not be read, so that release is never found).
struct Releases {
    std::string exchange;
    std::vector<std::string> items;
    manifest::Version from, to;
    std::optional<FileList> from_files, to_files;
};

std::string release_json(const manifest::Version& version, const std::optional<FileList>& files) {
    return "{\"version\":" + json::quote(version.display()) + (files ? ",\"files\":" + files_json(*files) : "") + "}";
}

std::string releases_json(const Releases& r) {
    return "{\"exchange\":" + json::quote(r.exchange) + ",\"items\":" + names_json(r.items) +
           ",\"from\":" + release_json(r.from, r.from_files) + ",\"to\":" + release_json(r.to, r.to_files) + "}\n";
}

std::optional<Releases> releases_from(const UpdaterConfig& config) {
    const auto record = read_state(config.updates_dir, RELEASES);
    if (!record) return std::nullopt;
    const json::Value* mark = record->get("exchange");
    const json::Value* from = record->get("from");
    const json::Value* to = record->get("to");
    auto items = string_list(*record);
    if (!mark || !mark->as_string() || !from || !to || !items) return std::nullopt;
    const auto from_version = version_member(*from, "version"), to_version = version_member(*to, "version");
    if (!from_version || !to_version) return std::nullopt;
    Releases r{*mark->as_string(), std::move(*items), *from_version, *to_version, std::nullopt, std::nullopt};
    if (from->get("files"))
        if (auto files = files_from(*from)) r.from_files = std::move(*files);
    if (to->get("files"))
        if (auto files = files_from(*to)) r.to_files = std::move(*files);
    return r;
}

// A journal that cannot be trusted is set aside, never acted on: it goes
// beside as a damaged copy (the first one kept), and the installation is
// judged by its files against both releases.
std::expected<Interrupted, UpdateError> set_aside(const UpdaterConfig& config,
                                                  const std::optional<Releases>& releases) {
    const fs::path journal = config.updates_dir / JOURNAL;
    std::optional<fs::path> copy;
    for (unsigned nth = 1; nth <= MAX_DAMAGED_COPIES && !copy; ++nth) {
        fs::path candidate = journal;
        candidate += DAMAGED_SUFFIX;
        if (nth > 1) candidate += "." + std::to_string(nth);
        if (!present(candidate)) copy = candidate;
    }
    if (copy) {
        if (auto moved = rename_item(journal, *copy); !moved) return std::unexpected(std::move(moved).error());
    } else if (auto removed = remove_tree(journal, "clear journal"); !removed) {
        return std::unexpected(std::move(removed).error());
    }
    if (auto synced = sync_folder(config.updates_dir); !synced) return std::unexpected(std::move(synced).error());
    Interrupted judged;
    judged.journal_damaged = true;
    if (!releases) return judged;
    judged.from = releases->from;
    judged.to = releases->to;
    const auto now = digest_items(config.install_root, releases->items);
    if (!now) return judged;
    if (releases->to_files && *now == *releases->to_files)
        judged.found = releases->to;
    else if (releases->from_files && *now == *releases->from_files)
        judged.found = releases->from;
    return judged;
}

}  // namespace

std::string names_json(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        out += json::quote(names[i]);
    }
    return out + "]";
}

std::expected<Applied, UpdateError> Updater::exchange(const Plan& plan) const {
    const auto lock = InstallLock::take(config_.updates_dir);
    if (!lock) return std::unexpected(busy());
    if (present(config_.updates_dir / JOURNAL)) return std::unexpected(unfinished());
    for (const std::string& item : plan.items) {
        if (item == INCOMING || item == OUTGOING)
            return std::unexpected(damaged("небезопасное имя элемента", "unsafe item name"));
        if (!listed(plan.removals, item) && !present(plan.source / item))
            return std::unexpected(damaged(item + " missing in " + text_of(plan.source)));
    }
    Releases releases{
        tavrinel_core::id::Uuid::v7().to_string(), plan.items, plan.from, plan.to, std::nullopt, std::nullopt};
    std::vector<std::string> incoming;
    for (const std::string& item : plan.items)
        if (!listed(plan.removals, item)) incoming.push_back(item);
    if (auto files = digest_items(config_.install_root, plan.items)) releases.from_files = std::move(*files);
    if (auto files = digest_items(plan.source, incoming)) releases.to_files = std::move(*files);
    if (auto written = atomic_write(config_.updates_dir / RELEASES, releases_json(releases)); !written)
        return std::unexpected(std::move(written).error());
    Journal j;
    j.exchange = releases.exchange;
    j.rollback = plan.rollback;
    j.source = plan.source;
    j.items = plan.items;
    j.removals = plan.removals;
    j.from = plan.from;
    j.to = plan.to;
    for (const std::string& item : plan.items)
        if (present(config_.install_root / item)) j.displaced.push_back(item);
    Exchange x(config_, std::move(j), plan.files ? &*plan.files : nullptr);
    if (auto cleared = remove_tree(config_.updates_dir / BACKUP, "clear backup"); !cleared)
        return std::unexpected(std::move(cleared).error());
    if (auto noted = x.record(Phase::Prepare); !noted) return std::unexpected(std::move(noted).error());
    if (auto prepared = x.prepare(); !prepared) {
        if (auto undone = x.undo(); !undone) return std::unexpected(std::move(undone).error());
        return std::unexpected(std::move(prepared).error());
    }
    for (const std::string& item : x.j.items)
        if (!listed(x.j.removals, item))
            if (const auto id = inode_of(config_.install_root / INCOMING / item)) x.j.incoming.emplace(item, *id);
    if (auto noted = x.record(Phase::Swap); !noted) {
        if (auto undone = x.undo(); !undone) return std::unexpected(std::move(undone).error());
        return std::unexpected(std::move(noted).error());
    }
    std::optional<UpdateError> cause;
    const auto done = carry_out(x, cause);
    if (!done) return std::unexpected(done.error());
    if (!*done) return std::unexpected(std::move(*cause));
    return Applied{plan.from, plan.to};
}

std::expected<void, UpdateError> Updater::resolve_journal() {
    const fs::path releases_record = config_.updates_dir / RELEASES;
    if (!present(config_.updates_dir / JOURNAL) && !present(releases_record)) return {};
    // Another process at work holds the lock and resolves its own journal.
    const auto lock = InstallLock::take(config_.updates_dir);
    if (!lock) return {};
    // Without a journal the record of an exchange that ended is stale.
    if (!present(config_.updates_dir / JOURNAL)) return remove_tree(releases_record, "clear releases");
    const auto record = read_state(config_.updates_dir, JOURNAL);
    const auto releases = releases_from(config_);
    std::expected<Journal, UpdateError> journal = std::unexpected(io_error("journal"));
    if (record) journal = journal_from(*record, config_);
    // A journal without a mark comes from a build that kept no releases
    // record, and is trusted as that build trusted it.
    if (journal) {
        const bool belongs = releases ? releases->exchange == journal->exchange && releases->from == journal->from &&
                                            releases->to == journal->to
                                      : journal->exchange.empty();
        if (!belongs) journal = std::unexpected(damaged("журнал другого обмена", "journal of another exchange"));
    }
    if (!journal) {
        auto judged = set_aside(config_, releases);
        if (!judged) return std::unexpected(std::move(judged).error());
        interrupted_ = std::move(*judged);
        return {};
    }
    Exchange x(config_, std::move(*journal), nullptr);
    Interrupted interrupted{x.j.rollback, false, x.j.from, x.j.to, false, std::nullopt};
    if (x.j.phase == Phase::Prepare || x.j.phase == Phase::Undo) {
        if (auto undone = x.undo(); !undone) return undone;
    } else {
        std::optional<UpdateError> cause;
        const auto done = carry_out(x, cause);
        if (!done) return std::unexpected(done.error());
        interrupted.finished = *done;
    }
    interrupted_ = interrupted;
    return {};
}

std::optional<manifest::Version> Updater::rollback_version() const {
    if (present(config_.updates_dir / JOURNAL)) return std::nullopt;
    const auto record = read_state(config_.updates_dir, PREVIOUS_RECORD);
    return record ? version_member(*record, "version") : std::nullopt;
}

std::expected<Applied, UpdateError> Updater::rollback() const {
    const auto record = read_state(config_.updates_dir, PREVIOUS_RECORD);
    const auto kept = record ? version_member(*record, "version") : std::nullopt;
    if (!record || !kept) return std::unexpected(UpdateError{UpdateError::Kind::NothingToDo, {}, {}, {}, {}});
    auto items = string_list(*record);
    if (!items) return std::unexpected(std::move(items).error());
    auto added = string_list(*record, "added");
    if (!added) return std::unexpected(std::move(added).error());
    Plan plan;
    plan.rollback = true;
    plan.source = config_.updates_dir / "previous";
    // What the kept version's install added goes out again; any other item
    // missing from "previous" stops the rollback before anything moves.
    for (const std::string& item : *items)
        if (listed(*added, item) && !present(plan.source / item)) plan.removals.push_back(item);
    plan.items = std::move(*items);
    plan.from = config_.current;
    plan.to = *kept;
    return exchange(plan);
}

}  // namespace tavrinel_net::updater
