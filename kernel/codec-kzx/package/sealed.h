#pragma once
// The password-encrypted form of a native package: an outer ZIP holding
// "mimetype", the header "encryption.xml" and "package.bin", the inner
// package as authenticated chunks.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "codec-kzx/package/error.h"
#include "codec-kzx/package/part.h"
#include "codec-kzx/package/read.h"
#include "tavrinel-crypto/kdf.h"
#include "tavrinel-crypto/rng.h"
#include "tavrinel-text-model/document.h"

namespace codec_kzx {

bool is_encrypted(std::span<const std::uint8_t> bytes);

// Keys, salts, nonces and the file id come from `random`, the operating
// system's generator when null.
std::expected<Bytes, KzxError> seal_package(std::span<const std::uint8_t> package, std::string_view password,
                                            std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                            tavrinel_crypto::rng::RandomSource* random = nullptr);

std::expected<Bytes, KzxError> write_kzx_encrypted(const tavrinel_text_model::Document& document,
                                                   const WriteOptions& options, std::string_view password,
                                                   std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                                   tavrinel_crypto::rng::RandomSource* random = nullptr);

// A plain package is read as it is; a sealed one is opened with the
// password and its inner package read.
std::expected<ReadResult, KzxError> read_kzx_session_with_password(std::span<const std::uint8_t> bytes,
                                                                   std::string_view password, Source source);

}  // namespace codec_kzx
