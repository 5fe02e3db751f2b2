#include "tavrinel-ffi/sandbox/client.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sandbox/handler.h"
#include "tavrinel-sandbox/serve.h"

namespace tavrinel_ffi::sandbox {

namespace {

// Set at most once: not set, set to nothing (switched off), a sandbox, or
// the reason a sandbox could not be set up.
struct Cell {
    std::once_flag once;
    std::optional<tavrinel_sandbox::Sandbox> sandbox;
    std::optional<std::string> broken;
    bool set = false;
};

Cell& cell() {
    static Cell c;
    return c;
}

void set_once(std::optional<tavrinel_sandbox::Sandbox> value, std::optional<std::string> broken = std::nullopt) {
    auto& c = cell();
    std::call_once(c.once, [&] {
        c.sandbox = std::move(value);
        c.broken = std::move(broken);
        c.set = true;
    });
}

// Why requests fail at once, when the sandbox could not be set up.
const std::string* broken_reason() {
    auto& c = cell();
    if (!c.set || !c.broken) return nullptr;
    return &*c.broken;
}

const tavrinel_sandbox::Sandbox* current() {
    auto& c = cell();
    // `set` is written inside call_once, whose completion orders it before
    // any later call returning from call_once; readers after start-up see it.
    if (!c.set || !c.sandbox) return nullptr;
    return &*c.sandbox;
}

bool env_is(const char* name, std::string_view value) {
    const char* v = std::getenv(name);
    return v != nullptr && std::string_view(v) == value;
}

std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string current;
    for (char ch : all) {
        if (ch == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    return args;
}

std::unexpected<DecodeFailure> fail(std::string message) {
    return std::unexpected(DecodeFailure{UNDECODABLE, std::move(message)});
}

DecodeFailure cancelled() {
    return {CANCELLED, tavrinel_sandbox::Failure{tavrinel_sandbox::FailureKind::Cancelled, {}}.display()};
}

std::string failure_text(const tavrinel_sandbox::Failure& f) {
    using K = tavrinel_sandbox::FailureKind;
    switch (f.kind) {
        case K::TimeLimit:
        case K::CpuLimit:
            return std::string(message::TIME_LIMIT);
        case K::MemoryLimit:
            return std::string(message::MEMORY_LIMIT);
        case K::Crashed:
            return std::string(message::CRASHED);
        default:
            return std::string(message::REJECTED) + f.display();
    }
}

}  // namespace

tavrinel_sandbox::WorkerSpec worker_spec(std::filesystem::path program) {
    tavrinel_sandbox::WorkerSpec spec;
    spec.program = std::move(program);
    spec.args = {std::string(WORKER_ARGUMENT)};
    spec.timeout = WORKER_TIMEOUT;
    // Under a confined parent (a start centre's worker) the parent's lower
    // limit holds for its parse worker too, which could not raise it.
    spec.memory_limit =
        tavrinel_sandbox::child::memory_within(WORKER_MEMORY_LIMIT, tavrinel_sandbox::child::inherited_memory_limit());
    spec.cpu_seconds = WORKER_CPU_SECONDS;
    spec.max_request = WORKER_MAX_REQUEST;
    spec.max_reply = WORKER_MAX_REPLY;
    spec.max_jobs = WORKER_MAX_JOBS;
    return spec;
}

void init() {
    auto args = own_arguments();
    if (args.size() > 1 && args[1] == WORKER_ARGUMENT) serve();
    if (env_is("TAVRINEL_SANDBOX", "0")) {
        set_once(std::nullopt);
        return;
    }
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        // Fails closed: without the program's path there is no worker, and
        // decoding here was not asked for.
        set_once(std::nullopt, ec.message());
        return;
    }
    enable(worker_spec(std::move(self)));
}

void enable(tavrinel_sandbox::WorkerSpec spec) {
    tavrinel_sandbox::child::make_undumpable();
    tavrinel_sandbox::Sandbox sandbox(std::move(spec));
    sandbox.warm();
    set_once(std::move(sandbox));
}

void serve() {
    free_decoded_in_background();
    tavrinel_sandbox::serve([](std::span<const std::uint8_t> request) { return handle(request); });
}

namespace {

// `run` from step 2 on, for a request already encoded, in pieces; `start`
// is when its encoding began.
std::expected<std::variant<Reply, InProcess>, DecodeFailure> run_encoded(const tavrinel_sandbox::Sandbox* sandbox,
                                                                         std::chrono::steady_clock::time_point start,
                                                                         tavrinel_sandbox::Pieces encoded,
                                                                         const tavrinel_base::CancelToken& cancel) {
    auto answer = sandbox->run_pieces(encoded, cancel);
    if (env_is("TAVRINEL_SANDBOX_TRACE", "1")) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const std::uint64_t size = tavrinel_sandbox::total_size(encoded);
        std::string outcome =
            answer ? "ответ " + std::to_string(answer->size() / 1024) + " КиБ" : "отказ: " + answer.error().display();
        std::string line = "песочница / sandbox: запрос " + std::to_string(size / 1024) + " КиБ, " + outcome + " за " +
                           std::to_string(ms.count()) + " мс\n";
        std::fputs(line.c_str(), stderr);
    }
    if (!answer) {
        if (answer.error().kind == tavrinel_sandbox::FailureKind::Spawn)
            return fail(std::string(message::NO_WORKER) + answer.error().detail);
        if (answer.error().kind == tavrinel_sandbox::FailureKind::Cancelled) return std::unexpected(cancelled());
        return fail(failure_text(answer.error()));
    }
    auto reply = tavrinel_wire::decode<Reply>(*answer);
    if (!reply) return fail(std::string(tavrinel_wire::PARSER_REPLY_PREFIX) + reply.error().display());
    return std::move(*reply);
}

// A request whose bytes follow a short head, sent without joining the two.
std::expected<std::variant<Reply, InProcess>, DecodeFailure> run_headed(const Bytes& head,
                                                                        std::span<const std::uint8_t> bytes,
                                                                        const tavrinel_base::CancelToken& cancel = {}) {
    if (const auto* reason = broken_reason()) return fail(std::string(message::NO_WORKER) + *reason);
    const auto* sandbox = current();
    if (sandbox == nullptr) return InProcess{};
    auto start = std::chrono::steady_clock::now();
    const std::span<const std::uint8_t> pieces[] = {head, bytes};
    return run_encoded(sandbox, start, pieces, cancel);
}

}  // namespace

