/*
 * Gives C callers a UTF-8 text buffer behind an opaque pointer: they make one, read it, edit it
 * and free it. The registry in `handles` decides whether a pointer is usable, and `on_buffer` and
 * `buffer_value` enter the buffer through it before a member is read. Functions with a status
 * answer one of the `plain` codes, the others a bare value. NULL checks on the caller's other
 * pointers come before the handle is entered.
 */
#include "tavrinel-ffi/doc/document.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace plain = tavrinel_ffi::plain;
namespace handles = tavrinel_ffi::handles;

// The body on an entered buffer. A handle that is not live counts as NULL;
// one another thread is inside is an internal failure of the caller's
// making, answered without waiting. A panic is caught and dropped: these
// functions never write the last error. Running out of memory ends the
// process, as everywhere in the interface.
template <class Body>
int on_buffer(const TavrinelDocument* document, Body&& body) {
    try {
        handles::Entered<TavrinelDocument> in(document);
        if (in.entry() == handles::Entry::Unknown) return plain::NULL_ARGUMENT;
        if (in.entry() == handles::Entry::Busy) return plain::INTERNAL;
        return body(*in);
    } catch (const std::bad_alloc&) {
        // The exported callers are `noexcept`, so rethrowing here ends in `std::terminate`; the
        // catch-all below would otherwise turn it into INTERNAL.
        throw;
    } catch (...) {
        return plain::INTERNAL;
    }
}

// The counterpart of `on_buffer` for plain values: an unknown handle, a busy one and a throwing
// body all give `none`, so a text length of 0 does not tell an empty text from a dead handle.
template <class T, class Body>
T buffer_value(const TavrinelDocument* document, T none, Body&& body) {
    try {
        handles::Entered<TavrinelDocument> in(document);
        if (in.entry() != handles::Entry::Entered) return none;
        return body(*in);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return none;
    }
}

}  // namespace

extern "C" TavrinelDocument* tavrinel_document_new(uint32_t kind) noexcept {
    // Codes 1 to 4 and 8 pass; 0 or 5 gives NULL before anything is allocated.
    if (!plain::known_kind(kind)) return nullptr;
    try {
        auto made = std::make_unique<TavrinelDocument>(tavrinel_core::id::Uuid::v7(), kind);
        TavrinelDocument* raw = made.release();
        handles::add(raw, raw);
        return raw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

extern "C" void tavrinel_document_free(TavrinelDocument* document) noexcept {
    try {
        handles::Handle* removed = nullptr;
        handles::remove(document, TavrinelDocument::KIND, removed);
        // Deletes what the registry handed over, not the caller's pointer; with `removed` still
        // null this does nothing.
        delete static_cast<TavrinelDocument*>(removed);
    } catch (...) {
        // Freeing answers nothing.
    }
}

extern "C" int tavrinel_document_id(const TavrinelDocument* document, uint8_t* id) noexcept {
    if (id == nullptr) return plain::NULL_ARGUMENT;
    return on_buffer(document, [&](TavrinelDocument& d) {
        const auto bytes = d.id.bytes();
        std::memcpy(id, bytes.data(), bytes.size());
        return plain::OK;
    });
}

extern "C" uint32_t tavrinel_document_kind(const TavrinelDocument* document) noexcept {
    return buffer_value<std::uint32_t>(document, 0, [](TavrinelDocument& d) { return d.kind; });
}

extern "C" uint64_t tavrinel_document_text_len(const TavrinelDocument* document) noexcept {
    return buffer_value<std::uint64_t>(document, 0, [](TavrinelDocument& d) { return d.text.len; });
}

extern "C" int tavrinel_document_copy_text(const TavrinelDocument* document, uint8_t* dst, uint64_t capacity,
                                           uint64_t* length) noexcept {
    // A NULL `dst` is accepted with capacity 0, which lets a caller ask for the size first.
    if (length == nullptr || (dst == nullptr && capacity > 0)) return plain::NULL_ARGUMENT;
    return on_buffer(document, [&](TavrinelDocument& d) {
        *length = d.text.len;
        // `length` is already written, so a text of 5 bytes with room for 4 answers TOO_SMALL,
        // with 5 in `length` and nothing copied. No NUL is added on success.
        if (capacity < d.text.len) return plain::TOO_SMALL;
        std::uint64_t at = 0;
        for (const auto& piece : d.text.pieces) {
            const std::string_view bytes = d.text.piece_str(piece);
            std::memcpy(dst + at, bytes.data(), bytes.size());
            at += bytes.size();
        }
        return plain::OK;
    });
}

extern "C" int tavrinel_document_insert_text(TavrinelDocument* document, uint64_t offset, const uint8_t* data,
                                             uint64_t length) noexcept {
    if (data == nullptr && length > 0) return plain::NULL_ARGUMENT;
    return on_buffer(document, [&](TavrinelDocument& d) {
        // A length past what memory can hold cannot be valid bytes; never wrap it.
        if (length > SIZE_MAX) return plain::INVALID;
        const std::string_view text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        // Checked before the piece table is touched, so refused bytes leave the text as it was.
        if (!tavrinel_unicode::utf::valid_utf8(text)) return plain::INVALID;
        return d.text.insert(offset, text) ? plain::OK : plain::INVALID;
    });
}

extern "C" int tavrinel_document_delete_text(TavrinelDocument* document, uint64_t start, uint64_t end) noexcept {
    // The range is not checked here: a refusal by `delete_range` becomes INVALID.
    return on_buffer(document,
                     [&](TavrinelDocument& d) { return d.text.delete_range(start, end) ? plain::OK : plain::INVALID; });
}
