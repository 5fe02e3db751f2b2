/*
 * Extracts the text of one file per process and sends it back with a status and the file's stamp.
 * The file is examined first, then read by one of three readers, for plain text, workbooks or
 * documents, and checked again afterwards, so text is returned only if the recheck passes. The
 * readers share one contract: valid UTF-8 within MAX_TEXT, or a status code in place of the text.
 * Partial text is never returned.
 */
#include "tavrinel-hub/bridge/workers/documents/content_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/bridge/workers/documents/doc_file.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::content_extract {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t UNREADABLE = 1, UNSUPPORTED = 2, TOO_LARGE = 3;
// Taken from the shared enum because answer() compares reader errors with it. Of the readers here
// only workbook_text can return it, through open_failed.
constexpr auto UNAVAILABLE = static_cast<std::uint8_t>(content_worker::FileStatus::Unavailable);
constexpr std::size_t FIRST_BUFFER = 128;

// A text through a buffer of `first` bytes, asked once more when longer; at
// most `limit` bytes.
template <typename Length, typename Read>
std::expected<std::string, std::uint8_t> take_text(std::size_t first, std::size_t limit, Read read) {
    // With a first buffer of 128, a 300-byte text fails the first read but reports length 300; the
    // buffer grows to 301 bytes, the second read fills it and it is cut to 300.
    std::string buffer(first, '\0');
    Length length = 0;
    int rc = read(buffer.data(), buffer.size(), &length);
    // Checked before the buffer grows, so a huge reported length never turns into an allocation.
    // The second check is needed because the second read reports its length anew.
    if (length > limit) return std::unexpected(TOO_LARGE);
    if (rc != 0 && length > buffer.size()) {
        buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
        rc = read(buffer.data(), buffer.size(), &length);
        if (length > limit) return std::unexpected(TOO_LARGE);
    }
    // There is no third attempt: a text that still does not fit counts as unreadable.
    if (rc != 0 || length > buffer.size()) return std::unexpected(UNREADABLE);
    buffer.resize(static_cast<std::size_t>(length));
    if (!tavrinel_unicode::utf::valid_utf8(buffer)) return std::unexpected(UNREADABLE);
    return buffer;
}

}  // namespace

// Takes the text by selecting the whole document and reading the selection back. A failure to open
// or to select is reported as unreadable.
std::expected<std::string, std::uint8_t> document_text(const std::string& path) {
    doc_file::Doc d;
    if (tavrinel_doc_open(path.c_str(), &d.doc) != 0 || !d.doc) return std::unexpected(UNREADABLE);
    if (tavrinel_doc_select_all(d.doc) != 0) return std::unexpected(UNREADABLE);
    return take_text<std::size_t>(FIRST_BUFFER, MAX_TEXT, [&](char* dst, std::size_t cap, std::size_t* len) {
        return tavrinel_doc_selected_text(d.doc, dst, cap, len);
    });
}

// Visible sheets are written one after another, with a tab after each non-empty cell and a newline
// after each row. Empty cells leave no tab, so a row of "a", empty, "b" becomes "a", tab, "b",
// tab, newline, and column positions are not kept.
std::expected<std::string, std::uint8_t> workbook_text(const std::string& path) {
    doc_file::Book b;
    if (int rc = tavrinel_book_open(path.c_str(), "ru-RU", &b.book); rc != 0 || !b.book)
        return std::unexpected(rc != 0 ? doc_file::open_failed(rc) : UNREADABLE);
    std::string text;
    std::uint64_t cells = 0;
    const std::int32_t sheets = tavrinel_book_sheet_count(b.book);
    for (std::int32_t s = 0; s < sheets; ++s) {
        const auto sheet = static_cast<std::uint32_t>(s);
        std::uint8_t hidden = 0;
        if (tavrinel_book_sheet_hidden(b.book, sheet, &hidden) != 0) return std::unexpected(UNREADABLE);
        if (hidden != 0) continue;
        std::int32_t rows = 0, cols = 0;
        if (tavrinel_book_used_range(b.book, sheet, &rows, &cols) != 0) return std::unexpected(UNREADABLE);
        for (std::int32_t r = 0; r < rows; ++r) {
            // The budget counts the whole used range, empty cells included, and is checked before
            // the row is read. It bounds the work on a sheet that is vast but almost blank.
            if (cols > 0 && cells + static_cast<std::uint64_t>(cols) > MAX_CELLS) return std::unexpected(TOO_LARGE);
            cells += static_cast<std::uint64_t>(std::max(cols, 0));
            for (std::int32_t c = 0; c < cols; ++c) {
                // The limit shrinks as the text grows. With 10 bytes left the cell may have 10 and
                // the buffer 11; with none left the buffer still has 1 byte, enough to learn
                // whether the cell is empty.
                const std::size_t room = MAX_TEXT + 1 - text.size();
                auto cell = take_text<std::uint64_t>(std::min(FIRST_BUFFER, room), MAX_TEXT - text.size(),
                                                     [&](char* dst, std::uint64_t cap, std::uint64_t* len) {
                                                         return tavrinel_book_cell_text(
                                                             b.book, sheet, static_cast<std::uint32_t>(r),
                                                             static_cast<std::uint32_t>(c), dst, cap, len);
                                                     });
                if (!cell) return std::unexpected(cell.error());
                if (cell->empty()) continue;
                // The extra 1 is the tab: a 10-byte cell passes take_text with 10 bytes left but
                // is refused here.
                if (text.size() + cell->size() + 1 > MAX_TEXT) return std::unexpected(TOO_LARGE);
                text += *cell;
                text += '\t';
            }
            // Leaves room for the newline, so the text cannot pass MAX_TEXT, and the subtraction
            // for the next cell cannot wrap.
            if (text.size() == MAX_TEXT) return std::unexpected(TOO_LARGE);
            text += '\n';
        }
    }
    return text;
}

