/*
 * Finds out what a DOCX file would lose when rewritten and steers an in-place save by the answer.
 * compat_start runs report_for_file on a background thread and keeps a Pending record under the
 * tab's serial; compat_collect turns finished jobs into Ready or Failed and resumes a save that
 * was waiting for one. save_docx_in_place then saves, waits, opens the save dialog or asks for
 * confirmation, depending on that state. A scan hands its result over through a block with its own
 * lock, and a process-wide count lets ScanDrain wait for the threads at exit. save_docx_copy
 * writes beside the original under a newly reserved name.
 */
#include "tavrinel-write/app/compat/compat.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/offcrypto.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/protect.h"

namespace tavrinel_write::app::compat {

namespace {

std::string system_text(int error) {
    return std::system_category().message(error);
}

// The whole of a regular file, opened without blocking so that a FIFO or a
// device put in its place never holds the thread.
std::expected<std::vector<std::uint8_t>, std::string> read_whole(const std::filesystem::path& path) {
    // O_NONBLOCK has to be set at open, before fstat can tell the type, because opening a FIFO
    // without a writer would otherwise block right here. O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::unexpected(system_text(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(system_text(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(NOT_REGULAR_TEXT));
    // Refuses by the reported size before anything is reserved. A file of exactly 1 << 30 bytes
    // still passes; one byte more does not.
    if (static_cast<std::uint64_t>(st.st_size) > MAX_FILE_BYTES) return std::unexpected(std::string(TOO_LARGE_TEXT));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(system_text(errno));
        }
        if (n == 0) break;
        // The size from fstat is only a snapshot: a file that grows while it is read must still
        // stop at the cap, so the running total is checked before each append.
        if (bytes.size() + static_cast<std::size_t>(n) > MAX_FILE_BYTES)
            return std::unexpected(std::string(TOO_LARGE_TEXT));
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// Never destroyed: detached threads may still reach it during exit.
struct Live {
    std::mutex lock;
    std::condition_variable ended;
    std::size_t threads = 0;
};

// The lock of this object guards `threads`. The count includes detached scans, which no ScanJob
// can reach any more.
Live& live() {
    static Live* const l = new Live;
    return *l;
}

std::string debug_name(const codec_ooxml::offcrypto::OffCryptoError& e) {
    using Kind = codec_ooxml::offcrypto::OffCryptoError::Kind;
    switch (e.kind) {
        case Kind::NotEncrypted:
            return "NotEncrypted";
        case Kind::WrongPassword:
            return "WrongPassword";
        case Kind::Unsupported:
            return "Unsupported(" + e.detail + ")";
        case Kind::Corrupt:
            return "Corrupt(" + e.detail + ")";
        case Kind::Cancelled:
            return "Cancelled";
    }
    return "Corrupt";
}

std::filesystem::path candidate(const std::filesystem::path& folder, const std::string& stem, int n) {
    // The first name carries no number: for the stem "a", n = 1 gives "a (Quobrix).docx" and n = 2
    // gives "a (Quobrix 2).docx".
    const std::string name = n == 1 ? stem + " (Quobrix).docx" : stem + " (Quobrix " + std::to_string(n) + ").docx";
    return folder / name;
}

std::string stem_of(const std::filesystem::path& path) {
    if (!path.has_filename()) return {};
    return path.stem().string();
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    // A bare name such as "a.docx" has an empty parent, which stands for the current folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

}  // namespace

ScanResult report_for_file(const std::filesystem::path& path, const std::optional<std::string>& password) {
    auto bytes = read_whole(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // A password given for a file that is not encrypted is ignored. For an encrypted one the
    // decrypted bytes replace the originals, since both the reader and the report work on the
    // plain package.
    if (codec_ooxml::offcrypto::is_encrypted(*bytes)) {
        if (!password) return std::unexpected(std::string(ENCRYPTED_TEXT));
        auto plain = codec_ooxml::offcrypto::decrypt(*bytes, *password);
        if (!plain) return std::unexpected(debug_name(plain.error()));
        *bytes = std::move(*plain);
    }
    auto document = codec_ooxml::docx::read_docx(*bytes);
    if (!document) return std::unexpected(document.error().display());
    return codec_ooxml::compat::report_for(*bytes, *document);
}

std::expected<ScanJob, std::string> ScanJob::start(std::filesystem::path path, std::optional<std::string> password) {
    return start_body([path = std::move(path), password = std::move(password)]() mutable {
        ScanResult result = report_for_file(path, password);
        if (password) {
            std::fill(password->begin(), password->end(), '\0');
            password.reset();
        }
        return result;
    });
}

std::expected<ScanJob, std::string> ScanJob::start_body(std::function<ScanResult()> body) {
    ScanJob job;
    job.shared_ = std::make_shared<Shared>();
    {
        const std::lock_guard guard(live().lock);
        // Counted before the thread exists, so that ScanDrain cannot see zero between the start of
        // a thread and its first instruction. The catch below takes the count back when no thread
        // came to be.
        ++live().threads;
    }
    try {
        // The thread holds its own reference to the shared block, so a ScanJob may be dropped
        // while the body still runs. The thread name has 14 characters; Linux accepts at most 15.
        job.thread_ = std::thread([shared = job.shared_, body = std::move(body)]() mutable {
            ::pthread_setname_np(::pthread_self(), std::string(THREAD_NAME).c_str());
            std::optional<ScanResult> result;
            // An exception that left the thread function would end the process through
            // std::terminate, so it becomes an empty result here and PANIC_TEXT below.
            try {
                result = body();
            } catch (...) {
                result.reset();
            }
            // The body's copies of path and password go before the window hears of the end.
            body = nullptr;
            if (!result) result = ScanResult(std::unexpected(std::string(PANIC_TEXT)));
            {
                // Result and flag change under one lock, so whoever sees `done` also finds the
                // result in place.
                const std::lock_guard guard(shared->lock);
                shared->result = std::move(result);
                shared->done = true;
                shared->ended.notify_all();
            }
            // The count falls only after the body is gone and the result is published. ScanDrain
            // may let the exit go on as soon as it reaches zero.
            const std::lock_guard guard(live().lock);
            --live().threads;
            live().ended.notify_all();
        });
    } catch (const std::system_error& e) {
        const std::lock_guard guard(live().lock);
        --live().threads;
        return std::unexpected(system_text(e.code().value()));
    }
    return job;
}

ScanJob& ScanJob::operator=(ScanJob&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread calls std::terminate, so the old scan is detached
        // first and runs on without a reader.
        if (thread_.joinable()) thread_.detach();
        shared_ = std::move(other.shared_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

ScanJob::~ScanJob() {
    if (thread_.joinable()) thread_.detach();
}

ScanDrain::~ScanDrain() {
    std::unique_lock guard(live().lock);
    // The predicate is checked before the first wait, so this returns at once when no scan is
    // running.
    live().ended.wait(guard, [] { return live().threads == 0; });
}

bool ScanJob::finished() const {
    // A moved-from job has no shared block and counts as finished; join then answers with
    // PANIC_TEXT.
    if (!shared_) return true;
    const std::lock_guard guard(shared_->lock);
    return shared_->done;
}

bool ScanJob::wait_until(std::chrono::steady_clock::time_point deadline) const {
    if (!shared_) return true;
    std::unique_lock guard(shared_->lock);
    return shared_->ended.wait_until(guard, deadline, [&] { return shared_->done; });
}

ScanResult ScanJob::join() {
    // Blocks until the thread ends, which is why compat_collect asks finished first. The result is
    // moved out, so a job is joined for its result once.
    if (thread_.joinable()) thread_.join();
    if (!shared_) return std::unexpected(std::string(PANIC_TEXT));
    const std::lock_guard guard(shared_->lock);
    if (!shared_->result) return std::unexpected(std::string(PANIC_TEXT));
    return std::move(*shared_->result);
}

bool is_docx_path(const std::filesystem::path& path) {
    if (!path.has_filename()) return false;
    const std::string name = path.filename().string();
    // Searches the name itself instead of using path::extension, which finds no extension in
    // ".docx". That name counts as DOCX here, and so does "A.DOCX", but "a.docx.bak" does not.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == "docx";
}

std::filesystem::path docx_copy_path(const std::filesystem::path& path) {
    const std::string stem = stem_of(path);
    const auto folder = folder_of(path);
    std::filesystem::path last;
    for (int n = 1; n <= MAX_COPY_NUMBER; ++n) {
        last = candidate(folder, stem, n);
        struct stat st {};
        // lstat does not follow links, so a dangling symlink counts as a taken name. Nothing is
        // created here, so the name can be taken by someone else before it is used.
        if (::lstat(last.c_str(), &st) != 0) return last;
    }
    return last;
}

std::expected<std::filesystem::path, std::string> reserve_docx_copy(const std::filesystem::path& path) {
    const std::string stem = stem_of(path);
    const auto folder = folder_of(path);
    for (int n = 1; n <= MAX_COPY_NUMBER; ++n) {
        const auto name = candidate(folder, stem, n);
        // O_CREAT with O_EXCL makes the check and the creation one step, and it fails with EEXIST
        // on a symlink too. The umask narrows the 0666 mode.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another try; an error such as a read-only folder ends the
        // search and is reported with the name.
        if (errno != EEXIST) return std::unexpected(name.string() + ": " + system_text(errno));
    }
    return std::unexpected(std::string(NO_COPY_NAME_TEXT));
}

}  // namespace tavrinel_write::app::compat

namespace tavrinel_write::app {

void App::compat_start(std::uint64_t serial, const std::filesystem::path& path, std::optional<std::string> password) {
    if (!compat::is_docx_path(path)) return;
    // A thread that cannot be started still leaves a record, in the Failed state, so a later save
    // opens the dialog instead of waiting for a scan.
    auto job = compat::ScanJob::start(path, std::move(password));
    compat::CompatState state = job ? compat::CompatState(compat::Pending{std::move(*job)})
                                    : compat::CompatState(compat::Failed{std::move(job.error())});
    // Keeps one record per serial. A scan still running in the old record is detached by its
    // removal, and the new record shows its notice bar again. The push may move the vector's
    // storage, so pointers from compat_record do not outlive this call.
    std::erase_if(compat_docs, [&](const compat::CompatDoc& c) { return c.serial == serial; });
    compat_docs.push_back({.state = std::move(state), .serial = serial, .hidden = false});
}

compat::CompatDoc* App::compat_record(std::uint64_t serial) {
    for (auto& c : compat_docs)
        if (c.serial == serial) return &c;
    return nullptr;
}

const compat::Report* App::compat_report(std::size_t index) const {
    // Null stands for a bad index, a tab without a record, and a scan that is pending or has
    // failed.
    if (index >= docs.size()) return nullptr;
    for (const auto& c : compat_docs)
        if (c.serial == docs[index].serial)
            if (const auto* ready = std::get_if<compat::Ready>(&c.state)) return &ready->report;
    return nullptr;
}

bool App::compat_scanning() const {
    for (const auto& c : compat_docs)
        if (std::holds_alternative<compat::Pending>(c.state)) return true;
    return false;
}

void App::compat_collect(std::uint64_t at) {
    // Records of closed tabs go first; a scan still running for one of them is detached and its
    // result dropped.
    std::erase_if(compat_docs, [&](const compat::CompatDoc& c) { return !index_of(c.serial); });
    for (auto& c : compat_docs) {
        auto* pending = std::get_if<compat::Pending>(&c.state);
        if (!pending || !pending->job.finished()) continue;
        // The result has to be out of the job before `state` is assigned, because the assignment
        // destroys the Pending that `pending` points to.
        auto result = pending->job.join();
        if (result)
            c.state = compat::Ready{std::move(*result)};
        else
            c.state = compat::Failed{std::move(result.error())};
    }
    if (!compat_waiting) return;
    if (const auto* c = compat_record(compat_waiting->serial); c && std::holds_alternative<compat::Pending>(c->state))
        return;
    // Taken out and cleared before the save is resumed, since save_docx_in_place may itself set
    // compat_waiting again when it has to start a new scan.
    const compat::WaitingSave waiting = std::move(*compat_waiting);
    compat_waiting.reset();
    // The wait is given up without a save when the tab was closed or its path changed in the
    // meantime.
    if (const auto i = index_of(waiting.serial); i && docs[*i].path && *docs[*i].path == waiting.path)
        save_docx_in_place(*i, waiting.path, at);
}

void App::save_docx_in_place(std::size_t index, const std::filesystem::path& path, std::uint64_t at) {
    if (index >= docs.size()) return;
    const std::uint64_t serial = docs[index].serial;
    // The first save of a tab without a record starts the scan itself, normally finds it pending
    // below and is resumed by compat_collect. The record is looked up again because compat_start
    // adds to the vector.
    if (!compat_record(serial)) compat_start(serial, path, docs[index].password);
    const compat::CompatDoc* c = compat_record(serial);
    if (!c) {
        // Not a DOCX name after all: the dialog asks for one.
        open_save_dialog_for(index);
        return;
    }
    if (std::holds_alternative<compat::Pending>(c->state)) {
        // There is one waiting slot for the window: a later save that has to wait replaces the
        // earlier one.
        compat_waiting = compat::WaitingSave{.serial = serial, .path = path};
        return;
    }
    if (std::holds_alternative<compat::Failed>(c->state)) {
        open_save_dialog_for(index);
        return;
    }
    const compat::Report& report = std::get<compat::Ready>(c->state).report;
    if (report.lost_count() == 0) {
        save_to(index, path, at);
        compat_after_docx_save(serial, path);
        return;
    }
    // A single item of content loss makes the preselected answer Native; when only other
    // properties are lost, Replace is preselected.
    const bool content_loss =
        std::ranges::any_of(report.items, [](const codec_ooxml::compat::Item& i) { return i.is_content_loss(); });
    docx_confirm =
        compat::DocxConfirm{.path = path,
                            .serial = serial,
                            .content_loss = content_loss,
                            .understood = false,
                            .choice = content_loss ? compat::SaveChoice::Native : compat::SaveChoice::Replace};
    compat_confirm_open = true;
}

void App::compat_after_docx_save(std::uint64_t serial, const std::filesystem::path& path) {
    const auto i = index_of(serial);
    // A document still marked modified, or one that now has another path, is taken as not saved to
    // this file, and its report stays as it was.
    if (!i || docs[*i].modified || !docs[*i].path || *docs[*i].path != path) return;
    compat::CompatDoc* c = compat_record(serial);
    if (!c) return;
    // After the save the file on disk no longer holds what was lost, so those items leave the
    // report while the others stay.
    if (auto* ready = std::get_if<compat::Ready>(&c->state))
        std::erase_if(ready->report.items, [](const codec_ooxml::compat::Item& item) {
            return item.outcome == codec_ooxml::compat::Outcome::Lost;
        });
}

void App::save_docx_copy(std::size_t index, const std::filesystem::path& path) {
    if (index >= docs.size()) return;
    auto copy = compat::reserve_docx_copy(path);
    if (!copy) {
        edit.last_error = std::move(copy.error());
        return;
    }
    Doc& d = docs[index];
    std::optional<std::string> password = d.password;
    std::optional<std::string> failure;
    {
        // The document lock is held only for the write; the block ends before the password copy is
        // wiped and any failure is handled.
        auto guard = d.document->lock();
        if (!guard) {
            failure = std::string(kernel::POISONED_TEXT);
        } else {
            const kernel::KernelDoc& doc = **guard;
            auto written = password ? doc.save_docx_with_password(*copy, *password) : doc.save_docx(*copy);
            if (!written) failure = written.error().text;
        }
    }
    if (password) protect::wipe(*password);
    if (failure) {
        // The name was only reserved: give it back.
        std::error_code ignored;
        // Only a file that is still empty is removed. When file_size fails it returns the largest
        // value, not zero, so the file is then left alone.
        if (std::filesystem::is_regular_file(*copy, ignored) && std::filesystem::file_size(*copy, ignored) == 0)
            std::filesystem::remove(*copy, ignored);
        edit.last_error = std::move(failure);
        return;
    }
    notices.push_back("Копия «" + copy->filename().string() + "» сохранена, исходный файл не изменён");
    recent_touch(*copy);
}

}  // namespace tavrinel_write::app
