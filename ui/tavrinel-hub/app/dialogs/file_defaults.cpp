#include "tavrinel-hub/app/dialogs/file_defaults.h"

#include <pthread.h>

#include <cstring>
#include <mutex>

namespace tavrinel_hub::file_defaults {

// One result at most, from one sender; `closed` once the sender is gone.
struct Channel {
    std::mutex mutex;
    std::optional<Result> value;
    bool closed = false;
};

namespace {

// The sender's end: its end closes the channel, sent or not.
struct Sender {
    std::shared_ptr<Channel> channel;
    ~Sender() {
        std::lock_guard lock(channel->mutex);
        channel->closed = true;
    }
    void send(Result r) {
        std::lock_guard lock(channel->mutex);
        channel->value = std::move(r);
    }
};

void* run_body(void* raw) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
    pthread_setname_np(pthread_self(), "hub-file-defs");
    (*body)();
    return nullptr;
}

std::optional<std::string> spawn_detached(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attr, run_body, owned.get());
    pthread_attr_destroy(&attr);
    if (error != 0) return std::string(std::strerror(error));
    owned.release();
    return std::nullopt;
}

std::optional<Result> hand_off(bool allowed) {
    if (!allowed) return Result{false, TEXT_NOT_ALLOWED};
    return Result{false, std::string(TEXT_START_FAILED) + TEXT_NO_PAGE};
}

}  // namespace

Hooks standard_hooks() {
    return {spawn_detached, hand_off};
}

FileDefaults::FileDefaults() : FileDefaults(standard_hooks()) {}

FileDefaults::FileDefaults(Hooks hooks) : hooks_(std::move(hooks)) {}

void FileDefaults::start() {
    if (pending_) return;
    auto channel = std::make_shared<Channel>();
    auto sender = std::make_shared<Sender>();
    sender->channel = channel;
    const bool allowed_now = allowed;
    auto work = hooks_.hand_off;
    // The sender lives in the thread's body alone, so the channel closes
    // when the thread is done with it, or at once when it never starts.
    auto failed = hooks_.spawn([sender = std::move(sender), allowed_now, work]() mutable {
        if (auto r = work(allowed_now)) sender->send(std::move(*r));
        sender.reset();
    });
    if (failed) {
        result_ = Result{false, std::string(TEXT_START_FAILED) + *failed};
        return;
    }
    pending_ = std::move(channel);
}

bool FileDefaults::poll() {
    if (!pending_) return false;
    std::unique_lock lock(pending_->mutex);
    if (pending_->value) {
        result_ = std::move(*pending_->value);
    } else if (pending_->closed) {
        result_ = Result{false, TEXT_ENDED};
    } else {
        return false;
    }
    lock.unlock();
    pending_.reset();
    return true;
}

}  // namespace tavrinel_hub::file_defaults
