/*
 * Puts a counting step in front of the real file operations, so that a test can interrupt a longer
 * operation at any one of its platform calls. Each override wraps the matching base call in a
 * lambda and hands it to one private template, which advances the shared counter and then decides
 * whether to kill, interfere, fail or go on. Counting starts at 1 with a new object, so a test
 * loop makes a fresh one for each round and raises the chosen number by one. A round that ends
 * with the counter below that number has gone past the last call.
 */
#pragma once
// A platform that counts its calls and, at a chosen one, ends the process,
// fails the call or lets something else happen first: the loops over every step of a save and of the recovery
// store's moves use it.

#include <signal.h>

#include <functional>

#include "tavrinel-file-platform/messages.h"
#include "tavrinel-file-platform/platform.h"

namespace test_support {

namespace fp = tavrinel_file_platform;

// The overrides name the base with Platform:: because an unqualified call would be virtual and
// come back here without end. A virtual operation added to the base needs an override here as
// well, otherwise it runs uncounted and no loop can stop at it.
class FaultPlatform : public fp::Platform {
  public:
    // The counter is at least 1 when it is compared, so -1 switches this trigger off; the same
    // holds for the other two.
    int kill_at = -1;
    int fail_at = -1;
    // Something another process does just before call `act_at`.
    int act_at = -1;
    // Runs inside the platform call, before the real operation starts. If it used this same object
    // it would advance the counter too, so it should work on the files directly.
    std::function<void()> act;
    // Mutable because the platform's operations are const. Tests read it afterwards to learn how
    // many calls were made.
    mutable int calls = 0;

    using Platform::Platform;
    template <class T>
    using Result = std::expected<T, fp::IoError>;

    Result<fp::EntryInfo> entry_info(const std::string& p) const override {
        return step([&] { return Platform::entry_info(p); });
    }
    Result<std::uint32_t> target_attributes(const std::string& p) const override {
        return step([&] { return Platform::target_attributes(p); });
    }
    Result<std::string> final_path(const std::string& p) const override {
        return step([&] { return Platform::final_path(p); });
    }
    Result<fp::File> open_existing(const std::string& p, fp::Access a) const override {
        return step([&] { return Platform::open_existing(p, a); });
    }
    Result<fp::File> open_or_create(const std::string& p, bool must_be_new) const override {
        return step([&] { return Platform::open_or_create(p, must_be_new); });
    }
    Result<void> write_all(const fp::File& f, std::string_view d) const override {
        return step([&] { return Platform::write_all(f, d); });
    }
    Result<std::string> read_head(const fp::File& f, std::size_t max_bytes) const override {
        return step([&] { return Platform::read_head(f, max_bytes); });
    }
    Result<void> flush(const fp::File& f) const override {
        return step([&] { return Platform::flush(f); });
    }
    Result<void> lock_exclusive(const fp::File& f) const override {
        return step([&] { return Platform::lock_exclusive(f); });
    }
    Result<std::vector<std::string>> list_directory(const std::string& p) const override {
        return step([&] { return Platform::list_directory(p); });
    }
    Result<void> remove_file(const std::string& p) const override {
        return step([&] { return Platform::remove_file(p); });
    }
    Result<void> rename_no_replace(const std::string& from, const std::string& to) const override {
        return step([&] { return Platform::rename_no_replace(from, to); });
    }
    Result<fp::FileIdentity> identity(const fp::File& f) const override {
        return step([&] { return Platform::identity(f); });
    }
    Result<fp::FileIdentity> path_identity(const std::string& p) const override {
        return step([&] { return Platform::path_identity(p); });
    }
    Result<fp::File> create_pending(const std::string& p) const override {
        return step([&] { return Platform::create_pending(p); });
    }
    Result<void> make_private(const fp::File& f) const override {
        return step([&] { return Platform::make_private(f); });
    }
    Result<void> validate_file(const fp::File& f) const override {
        return step([&] { return Platform::validate_file(f); });
    }
    Result<void> preserve(const fp::File& a, const fp::File& b) const override {
        return step([&] { return Platform::preserve(a, b); });
    }
    Result<void> commit_pending(fp::File& f, const std::string& t) const override {
        return step([&] { return Platform::commit_pending(f, t); });
    }

    Result<fp::Status> status_at(const std::string& p) const override {
        return step([&] { return Platform::status_at(p); });
    }
    Result<fp::Status> status(const fp::File& f) const override {
        return step([&] { return Platform::status(f); });
    }
    Result<fp::File> open_entry(const std::string& p, bool writable) const override {
        return step([&] { return Platform::open_entry(p, writable); });
    }
    Result<fp::File> open_folder(const std::string& p) const override {
        return step([&] { return Platform::open_folder(p); });
    }
    Result<void> flush_folder(const std::string& p) const override {
        return step([&] { return Platform::flush_folder(p); });
    }
    Result<void> rename_replace(const std::string& from, const std::string& to) const override {
        return step([&] { return Platform::rename_replace(from, to); });
    }
    Result<void> rename_in_folder(const fp::File& d, const std::string& from, const std::string& to) const override {
        return step([&] { return Platform::rename_in_folder(d, from, to); });
    }
    Result<void> create_directories(const std::string& p) const override {
        return step([&] { return Platform::create_directories(p); });
    }
    Result<void> lock_whole(const fp::File& f) const override {
        return step([&] { return Platform::lock_whole(f); });
    }
    Result<fp::Status> status_in(const fp::File& d, const std::string& n) const override {
        return step([&] { return Platform::status_in(d, n); });
    }
    Result<fp::File> create_in(const fp::File& d, const std::string& n, bool must_be_new) const override {
        return step([&] { return Platform::create_in(d, n, must_be_new); });
    }
    Result<void> remove_in(const fp::File& d, const std::string& n) const override {
        return step([&] { return Platform::remove_in(d, n); });
    }
    Result<void> rename_replace_in(const fp::File& d, const std::string& from, const std::string& to) const override {
        return step([&] { return Platform::rename_replace_in(d, from, to); });
    }

  private:
    // The return type is taken from the lambda, so one template serves results with and without a
    // value, and the injected error converts to whichever is needed.
    template <class F>
    auto step(F call) const -> decltype(call()) {
        // SIGKILL can't be caught, so no destructor or cleanup runs and the files stay as the
        // earlier calls left them. Use it in a child process, or the test program itself dies.
        if (++calls == kill_at) raise(SIGKILL);
        // Comes before the failure check, so with equal numbers the interference happens and the
        // call still fails.
        if (calls == act_at && act) act();
        // Returns without making the real call, so a failed step leaves no partial effect of its
        // own on the disk.
        if (calls == fail_at) return std::unexpected(fp::io_error(fp::IoKind::Other, "injected"));
        return call();
    }
};

}  // namespace test_support