std::optional<std::string> unavailable_reason() {
    if (const auto* reason = broken_reason()) return std::string(message::NO_WORKER) + *reason;
    const auto* sandbox = current();
    if (sandbox == nullptr) return std::nullopt;
    auto ready = sandbox->ready();
    if (!ready) return std::string(message::NO_WORKER) + ready.error().detail;
    return std::nullopt;
}

std::expected<std::variant<Reply, InProcess>, DecodeFailure> run(const Request& request) {
    Bytes head;
    request.put_head(head);
    return run_headed(head, request.tail());
}

namespace {
std::function<void(Reply&)>& reply_hook() {
    static std::function<void(Reply&)> hook;
    return hook;
}
}  // namespace

namespace testing {
void set_reply_hook(std::function<void(Reply&)> hook) {
    reply_hook() = std::move(hook);
}
}  // namespace testing

std::expected<DecodedDoc, DecodeFailure> doc(std::span<const std::uint8_t> bytes,
                                             std::optional<std::string_view> password, codec_kzx::Source source,
                                             const tavrinel_base::CancelToken& cancel) {
    if (cancel.cancelled()) return std::unexpected(cancelled());
    // The request a copy of the bytes would make, sent from them directly.
    auto outcome = run_headed(decode_doc_head(password, bytes.size()), bytes, cancel);
    if (!outcome) return std::unexpected(std::move(outcome).error());
    // Decoding here has no point to stop at; the token is looked at after it.
    if (std::holds_alternative<InProcess>(*outcome)) {
        auto decoded = decode_doc(bytes, password, source);
        if (cancel.cancelled()) return std::unexpected(cancelled());
        return decoded;
    }
    auto& reply = std::get<Reply>(*outcome);
    if (reply_hook()) reply_hook()(reply);
    if (auto* e = std::get_if<reply::Error>(&reply.value))
        return std::unexpected(DecodeFailure{e->code, std::move(e->message)});
    auto* d = std::get_if<reply::Doc>(&reply.value);
    if (d == nullptr) return fail(std::string(message::NOT_A_DOCUMENT));
    DecodedDoc result = std::move(d->doc);
    if (auto fault = document_fault(result.document))
        return fail(std::string(tavrinel_wire::PARSER_REPLY_PREFIX) + *fault);
    // The worker hands back whatever session a package holds; only the
    // program's own recovery copy may choose where the next save goes.
    if (source != codec_kzx::Source::OwnRecoveryCopy) result.session.reset();
    // The worker probes its suspect pictures within the decode; one it left
    // unprobed is not trusted to decode here.
    for (auto& name : result.suspect_media) result.failed_media.push_back(std::move(name));
    result.suspect_media.clear();
    return result;
}

std::variant<Bytes, std::string, Unavailable> run_job(std::string_view name, std::span<const std::uint8_t> payload) {
    auto outcome = run(Request{request::Job{std::string(name), Bytes(payload.begin(), payload.end())}});
    if (!outcome) return std::move(outcome.error().message);
    if (std::holds_alternative<InProcess>(*outcome)) return Unavailable{};
    auto& reply = std::get<Reply>(*outcome);
    if (auto* job = std::get_if<reply::Job>(&reply.value)) {
        if (job->result) return std::move(*job->result);
        return std::move(job->result.error());
    }
    if (auto* e = std::get_if<reply::Error>(&reply.value)) return std::move(e->message);
    return std::string(message::NOT_A_JOB);
}

void return_freed_memory() {
    ::malloc_trim(0);
}

}  // namespace tavrinel_ffi::sandbox