std::expected<std::string, std::uint8_t> raw_text(const fs::path& path) {
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_NONBLOCK
    // keeps a FIFO without a writer from hanging the worker.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(UNREADABLE);
    std::string text;
    char chunk[65'536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::unexpected(UNREADABLE);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        // Checked after each chunk, so at most one chunk beyond the limit is held in memory. The
        // size is measured by reading and not taken from the file's metadata.
        if (text.size() > MAX_TEXT) {
            ::close(fd);
            return std::unexpected(TOO_LARGE);
        }
    }
    ::close(fd);
    if (!tavrinel_unicode::utf::valid_utf8(text)) return std::unexpected(UNREADABLE);
    return text;
}

// Each early return keeps the job's sequence number. A file whose stamp equals the job's is
// answered with status 9 and no text, without being opened for extraction.
Answer answer(const content_worker::Job& job) {
    auto before = doc_file::examine(job.path);
    if (before.status != 0) return {job.seq, before.status, std::nullopt, {}};
    if (doc_file::unchanged(job.stamp, *before.stamp)) return {job.seq, 9, before.stamp, {}};
    // Stays in place when neither branch takes the file, so a name no reader handles ends as
    // unsupported.
    std::expected<std::string, std::uint8_t> made = std::unexpected(UNSUPPORTED);
    std::string cause;
    if (job.kind == 1 && doc_file::plain_text_name(job.path)) {
        made = raw_text(job.path);
    } else if (auto text_path = doc_file::kernel_path(job.path)) {
        // Said as the cause it is, not as a damaged file.
        if (auto cause = doc_file::decoding_unavailable())
            return {job.seq, UNAVAILABLE, before.stamp, {}, std::move(*cause)};
        made = job.kind == 1 ? workbook_text(*text_path) : document_text(*text_path);
        if (!made && made.error() == UNAVAILABLE) cause = doc_file::open_cause(*text_path);
    }
    // The file may change while it is read. A failed recheck outranks both the text and a reader's
    // error, since either may describe contents that no longer match the first stamp.
    auto after = doc_file::recheck(job.path, *before.stamp);
    if (after.status != 0) return {job.seq, after.status, after.stamp, {}};
    if (!made && made.error() == UNAVAILABLE) return {job.seq, UNAVAILABLE, before.stamp, {}, std::move(cause)};
    if (!made) return {job.seq, made.error(), before.stamp, {}};
    return {job.seq, 0, before.stamp, std::move(*made)};
}

std::vector<std::uint8_t> encode_reply(const Answer& a) {
    return content_worker::encode_reply(
        content_worker::CONTENT_HEAD,
        content_worker::FileReply{a.seq, a.status, a.stamp, {a.text.begin(), a.text.end()}, a.cause});
}

}  // namespace tavrinel_hub::content_extract

namespace tavrinel_hub::content_worker {

// Decoding is confined once the job is known and before answer() opens its file; keep that order.
// A file that cannot be read still yields a reply, so false means a bad job frame or a failed
// write.
bool worker_main() {
    auto frame = worker_process::read_frame(JOB_HEAD_BYTES + frames::MAX_PATH_BYTES);
    if (!frame) return false;
    auto job = decode_job(CONTENT_HEAD, *frame);
    if (!job) return false;
    doc_file::confine_decoding();
    auto reply = content_extract::encode_reply(content_extract::answer(*job));
    return worker_process::write_frame(reply).has_value();
}

}  // namespace tavrinel_hub::content_worker
