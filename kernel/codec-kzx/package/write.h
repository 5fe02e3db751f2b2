#pragma once
// Writing a native package: the parts of a document, the critical ones read
// back before anything is stored, then "mimetype", the manifest and the
// parts in one ZIP.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "codec-kzx/package/error.h"
#include "codec-kzx/package/part.h"
#include "codec-kzx/package/xml_parts.h"
#include "tavrinel-crypto/kdf.h"
#include "tavrinel-crypto/rng.h"
#include "tavrinel-text-model/document.h"

namespace codec_kzx {

std::vector<Part> parts(const tavrinel_text_model::Document& document, const WriteOptions& options,
                        const XmlParts& xml);

// "meta.xml" read back, "content.xml" and "comments.xml" parsed, before any
// byte is stored.
std::expected<std::vector<Part>, KzxError> checked_parts(const tavrinel_text_model::Document& document,
                                                         const WriteOptions& options, const XmlParts& xml);

// Fails only for a part name the ZIP format cannot hold.
std::expected<Bytes, KzxError> package(std::vector<Part> parts, const WriteOptions& options, const XmlParts& xml);

std::expected<Bytes, KzxError> write_kzx_checked(const tavrinel_text_model::Document& document, const XmlParts& xml);

// An autosave or recovery copy: the package with "session.bin" last, sealed
// when the password is not empty.
std::expected<Bytes, KzxError> write_kzx_session(const tavrinel_text_model::Document& document,
                                                 std::span<const std::uint8_t> session, std::string_view password,
                                                 const XmlParts& xml,
                                                 tavrinel_crypto::rng::RandomSource* random = nullptr);

}  // namespace codec_kzx
