// The decoders behind a parse request: they choose the reader by the file's
// content and turn every reading error into a status code and its bilingual
// text. Run in the worker, and in the window process when there is none.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codec-kzx/package/read.h"
#include "tavrinel-ffi/sandbox/protocol.h"

namespace tavrinel_ffi::sandbox {

struct DecodeFailure {
    std::int32_t code = UNDECODABLE;
    std::string message;
    bool operator==(const DecodeFailure&) const = default;
};

namespace message {
inline constexpr std::string_view JOB_NOT_REGISTERED = " не зарегистрировано / job not registered";
inline constexpr std::string_view WRONG_PASSWORD = "неверный пароль / wrong password";
inline constexpr std::string_view ENCRYPTED = "документ зашифрован / the document is encrypted";
inline constexpr std::string_view NATIVE_CRYPTO = "неверный пароль или файл повреждён / wrong password or damaged: ";
inline constexpr std::string_view NO_SHEETS = "в книге нет листов / no sheets";
// A copy's first sentences; the check's sentence follows only when the
// reader took something in part, its notes on the lines after.
inline constexpr std::string_view OTT_NOTICE =
    "OTT открыт как новый документ из шаблона. Сохраняйте документ отдельно; исходный шаблон останется без изменений.";
inline constexpr std::string_view ODT_NOTICE =
    "ODT открыт как редактируемая копия. Сохраняйте в отдельный KZX/DOCX; для ODT используйте экспорт.";
inline constexpr std::string_view CHECK_LAYOUT = " Разметка требует сверки с оригиналом.";
}  // namespace message

// The default password of OOXML encryption, which writers use when the user
// chose none; a format constant every reader of such files knows.
inline constexpr std::string_view OOXML_DEFAULT_PASSWORD = "VelvetSweatshop";

// `source` says whether the bytes are one of this program's own recovery
// copies, the only packages whose session record is handed back.
std::expected<DecodedDoc, DecodeFailure> decode_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password, codec_kzx::Source source);

// Read and parsed, no formula computed: each pending, empty or with
// `stored` showing the value the file stores. The worker's limits bound this
// much; the recalculation comes after them, in the caller (sheet::decode).
std::expected<DecodedBook, DecodeFailure> decode_book(std::span<const std::uint8_t> bytes, bool stored = false);

}  // namespace tavrinel_ffi::sandbox
