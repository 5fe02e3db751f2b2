/*
 * Keeps a recovery copy of unsaved work and takes over copies left in the store folder.
 * enable_recovery sets the store, obtains a lease and, if asked, adopts the newest copy that
 * opens. After that autosave_step drives everything from the window thread: it collects a finished
 * job, then starts a new one when the interval has passed. The worker writes from a snapshot and
 * reports through JobShared; both its result and early failures end in autosave_done.
 * recovery_cleanup ends the cycle and must let the worker finish before it deletes files.
 */
#include "tavrinel-vizaza/app/files/recover.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tavrinel-core/atomic_file.h"
#include "tavrinel-file-platform/regular_file.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace fs = std::filesystem;
namespace store = tavrinel_core::recovery;

namespace recover {

namespace {

// A sidecar is two lines, a name and a path; anything longer is not ours.
constexpr std::size_t MAX_SIDECAR_BYTES = 65'536;

// A line break inside a name or path would add a line to the sidecar, which has one line for each.
std::string one_line(std::string_view text) {
    std::string out(text);
    std::ranges::replace_if(
        out, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

// When nothing can be read the text is empty, and adoption goes on with an empty description.
std::string read_sidecar(const std::string& path) {
    auto text = tavrinel_file_platform::read_regular(path, MAX_SIDECAR_BYTES);
    return text ? std::move(*text) : std::string{};
}

// Component by component: "a/b", "a//b/" and "a/./b" are one folder.
bool same_folder(const fs::path& a, const fs::path& b) {
    // lexically_normal leaves an empty last part for "a/b/"; dropping it makes that equal to
    // "a/b". Just the text is compared, links are not resolved.
    const auto parts = [](const fs::path& p) {
        std::vector<fs::path> out;
        for (const fs::path& part : p.lexically_normal())
            if (!part.empty()) out.push_back(part);
        return out;
    };
    return parts(a) == parts(b);
}

void remove_quietly(const std::string& path) {
    ::unlink(path.c_str());
}

}  // namespace

// Destroying a std::thread that is still joinable ends the program, so the job is waited for here.
Recovery::~Recovery() {
    if (job && job->thread.joinable()) job->thread.join();
}

std::string sidecar_text(std::string_view name, std::string_view path) {
    return one_line(name) + "\n" + one_line(path) + "\n";
}

// Linux refuses a thread name longer than 15 bytes plus its terminator instead of shortening it,
// hence the cut beforehand.
std::string kernel_thread_name(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), KERNEL_THREAD_NAME_BYTES)));
}

