#include "tavrinel-ffi/sandbox/handler.h"

#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-image/dispatch.h"

namespace tavrinel_ffi::sandbox {

namespace {

// Decoded bytes at 4 a pixel from which a picture is looked at twice.
constexpr std::uint64_t SUSPECT_DECODED = 67'108'863;
constexpr std::uint64_t SUSPECT_RATIO = 50;
constexpr std::uint32_t PROBE_TARGET = 2048;

Bytes encode_reply(Reply reply) {
    Bytes out;
    reply.put(out);
    return out;
}

Reply error_reply(DecodeFailure f) {
    return Reply{reply::Error{f.code, std::move(f.message)}};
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
        return tavrinel_image::decode_reduced(bytes, reduction).has_value();
    } catch (...) {
        return false;
    }
}

Bytes handle(std::span<const std::uint8_t> payload) {
    auto request = tavrinel_wire::decode<Request>(payload);
    if (!request) {
        return encode_reply(Reply{
            reply::Error{UNDECODABLE, std::string(tavrinel_wire::WORKER_REQUEST_PREFIX) + request.error().display()}});
    }
    return std::visit(
        [](auto& r) -> Bytes {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, request::DecodeDoc>) {
                std::optional<std::string_view> password;
                if (r.password) password = *r.password;
                // The worker cannot tell a recovery copy; the client drops the
                // session unless its caller named one.
                auto doc = decode_doc(r.bytes, password, codec_kzx::Source::OwnRecoveryCopy);
                if (!doc) return encode_reply(error_reply(std::move(doc).error()));
                screen_pictures(*doc);
                return encode_reply(Reply{reply::Doc{std::move(*doc)}});
            } else if constexpr (std::is_same_v<T, request::DecodeBook>) {
                auto book = decode_book(r.bytes);
                if (!book) return encode_reply(error_reply(std::move(book).error()));
                return encode_reply(Reply{reply::Book{std::move(*book)}});
            } else if constexpr (std::is_same_v<T, request::ProbeImage>) {
                return encode_reply(Reply{reply::Image{probe_image(r.bytes)}});
            } else {
                auto job = find_job(r.name);
                if (!job) {
                    return encode_reply(Reply{
                        reply::Job{std::unexpected("задание " + r.name + std::string(message::JOB_NOT_REGISTERED))}});
                }
                return encode_reply(Reply{reply::Job{(*job)(r.payload)}});
            }
        },
        request->value);
}

}  // namespace tavrinel_ffi::sandbox
