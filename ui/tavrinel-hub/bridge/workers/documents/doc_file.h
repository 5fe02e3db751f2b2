#pragma once
// A document as the preview and content workers meet it: opened without
// following a link or waiting on a FIFO, its version taken before and after
// the work, and its path as the kernel interface takes it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/bridge/workers/process/file_job.h"

namespace tavrinel_hub::doc_file {

struct Examined {
    std::uint8_t status = 0;  // 0, or the file-job status that ends the job
    std::optional<content_worker::FileVersion> stamp;
};

// 1 when it cannot be examined or was written before 1970; 2 for a link,
// folder, FIFO or device; 3 past 128 MiB.
Examined examine(const std::filesystem::path& path);

// The job's stamp names this version: length and time equal, reserved words 0.
bool unchanged(const std::optional<content_worker::FileVersion>& held, const content_worker::FileVersion& now);

// The second look after the work: 0 when the version is the same; else 4,
// with the new stamp when the file is still a plain one.
Examined recheck(const std::filesystem::path& path, const content_worker::FileVersion& before);

// Valid UTF-8 without NUL, else none: the kernel interface takes C strings.
std::optional<std::string> kernel_path(const std::filesystem::path& path);

// Starts the kernel's confined parse worker for this process's decoding.
void confine_decoding();
// Why the kernel cannot decode here (its parse worker cannot start), in the
// kernel's words; nothing when it can.
std::optional<std::string> decoding_unavailable();

// A failed open's file-job status: 8 when the kernel could not do the work
// here though the file may be sound (a recalculation thread that would not
// start), else 1, unreadable.
std::uint8_t open_failed(int rc);
// The kernel's words for the open that failed last on this thread, less the
// path it begins with.
std::string open_cause(const std::string& path);

// A workbook kind given a plain text: exactly "txt" or "csv", any letter
// case, after a last dot that is not the name's first character.
bool plain_text_name(const std::filesystem::path& path);

// The kernel's handles, freed however the work ends.
struct Book {
    TavrinelBook* book = nullptr;
    ~Book() {
        if (book) tavrinel_book_free(book);
    }
};
struct Doc {
    TavrinelDoc* doc = nullptr;
    ~Doc() {
        if (doc) tavrinel_doc_free(doc);
    }
};

}  // namespace tavrinel_hub::doc_file
