#include "tavrinel-ffi/sandbox/handler.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-image/dispatch.h"

namespace tavrinel_ffi::sandbox {

namespace {

std::function<void()>& decode_hook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(std::span<const std::uint8_t>)>& book_decode_hook() {
    static std::function<void(std::span<const std::uint8_t>)> hook;
    return hook;
}

// Decoded bytes at 4 a pixel from which a picture is looked at twice.
constexpr std::uint64_t SUSPECT_DECODED = 67'108'863;
constexpr std::uint64_t SUSPECT_RATIO = 50;
constexpr std::uint32_t PROBE_TARGET = 2048;

// Room the text of a document takes beyond its pictures, mostly.
constexpr std::size_t TEXT_ROOM = 1 << 20;
// What a cell, its style and its number format take in a workbook reply,
// about: a cell's key, value and a short formula; a key and a plain style.
constexpr std::size_t BYTES_PER_CELL = 48;
constexpr std::size_t BYTES_PER_STYLE = 32;
constexpr std::size_t BYTES_PER_FORMAT = 16;

}  // namespace

Bytes encode_reply_of(const Reply& reply) {
    Bytes out;
    // A document's pictures are most of its reply: room for them at once
    // spares copying them through every doubling of the buffer.
    if (const auto* d = std::get_if<reply::Doc>(&reply.value)) {
        std::size_t pictures = 0;
        for (const auto& [name, media] : d->doc.document.media) pictures += media.data.size();
        out.reserve(pictures + TEXT_ROOM);
    }
    // A workbook's reply is mostly its cells and their styles, a few dozen
    // bytes each; a little too much room is never touched.
    if (const auto* b = std::get_if<reply::Book>(&reply.value)) {
        std::size_t cells = 0;
        for (const auto& sheet : b->book.book.sheets) cells += sheet.cells.size();
        out.reserve(BYTES_PER_CELL * cells + BYTES_PER_STYLE * b->book.styles.size() +
                    BYTES_PER_FORMAT * b->book.formats.size() + TEXT_ROOM);
    }
    reply.put(out);
    return out;
}

namespace {

Bytes encode_reply(Reply reply) {
    return encode_reply_of(reply);
}

Reply error_reply(DecodeFailure f) {
    return Reply{reply::Error{f.code, std::move(f.message)}};
}

// Freeing a decoded workbook or document of a large file takes a good part
// of its decoding time again, and the reply need not wait for it: it is
// freed on a thread of its own while the reply goes out. The next request
// waits for that first, so two decoded files never add up in memory.
struct Discarding {
    std::mutex mutex;
    std::thread thread;
    bool in_background = false;
};

Discarding& discarding() {
    // Never destroyed: the worker ends by `_exit`, with the thread maybe running.
    static auto* d = new Discarding;
    return *d;
}

void wait_for_discarding() {
    auto& d = discarding();
    std::lock_guard lock(d.mutex);
    if (d.thread.joinable()) d.thread.join();
}

Bytes encode_then_discard(Reply reply) {
    Bytes out = encode_reply_of(reply);
    auto& d = discarding();
    std::lock_guard lock(d.mutex);
    if (d.thread.joinable()) d.thread.join();
    if (!d.in_background) return out;
    try {
        d.thread = std::thread([gone = std::move(reply)] {});
    } catch (const std::system_error&) {
        // No thread: `reply` is freed here as it goes.
    }
    return out;
}

}  // namespace

void screen_pictures(DecodedDoc& doc) {
    for (const auto& [name, media] : doc.document.media) {
        std::optional<tavrinel_image::Result<tavrinel_image::Info>> header;
        try {
            header = tavrinel_image::info(media.data);
        } catch (...) {
            doc.failed_media.push_back(name);
            continue;
        }
        if (!*header) continue;
        std::uint64_t decoded = std::uint64_t{(*header)->width} * 4 * (*header)->height;
        std::uint64_t stored = std::max<std::uint64_t>(media.data.size(), 1);
        if (decoded > SUSPECT_DECODED && decoded >= SUSPECT_RATIO * stored) doc.suspect_media.push_back(name);
    }
}

bool probe_image(std::span<const std::uint8_t> bytes) {
    try {
        auto header = tavrinel_image::info(bytes);
        if (!header) return false;
        std::uint32_t reduction = tavrinel_image::reduction_for(*header, PROBE_TARGET, PROBE_TARGET);
        return tavrinel_image::decodes_reduced(bytes, reduction);
    } catch (...) {
        return false;
    }
}

void probe_suspects(DecodedDoc& doc, std::chrono::milliseconds budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    for (std::string& name : doc.suspect_media) {
        const auto item = doc.document.media.find(name);
        if (item == doc.document.media.end()) continue;
        if (std::chrono::steady_clock::now() >= until || !probe_image(item->second.data))
            doc.failed_media.push_back(std::move(name));
    }
    doc.suspect_media.clear();
}

void free_decoded_in_background() {
    auto& d = discarding();
    std::lock_guard lock(d.mutex);
    d.in_background = true;
}

Bytes handle(std::span<const std::uint8_t> payload) {
    wait_for_discarding();
    // The request's bytes stay in the payload, which outlives the handling.
    tavrinel_wire::Reader reader(payload);
    auto request = RequestView::take(reader);
    if (request && reader.unread() != 0) request = std::unexpected(tavrinel_wire::WireError::trailing());
    if (!request) {
        return encode_reply(Reply{
            reply::Error{UNDECODABLE, std::string(tavrinel_wire::WORKER_REQUEST_PREFIX) + request.error().display()}});
    }
    RequestView& r = *request;
    switch (r.tag) {
        case 0: {
            std::optional<std::string_view> password;
            if (r.password) password = *r.password;
            // The worker cannot tell a recovery copy; the client drops the
            // session unless its caller named one.
            if (decode_hook()) decode_hook()();
            auto doc = decode_doc(r.bytes, password, codec_kzx::Source::OwnRecoveryCopy);
            if (!doc) return encode_reply(error_reply(std::move(doc).error()));
            screen_pictures(*doc);
            probe_suspects(*doc);
            return encode_then_discard(Reply{reply::Doc{std::move(*doc)}});
        }
        case 1:
        case 4: {
            if (book_decode_hook()) book_decode_hook()(r.bytes);
            auto book = decode_book(r.bytes, r.tag == 4);
            if (!book) return encode_reply(error_reply(std::move(book).error()));
            return encode_then_discard(Reply{reply::Book{std::move(*book)}});
        }
        case 2:
            return encode_reply(Reply{reply::Image{probe_image(r.bytes)}});
        default: {
            auto job = find_job(r.name);
            if (!job) {
                return encode_reply(
                    Reply{reply::Job{std::unexpected("задание " + r.name + std::string(message::JOB_NOT_REGISTERED))}});
            }
            return encode_reply(Reply{reply::Job{(*job)(r.bytes)}});
        }
    }
}

namespace testing {
void set_decode_hook(std::function<void()> hook) {
    decode_hook() = std::move(hook);
}
void set_book_decode_hook(std::function<void(std::span<const std::uint8_t>)> hook) {
    book_decode_hook() = std::move(hook);
}
}  // namespace testing

}  // namespace tavrinel_ffi::sandbox
