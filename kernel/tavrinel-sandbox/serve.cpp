#include "tavrinel-sandbox/serve.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace tavrinel_sandbox {

namespace {

child::Layers worker_layers;

// The lines the parent recognises: "panicked at" names the thread and the
// place, the line after it the reason; "capacity overflow" counts as memory.
[[noreturn]] void on_terminate() {
    std::string reason = "explicit panic";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::length_error&) {
            reason = "capacity overflow";
        } catch (const std::bad_array_new_length&) {
            reason = "capacity overflow";
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = "unknown exception";
        }
    }
    std::fprintf(stderr, "thread '%s' (%ld) panicked at <unknown>:\n%s\n", child::thread_name().c_str(),
                 child::thread_id(), reason.c_str());
    std::fflush(stderr);
    std::abort();
}

// Within one request, handing freed memory back to the system makes the
// decoder pay for fresh, zeroed pages again, which on a large file costs more
// than the decoding: blocks below the retiring reply size come from the heap,
// and the heap keeps up to four times that size free until the reply is made
// (`serve_frames` then gives it back).
void keep_freed_memory() {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(RETIRING_REPLY));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * RETIRING_REPLY));
}

}  // namespace

child::Layers layers() {
    return worker_layers;
}

std::uint64_t refused_calls() {
    return child::refused_calls();
}

int serve_frames(Source& input, Sink& output, const Handler& handler) {
    // A reply may have been lent to the output rather than copied: it is kept
    // unchanged until the next request arrives, since the parent sends that
    // only once it has read the whole reply.
    Bytes reply;
    for (;;) {
        auto request = read_frame(input, MAX_WORKER_REQUEST);
        if (!request) return STATUS_INPUT_ENDED;
        reply = Bytes();
        reply = handler(*request);
        *request = FrameBytes();
        // A worker waits between requests holding only its reply: the rest
        // of what the request took goes back to the system before the parent
        // reads the reply and weighs the worker (`KEPT_RESIDENT`).
        ::malloc_trim(0);
        if (!write_frame(output, reply)) return STATUS_OUTPUT_FAILED;
    }
}

void serve(const Handler& handler) {
    // A parent gone mid-reply is a write error, not a signal.
    child::ignore_sigpipe();
    std::set_terminate(on_terminate);
    keep_freed_memory();
    auto confined = child::confine_worker();
    if (!confined) {
        std::fprintf(stderr, "разборщик без ограничений не работает / the parser will not run unconfined: %s\n",
                     confined.error().text.c_str());
        std::fflush(stderr);
        ::_exit(STATUS_UNCONFINED);
    }
    worker_layers = *confined;
    FdSource input(STDIN_FILENO);
    LendingPipeSink output(STDOUT_FILENO);
    ::_exit(serve_frames(input, output, handler));
}

}  // namespace tavrinel_sandbox

// Running out of memory ends the process with a line the parent recognises,
// in every program that links the worker.
namespace {

[[noreturn]] void allocation_failed(std::size_t size) {
    char line[80];
    int n = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", size);
    if (n > 0) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line, static_cast<std::size_t>(n));
    }
    std::abort();
}

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) allocation_failed(size);
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