std::vector<Candidate> recovery_candidates(const std::string& dir) {
    std::vector<Candidate> out;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return out;
    // On success the stream owns fd and closedir closes it; on failure it has to be closed by
    // hand.
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return out;
    }
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(listing)) {
        // Entries of every kind count, including "." and "..", so the limit bounds the work in a
        // crowded folder and not the number of copies found.
        if (++seen > MAX_SCAN_ENTRIES) break;
        const std::string name = entry->d_name;
        if (!store::kind(name) || *store::kind(name) != store::CopyKind::Vizaza) continue;
        const std::string path = (fs::path(dir) / name).string();
        if (!store::available(path)) continue;
        // The listing has no times here: one look at the entry itself.
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // Seconds and nanoseconds in one number, so copies made within one second still sort: 2 s
        // and 5 ns give 2,000,000,005.
        out.push_back({path, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    ::closedir(listing);
    return out;
}

}  // namespace recover

// None means a usable lease is held. A lease that is no longer registered is replaced just when it
// holds no payloads; otherwise the call fails, so copies in it are not abandoned.
std::optional<std::string> App::ensure_recovery_lease() {
    recover::Recovery& r = recovery;
    if (r.lease) {
        if (r.lease->registered()) return std::nullopt;
        auto payloads = r.lease->has_payloads();
        if (!payloads) return payloads.error().text;
        if (*payloads) return std::string(recover::LOST_MARK_TEXT);
    }
    if (!r.store) return std::string(recover::DISABLED_TEXT);
    auto lease = store::Lease::create(*r.store);
    if (!lease) return lease.error().text;
    r.lease.emplace(std::move(*lease));
    // A new lease holds no copy yet, so the revision must count as unsaved or autosave_start would
    // skip it.
    r.saved_revision.reset();
    return std::nullopt;
}

void App::enable_recovery(std::string_view folder, bool adopt) {
    recover::Recovery& r = recovery;
    const std::string dir(folder);
    // A window keeps one store until recovery_cleanup; the same folder may be passed again,
    // another one is refused.
    if (r.store && !recover::same_folder(*r.store, dir)) {
        say_until_replaced(std::string(recover::OTHER_STORE_TEXT));
        return;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        say_until_replaced(std::string(recover::UNAVAILABLE_TEXT) + ec.message());
        return;
    }
    if (!r.store) r.store = dir;
    if (auto failed = ensure_recovery_lease()) {
        say_until_replaced(std::string(recover::UNAVAILABLE_TEXT) + *failed);
        return;
    }
    if (!adopt) return;
    std::vector<recover::Candidate> candidates = recover::recovery_candidates(dir);
    // Newest first. The loop stops at the first copy that opens, and the older ones stay where
    // they are.
    std::ranges::stable_sort(candidates, std::greater<>{}, &recover::Candidate::modified_ns);
    for (const recover::Candidate& c : candidates) {
        const std::string claim = r.lease->claim_path(store::CopyKind::Vizaza);
        const std::string description = recover::read_sidecar(store::sidecar_path(c.path));
        const fs::path from_parent = fs::path(c.path).parent_path(), to_parent = fs::path(claim).parent_path();
        if (from_parent.empty() || !recover::same_folder(from_parent, to_parent)) continue;
        {
            // The lock covers the check and the move, and is released before open_path so loading
            // does not hold up other windows.
            auto lock = store::store_lock(from_parent.string());
            if (!lock) continue;
            // Asked again under the lock: another window may have taken it meanwhile.
            if (!store::available(c.path)) continue;
            if (!store::move_copy(c.path, claim, description)) continue;
        }
        const auto recent = recent_files;
        const auto queue = recent_queue;
        // open_path returns none on success, hence the negation.
        const bool opened = !open_path(claim);
        // A recovery copy is no document of the user's: it joins no recent list.
        recent_files = recent;
        recent_queue = queue;
        import_failure.reset();
        if (opened) {
            r.adopted = claim;
            r.saved_revision.reset();
            // Without a path the claimed copy is not taken for the document's own file, and dirty
            // marks the content as still to be saved. The claimed file stays until autosave_done
            // has a newer copy or the work is no longer dirty.
            saved_path.reset();
            dirty = true;
            notice = Notice{std::string(recover::ADOPTED_TEXT), false, NEVER};
            return;
        }
        (void)store::release(claim, c.path, description);
        say_until_replaced(std::string(recover::UNREADABLE_TEXT));
    }
}

// r.job must be empty on entry: replacing a job whose thread is joinable would end the program.
// autosave_step checks this first.
void App::autosave_start() {
    recover::Recovery& r = recovery;
    if (!r.store || !dirty) return;
    if (auto failed = ensure_recovery_lease()) {
        autosave_done(edit_revision, std::move(*failed));
        return;
    }
    if (r.saved_revision == edit_revision) return;
    const std::string copy = r.lease->copy_path(store::CopyKind::Vizaza, 0);
    std::string sidecar = recover::sidecar_text(doc_name(), saved_path.value_or(""));
    // Taken on the window thread, so the worker writes one fixed state while editing goes on.
    std::shared_ptr<const book::Snapshot> snapshot = book.snapshot();
    if (!snapshot) {
        autosave_done(edit_revision, std::string(recover::SNAPSHOT_FAILED_TEXT));
        return;
    }
    auto shared = std::make_shared<recover::JobShared>();
    const std::function<void()> waker = wake;
    try {
        std::thread thread(
            [shared, snapshot = std::move(snapshot), copy, sidecar = std::move(sidecar), waker]() mutable {
                ::pthread_setname_np(::pthread_self(), recover::kernel_thread_name(recover::THREAD_NAME).c_str());
                // An exception leaving a thread's function would end the program, so it becomes an
                // error text.
                try {
                    if (auto saved = snapshot->save_recovery_xlsx(copy); !saved)
                        shared->error = saved.error();
                    else if (auto side = tavrinel_core::atomic_file::write_atomic(store::sidecar_path(copy), sidecar);
                             !side)
                        shared->error = side.error().text;
                } catch (...) {
                    shared->error = std::string(recover::THREAD_PANICKED_TEXT);
                }
                snapshot.reset();
                // The release store pairs with the acquire load in autosave_collect: whoever sees
                // done also sees the error written before it.
                shared->done.store(true, std::memory_order_release);
                if (waker) waker();
            });
        // The job keeps the revision it started from. If edits move 7 to 9 during the write, 7 is
        // recorded as saved and the next interval writes again.
        r.job = recover::Job{std::move(thread), edit_revision, std::move(shared)};
    } catch (const std::system_error& e) {
        autosave_done(edit_revision, std::string(e.what()));
    }
}

// Without block a running job is left alone; with it the call waits in join. The revision and
// error are copied out before the job is dropped.
void App::autosave_collect(bool block) {
    recover::Recovery& r = recovery;
    if (!r.job) return;
    if (!block && !r.job->shared->done.load(std::memory_order_acquire)) return;
    if (r.job->thread.joinable()) r.job->thread.join();
    const std::uint64_t revision = r.job->revision;
    std::optional<std::string> error = r.job->shared->error;
    r.job.reset();
    autosave_done(revision, std::move(error));
}

void App::autosave_done(std::uint64_t revision, std::optional<std::string> error) {
    if (!error) {
        recovery.saved_revision = revision;
        // The new copy replaces the adopted one, which can go now; after an error it is kept.
        drop_recovered_source();
        return;
    }
    // The notice is chosen by the wording of the error, so these phrases must match the store's
    // messages.
    if (error->find("recovery quota exceeded") != std::string::npos)
        say_until_replaced(store::QUOTA_NOTICE);
    else if (error->find("recovery store is busy") != std::string::npos)
        say_until_replaced(store::BUSY_NOTICE);
    else
        say_until_replaced(std::string(recover::NOT_WRITTEN_TEXT) + *error);
}

void App::remove_checkpoint() {
    if (!recovery.lease) return;
    const std::string copy = recovery.lease->copy_path(store::CopyKind::Vizaza, 0);
    // The sidecar goes first: an interruption in between leaves a copy without a description,
    // which can still be adopted.
    recover::remove_quietly(store::sidecar_path(copy));
    recover::remove_quietly(copy);
}

void App::drop_recovered_source() {
    if (!recovery.adopted) return;
    // exchange empties adopted before the files go, so a repeated call does nothing.
    const std::string copy = *std::exchange(recovery.adopted, std::nullopt);
    recover::remove_quietly(store::sidecar_path(copy));
    recover::remove_quietly(copy);
}

// The order matters: the worker could write its copy again after a removal, and the lease is given
// up before unused leases are pruned. With the store cleared, later autosave steps return at once.
void App::recovery_cleanup() {
    autosave_collect(true);
    drop_recovered_source();
    remove_checkpoint();
    recovery.saved_revision.reset();
    recovery.lease.reset();
    if (auto dir = std::exchange(recovery.store, std::nullopt)) (void)store::prune_unused_leases(*dir);
}

void App::autosave_step(Requests& requests) {
    recover::Recovery& r = recovery;
    if (bulk_job || !r.store) return;
    autosave_collect(false);
    const std::uint64_t u = r.interval.value_or(recover::DEFAULT_INTERVAL_MS);
    // The wake-up stays between one second and one minute whatever the interval: 200 becomes 1,000
    // and 600,000 becomes 60,000. A running job is polled at JOB_POLL_MS instead.
    const std::uint64_t wake_ms = r.job ? recover::JOB_POLL_MS : std::clamp<std::uint64_t>(u, 1000, 60'000);
    requests.repaint_after = requests.repaint_after ? std::min(*requests.repaint_after, wake_ms) : wake_ms;
    if (!dirty) {
        // Waits for a running write, since its copy would otherwise appear after the removal
        // below.
        autosave_collect(true);
        drop_recovered_source();
        if (std::exchange(r.saved_revision, std::nullopt)) remove_checkpoint();
        r.last_start.reset();
        return;
    }
    // The first edit starts the count, so its copy comes one interval later.
    if (!r.last_start) {
        r.last_start = now;
        return;
    }
    // An interval of 0 turns copies off. With 30,000 and the first edit seen at 5,000, the first
    // copy starts at 35,000 or later. last_start moves before the attempt, so a failed one also
    // waits a full interval.
    if (!r.job && u != 0 && now - *r.last_start >= u) {
        r.last_start = now;
        autosave_start();
    }
}

}  // namespace tavrinel_vizaza::app
