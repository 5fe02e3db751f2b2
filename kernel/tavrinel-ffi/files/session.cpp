/*
 * Converts a saved-file version and a text to one binary record and back. The record is a fixed
 * header, a format byte and a presence flag, then the optional version with its own optional
 * source pair, and last the text. Fields carry no tags, so the encoder and the decoder must handle
 * them in the same order. The first failure ends either direction, and no partial result is
 * returned.
 */
#include "tavrinel-ffi/files/session.h"

#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::saved_file {

namespace {

Error invalid() {
    return Error::invalid(INVALID_SESSION_TEXT);
}
Error short_record() {
    return Error::invalid(SHORT_SESSION_TEXT);
}

// Writes a four-byte little-endian length, then the bytes: "abc" becomes 03 00 00 00 61 62 63. An
// oversized text is refused before anything is appended.
std::expected<void, Error> put_text(std::string& out, std::string_view text) {
    if (text.size() > MAX_SESSION_TEXT) return std::unexpected(invalid());
    std::uint8_t size[4];
    tavrinel_base::store_le<std::uint32_t>(size, static_cast<std::uint32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(size), sizeof size);
    out.append(text);
    return {};
}

// Cursor::text refuses bytes that are not UTF-8, so such a path is refused here instead of
// producing a record that cannot be read back.
std::expected<void, Error> put_path(std::string& out, const Path& path) {
    if (!tavrinel_unicode::utf::valid_utf8(path.native())) return std::unexpected(invalid());
    return put_text(out, path.native());
}

// Reads the record front to back; pos_ must never pass the end, because the remaining size is
// computed by unsigned subtraction.
class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::expected<std::uint8_t, Error> byte() {
        if (pos_ >= bytes_.size()) return std::unexpected(short_record());
        return bytes_[pos_++];
    }
    std::expected<std::span<const std::uint8_t>, Error> exact(std::size_t n) {
        // Comparing with what is left avoids overflow in pos_ + n. With 10 bytes and pos_ at 8, a
        // request for 4 fails because only 2 remain.
        if (bytes_.size() - pos_ < n) return std::unexpected(short_record());
        auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    std::expected<std::string, Error> text() {
        TAVRINEL_LET(size_bytes, exact(4));
        std::uint32_t size = tavrinel_base::load_le32(size_bytes.data());
        // A length larger than the remainder is an invalid record, while a cut inside the four
        // length bytes is a short one. The check precedes the allocation, so a bogus length cannot
        // request a huge string.
        if (size > bytes_.size() - pos_) return std::unexpected(invalid());
        std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), size);
        pos_ += size;
        if (!tavrinel_unicode::utf::valid_utf8(out)) return std::unexpected(invalid());
        return out;
    }
    std::expected<Path, Error> path() {
        TAVRINEL_LET(out, text());
        // A relative path would depend on the current folder, and an embedded NUL would cut the
        // name short in system calls.
        if (out.empty() || out.front() != '/' || out.find('\0') != std::string::npos) {
            return std::unexpected(invalid());
        }
        return Path(std::move(out));
    }
    std::expected<bool, Error> flag() {
        TAVRINEL_LET(b, byte());
        if (b > 1) return std::unexpected(invalid());
        return b == 1;
    }
    // Unchecked: the caller must already know that n bytes are there.
    void skip(std::size_t n) { pos_ += n; }
    bool at_end() const { return pos_ == bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::expected<std::string, Error> encode_session(const std::optional<Version>& version, std::string_view text) {
    std::string out(SESSION_MAGIC, SESSION_HEADER_SIZE);  // the magic and its NUL
    out.push_back(static_cast<char>(SESSION_VERSION));
    out.push_back(version ? 1 : 0);
    if (version) {
        TAVRINEL_TRY(put_path(out, version->path));
        TAVRINEL_TRY(put_path(out, version->target));
        out.append(reinterpret_cast<const char*>(version->digest.data()), version->digest.size());
        out.push_back(version->source ? 1 : 0);
        if (version->source) {
            TAVRINEL_TRY(put_path(out, version->source->first));
            TAVRINEL_TRY(put_path(out, version->source->second));
        }
    }
    TAVRINEL_TRY(put_text(out, text));
    // The same limit as in decode_session, so a record returned here passes its size check.
    if (out.size() > MAX_SESSION_BYTES) return std::unexpected(invalid());
    return out;
}

std::expected<Session, Error> decode_session(std::span<const std::uint8_t> bytes) {
    // The size test comes first: it keeps memcmp inside the span and makes the later skip valid.
    if (bytes.size() < SESSION_HEADER_SIZE || bytes.size() > MAX_SESSION_BYTES ||
        std::memcmp(bytes.data(), SESSION_MAGIC, SESSION_HEADER_SIZE) != 0) {
        return std::unexpected(invalid());
    }
    Cursor in(bytes);
    in.skip(SESSION_HEADER_SIZE);
    TAVRINEL_LET(record_version, in.byte());
    if (record_version != SESSION_VERSION) return std::unexpected(invalid());
    TAVRINEL_LET(has_version, in.flag());
    Session session;
    if (has_version) {
        Version v;
        TAVRINEL_TRY_SET(v.path, in.path());
        TAVRINEL_TRY_SET(v.target, in.path());
        // The digest has no length prefix; its fixed size also bounds the copy below.
        TAVRINEL_LET(digest, in.exact(v.digest.size()));
        std::memcpy(v.digest.data(), digest.data(), digest.size());
        TAVRINEL_LET(has_source, in.flag());
        if (has_source) {
            TAVRINEL_LET(source_path, in.path());
            TAVRINEL_LET(source_target, in.path());
            v.source = std::pair(std::move(source_path), std::move(source_target));
        }
        session.version = std::move(v);
    }
    TAVRINEL_TRY_SET(session.text, in.text());
    // Leftover bytes after the text make the whole record invalid.
    if (!in.at_end()) return std::unexpected(invalid());
    return session;
}

}  // namespace tavrinel_ffi::saved_file
