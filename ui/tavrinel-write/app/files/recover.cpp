/*
 * Keeps recovery copies of modified tabs and brings back copies left by other runs. autosave_tick
 * starts a save when the interval has passed; autosave_start snapshots each modified tab and
 * writes on a thread or in place, and autosave_collect passes results to autosave_done. At start,
 * enable_recovery_excluding claims ownerless copies into this process's lease, then opens them,
 * queues them for a password or releases them. The App methods share the `recovery` state: its
 * folder, lease, running jobs, written revisions and adopted copies. Jobs of a tab must be
 * collected before its copies are deleted, or a thread could write them again.
 */
#include "tavrinel-write/app/files/recover.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/id.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace recover {

namespace fs = std::filesystem;
namespace store = tavrinel_core::recovery;

namespace {

// A line break in a title or path would shift the lines that parse_sidecar counts, so it becomes a
// space: "a\nb" is stored as "a b".
std::string one_line(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

std::string system_text(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

}  // namespace

std::string path_text(const fs::path& path) {
    const std::string& raw = path.native();
    if (tavrinel_unicode::utf::valid_utf8(raw)) return raw;
    std::string out;
    std::size_t pos = 0;
    while (pos < raw.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(raw, pos));
    return out;
}

std::expected<void, std::string> remove_if_present(const fs::path& path) {
    // A missing file counts as removed, so a removal that failed halfway can simply be repeated.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return std::unexpected(path_text(path) + ": " + system_text(errno));
}

// Two lines are written in every case: "Report\n/docs/a.docx\n", or "Report\n\n" without a source.
// The empty second line reads back as no source.
std::string RecoveryCopy::sidecar() const {
    std::string text = one_line(title);
    text += '\n';
    if (source) text += one_line(path_text(*source));
    text += '\n';
    return text;
}

std::expected<void, std::string> RecoveryCopy::remove() const {
    // The document goes before its sidecar: if it cannot be removed, its title and source stay
    // with it.
    if (auto gone = remove_if_present(path); !gone) return gone;
    return remove_if_present(store::sidecar_path(path.string()));
}

SidecarLines parse_sidecar(std::string_view text) {
    std::vector<std::string_view> lines;
    // Lines after the second are ignored, and a last line without a line feed still counts.
    while (!text.empty() && lines.size() < 2) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A carriage return is dropped only in front of a line feed; one at the very end of the
        // text belongs to the line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    SidecarLines out;
    out.title = lines.empty() || lines[0].empty() ? std::string(DEFAULT_TITLE) : std::string(lines[0]);
    if (lines.size() > 1 && !lines[1].empty()) out.source = fs::path(std::string(lines[1]));
    return out;
}

// Any problem gives empty text or what was read so far, never an error: the copy can still be
// recovered under the default title. O_NOFOLLOW makes the open fail on a symbolic link.
std::string read_sidecar(const fs::path& copy) {
    const std::string path = store::sidecar_path(copy.string());
    // Non-blocking: a FIFO under the name must not hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    // The check uses the open descriptor, so it describes the very file that is read and not one
    // put under the name later.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= MAX_SIDECAR_BYTES) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            // The file can grow after fstat, so the limit is tested again here. A text that is too
            // long is dropped whole, not cut.
            if (text.size() > MAX_SIDECAR_BYTES) {
                text.clear();
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

std::expected<void, std::string> prepare_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected(path_text(dir) + ": " + system_text(ec.value()));
    struct stat st {};
    // lstat looks at the final name itself, so a symbolic link to a folder is refused as not a
    // directory.
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(path_text(dir) + ": " + system_text(errno));
    // Ownership is settled before the mode is touched. An own folder with mode 0755 has 0755 & 077
    // = 055 set and is narrowed to 0700.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return std::unexpected(std::string(FOLDER_NOT_PRIVATE_TEXT) + path_text(dir));
    // Copies of unprotected documents are readable text: the folder is ours alone.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return std::unexpected(path_text(dir) + ": " + system_text(errno));
    return {};
}

bool Recovery::has_written(std::uint64_t tab, std::uint64_t revision) const {
    return std::find(written.begin(), written.end(), std::pair{tab, revision}) != written.end();
}

std::optional<std::uint64_t> interval_of(std::optional<std::uint32_t> minutes) {
    if (!minutes) return std::nullopt;
    // More than 60 minutes counts as 60. Zero stays zero, which autosave_tick takes as autosave
    // off, while no value selects its default interval.
    return static_cast<std::uint64_t>(std::min<std::uint32_t>(*minutes, 60)) * MINUTE_MS;
}

namespace {

using Snapshot = std::expected<kernel::RecoverySnapshot, std::string>;

// Runs on a job's thread or directly in a synchronous save, so it works only on its arguments and
// touches no App state. The sidecar is written after the document, and not at all if that failed.
std::expected<void, std::string> job_body(const RecoveryCopy& copy, Snapshot snapshot,
                                          const std::optional<std::string>& password) {
    if (!snapshot) return std::unexpected(snapshot.error());
    {
        // The inner block ends the snapshot's life before the sidecar is written.
        const kernel::RecoverySnapshot held = std::move(*snapshot);
        if (auto written = held.write(copy.path, password); !written) return std::unexpected(written.error().text);
    }
    if (auto side = tavrinel_core::atomic_file::write_atomic(store::sidecar_path(copy.path.string()), copy.sidecar());
        !side)
        return std::unexpected(side.error().text);
    return {};
}

bool same_path(const fs::path& a, const fs::path& b) {
    return a == b;
}

// Resolution fails for a path that does not exist; callers take none as "cannot compare".
std::optional<fs::path> canonical_or_none(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    if (ec) return std::nullopt;
    return c;
}

}  // namespace

}  // namespace recover

namespace store = tavrinel_core::recovery;
namespace fs = std::filesystem;

void App::recovery_error(std::string message) {
    // The same message twice in a row is shown once, so a failure repeated at each autosave does
    // not pile up notices. A successful save resets the memory, and a later failure is shown
    // again.
    if (last_recovery_error == message) return;
    notices.push_back(message);
    last_recovery_error = std::move(message);
}

std::expected<void, std::string> App::ensure_recovery_lease() {
    if (recovery.lease && recovery.lease->registered()) return {};
    // A lease that is no longer registered is replaced only if it holds no copies; otherwise a new
    // one would lose track of them, so an error is returned.
    if (recovery.lease) {
        const auto copies = recovery.lease->has_payloads();
        if (!copies) return std::unexpected(copies.error().text);
        if (*copies) return std::unexpected(std::string(recover::LEASE_LOST_TEXT));
    }
    if (!recovery.dir) return std::unexpected(std::string(recover::DISABLED_TEXT));
    auto made = store::Lease::create(recovery.dir->string());
    if (!made) return std::unexpected(made.error().text);
    // The new lease already exists at this point, so a failed create leaves the old one in place.
    recovery.lease.reset();
    recovery.lease.emplace(std::move(*made));
    // These records describe copies under the old lease. Without clearing them, unchanged tabs
    // would be skipped and have no copy under the new one.
    recovery.written.clear();
    return {};
}

namespace {

// Moves an orphaned copy into this process's lease under the store lock,
// the owner tested again there so two starting windows never take one copy.
std::expected<recover::RecoveryCopy, std::string> claim(const store::Lease& lease, const fs::path& old_path,
                                                        recover::SidecarLines lines) {
    recover::RecoveryCopy copy{fs::path(lease.claim_path(store::CopyKind::Text)), std::move(lines.title),
                               std::move(lines.source)};
    if (!old_path.has_parent_path()) return std::unexpected(std::string(recover::MISSING_DIR_TEXT));
    // The lock below covers one folder, so the copy must stay in it.
    if (copy.path.parent_path() != old_path.parent_path()) return std::unexpected(std::string(recover::OTHER_DIR_TEXT));
    auto lock = store::store_lock(old_path.parent_path().string());
    if (!lock) return std::unexpected(lock.error().text);
    if (!store::available(old_path.string())) return std::unexpected(std::string(recover::OWNED_TEXT));
    if (auto moved = store::move_copy(old_path.string(), copy.path.string(), copy.sidecar()); !moved)
        return std::unexpected(moved.error().text);
    // The store lock is held until this return, so the test and the move happen under it together.
    return copy;
}

// lstat does not follow links, so a symbolic link to a regular file is refused too.
bool regular_file(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void App::enable_recovery_excluding(const fs::path& dir, std::optional<fs::path> excluded) {
    // Resolved once here, so the comparison in the loop sees through links and relative parts. If
    // it cannot be resolved, it stays as given.
    if (excluded)
        if (auto c = recover::canonical_or_none(*excluded)) excluded = std::move(*c);
    // The folder cannot change once set: the lease, the jobs and the adopted copies belong to it.
    // Passing the same folder again is accepted.
    if (recovery.dir && !recover::same_path(*recovery.dir, dir)) {
        recovery_error(recover::OTHER_STORE_TEXT);
        return;
    }
    if (auto ready = recover::prepare_folder(dir); !ready) {
        recovery_error(std::string(recover::UNAVAILABLE_TEXT) + ready.error());
        return;
    }
    // Set before the lease is requested, because ensure_recovery_lease reads it. It stays set if
    // that fails, and autosave_start then tries for a lease again.
    recovery.dir = dir;
    if (auto lease = ensure_recovery_lease(); !lease) {
        recovery_error(std::string(recover::UNAVAILABLE_TEXT) + lease.error());
        return;
    }

    // Names are collected before anything is claimed, since claiming moves files within the folder
    // being listed. Sorting makes the order of the recovered tabs independent of the listing
    // order.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(recover::path_text(it->path().filename()));
    std::sort(names.begin(), names.end());

    std::size_t opened = 0;
    for (const std::string& name : names) {
        const fs::path path = dir / name;
        if (excluded)
            if (auto c = recover::canonical_or_none(path); c && *c == *excluded) continue;
        if (store::kind(name) != store::CopyKind::Text) continue;
        if (!store::available(path.string())) continue;
        // A FIFO or device under a copy's name would hang the kernel's read.
        if (!regular_file(path)) {
            recovery_error(std::string(recover::CLAIM_FAILED_TEXT) + name + ": " + recover::NOT_REGULAR_TEXT);
            continue;
        }
        // The sidecar is read from the old place first, because the claim moves the copy and gives
        // it a sidecar built from these lines.
        auto claimed = claim(*recovery.lease, path, recover::parse_sidecar(recover::read_sidecar(path)));
        if (!claimed) {
            recovery_error(std::string(recover::CLAIM_FAILED_TEXT) + claimed.error());
            continue;
        }
        auto outcome = kernel::KernelDoc::open_checked(claimed->path, std::nullopt);
        if (auto* doc = std::get_if<kernel::Opened>(&outcome)) {
            adopt_recovery(std::move(*claimed), std::move(doc->doc), std::nullopt);
            ++opened;
        } else if (std::holds_alternative<kernel::NeedsPassword>(outcome)) {
            // Still claimed by this process while it waits; next_recovery_prompt takes it from
            // here.
            recovery.awaiting_password.push_back(std::move(*claimed));
        } else {
            // An unreadable copy is handed back to the store, not deleted.
            release_recovery(*claimed);
            recovery_error(std::string(recover::UNREADABLE_TEXT) + std::get<kernel::Failed>(outcome).error.text);
        }
    }
    if (opened > 0) {
        // Recovered tabs are added at the end, so the last one becomes active.
        active = docs.size() - 1;
        notices.push_back(std::string(recover::RECOVERED_PREFIX) + std::to_string(opened) + recover::RECOVERED_END);
    }
    next_recovery_prompt();
}

void App::next_recovery_prompt() {
    // One prompt at a time. password_pass calls this again when no prompt is open, so waiting
    // copies come up one after another.
    if (password_prompt || recovery.awaiting_password.empty()) return;
    recover::RecoveryCopy next = std::move(recovery.awaiting_password.front());
    recovery.awaiting_password.pop_front();
    password_prompt.emplace(protect::RestoreCopy{std::move(next.path), std::move(next.title), std::move(next.source)});
}

void App::adopt_recovery(recover::RecoveryCopy copy, kernel::KernelDoc document, std::optional<std::string> password) {
    // Read before the document is moved into the tab.
    const std::string warnings = document.import_warnings();
    if (!warnings.empty()) show_import_notice(copy.title, warnings);
    add_doc(copy.title + recover::TEXT_RECOVERED_SUFFIX, std::nullopt, std::move(document));
    Doc& d = docs.back();
    d.modified = true;
    if (d.password) protect::wipe(*d.password);
    d.password = std::move(password);
    // The old copy stays on disk until autosave_done sees a new one written for this tab, so the
    // recovered text has a copy throughout.
    recovery.adopted.emplace_back(d.serial, std::move(copy));
}

void App::release_recovery(const recover::RecoveryCopy& copy) {
    if (!recovery.dir) return;
    // A fresh UUID gives each released copy its own name, so it does not replace another one. The
    // sidecar carries the title and source along.
    const fs::path target =
        *recovery.dir / (std::string(recover::RELEASED_PREFIX) + tavrinel_core::id::Uuid::v7().to_string() + ".kzx");
    if (auto done = store::release(copy.path.string(), target.string(), copy.sidecar()); !done)
        recovery_error(std::string(recover::RELEASE_FAILED_TEXT) + done.error().text);
}

void App::recovery_cleanup() {
    launch_args.reset();
    if (launch_stdin) protect::wipe(*launch_stdin);
    launch_stdin.reset();
    drop_pending_handoff();
    // Waits for every job first; a thread still writing could put back a copy that drop_copy has
    // just removed.
    autosave_collect(true, std::nullopt);
    for (std::size_t i = 0; i < docs.size(); ++i) drop_copy(docs[i].serial);
    // Copies still waiting for a password were never opened, so they go back to the store instead
    // of being deleted, as does one shown in the prompt.
    while (!recovery.awaiting_password.empty()) {
        release_recovery(recovery.awaiting_password.front());
        recovery.awaiting_password.pop_front();
    }
    if (password_prompt) {
        if (const auto* restore = std::get_if<protect::RestoreCopy>(&password_prompt->purpose))
            release_recovery({restore->copy, restore->title, restore->source});
        password_prompt.reset();
    }
    // The lease goes after the steps that ask it for paths, and the folder last, since
    // release_recovery does nothing without it. With the folder cleared, autosave_start returns at
    // once.
    recovery.lease.reset();
    if (auto dir = std::exchange(recovery.dir, std::nullopt)) (void)store::prune_unused_leases(dir->string());
}

void App::autosave_start(bool synchronous) {
    if (!recovery.dir) return;
    if (auto lease = ensure_recovery_lease(); !lease) {
        recovery_error(std::string(recover::NOT_SAVED_TEXT) + lease.error());
        return;
    }
    // Results applied below may close nothing, but keep the loop by id.
    std::vector<std::uint64_t> order;
    for (const Doc& d : docs) order.push_back(d.serial);
    for (const std::uint64_t id : order) {
        const auto at = index_of(id);
        if (!at || !recovery.lease) continue;
        Doc& d = docs[*at];
        if (!d.modified) continue;
        const std::uint64_t revision = d.revision;
        // The copy on disk already holds this revision.
        if (recovery.has_written(id, revision)) continue;
        // Two jobs for one tab would write the same file. Newer edits are picked up by a later
        // autosave, once this job is collected.
        if (std::any_of(recovery.jobs.begin(), recovery.jobs.end(), [&](const recover::Job& j) { return j.tab == id; }))
            continue;
        recover::RecoveryCopy copy{fs::path(recovery.lease->copy_path(store::CopyKind::Text, id)), d.title, d.path};
        // The sidecar is plain text, so a protected tab gets a neutral title and no source path in
        // it.
        if (d.password) {
            copy.title = recover::PROTECTED_TITLE;
            copy.source.reset();
        }
        recover::Snapshot snapshot = std::unexpected(std::string(kernel::POISONED_TEXT));
        {
            // The document is locked only while the snapshot is taken; the guard ends with this
            // block and the slow write runs without it.
            auto guard = d.document->lock();
            if (!guard) {
                snapshot = std::unexpected(guard.error().text);
            } else if (auto taken = (*guard)->recovery_snapshot()) {
                snapshot = std::move(*taken);
            } else {
                snapshot = std::unexpected(taken.error().text);
            }
        }
        // The thread gets its own copy and never reads the tab, which may change or close
        // meanwhile. Both paths wipe it after use.
        std::optional<std::string> password = d.password;
        if (synchronous) {
            auto result = recover::job_body(copy, std::move(snapshot), password);
            if (password) protect::wipe(*password);
            autosave_done(id, revision, std::move(result));
            continue;
        }
        recover::Job job;
        job.tab = id;
        job.revision = revision;
        // State is shared, so the thread's pointer stays valid when the Job is moved in or out of
        // the vector.
        job.state = std::make_shared<recover::Job::State>();
        try {
            job.thread = std::thread([state = job.state, copy = std::move(copy), snapshot = std::move(snapshot),
                                      password = std::move(password)]() mutable {
                ::pthread_setname_np(::pthread_self(), recover::THREAD_NAME);
                // An exception leaving a thread's function would end the whole program, so it is
                // turned into a failed result.
                try {
                    state->result = recover::job_body(copy, std::move(snapshot), password);
                } catch (...) {
                    state->result = std::unexpected(std::string(recover::PANIC_TEXT));
                }
                if (password) protect::wipe(*password);
                // Set last, with release order: once autosave_collect reads true with acquire, the
                // result written above is visible to it.
                state->done.store(true, std::memory_order_release);
            });
        } catch (const std::system_error& e) {
            // The thread could not be started; this is reported like any other failed save, and no
            // job is queued.
            autosave_done(id, revision, std::unexpected(std::string(e.what())));
            continue;
        }
        recovery.jobs.push_back(std::move(job));
    }
}

// Without `wait`, only finished jobs are taken; with it, the call blocks until they end. A given
// tab limits it to that tab's jobs.
void App::autosave_collect(bool wait, std::optional<std::uint64_t> tab) {
    for (std::size_t i = 0; i < recovery.jobs.size();) {
        recover::Job& job = recovery.jobs[i];
        if ((tab && job.tab != *tab) || (!wait && !job.state->done.load(std::memory_order_acquire))) {
            ++i;
            continue;
        }
        // The job leaves the list before its result is handled. `i` does not advance, because the
        // next job has moved into its place.
        recover::Job taken = std::move(job);
        recovery.jobs.erase(recovery.jobs.begin() + static_cast<std::ptrdiff_t>(i));
        // A thread must be joined before its object is destroyed, or the program is terminated.
        taken.thread.join();
        autosave_done(taken.tab, taken.revision, std::move(taken.state->result));
    }
}

void App::autosave_done(std::uint64_t tab, std::uint64_t revision, std::expected<void, std::string> result) {
    if (!result) {
        const std::string& e = result.error();
        // Quota and busy failures are recognized by marks in the message, so those marks must
        // match the store's wording.
        if (e.find(recover::QUOTA_MARK) != std::string::npos) {
            recovery_error(store::QUOTA_NOTICE);
        } else if (e.find(recover::BUSY_MARK) != std::string::npos) {
            recovery_error(store::BUSY_NOTICE);
        } else {
            recovery_error(std::string(recover::NOT_SAVED_TEXT) + e);
        }
        return;
    }
    if (!index_of(tab)) {
        // Closed while its copy was written: that copy has no tab to protect.
        if (recovery.lease) {
            const std::string copy = recovery.lease->copy_path(store::CopyKind::Text, tab);
            (void)recover::remove_if_present(copy);
            (void)recover::remove_if_present(store::sidecar_path(copy));
        }
        return;
    }
    // One record per tab remains, that of the latest saved revision.
    std::erase_if(recovery.written, [&](const auto& w) { return w.first == tab; });
    recovery.written.emplace_back(tab, revision);
    // The new copy is on disk, so the adopted one can go. If its removal fails, the entry stays
    // and is tried again after the next successful save.
    std::erase_if(recovery.adopted, [&](const auto& a) { return a.first == tab && a.second.remove().has_value(); });
    last_recovery_error.reset();
}

std::expected<void, std::string> App::clear_recovery_for_protection(std::uint64_t tab) {
    // A job still running for this tab would write its copy again after the removal below.
    autosave_collect(true, tab);
    if (recovery.lease) {
        const std::string copy = recovery.lease->copy_path(store::CopyKind::Text, tab);
        if (auto gone = recover::remove_if_present(copy); !gone) return gone;
        if (auto gone = recover::remove_if_present(store::sidecar_path(copy)); !gone) return gone;
    }
    // An error returns before the records are erased, so a repeated call still knows the adopted
    // copies; files already gone do not trouble it.
    for (const auto& [id, copy] : recovery.adopted)
        if (id == tab)
            if (auto gone = copy.remove(); !gone) return gone;
    std::erase_if(recovery.adopted, [&](const auto& a) { return a.first == tab; });
    // Forgetting the revision lets the next autosave write the tab again even if nothing was
    // edited.
    std::erase_if(recovery.written, [&](const auto& w) { return w.first == tab; });
    return {};
}

void App::drop_copy(std::uint64_t tab) {
    if (auto cleared = clear_recovery_for_protection(tab); !cleared)
        recovery_error(std::string(recover::DROP_FAILED_TEXT) + cleared.error());
}

void App::autosave_tick(std::uint64_t now_ms, Requests& out) {
    autosave_collect(false, std::nullopt);
    // The first tick only starts the clock, so the first save comes a full interval later. It also
    // guarantees the value dereferenced below.
    if (recovery.dir && !last_autosave_ms) last_autosave_ms = now_ms;
    const std::uint64_t interval = recovery.autosave_interval_ms.value_or(recover::AUTOSAVE_DEFAULT_MS);
    if (recovery.dir && interval != 0) {
        // A clock that went backwards counts as no time passed; the unsigned subtraction would
        // otherwise wrap to a huge value and save at once.
        const std::uint64_t since = now_ms > *last_autosave_ms ? now_ms - *last_autosave_ms : 0;
        if (since >= interval) {
            last_autosave_ms = now_ms;
            autosave_start(false);
        }
    }
    // Only ever shortens the wait: a pending 500 and a request for 200 give 200.
    const auto wake = [&](std::uint64_t ms) { out.wake_after = std::min(out.wake_after.value_or(ms), ms); };
    if (!recovery.jobs.empty()) wake(frame::WAKE_AUTOSAVE_JOB);
    if (recovery.dir) {
        const bool any_modified = std::any_of(docs.begin(), docs.end(), [](const Doc& d) { return d.modified; });
        if (any_modified && interval != 0) {
            // Computed again because a save may just have reset the clock. With an interval of
            // 60000 and 45000 elapsed, the next wake is in 15000.
            const std::uint64_t since = now_ms > *last_autosave_ms ? now_ms - *last_autosave_ms : 0;
            wake(since >= interval ? interval : interval - since);
        } else {
            wake(frame::WAKE_IDLE);
        }
    }
}

}  // namespace tavrinel_write::app
