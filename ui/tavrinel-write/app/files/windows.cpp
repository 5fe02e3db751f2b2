/*
 * Moves a tab to a new window through a snapshot on disk, and answers the broker's questions about
 * open documents. The sending window writes the snapshot under a lease, sets launch_args and
 * launch_stdin for the new process, and keeps its tab while pending_handoff is set. The receiving
 * window opens the snapshot in adopt_handoff and writes an ack file from confirm_handoff_received.
 * poll_handoff in the sender closes the tab only after a valid ack and only if the tab has not
 * changed since. Until then the sender's tab stays open, so a failed launch or a timeout does not
 * lose the document.
 */
#include "tavrinel-write/app/files/windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tavrinel-core/atomic_file.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/open.h"

namespace tavrinel_write::app {

namespace fs = std::filesystem;
namespace store = tavrinel_core::recovery;

namespace windows {

PendingHandoff::~PendingHandoff() {
    // Runs whenever pending_handoff is reset, so a timeout or a failed launch needs no wiping code
    // of its own.
    if (password) protect::wipe(*password);
}

// Used when the window has no recovery folder. prepare_folder also refuses a link or another
// user's folder under this name.
std::expected<fs::path, std::string> handoff_dir() {
    auto base = tavrinel_core::temp_folder::private_folder();
    if (!base) return std::unexpected(base.error().text);
    const fs::path dir = fs::path(*base) / HANDOFF_FOLDER;
    if (auto ready = recover::prepare_folder(dir); !ready) return std::unexpected(ready.error());
    return dir;
}

std::vector<tavrinel_platform::SelfArgument> handoff_args(const Handoff& h) {
    using tavrinel_platform::SelfArgument;
    std::vector<SelfArgument> out{SelfArgument::word("--window"), SelfArgument::word("--handoff"),
                                  SelfArgument::path(recover::path_text(h.snapshot)),
                                  SelfArgument::word("--handoff-title"), SelfArgument::word(h.title)};
    if (h.source) {
        out.push_back(SelfArgument::word("--handoff-path"));
        out.push_back(SelfArgument::path(recover::path_text(*h.source)));
    }
    // Only a flag goes on the command line, because other processes can read arguments; the
    // password itself travels through launch_stdin.
    if (h.password) out.push_back(SelfArgument::word("--handoff-stdin"));
    if (h.clean) out.push_back(SelfArgument::word("--handoff-clean"));
    return out;
}

// Both windows derive the name from the snapshot path, so they agree without passing it:
// "/r/a.kzx" gives "/r/a.ack".
fs::path ack_path(const fs::path& snapshot) {
    fs::path p = snapshot;
    p.replace_extension("ack");
    return p;
}

bool ack_valid(const fs::path& ack) {
    // Another account could plant a link or a file of its own under the name
    // in a shared folder: only our own plain file with the exact text counts.
    const int fd = ::open(ack.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        static_cast<std::size_t>(st.st_size) == ACK_TEXT.size()) {
        char buf[16] = {};
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // The count is compared first, so the view never reaches past what was read. An
        // acknowledgement text longer than the 16-byte buffer would never match.
        ok = n == static_cast<ssize_t>(ACK_TEXT.size()) && std::string_view(buf, ACK_TEXT.size()) == ACK_TEXT;
    }
    ::close(fd);
    return ok;
}

std::expected<void, std::string> write_ack(const fs::path& ack) {
    const auto fail = [&](int err) {
        return std::unexpected(recover::path_text(ack) + ": " + std::strerror(err) + " (os error " +
                               std::to_string(err) + ")");
    };
    // O_EXCL makes an existing file of this name an error instead of writing into it.
    const int fd = ::open(ack.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return fail(errno);
    std::size_t done = 0;
    while (done < ACK_TEXT.size()) {
        const ssize_t n = ::write(fd, ACK_TEXT.data() + done, ACK_TEXT.size() - done);
        // write may be interrupted or accept only part of the text; done counts what has gone out
        // and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before close and unlink, which may overwrite it. A write of zero
            // bytes sets no errno, so EIO stands in.
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(ack.c_str());
            return fail(err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    ::close(fd);
    // Syncing the folder makes the new name itself durable. This is best effort: the ack's content
    // is already synced, so a failure here is ignored.
    if (const int dir = ::open(ack.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::string document_id(std::uint32_t pid, std::uint64_t tab) {
    // For pid 4242 and tab 7 the id is "write:4242:7". The pid is needed because tab serials are
    // counted separately in each window.
    return "write:" + std::to_string(pid) + ":" + std::to_string(tab);
}

}  // namespace windows

void App::move_to_new_window(std::size_t index) {
    // There is one pending_handoff slot, and launch_args and launch_stdin belong to it, so a
    // second move waits until the first is settled.
    if (pending_handoff) {
        notices.emplace_back(windows::PENDING_TEXT);
        return;
    }
    autosave_collect(true, std::nullopt);
    if (index >= docs.size()) return;
    fs::path folder;
    if (recovery.dir) {
        folder = *recovery.dir;
    } else if (auto temp = windows::handoff_dir()) {
        folder = *temp;
    } else {
        notices.push_back(temp.error());
        return;
    }
    auto lease = store::Lease::create(folder.string());
    if (!lease) {
        notices.push_back(std::string(windows::PREPARE_FAILED_TEXT) + lease.error().text);
        return;
    }
    Doc& d = docs[index];
    recover::RecoveryCopy copy{fs::path(lease->claim_path(store::CopyKind::Text)), d.title, d.path};
    // The sidecar is plain text beside the encrypted copy, so a protected document's title and
    // source path are kept out of it.
    if (d.password) {
        copy.title = recover::PROTECTED_TITLE;
        copy.source.reset();
    }
    std::optional<std::string> failure;
    // The sidecar goes first, so a finished copy is never without its title. If it cannot be
    // written, the copy is not attempted.
    if (auto side = tavrinel_core::atomic_file::write_atomic(store::sidecar_path(copy.path.string()), copy.sidecar());
        !side) {
        failure = side.error().text;
    } else {
        auto guard = d.document->lock();
        if (!guard) {
            failure = guard.error().text;
        } else if (auto saved = (*guard)->save_recovery_kzx(copy.path, d.password); !saved) {
            failure = saved.error().text;
        }
    }
    if (failure) {
        std::error_code ec;
        // The sidecar is removed only when no copy exists; if a copy did reach the disk, it keeps
        // its title and source.
        if (!fs::exists(copy.path, ec)) (void)recover::remove_if_present(store::sidecar_path(copy.path.string()));
        if (failure->find(recover::QUOTA_MARK) != std::string::npos) {
            notices.push_back(std::string(windows::NOT_DONE_TEXT) + store::QUOTA_NOTICE);
        } else if (failure->find(recover::BUSY_MARK) != std::string::npos) {
            notices.push_back(std::string(windows::NOT_DONE_TEXT) + store::BUSY_NOTICE);
        } else {
            notices.push_back(std::string(windows::HAND_FAILED_TEXT) + *failure);
        }
        return;
    }
    windows::PendingHandoff pending(copy, std::move(*lease));
    // The tab's path, password and revision at this moment are what poll_handoff later compares to
    // decide whether the tab may be closed.
    pending.source = d.path;
    pending.password = d.password;
    pending.tab = d.serial;
    pending.revision = d.revision;
    pending.started_ms = now;
    pending_handoff.emplace(std::move(pending));
    // A password left from an earlier launch is wiped before the assignment, which could otherwise
    // leave its bytes in freed memory.
    if (launch_stdin) protect::wipe(*launch_stdin);
    launch_stdin = d.password;
    Handoff h;
    h.snapshot = copy.path;
    h.title = d.title;
    h.source = d.path;
    h.password = d.password;
    h.clean = !d.modified;
    launch_args = windows::handoff_args(h);
    if (h.password) protect::wipe(*h.password);
}

void App::drop_pending_handoff() {
    pending_handoff.reset();
}

void App::poll_handoff(std::uint64_t now_ms, kernel::Renderer& renderer) {
    if (!pending_handoff) return;
    const fs::path ack = windows::ack_path(pending_handoff->copy.path);
    if (windows::ack_valid(ack)) {
        // Taken out of the slot first, so the handoff is already settled while the tab is closed
        // and the files are removed.
        windows::PendingHandoff done = std::move(*pending_handoff);
        pending_handoff.reset();
        if (const auto at = index_of(done.tab)) {
            const Doc& d = docs[*at];
            // Edits, a save under another name or a password change after the snapshot are not in
            // the new window. The tab then stays open with a notice.
            if (d.revision == done.revision && d.path == done.source && d.password == done.password) {
                close_doc(*at, renderer);
            } else {
                notices.emplace_back(windows::LATER_CHANGES_TEXT);
            }
        }
        if (auto gone = done.copy.remove(); !gone)
            notices.push_back(std::string(windows::CLEANUP_FAILED_TEXT) + gone.error());
        (void)recover::remove_if_present(ack);
        // The folder is copied out because done is emptied in the next block. That block ends the
        // lease's life before the prune, which is to find it unused.
        const std::string folder = done.copy.path.parent_path().string();
        { windows::PendingHandoff dropped = std::move(done); }
        (void)store::prune_unused_leases(folder);
        return;
    }
    // The subtraction is unsigned, so a clock reading before started_ms counts as no wait instead
    // of wrapping to a huge one.
    const std::uint64_t waited = now_ms > pending_handoff->started_ms ? now_ms - pending_handoff->started_ms : 0;
    if (waited > windows::GIVE_UP_MS) {
        pending_handoff.reset();
        notices.emplace_back(recovery.dir ? windows::TIMEOUT_RECOVERY_TEXT : windows::TIMEOUT_TEMP_TEXT);
    }
}

void App::handoff_launch_failed() {
    // Remembered before the reset, because a plain new window can fail to launch too and has no
    // snapshot to tell the user about.
    const bool was = pending_handoff.has_value();
    pending_handoff.reset();
    if (launch_stdin) protect::wipe(*launch_stdin);
    launch_stdin.reset();
    if (was && recovery.dir) notices.emplace_back(windows::LAUNCH_INCOMPLETE_TEXT);
}

std::expected<void, std::string> App::adopt_handoff(const Handoff& h) {
    auto outcome = kernel::KernelDoc::open_checked(h.snapshot, h.password);
    // There is no prompt on this path: a missing or wrong password fails the adoption, and the
    // sender keeps its tab.
    if (std::holds_alternative<kernel::NeedsPassword>(outcome))
        return std::unexpected(std::string(windows::PASSWORD_FAILED_TEXT));
    if (auto* failed = std::get_if<kernel::Failed>(&outcome)) return std::unexpected(failed->error.text);
    kernel::KernelDoc document = std::move(std::get<kernel::Opened>(outcome).doc);
    const std::string warnings = document.import_warnings();
    add_doc(h.title, h.source, std::move(document));
    Doc& d = docs.back();
    d.modified = !h.clean;
    d.password = h.password;
    active = docs.size() - 1;
    // No ack is written yet. The sender may close its tab on seeing one, so
    // confirm_handoff_received first makes sure the document is safe here.
    received_handoff = std::pair{h.snapshot, d.serial};
    if (!warnings.empty()) show_import_notice(h.title, warnings);
    return {};
}

void App::confirm_handoff_received() {
    if (!received_handoff) return;
    const auto at = index_of(received_handoff->second);
    if (!at) return;
    const std::uint64_t tab = received_handoff->second;
    // Unsaved changes would exist only in the sender's snapshot, so this window's own copy must be
    // written before the ack. While it is not, the function returns with received_handoff still
    // set, and a later call tries again.
    if (docs[*at].modified && recovery.dir) {
        autosave_collect(true, std::nullopt);
        autosave_start(true);
        // Looked up again by serial, since the index found earlier may be stale after the autosave
        // calls.
        const auto still = index_of(tab);
        if (!still || !recovery.has_written(tab, docs[*still].revision)) return;
    }
    const fs::path snapshot = received_handoff->first;
    const fs::path ack = windows::ack_path(snapshot);
    if (auto written = windows::write_ack(ack); !written) {
        notices.push_back(std::string(windows::ACK_FAILED_TEXT) + written.error());
        received_handoff.reset();
        return;
    }
    received_handoff.reset();
    // A source that died on the way leaves its snapshot: once our own copy is
    // safe, it goes here, under the store lock and only when its lease is free.
    const auto now_at = index_of(tab);
    // Without a lease and a written copy of the current revision here, the snapshot may be the
    // only recovery copy, so it is left alone.
    if (!now_at || !recovery.lease || !recovery.has_written(tab, docs[*now_at].revision)) return;
    std::error_code ec;
    if (!fs::exists(recovery.lease->copy_path(store::CopyKind::Text, tab), ec)) return;
    // A cheap test before taking the lock. It is repeated under the lock because the lease's state
    // can change in between.
    if (!store::available(snapshot.string())) return;
    const std::string folder = snapshot.parent_path().string();
    {
        auto lock = store::store_lock(folder);
        if (!lock || !store::available(snapshot.string())) return;
        // The copy goes before its sidecar, as in RecoveryCopy::remove, so a failure halfway never
        // leaves a copy without its title.
        if (!recover::remove_if_present(snapshot)) return;
        if (!recover::remove_if_present(store::sidecar_path(snapshot.string()))) return;
    }
    (void)recover::remove_if_present(ack);
    (void)store::prune_unused_leases(folder);
}

void App::request_new_window() {
    launch_args = std::vector{tavrinel_platform::SelfArgument::word("--window")};
    // A plain window gets no password, so one still waiting from an earlier handoff must not be
    // passed to it.
    if (launch_stdin) protect::wipe(*launch_stdin);
    launch_stdin.reset();
}

std::vector<tavrinel_broker::DocumentState> App::broker_documents(std::uint32_t pid) const {
    std::vector<tavrinel_broker::DocumentState> out;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Doc& d = docs[i];
        tavrinel_broker::DocumentState s;
        s.document_id = windows::document_id(pid, d.serial);
        s.title = d.title;
        if (d.path) s.path = recover::path_text(*d.path);
        s.dirty = d.modified;
        s.active = active == i;
        out.push_back(std::move(s));
    }
    return out;
}

bool App::focus_broker_document(std::uint32_t pid, std::string_view id) {
    // Ids are rebuilt with the caller's pid, so it must be the same pid that was given to
    // broker_documents. An id of a closed tab matches nothing and gives false.
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (windows::document_id(pid, docs[i].serial) == id) {
            active = i;
            return true;
        }
    return false;
}

std::expected<void, std::string> App::open_or_focus(const fs::path& given) {
    // Resolved before the comparison, so another spelling of an open file's path can lead to its
    // existing tab instead of a second one.
    const fs::path path = opening::canonical_or_given(given);
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].path && *docs[i].path == path) {
            active = i;
            return {};
        }
    return open_path(path);
}

void App::handoff_tick(std::uint64_t now_ms, kernel::Renderer& renderer, Requests& out) {
    // Polled first, so a handoff settled in this tick asks for no further wake-up.
    poll_handoff(now_ms, renderer);
    // Keeps the earliest wake-up asked for: with 500 already set, a request for 200 gives 200 and
    // one for 900 leaves 500.
    const auto wake = [&](std::uint64_t ms) { out.wake_after = std::min(out.wake_after.value_or(ms), ms); };
    if (pending_handoff) wake(frame::WAKE_HANDOFF);
    if (received_handoff) wake(frame::WAKE_ACK_DUE);
}

}  // namespace tavrinel_write::app
