#pragma once
// Writing a native package: the parts of a document, the critical ones read
// back before anything is stored, then "mimetype", the manifest and the
// parts in one ZIP.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "codec-kzx/package/error.h"
#include "codec-kzx/package/part.h"
#include "tavrinel-crypto/rng.h"
#include "tavrinel-text-model/document.h"

namespace codec_kzx {

// Every part of the package but "mimetype" and the manifest, in package
// order. (Named apart from the XML parts' namespace `codec_kzx::parts`.)
std::vector<Part> document_parts(const tavrinel_text_model::Document& document, const WriteOptions& options);

// "meta.xml" read back, "content.xml" and "comments.xml" parsed, before any
// byte is stored.
std::expected<std::vector<Part>, KzxError> checked_parts(const tavrinel_text_model::Document& document,
                                                         const WriteOptions& options);

// Fails only for a part name the ZIP format cannot hold.
std::expected<Bytes, KzxError> package(std::vector<Part> parts, const WriteOptions& options);

std::expected<Bytes, KzxError> write_kzx_checked(const tavrinel_text_model::Document& document);

// An autosave or recovery copy: the package with "session.bin" last, sealed
// when the password is not empty. Keys and nonces come from `random`, the
// operating system's generator when null.
std::expected<Bytes, KzxError> write_kzx_session(const tavrinel_text_model::Document& document,
                                                 std::span<const std::uint8_t> session, std::string_view password,
                                                 tavrinel_crypto::rng::RandomSource* random = nullptr);

}  // namespace codec_kzx
