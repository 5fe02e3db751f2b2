/*
 * Turns a file's bytes into a decoded document or workbook, or into a failure with a status code
 * and a message. With a password, an encrypted OOXML file goes to the DOCX reader and everything
 * else to the native one; without, ODT is tested first, then the native reader is tried, then
 * DOCX. The readers' results all end up in the same document record, where only the native reader
 * fills the session. A workbook is read, converted, refused if the conversion reports something or
 * leaves no sheet, and then given its side data.
 */
#include "tavrinel-ffi/sandbox/decoders.h"

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/read.h"
#include "codec-kzx/package/sealed.h"
#include "codec-odf/package/odt_reader.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/offcrypto.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"

namespace tavrinel_ffi::sandbox {

namespace {

namespace docx = codec_ooxml::docx;

// The `std::unexpected` it returns converts to the result type of documents and of workbooks
// alike, so both paths can return it directly.
std::unexpected<DecodeFailure> fail(std::int32_t code, std::string message) {
    return std::unexpected(DecodeFailure{code, std::move(message)});
}

// The other fields keep their defaults, so a document made here carries no session.
DecodedDoc plain(tavrinel_text_model::Document document) {
    DecodedDoc d;
    d.document = std::move(document);
    return d;
}

// The reader's notices (a damaged or cut file, parts left out) are the
// document's import notice, one a line.
DecodedDoc from_docx(docx::DocxRead read) {
    DecodedDoc d = plain(std::move(read.document));
    for (const docx::Notice& n : read.notices) {
        // The line break goes between notices only: "a" and "b" give two lines with none trailing.
        if (!d.notice.empty()) d.notice += '\n';
        d.notice += n.text();
    }
    return d;
}

DecodedDoc native(codec_kzx::ReadResult read) {
    DecodedDoc d;
    d.document = std::move(read.document);
    d.session = std::move(read.session);
    return d;
}

// The reader is chosen once, by whether the bytes are an encrypted OOXML file; a failure in one is
// not retried with the other.
std::expected<DecodedDoc, DecodeFailure> with_password(std::span<const std::uint8_t> bytes, std::string_view password,
                                                       codec_kzx::Source source) {
    if (codec_ooxml::offcrypto::is_encrypted(bytes)) {
        auto read = docx::read_docx_with_password_and_notices(bytes, password);
        if (read) return from_docx(std::move(*read));
        // PASSWORD is returned only when the password itself was refused; other errors keep the
        // reader's own text under UNDECODABLE.
        if (read.error().kind == docx::DocxError::Kind::WrongPassword)
            return fail(PASSWORD, std::string(message::WRONG_PASSWORD));
        return fail(UNDECODABLE, read.error().display());
    }
    auto read = codec_kzx::read_kzx_session_with_password(bytes, password, source);
    if (read) return native(std::move(*read));
    // The native reader has one kind for a wrong password and for damaged data, so the message
    // names both and adds the reader's detail.
    if (read.error().kind == codec_kzx::KzxError::Kind::Crypto)
        return fail(PASSWORD, std::string(message::NATIVE_CRYPTO) + read.error().payload);
    return fail(UNDECODABLE, read.error().display());
}

// A package whose mimetype names the native format is refused with the
// native reader's reason; only other packages go on to the DOCX reader,
// whose "no main document part" would hide it.
bool native_package(std::span<const std::uint8_t> bytes) {
    auto archive = tavrinel_archive::zip::ZipArchive::open(bytes);
    // Bytes that do not open as a ZIP archive are not a native package, nor is an archive without
    // a mimetype; both are left to the DOCX reader.
    if (!archive) return false;
    auto type = codec_kzx::mimetype(*archive);
    return type && (*type == codec_kzx::WRITE_MIME || *type == codec_kzx::TEMPLATE_MIME);
}

std::expected<DecodedDoc, DecodeFailure> without_password(std::span<const std::uint8_t> bytes,
                                                          codec_kzx::Source source) {
    // Once the bytes are recognised as ODT, the result is final: a reading error is returned and
    // no other reader is tried.
    if (codec_odf::read::is_odt(bytes)) {
        auto read = codec_odf::read::read_odt(bytes);
        if (!read) return fail(UNDECODABLE, read.error().display());  // "ODT: " and the reader's text
        DecodedDoc d = plain(std::move(read->document));
        d.template_flag = read->template_;
        d.notice = std::string(read->template_ ? message::OTT_NOTICE : message::ODT_NOTICE);
        // With two warnings the notice is the opening sentence, the layout sentence on the same
        // line, then one line for each warning. Without warnings it is the opening sentence alone.
        if (!read->warnings.empty()) d.notice += message::CHECK_LAYOUT;
        for (const auto& warning : read->warnings) d.notice += "\n" + warning;
        return d;
    }
    auto package = codec_kzx::read_kzx_session(bytes, source);
    if (package) return native(std::move(*package));
    // Tested before the mimetype, so an encrypted native file asks for a password instead of being
    // reported as undecodable.
    if (package.error().kind == codec_kzx::KzxError::Kind::Encrypted)
        return fail(PASSWORD, std::string(message::ENCRYPTED));
    if (native_package(bytes)) return fail(UNDECODABLE, package.error().display());
    auto read = docx::read_docx_with_notices(bytes);
    if (read) return from_docx(std::move(*read));
    if (read.error().kind == docx::DocxError::Kind::Encrypted) {
        // A file encrypted with the default password opens without asking the user. If this
        // attempt fails for whatever reason, the answer is that the document is encrypted, not the
        // attempt's own error.
        auto opened = docx::read_docx_with_password_and_notices(bytes, OOXML_DEFAULT_PASSWORD);
        if (opened) return from_docx(std::move(*opened));
        return fail(PASSWORD, std::string(message::ENCRYPTED));
    }
    return fail(UNDECODABLE, read.error().display());
}

}  // namespace

std::expected<DecodedDoc, DecodeFailure> decode_doc(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password,
                                                    codec_kzx::Source source) {
    // Presence decides, not content: an empty password still takes the password path.
    if (password) return with_password(bytes, *password, source);
    return without_password(bytes, source);
}

std::expected<DecodedBook, DecodeFailure> decode_book(std::span<const std::uint8_t> bytes, bool stored) {
    namespace xlsx = tavrinel_calc_xlsx;
    auto read = xlsx::read_xlsx(bytes);
    if (!read) return fail(UNDECODABLE, read.error().message);
    // A formula the engine would not take as stored would change on the
    // next save, so the book is refused whole rather than opened altered.
    auto converted = xlsx::to_workbook_diagnosed(*read, stored ? xlsx::Pending::Stored : xlsx::Pending::Empty);
    if (!converted.report.empty()) return fail(UNDECODABLE, converted.report.display());
    if (converted.workbook.sheets.empty()) return fail(UNDECODABLE, std::string(message::NO_SHEETS));
    DecodedBook d;
    d.book = std::move(converted.workbook);

    // Formats and styles are collected while `read` is still whole; the lines below move its parts
    // out.
    for (const auto& [key, code] : xlsx::cell_formats(*read)) d.formats[{key.sheet, key.row, key.col}] = code;
    for (const auto& [key, style] : xlsx::cell_style_map(*read)) d.styles[{key.sheet, key.row, key.col}] = style;
    d.default_font = std::move(read->default_font);
    for (auto& sheet : read->sheets) d.layouts.push_back(std::move(sheet.layout));
    // Without a theme part the field stays unset, which is distinct from an empty theme.
    if (read->theme_xml) d.theme = std::make_shared<const tavrinel_wire::Bytes>(std::move(*read->theme_xml));
    for (auto& p : read->pivot_caches) d.pivot_caches.emplace_back(std::move(p.cache_id), std::move(p.part));
    for (auto& p : read->doc_props) d.property_parts.emplace_back(std::move(p.kind), std::move(p.bytes));
    if (read->xml_maps) d.drawing = read->xml_maps;
    d.passthrough = std::make_shared<const xlsx::compat::Passthrough>(std::move(read->passthrough));
    d.notices = std::make_shared<const std::vector<xlsx::compat::Notice>>(std::move(read->notices));
    return d;
}

}  // namespace tavrinel_ffi::sandbox
