// The dictionary worker of the test program that kills itself with SIGKILL
// right after the n-th step that writes to the disk (a file made, written,
// flushed, renamed or removed, a folder flushed), in the one pass the arm file
// names. The arm file holds "<pass> <n>"; the first worker whose job is that
// pass takes it (removes it) and counts. A worker that took the arm and was
// not killed leaves "<arm>.passed": the pass has fewer steps than n.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "tavrinel-file-platform/platform.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_run.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace hub_test {

namespace dw = tavrinel_hub::dictionary_worker;

// "first" and "second": the two passes of a change; "apply" and "dismiss":
// the two of a resolve.
inline std::string pass_name(const dw::Action& action) {
    if (const auto* c = std::get_if<dw::Change>(&action)) return c->mutation.applied ? "second" : "first";
    if (const auto* r = std::get_if<dw::Resolve>(&action)) return r->confirm ? "apply" : "dismiss";
    return "other";
}

class KillingPlatform final : public tavrinel_file_platform::Platform {
  public:
    using File = tavrinel_file_platform::File;
    using IoError = tavrinel_file_platform::IoError;
    template <class T>
    using R = std::expected<T, IoError>;

    explicit KillingPlatform(long after) : after_(after) {}

    R<File> open_or_create(const std::string& p, bool n) const override { return step(Platform::open_or_create(p, n)); }
    R<void> write_all(const File& f, std::string_view d) const override { return step(Platform::write_all(f, d)); }
    R<void> flush(const File& f) const override { return step(Platform::flush(f)); }
    R<void> remove_file(const std::string& p) const override { return step(Platform::remove_file(p)); }
    R<void> rename_no_replace(const std::string& a, const std::string& b) const override {
        return step(Platform::rename_no_replace(a, b));
    }
    R<File> create_pending(const std::string& p) const override { return step(Platform::create_pending(p)); }
    R<void> commit_pending(File& f, const std::string& t) const override {
        return step(Platform::commit_pending(f, t));
    }
    R<void> discard_pending(const File& f) const override { return step(Platform::discard_pending(f)); }
    R<void> flush_folder(const std::string& p) const override { return step(Platform::flush_folder(p)); }
    R<void> rename_replace(const std::string& a, const std::string& b) const override {
        return step(Platform::rename_replace(a, b));
    }
    R<void> rename_in_folder(const File& f, const std::string& a, const std::string& b) const override {
        return step(Platform::rename_in_folder(f, a, b));
    }
    R<void> create_directories(const std::string& p) const override { return step(Platform::create_directories(p)); }
    R<File> create_in(const File& f, const std::string& n, bool m) const override {
        return step(Platform::create_in(f, n, m));
    }
    R<void> remove_in(const File& f, const std::string& n) const override { return step(Platform::remove_in(f, n)); }
    R<void> rename_replace_in(const File& f, const std::string& a, const std::string& b) const override {
        return step(Platform::rename_replace_in(f, a, b));
    }

  private:
    template <class T>
    T step(T result) const {
        if (++done_ == after_) ::kill(::getpid(), SIGKILL);
        return result;
    }
    long after_;
    mutable long done_ = 0;
};

// The worker of "--test-dictionary-kill:<arm file>" over the job it read.
inline int dictionary_killed(const std::string& arm, const std::vector<std::uint8_t>& frame) {
    auto job = dw::decode_job(frame);
    if (!job) return 1;
    std::string pass;
    long after = 0;
    {
        std::ifstream in(arm);
        in >> pass >> after;
    }
    const bool armed = !pass.empty() && pass == pass_name(job->action) && ::unlink(arm.c_str()) == 0;
    KillingPlatform platform(armed ? after : 0);
    auto reply = dw::encode_reply(dw::answer(*job, platform), job->action);
    if (armed) std::ofstream(arm + ".passed") << "\n";
    return reply && tavrinel_hub::worker_process::write_frame(*reply) ? 0 : 1;
}

}  // namespace hub_test
