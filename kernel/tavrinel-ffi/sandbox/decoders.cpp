#include "tavrinel-ffi/sandbox/decoders.h"

#include "codec-kzx/package/sealed.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/offcrypto.h"

namespace tavrinel_ffi::sandbox {

namespace {

namespace docx = codec_ooxml::docx;

std::unexpected<DecodeFailure> fail(std::int32_t code, std::string message) {
    return std::unexpected(DecodeFailure{code, std::move(message)});
}

DecodedDoc plain(tavrinel_text_model::Document document) {
    DecodedDoc d;
    d.document = std::move(document);
    return d;
}

DecodedDoc native(codec_kzx::ReadResult read) {
    DecodedDoc d;
    d.document = std::move(read.document);
    d.session = std::move(read.session);
    return d;
}

std::expected<DecodedDoc, DecodeFailure> with_password(std::span<const std::uint8_t> bytes, std::string_view password,
                                                       codec_kzx::Source source) {
    if (codec_ooxml::offcrypto::is_encrypted(bytes)) {
        auto read = docx::read_docx_with_password(bytes, password);
        if (read) return plain(std::move(*read));
        if (read.error().kind == docx::DocxError::Kind::WrongPassword)
            return fail(PASSWORD, std::string(message::WRONG_PASSWORD));
        return fail(UNDECODABLE, read.error().display());
    }
    auto read = codec_kzx::read_kzx_session_with_password(bytes, password, source);
    if (read) return native(std::move(*read));
    if (read.error().kind == codec_kzx::KzxError::Kind::Crypto)
        return fail(PASSWORD, std::string(message::NATIVE_CRYPTO) + read.error().payload);
    return fail(UNDECODABLE, read.error().display());
}

std::expected<DecodedDoc, DecodeFailure> without_password(std::span<const std::uint8_t> bytes,
                                                          codec_kzx::Source source) {
    if (codec_odf::read::is_odt(bytes)) {
        auto read = codec_odf::read::read_odt(bytes);
        if (!read) return fail(UNDECODABLE, read.error().display());  // "ODT: " and the reader's text
        DecodedDoc d = plain(std::move(read->document));
        d.template_flag = read->template_;
        d.notice = std::string(read->template_ ? message::OTT_NOTICE : message::ODT_NOTICE);
        for (const auto& warning : read->warnings) d.notice += "\n" + warning;
        return d;
    }
    auto package = codec_kzx::read_kzx_session(bytes, source);
    if (package) return native(std::move(*package));
    if (package.error().kind == codec_kzx::KzxError::Kind::Encrypted)
        return fail(PASSWORD, std::string(message::ENCRYPTED));
    auto read = docx::read_docx(bytes);
    if (read) return plain(std::move(*read));
    if (read.error().kind == docx::DocxError::Kind::Encrypted) {
        auto opened = docx::read_docx_with_password(bytes, OOXML_DEFAULT_PASSWORD);
        if (opened) return plain(std::move(*opened));
        return fail(PASSWORD, std::string(message::ENCRYPTED));
    }
    return fail(UNDECODABLE, read.error().display());
}

}  // namespace

std::expected<DecodedDoc, DecodeFailure> decode_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password,
                                                    codec_kzx::Source source) {
    if (password) return with_password(bytes, *password, source);
    return without_password(bytes, source);
}

std::expected<DecodedBook, DecodeFailure> decode_book(std::span<const std::uint8_t>) {
    // The XLSX package reader and its conversion are not in the tree yet.
    return fail(UNDECODABLE, std::string(message::BOOK_NOT_YET));
}

}  // namespace tavrinel_ffi::sandbox
