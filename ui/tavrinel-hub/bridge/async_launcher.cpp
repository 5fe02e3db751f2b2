#include "tavrinel-hub/bridge/async_launcher.h"

#include <pthread.h>

#include <thread>

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/template_request.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::async_launcher {

namespace {

namespace tb = tavrinel_broker;
using Clock = std::chrono::steady_clock;

bool plain_text(std::string_view s, std::size_t max) {
    return !s.empty() && s.size() <= max && s.find('\0') == std::string_view::npos;
}

bool path_fits(const std::filesystem::path& p) {
    const std::string& s = p.native();
    return plain_text(s, MAX_PATH_BYTES) && tavrinel_unicode::utf::valid_utf8(s);
}

bool template_fits(const std::string& text) {
    if (plain_text(text, MAX_TEXT_BYTES)) return true;
    return std::holds_alternative<tb::template_request::Request>(tb::template_request::decode(text));
}

// Lowers `alive`, raises `ready` and wakes the window however the worker ends.
struct Lifetime {
    std::shared_ptr<AsyncLauncher::Shared> shared;
    ~Lifetime() {
        shared->alive.store(false);
        shared->ready.store(true);
        notify(shared->waker);
    }
};

std::expected<std::vector<app::LiveDocument>, std::string> carry_out(app::Launcher& backend, const Action& action) {
    using Result = std::expected<std::vector<app::LiveDocument>, std::string>;
    const auto done = [](std::expected<void, std::string> r) -> Result {
        if (!r) return std::unexpected(std::move(r.error()));
        return std::vector<app::LiveDocument>{};
    };
    if (const auto* l = std::get_if<Launch>(&action))
        return done(backend.launch(l->kind, l->path, l->template_request));
    if (const auto* r = std::get_if<Reveal>(&action)) return done(backend.reveal(r->path));
    if (const auto* f = std::get_if<FocusLiveDocument>(&action))
        return done(backend.focus_live_document(f->document_id));
    auto docs = backend.live_documents();
    if (docs && !live_list_fits(*docs)) return std::unexpected(std::string(TEXT_LIVE_LIMIT));
    return docs;
}

void run(Factory factory, std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<AsyncLauncher::Shared> shared,
         tavrinel_base::Receiver<Job> jobs, tavrinel_base::Sender<Reply> replies) {
    Lifetime guard{shared};
    std::unique_ptr<app::Launcher> backend = factory(stop);
    shared->ready.store(true);
    notify(shared->waker);
    while (!stop->load()) {
        bool due = false;
        {
            std::lock_guard lock(shared->refresh_mutex);
            if (shared->refresh_at && *shared->refresh_at <= Clock::now()) {
                shared->refresh_at.reset();
                due = shared->live_watch.load();
            }
        }
        if (due) {
            shared->refresh_due.store(true);
            notify(shared->waker);
        }
        auto taken = jobs.receive_for(IDLE_WAKE);
        if (taken.status == tavrinel_base::ReceiveStatus::Closed) break;
        if (!taken) continue;
        if (stop->load()) break;
        Reply reply{std::vector<app::LiveDocument>{}, std::move(*taken.value)};
        reply.result = backend ? carry_out(*backend, reply.job.action)
                               : std::expected<std::vector<app::LiveDocument>, std::string>(
                                     std::unexpected(std::string(TEXT_STOPPED)));
        if (!reply.result) reply.result = std::unexpected(cut_message(std::move(reply.result.error())));
        if (stop->load()) break;
        if (!replies.send(std::move(reply))) break;
        notify(shared->waker);
    }
    backend.reset();
}

}  // namespace

std::string cut_message(std::string text) {
    if (text.size() <= MAX_MESSAGE_BYTES) return text;
    std::size_t cut = MAX_MESSAGE_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + "…";
}

bool live_list_fits(const std::vector<app::LiveDocument>& docs) {
    if (docs.size() > MAX_LIVE_DOCUMENTS) return false;
    std::size_t total = 0;
    for (const auto& d : docs) {
        for (const std::string* f : {&d.session_id, &d.window_id, &d.document_id, &d.app, &d.title}) {
            if (f->size() > MAX_LIVE_FIELD_BYTES) return false;
            total += f->size();
        }
        if (d.path) {
            if (d.path->size() > MAX_PATH_BYTES) return false;
            total += d.path->size();
        }
    }
    return total <= MAX_LIVE_TOTAL_BYTES;
}

bool action_fits(const Action& action) {
    if (const auto* l = std::get_if<Launch>(&action)) {
        if (l->kind > 1) return false;
        if (l->path && !path_fits(*l->path)) return false;
        return !l->template_request || template_fits(*l->template_request);
    }
    if (const auto* r = std::get_if<Reveal>(&action)) return path_fits(r->path);
    if (const auto* f = std::get_if<FocusLiveDocument>(&action)) return plain_text(f->document_id, MAX_TEXT_BYTES);
    return true;
}

std::expected<std::unique_ptr<AsyncLauncher>, std::string> AsyncLauncher::with_factory_stop(Factory factory) {
    std::unique_ptr<AsyncLauncher> l(new AsyncLauncher());
    l->shared_ = std::make_shared<Shared>();
    l->stop_ = std::make_shared<std::atomic<bool>>(false);
    auto [job_tx, job_rx] = tavrinel_base::bounded_queue<Job>(QUEUE_CAPACITY);
    auto [reply_tx, reply_rx] = tavrinel_base::bounded_queue<Reply>(QUEUE_CAPACITY);
    l->jobs_.emplace(std::move(job_tx));
    l->replies_.emplace(std::move(reply_rx));
    try {
        std::thread worker(run, std::move(factory), l->stop_, l->shared_, std::move(job_rx), std::move(reply_tx));
        ::pthread_setname_np(worker.native_handle(), THREAD_NAME);
        worker.detach();
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
    return l;
}

AsyncLauncher::~AsyncLauncher() {
    if (stop_) stop_->store(true);
    jobs_.reset();
    replies_.reset();
}

void AsyncLauncher::arm_refresh() {
    std::lock_guard lock(shared_->refresh_mutex);
    if (shared_->live_watch.load())
        shared_->refresh_at = Clock::now() + REFRESH_DELAY;
    else
        shared_->refresh_at.reset();
}

std::expected<void, std::string> AsyncLauncher::submit(Action action) {
    if (!shared_->alive.load()) return std::unexpected(std::string(TEXT_STOPPED));
    const bool live = std::holds_alternative<LiveDocuments>(action);
    if (live && (live_in_flight_ || live_failed_)) return {};
    if (!live) ++generation_;
    const auto refuse = [&](const char* text) -> std::expected<void, std::string> {
        if (!live) last_error_ = text;
        return std::unexpected(std::string(text));
    };
    if (!action_fits(action)) return refuse(TEXT_BAD_VALUE);
    if (!live && failed_.size() + in_flight_ >= QUEUE_CAPACITY) return refuse(TEXT_FULL);
    auto sent = jobs_->try_send(Job{action, generation_});
    if (sent.status == tavrinel_base::SendStatus::Full) return refuse(TEXT_FULL);
    if (sent.status == tavrinel_base::SendStatus::Closed) return refuse(TEXT_STOPPED);
    if (live) {
        live_in_flight_ = true;
    } else {
        ++in_flight_;
        pending_.push_back(std::move(action));
        last_error_.reset();
    }
    return {};
}

std::expected<void, std::string> AsyncLauncher::launch(std::uint8_t kind,
                                                       const std::optional<std::filesystem::path>& path,
                                                       const std::optional<std::string>& template_request) {
    if (kind > 1) {
        const std::string name =
            kind < tb::APPS.size() ? std::string(tb::app_of(static_cast<tb::AppKind>(kind)).name) : "?";
        return std::unexpected("Quobrix " + name + " выйдет в следующих версиях");
    }
    return submit(Launch{kind, path, template_request});
}

std::expected<void, std::string> AsyncLauncher::reveal(const std::filesystem::path& path) {
    return submit(Reveal{path});
}

std::expected<std::vector<app::LiveDocument>, std::string> AsyncLauncher::live_documents() {
    if (auto sent = submit(LiveDocuments{}); !sent) return std::unexpected(sent.error());
    return live_cache_;
}

std::expected<void, std::string> AsyncLauncher::focus_live_document(std::string_view document_id) {
    return submit(FocusLiveDocument{std::string(document_id)});
}

bool AsyncLauncher::is_busy() const {
    if (!shared_->alive.load()) return false;
    return !shared_->ready.load() || in_flight_ != 0 || live_in_flight_;
}

std::optional<std::string> AsyncLauncher::error() const {
    if (last_error_) return last_error_;
    if (!failed_.empty()) return failed_.back().second;
    return live_error_;
}

std::vector<app::LauncherEvent> AsyncLauncher::poll() {
    std::vector<app::LauncherEvent> events;
    for (std::size_t i = 0; i < MAX_REPLIES_PER_POLL; ++i) {
        auto taken = replies_->try_receive();
        if (!taken) break;
        Reply& r = *taken.value;
        if (std::holds_alternative<LiveDocuments>(r.job.action)) {
            live_in_flight_ = false;
            if (r.job.generation != generation_) {
                arm_refresh();  // a newer command may have changed the list
                continue;
            }
            if (!r.result) {
                live_failed_ = true;
                live_error_ = std::move(r.result.error());
                continue;
            }
            live_cache_ = *r.result;
            live_error_.reset();
            events.emplace_back(app::event::Live{std::move(*r.result)});
            arm_refresh();
            continue;
        }
        if (in_flight_ > 0) --in_flight_;
        if (!pending_.empty()) pending_.pop_front();
        if (!r.result) {
            failed_.emplace_back(r.job.action, r.result.error());
            events.emplace_back(app::event::Failed{r.result.error()});
            if (const auto* f = std::get_if<FocusLiveDocument>(&r.job.action))
                events.emplace_back(app::event::FocusFailed{f->document_id});
            continue;
        }
        if (r.job.generation == generation_) last_error_.reset();
        if (const auto* l = std::get_if<Launch>(&r.job.action))
            events.emplace_back(app::event::Opened{l->path, l->kind});
        else if (std::holds_alternative<FocusLiveDocument>(r.job.action))
            events.emplace_back(app::event::Focused{});
    }
    if (!shared_->alive.load()) {
        for (auto& a : pending_) failed_.emplace_back(std::move(a), TEXT_STOPPED);
        pending_.clear();
        in_flight_ = 0;
        live_in_flight_ = false;
        live_failed_ = true;
        last_error_ = TEXT_STOPPED;
    }
    if (shared_->refresh_due.exchange(false) && shared_->live_watch.load() && !live_failed_)
        events.emplace_back(app::event::LiveChanged{});
    return events;
}

void AsyncLauncher::retry() {
    auto entries = std::exchange(failed_, {});
    for (auto& [action, message] : entries)
        if (!submit(action)) failed_.emplace_back(std::move(action), std::move(message));
    live_failed_ = false;
    live_error_.reset();
    if (shared_->live_watch.load()) (void)submit(LiveDocuments{});
}

void AsyncLauncher::set_waker(Waker waker) {
    {
        std::lock_guard lock(shared_->waker.mutex);
        shared_->waker.waker = std::move(waker);
    }
    notify(shared_->waker);
}

void AsyncLauncher::set_live_watch(bool on) {
    shared_->live_watch.store(on);
    if (on) return;
    {
        std::lock_guard lock(shared_->refresh_mutex);
        shared_->refresh_at.reset();
    }
    shared_->refresh_due.store(false);
}

}  // namespace tavrinel_hub::async_launcher
