// Opening a workbook file: read through the saved-file layer, decoded in
// the parse worker (or here when there is none), and a workbook from the
// worker checked whole before the handle is made from it.
#include "tavrinel-ffi/sheet/open.h"

#include <mutex>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sheet/filter.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

namespace {

// Guards reply_hook, which may be set on one thread while another is decoding.
std::mutex hook_lock;
ReplyHook reply_hook;

std::optional<sandbox::Reply> hooked(std::span<const std::uint8_t> bytes) {
    // The hook is copied under the lock and called after it is released. A slow hook then holds
    // nobody up, and one that calls set_reply_hook itself does not deadlock.
    ReplyHook h;
    {
        std::lock_guard<std::mutex> lock(hook_lock);
        h = reply_hook;
    }
    if (!h) return std::nullopt;
    return h(bytes);
}

}  // namespace

void testing::set_reply_hook(ReplyHook hook) {
    std::lock_guard<std::mutex> lock(hook_lock);
    reply_hook = std::move(hook);
}

std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> accept_worker_book(sandbox::DecodedBook book) {
    // Both checks fail with the same code, UNDECODABLE, and the cause is appended to the common
    // text. The order matters: accept_snapshot runs only on a book in which book_fault found
    // nothing.
    auto rejected = [](std::string why) {
        return std::unexpected(sandbox::DecodeFailure{sandbox::UNDECODABLE, std::string(REJECTED_TEXT) + why});
    };
    if (auto fault = sandbox::book_fault(book)) return rejected(std::move(*fault));
    if (auto accepted = book.book.accept_snapshot(); !accepted) return rejected(std::move(accepted).error());
    return book;
}

namespace {

std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> sized(
    std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> book) {
    // Exactly 16384 sheets pass and 16385 are refused. A failure from decoding goes through
    // unchanged.
    if (book && book->book.sheets.size() > MAX_BOOK_SHEETS)
        return std::unexpected(sandbox::DecodeFailure{sandbox::UNDECODABLE, std::string(TOO_MANY_SHEETS_TEXT)});
    return book;
}

std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> decode_any(std::span<const std::uint8_t> bytes,
                                                                       bool stored) {
    // A reply from the hook takes the place of the worker run, then goes through the same handling
    // as a real one.
    std::optional<sandbox::Reply> reply = hooked(bytes);
    if (!reply) {
        sandbox::Bytes copy(bytes.begin(), bytes.end());
        auto outcome = sandbox::run(stored ? sandbox::Request{sandbox::request::DecodeBookStored{std::move(copy)}}
                                           : sandbox::Request{sandbox::request::DecodeBook{std::move(copy)}});
        if (!outcome) return std::unexpected(std::move(outcome).error());
        // With no worker the bytes are decoded right here, and the result skips
        // accept_worker_book, which is for books that arrive as a reply.
        if (std::holds_alternative<sandbox::InProcess>(*outcome)) return sandbox::decode_book(bytes, stored);
        reply = std::move(std::get<sandbox::Reply>(*outcome));
    }
    if (auto* e = std::get_if<sandbox::reply::Error>(&reply->value))
        return std::unexpected(sandbox::DecodeFailure{e->code, std::move(e->message)});
    auto* b = std::get_if<sandbox::reply::Book>(&reply->value);
    // A reply that is neither an error nor a book is a decoding failure too, not an empty book.
    if (b == nullptr)
        return std::unexpected(sandbox::DecodeFailure{sandbox::UNDECODABLE, std::string(NOT_A_BOOK_TEXT)});
    return accept_worker_book(std::move(b->book));
}

}  // namespace

std::expected<sandbox::DecodedBook, sandbox::DecodeFailure> decode(std::span<const std::uint8_t> bytes, bool stored) {
    auto book = sized(decode_any(bytes, stored));
    // The sheet limit applies to both ways of opening. Only a book that passed it and was not
    // asked for as stored goes on to the recalculation, whose lack of a thread is reported as
    // INTERNAL, so that the file is not blamed.
    if (!book || stored) return book;
    // Said by its cause: the file is sound, this process short of room.
    try {
        (void)tavrinel_calc::eval::recalc_inner(book->book, {});
    } catch (const tavrinel_calc::eval::ThreadUnavailable& e) {
        return std::unexpected(sandbox::DecodeFailure{sandbox::INTERNAL, e.what()});
    }
    return book;
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

namespace {

// Shared body of the two open calls. `*out` is set to null as soon as it is known to be valid, so
// a failure reported later leaves the caller with null and not a stale handle. The path and locale
// are checked before the file is read.
int open_book(const char* path, const char* locale, TavrinelBook** out, bool stored) {
    return render::guarded([&] {
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        *out = nullptr;
        auto where = path_arg(path);
        if (!where) return render::BAD_ARGUMENT;
        std::string_view code;
        if (locale != nullptr) {
            auto text = text_arg(locale, arg::LOCALE);
            if (!text) return render::BAD_ARGUMENT;
            code = *text;
        }
        const auto& chosen = locale_of(code);
        // An owned copy of the path, used to read the file and to begin the messages of read and
        // decode failures.
        const std::string context(*where);
        auto read = saved_file::SavedFile::read(saved_file::Path(context));
        if (!read) {
            render::fail(context + ": " + read.error().text);
            return render::IO_FAILED;
        }
        auto decoded = decode(read->bytes, stored);
        if (!decoded) {
            render::fail(context + ": " + decoded.error().message);
            // The decoder's failure code is itself the status returned to the caller.
            return static_cast<int>(decoded.error().code);
        }
        // The raw bytes are dropped once decoded, so they do not take up memory beside the book
        // while it is built. The rest of the read result, `file`, moves into the book.
        read->bytes = {};
        TavrinelBook book(parts_from(std::move(*decoded), chosen, std::move(read->file)));
        // A book opened as stored starts out held: its formulas were not computed in decode().
        book.held = stored;
        // The engine learns at once which hidden rows the filters hide.
        for (std::uint32_t s = 0; s < book.workbook.sheets.size(); ++s) refresh_row_visibility(book, s);
        *out = publish(std::move(static_cast<BookParts&>(book)));
        sandbox::return_freed_memory();
        return render::OK;
    });
}

}  // namespace

extern "C" int tavrinel_book_open(const char* path, const char* locale, TavrinelBook** out) noexcept {
    return open_book(path, locale, out, false);
}

extern "C" int tavrinel_book_open_stored(const char* path, const char* locale, TavrinelBook** out) noexcept {
    return open_book(path, locale, out, true);
}
