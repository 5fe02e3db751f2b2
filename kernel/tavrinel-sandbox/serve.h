#pragma once
// The worker's side: the loop a worker process runs instead of its normal
// start-up, answering each request frame on standard input with one reply
// frame on standard output until its input ends.

#include <cstdint>
#include <functional>
#include <span>

#include "tavrinel-sandbox/child.h"
#include "tavrinel-sandbox/sandbox.h"

namespace tavrinel_sandbox {

// 1 MiB more than the parent ever sends, so the parent's limit is the one
// that speaks.
inline constexpr std::uint32_t MAX_WORKER_REQUEST = 0x20100000;

// The worker's exit statuses: its input ended or could not be read (the
// normal end), or its reply could not be written.
inline constexpr int STATUS_INPUT_ENDED = 0;
inline constexpr int STATUS_OUTPUT_FAILED = 71;
// The process filter could not be put in place: nothing is served unconfined.
inline constexpr int STATUS_UNCONFINED = 70;

// Called on the worker's main thread, once per request, in order.
using Handler = std::function<Bytes(std::span<const std::uint8_t> request)>;

// The loop over any pair of streams, returning the status the worker ends with.
int serve_frames(Source& input, Sink& output, const Handler& handler);

// Confines the worker (`child::confine_worker`), then serves standard input
// and output and ends the process with the loop's status. Whatever the
// program sets up before calling it (tables, fonts) is done unconfined; from
// the first request byte on nothing but the call filter's list is allowed.
[[noreturn]] void serve(const Handler& handler);

// In a serving worker: the layers it is confined by, and how many calls the
// filter has refused so far, for a handler to report.
child::Layers layers();
std::uint64_t refused_calls();

}  // namespace tavrinel_sandbox
