/*
 * Turns a journal record into fingerprints of its files, and those into a fixed-size byte form and
 * back. Writing and reading must keep the same layout: intent, flag byte, then the attempt if
 * there is one.
 */
#include "tavrinel-core/dictionary/snapshot.h"

#include <cstring>
#include <span>

#include "tavrinel-cipher/hashes/sha256.h"

namespace tavrinel_core::dictionary_store::journal::snapshot {

namespace {

Fingerprint read_fingerprint(std::string_view bytes, std::size_t at) {
    Fingerprint out;
    out.stamp = get_stamp(bytes, at);
    // The digest fills the last 32 of the 88 bytes, so it starts at 56, after the stamp.
    std::memcpy(out.digest.data(), bytes.data() + at + 56, out.digest.size());
    return out;
}

}  // namespace

Fingerprint Fingerprint::of(const FileSnapshot& file) {
    return Fingerprint{file.stamp, tavrinel_cipher::sha256::sha256(std::span<const std::uint8_t>(
                                       reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()))};
}

void Fingerprint::write(std::string& out) const {
    put_stamp(out, stamp);
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string Snapshot::to_wire() const {
    std::string out;
    intent.write(out);
    out.push_back(attempt ? 1 : 0);
    if (attempt) attempt->write(out);
    return out;
}

std::expected<Snapshot, Error> Snapshot::from_wire(std::string_view bytes) {
    // Must come first: with 89 or 177 bytes, the flag at offset 88 and both fixed-offset reads
    // stay in bounds.
    if (bytes.size() != SHORT_WIRE_BYTES && bytes.size() != LONG_WIRE_BYTES) return std::unexpected(invalid());
    const auto flag = static_cast<std::uint8_t>(bytes[FINGERPRINT_BYTES]);
    // Flag and length must agree, so 89 bytes with flag 1 fail, as does a flag of 2 at either
    // length.
    if (flag != (bytes.size() == LONG_WIRE_BYTES ? 1 : 0)) return std::unexpected(invalid());
    Snapshot out;
    out.intent = read_fingerprint(bytes, 0);
    if (out.intent.stamp.size > MAX_INTENT_BYTES) return std::unexpected(invalid());
    if (flag == 1) {
        // The attempt starts at 89, just past the flag, and ends at 177.
        out.attempt = read_fingerprint(bytes, SHORT_WIRE_BYTES);
        if (out.attempt->stamp.size > MAX_ATTEMPT_BYTES) return std::unexpected(invalid());
    }
    return out;
}

Snapshot of(const Record& record) {
    Snapshot out;
    out.intent = Fingerprint::of(record.intent);
    if (record.attempt) out.attempt = Fingerprint::of(*record.attempt);
    return out;
}

}  // namespace tavrinel_core::dictionary_store::journal::snapshot
