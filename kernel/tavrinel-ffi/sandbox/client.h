// The kernel's use of the parse sandbox: at start-up a process becomes
// either a worker or a window program with one process-wide sandbox; later
// requests run in a worker. A window program whose worker cannot start fails
// the request; only one that switched the sandbox off (TAVRINEL_SANDBOX=0),
// or a program that never set one up, decodes in its own process.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "codec-kzx/package/read.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-ffi/sandbox/protocol.h"
#include "tavrinel-sandbox/sandbox.h"

namespace tavrinel_ffi::sandbox {

inline constexpr std::string_view WORKER_ARGUMENT = "--tavrinel-parse-worker";

// The worker's limits: past one, a decode ends with its own error instead of
// pressing the machine. A request holds a file's bytes, a reply the decoded
// records, which may be larger than the file; the address space leaves room
// for the decoded model of a file at the request limit, four times over; a
// decode that runs a minute is taken as stuck.
inline constexpr std::uint64_t WORKER_MAX_REQUEST = 512ull << 20;  // 512 MiB
inline constexpr std::uint64_t WORKER_MAX_REPLY = 1ull << 30;      // 1 GiB
inline constexpr std::uint64_t WORKER_MEMORY_LIMIT = 2ull << 30;   // 2 GiB, set as RLIMIT_AS in the worker
inline constexpr std::uint64_t WORKER_CPU_SECONDS = 60;
inline constexpr auto WORKER_TIMEOUT = std::chrono::seconds(60);
// Requests one worker serves before a fresh one takes its place.
inline constexpr std::uint32_t WORKER_MAX_JOBS = 16;

namespace message {
inline constexpr std::string_view TIME_LIMIT =
    "Документ слишком сложный: разбор превысил предел времени. / The document is too complex: parsing exceeded the "
    "time limit.";
inline constexpr std::string_view MEMORY_LIMIT =
    "Документ слишком сложный: разбор превысил предел памяти. / The document is too complex: parsing exceeded the "
    "memory limit.";
inline constexpr std::string_view CRASHED =
    "Документ не удалось разобрать: разборщик аварийно завершился. / The document could not be parsed: the parser "
    "crashed.";
inline constexpr std::string_view REJECTED = "Документ не удалось разобрать: ";
inline constexpr std::string_view NOT_A_DOCUMENT = "ответ разборщика: не документ / not a document";
inline constexpr std::string_view NOT_A_JOB = "ответ разборщика: не задание / not a job reply";
inline constexpr std::string_view NO_WORKER =
    "не удалось запустить изолированный разбор / could not start the isolated parser: ";
}  // namespace message

// Tells the caller to do the work itself.
struct InProcess {};
struct Unavailable {};

// Decides what this process is; returns only in a window program.
void init();
// Marks the program non-dumpable, then sets up the sandbox and warms it.
void enable(tavrinel_sandbox::WorkerSpec spec);
[[noreturn]] void serve();

// The worker description `init` builds for the program at `program`.
tavrinel_sandbox::WorkerSpec worker_spec(std::filesystem::path program);

std::expected<std::variant<Reply, InProcess>, DecodeFailure> run(const Request& request);

// Why this process's decodes would fail before any worker ran, as their
// failure says it (message::NO_WORKER and the cause): no sandbox could be set
// up, or its worker cannot start. Nothing when a worker waits (started now
// if need be) or the process decodes in itself.
std::optional<std::string> unavailable_reason();

// `source` names the caller's own recovery copy, the only kind of file whose
// session record is kept. A set token ends the decode with CANCELLED, the
// worker killed within WAIT_SLICE.
std::expected<DecodedDoc, DecodeFailure> doc(std::span<const std::uint8_t> bytes,
                                             std::optional<std::string_view> password, codec_kzx::Source source,
                                             const tavrinel_base::CancelToken& cancel = {});

std::variant<Bytes, std::string, Unavailable> run_job(std::string_view name, std::span<const std::uint8_t> payload);

// Hands the heap's free pages back to the system. A decoded document leaves
// its file's copies, the reply frame and the checks' encodings free, which
// the C library would otherwise keep for the window's whole life.
void return_freed_memory();

namespace testing {
// Runs on every document reply a worker gives, before it is checked, so a
// test can forge what a compromised worker would send.
void set_reply_hook(std::function<void(Reply&)> hook);
}  // namespace testing

}  // namespace tavrinel_ffi::sandbox
