// Creating, opening, saving and exporting text documents, recovery
// snapshots and the document properties.
#include "tavrinel-ffi/doc/open_save.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "codec-kzx/package/read.h"
#include "codec-kzx/package/sealed.h"
#include "codec-kzx/package/write.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-odf/report/export_warnings.h"
#include "codec-ooxml/docx_write/losses.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/offcrypto.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-core/profile.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/cancel.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-image/dispatch.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-text-model/builtin.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::doc {

namespace {

std::function<std::int64_t()>& clock_hook() {
    static std::function<std::int64_t()> clock;
    return clock;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_separator(char c) {
    return c == '_' || c == '-';
}

constexpr std::array<std::string_view, 15> LETTER_REGIONS = {"US", "CA", "MX", "PH", "CL", "CO", "VE", "PR",
                                                             "GT", "CR", "PA", "DO", "SV", "NI", "BO"};

}  // namespace

tavrinel_text_model::SectionProps page_for_locale(std::string_view locale) {
    std::size_t cut = 0;
    while (cut < locale.size() && !is_separator(locale[cut])) ++cut;
    std::string language;
    for (std::size_t i = 0; i < cut; ++i) language += ascii_lower(locale[i]);
    std::optional<std::string> region;
    for (std::size_t at = cut; at < locale.size() && !region;) {
        const std::size_t start = at + 1;
        std::size_t end = start;
        while (end < locale.size() && !is_separator(locale[end])) ++end;
        if (end - start == 2 && ascii_letter(locale[start]) && ascii_letter(locale[start + 1]))
            region = std::string{ascii_upper(locale[start]), ascii_upper(locale[start + 1])};
        at = end;
    }
    if (!region && language == "en") region = "US";

    tavrinel_text_model::SectionProps page;
    const bool letter =
        region && std::find(LETTER_REGIONS.begin(), LETTER_REGIONS.end(), *region) != LETTER_REGIONS.end();
    if (letter) return page;
    page.page_width = tavrinel_text_model::Length{7560310};
    page.page_height = tavrinel_text_model::Length{10692130};
    if (language == "ru") {
        page.margin_top = tavrinel_text_model::Length{720090};
        page.margin_right = tavrinel_text_model::Length{539750};
        page.margin_bottom = tavrinel_text_model::Length{720090};
        page.margin_left = tavrinel_text_model::Length{1080135};
    }
    return page;
}

bool in_recovery_folder(const std::filesystem::path& path) {
    const auto folder = tavrinel_core::profile::profile_dir() / tavrinel_core::profile::RECOVERY_FOLDER;
    auto file = saved_file::target(path);
    auto store = saved_file::target(folder);
    if (!file || !store) return false;
    const std::filesystem::path inside = file->lexically_normal(), root = store->lexically_normal();
    auto f = inside.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // a trailing "/" of the folder
        if (f == inside.end() || *f != *r) return false;
    }
    return f != inside.end();
}

tavrinel_render::pdf::Date today() {
    std::int64_t seconds = 0;
    if (clock_hook()) {
        seconds = clock_hook()();
    } else {
        struct timespec now {};
        if (::clock_gettime(CLOCK_REALTIME, &now) == 0) seconds = now.tv_sec;
    }
    if (seconds < 0) seconds = 0;
    const std::chrono::sys_days day{std::chrono::days{seconds / 86400}};
    const std::chrono::year_month_day ymd{day};
    return {static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
            static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month())),
            static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()))};
}

namespace testing {
void set_clock(std::function<std::int64_t()> clock) {
    clock_hook() = std::move(clock);
}
}  // namespace testing

}  // namespace tavrinel_ffi::doc

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
namespace sandbox = tavrinel_ffi::sandbox;
namespace saved_file = tavrinel_ffi::saved_file;
namespace rs = tavrinel_ffi::recovery_snapshot;
namespace cancel = tavrinel_ffi::cancel;
namespace props = tavrinel_text_model::properties;
using saved_file::SavedFile;

using Bytes = std::span<const std::uint8_t>;

Bytes bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

int bad(const char* text) {
    render::fail(text);
    return render::BAD_ARGUMENT;
}

// A file path, or a password worded as one: NULL and text that is not UTF-8.
bool path_ok(const char* path) {
    if (path == nullptr) {
        render::fail(rs::NULL_PATH_TEXT);
        return false;
    }
    if (!tavrinel_unicode::utf::valid_utf8(path)) {
        render::fail(rs::PATH_NOT_UTF8_TEXT);
        return false;
    }
    return true;
}

// A password that may be NULL (none) and must otherwise be UTF-8.
bool optional_password_ok(const char* password) {
    if (password == nullptr || tavrinel_unicode::utf::valid_utf8(password)) return true;
    render::fail(rs::PATH_NOT_UTF8_TEXT);
    return false;
}

int failed(std::string text, int status) {
    render::fail(std::move(text));
    return status;
}

std::string in_context(std::string_view path, std::string_view text) {
    std::string out(path);
    out += ": ";
    out += text;
    return out;
}

codec_kzx::Source source_of(const char* path) {
    return doc::in_recovery_folder(path) ? codec_kzx::Source::OwnRecoveryCopy : codec_kzx::Source::Opened;
}

// What an open puts into the handle besides the document.
struct Opening {
    SavedFile version;
    std::string notice;
    bool text_template = false;
    std::vector<std::string> failed_media;
};

int finish_open(tavrinel_text_model::Document document, Opening opening, TavrinelDoc** out) {
    auto made = render::make_doc(std::move(document));
    if (!made) return made.error();
    TavrinelDoc& d = **made;
    d.version = std::move(opening.version);
    d.import_notice = std::move(opening.notice);
    d.text_template = opening.text_template;
    for (const std::string& name : opening.failed_media) d.render_cache.images.quarantine(name);
    *out = render::publish(std::move(*made));
    return render::OK;
}

static_assert(sandbox::CANCELLED == render::CANCELLED);

int open_document_checked(const char* path, bool as_template, const std::uint8_t* digest, TavrinelDoc** out,
                          const tavrinel_base::CancelToken& stop = {}) {
    if (!path_ok(path)) return render::BAD_ARGUMENT;
    auto opened = SavedFile::read(path);
    if (!opened) return failed(in_context(path, opened.error().text), render::IO_FAILED);
    if (digest != nullptr) {
        const auto sum = tavrinel_cipher::sha256::sha256(opened->bytes);
        if (std::memcmp(sum.data(), digest, sum.size()) != 0)
            return failed(doc::TEMPLATE_CHANGED_TEXT, render::CONFLICT);
    }
    auto decoded = sandbox::doc(opened->bytes, std::nullopt, source_of(path), stop);
    if (!decoded && decoded.error().code == sandbox::CANCELLED)
        return failed(cancel::CANCELLED_TEXT, render::CANCELLED);
    if (!decoded) return failed(in_context(path, decoded.error().message), decoded.error().code);

    Opening opening{opened->file, std::move(decoded->notice), false, std::move(decoded->failed_media)};
    if (decoded->template_flag) {
        if (auto p = opening.version.protect_source(); !p) return failed(p.error().text, render::IO_FAILED);
    }
    opening.text_template = decoded->template_flag.value_or(false) || as_template;
    if (as_template) {
        if (auto p = opening.version.protect_source(); !p) return failed(p.error().text, render::IO_FAILED);
    } else if (decoded->session) {
        auto restored = SavedFile::from_session(*decoded->session);
        if (!restored) return failed(in_context(path, restored.error().text), render::REFUSED);
        opening.version = std::move(restored->first);
        opening.notice = std::move(restored->second);
    }
    const int status = finish_open(std::move(decoded->document), std::move(opening), out);
    sandbox::return_freed_memory();
    return status;
}

template <class Body>
int with_out(TavrinelDoc** out, Body&& body) {
    return render::guarded([&] {
        if (out == nullptr) return bad(doc::NULL_OUT_TEXT);
        *out = nullptr;
        return body();
    });
}

int saved(const char* path, const std::expected<void, tavrinel_ffi::saved_file::Error>& result) {
    return saved_file::status(path, result);
}

int save_kzx(const TavrinelDoc* handle, const char* path, const char* password, bool recovery) {
    return doc::doc_call(handle, [&](TavrinelDoc& d) {
        if (!path_ok(path) || !optional_password_ok(password)) return render::BAD_ARGUMENT;
        const std::string_view secret = password == nullptr ? std::string_view() : std::string_view(password);
        if (recovery) {
            auto session = d.version.session(d.import_notice);
            if (!session) return failed(session.error().text, render::IO_FAILED);
            auto package = codec_kzx::write_kzx_session(d.editor.doc, bytes_of(*session), secret);
            if (!package) return failed(package.error().display(), render::REFUSED);
            return saved(path, SavedFile::write_copy(path, *package));
        }
        if (!secret.empty()) {
            auto package =
                codec_kzx::write_kzx_encrypted(d.editor.doc, codec_kzx::WriteOptions{}, secret, std::nullopt);
            if (!package) return failed(package.error().debug(), render::REFUSED);
            return saved(path, d.version.write_inner(path, *package, true));
        }
        const codec_kzx::WriteOptions options{};
        auto parts = codec_kzx::checked_parts(d.editor.doc, options);
        if (!parts) return failed(parts.error().display(), render::REFUSED);
        auto package = codec_kzx::package(std::move(*parts), options);
        if (!package) return failed(package.error().display(), render::REFUSED);
        return saved(path, d.version.write_inner(path, *package, true));
    });
}

int save_odf(const TavrinelDoc* handle, const char* path, const char* mimetype) {
    return doc::doc_call(handle, [&](TavrinelDoc& d) {
        if (!path_ok(path)) return render::BAD_ARGUMENT;
        const auto package = codec_odf::write::write_text_package_checked(d.editor.doc, mimetype);
        if (!package) return failed(package.error().display(), render::REFUSED);
        return saved(path, d.version.write_export(path, *package));
    });
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::uint8_t format_code(const props::DocumentProperties& p) {
    if (!p.source_format || !p.source || p.source->empty()) return 0;
    switch (*p.source_format) {
        case props::PropertySource::Odf:
            return 1;
        case props::PropertySource::Kzx:
            return 2;
        case props::PropertySource::Docx:
            return 3;
        case props::PropertySource::DocxParts:
            return 4;
    }
    return 0;
}

constexpr props::PropertySource SOURCES[] = {props::PropertySource::Odf, props::PropertySource::Kzx,
                                             props::PropertySource::Docx, props::PropertySource::DocxParts};

}  // namespace

extern "C" int tavrinel_doc_new_locale(const char* locale, TavrinelDoc** out) noexcept {
    return render::guarded([&] {
        if (out == nullptr) return bad(doc::NULL_OUT_TEXT);
        if (locale == nullptr || *locale == '\0') return tavrinel_doc_new(out);
        const std::string_view text(locale);
        if (!tavrinel_unicode::utf::valid_utf8(text)) return bad(doc::LOCALE_NOT_UTF8_TEXT);
        tavrinel_text_model::Document document;
        document.styles = tavrinel_text_model::builtin::new_document_styles(text);
        tavrinel_text_model::Section section;
        section.props = doc::page_for_locale(text);
        document.sections.push_back(std::move(section));
        auto made = render::make_doc(std::move(document));
        if (!made) return made.error();
        *out = render::publish(std::move(*made));
        return render::OK;
    });
}

extern "C" int tavrinel_doc_open(const char* path, TavrinelDoc** out) noexcept {
    return with_out(out, [&] { return open_document_checked(path, false, nullptr, out); });
}

extern "C" int tavrinel_doc_open_from_template(const char* path, TavrinelDoc** out) noexcept {
    return with_out(out, [&] { return open_document_checked(path, true, nullptr, out); });
}

extern "C" int tavrinel_doc_open_from_template_verified(const char* path, const uint8_t* sha256,
                                                        TavrinelDoc** out) noexcept {
    return with_out(out, [&] {
        if (sha256 == nullptr) return bad(doc::NULL_DIGEST_TEXT);
        return open_document_checked(path, true, sha256, out);
    });
}

extern "C" int tavrinel_doc_open_cancellable(const char* path, const TavrinelCancelToken* token,
                                             TavrinelDoc** out) noexcept {
    return with_out(out, [&] {
        if (token == nullptr) return bad(doc::NULL_TOKEN_TEXT);
        return open_document_checked(path, false, nullptr, out, token->share());
    });
}

extern "C" int tavrinel_doc_open_with_password(const char* path, const char* password, TavrinelDoc** out) noexcept {
    return with_out(out, [&] {
        // Both checks run; the last failure's text stays.
        const bool path_good = path_ok(path);
        const bool password_good = path_ok(password);
        if (!path_good || !password_good) return render::BAD_ARGUMENT;
        auto opened = SavedFile::read(path);
        if (!opened) return failed(in_context(path, opened.error().text), render::IO_FAILED);
        auto decoded = sandbox::doc(opened->bytes, std::string_view(password), source_of(path));
        if (!decoded) return failed(in_context(path, decoded.error().message), decoded.error().code);
        Opening opening{opened->file, std::string(), false, std::move(decoded->failed_media)};
        if (decoded->session) {
            auto restored = SavedFile::from_session(*decoded->session);
            if (!restored) return failed(in_context(path, restored.error().text), render::REFUSED);
            opening.version = std::move(restored->first);
            opening.notice = std::move(restored->second);
        }
        return finish_open(std::move(decoded->document), std::move(opening), out);
    });
}

extern "C" int tavrinel_doc_save_kzx(const TavrinelDoc* doc, const char* path, const char* password) noexcept {
    return save_kzx(doc, path, password, false);
}

extern "C" int tavrinel_doc_save_recovery_kzx(const TavrinelDoc* doc, const char* path, const char* password) noexcept {
    return save_kzx(doc, path, password, true);
}

extern "C" int tavrinel_doc_save_docx(const TavrinelDoc* doc, const char* path) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!path_ok(path)) return render::BAD_ARGUMENT;
        auto package = codec_ooxml::docx_write::write_docx_checked(d.editor.doc);
        if (!package) return failed(package.error(), render::REFUSED);
        return saved(path, d.version.write_inner(path, *package, true));
    });
}

extern "C" int tavrinel_doc_save_docx_with_password(const TavrinelDoc* doc, const char* path,
                                                    const char* password) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        const bool path_good = path_ok(path);
        const bool password_good = path_ok(password);
        if (!path_good || !password_good) return render::BAD_ARGUMENT;
        if (*password == '\0') return bad(doc::EMPTY_PASSWORD_TEXT);
        auto package = codec_ooxml::docx_write::write_docx_checked(d.editor.doc);
        if (!package) return failed(package.error(), render::REFUSED);
        auto sealed = codec_ooxml::offcrypto::encrypt(*package, password);
        if (!sealed) return failed(sealed.error().display(), render::REFUSED);
        return saved(path, d.version.write_inner(path, *sealed, true));
    });
}

extern "C" int tavrinel_doc_save_odt(const TavrinelDoc* doc, const char* path) noexcept {
    return save_odf(doc, path, doc::ODT_MIMETYPE);
}

extern "C" int tavrinel_doc_save_ott(const TavrinelDoc* doc, const char* path) noexcept {
    return save_odf(doc, path, doc::OTT_MIMETYPE);
}

extern "C" int tavrinel_doc_export_pdf(TavrinelDoc* doc, const char* path) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!path_ok(path)) return render::BAD_ARGUMENT;
        const auto& store = tavrinel_layout::font::shared_store();
        if (!store) return failed(doc::FONTS_UNAVAILABLE_TEXT, render::IO_FAILED);
        tavrinel_render::pdf::PdfOptions options;
        if (const auto& values = d.editor.doc.properties.values; values && values->title)
            options.title = *values->title;
        options.date = doc::today();
        auto exported = tavrinel_render::pdf::export_pdf(*store, d.editor.doc.media, d.pages(), options);
        if (!exported) return failed("PDF: " + std::string(exported.error().display()), render::REFUSED);
        const int status = saved(path, d.version.write_export(path, exported->bytes));
        // The user learns which pictures the file lacks, even when it could not be written.
        for (const std::string& name : exported->left_out) {
            const std::string line = doc::LEFT_OUT_TEXT + name;
            if (d.import_notice.find(line) != std::string::npos) continue;
            if (!d.import_notice.empty()) d.import_notice += '\n';
            d.import_notice += line;
        }
        return status;
    });
}

extern "C" int tavrinel_doc_recovery_snapshot(const TavrinelDoc* doc, TavrinelRecoverySnapshot** out) noexcept {
    return render::guarded([&] {
        if (out == nullptr) return bad(doc::NULL_OUT_TEXT);
        *out = nullptr;
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            auto session = d.version.session(d.import_notice);
            if (!session) return failed(session.error().text, render::IO_FAILED);
            *out = rs::make(d.editor.doc, std::move(*session));
            return render::OK;
        });
    });
}

extern "C" int tavrinel_doc_import_warnings(const TavrinelDoc* doc, char* dst, size_t capacity,
                                            size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) { return doc::write_text(d.import_notice, dst, capacity, length); });
}

extern "C" int tavrinel_doc_undrawn_pictures(const TavrinelDoc* doc, char* dst, size_t capacity,
                                             size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        std::vector<std::string> names;
        // Headers only: the decoders themselves never run here.
        for (const auto& [name, media] : d.editor.doc.media)
            if (!tavrinel_image::info(media.data)) names.push_back(name);
        return doc::write_text(joined(names), dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_odt_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        return doc::write_text(joined(codec_odf::report::export_warnings(d.editor.doc)), dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_docx_warnings(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        return doc::write_text(joined(codec_ooxml::docx_write::losses(d.editor.doc)), dst, capacity, length);
    });
}

extern "C" bool tavrinel_doc_is_text_template(const TavrinelDoc* doc) noexcept {
    return doc::doc_value(doc, false, [](TavrinelDoc& d) { return d.text_template; });
}

extern "C" uint8_t tavrinel_doc_properties_format(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint8_t>(doc, 0, [](TavrinelDoc& d) { return format_code(d.editor.doc.properties); });
}

extern "C" int tavrinel_doc_properties_xml(const TavrinelDoc* doc, char* dst, size_t capacity,
                                           size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (length == nullptr || (dst == nullptr && capacity > 0)) return bad(doc::PROPERTY_NULL_OUT_TEXT);
        const auto& p = d.editor.doc.properties;
        if (format_code(p) == 0) {
            *length = 0;
            return render::OK;
        }
        *length = p.source->size();
        if (capacity < p.source->size()) return bad(doc::PROPERTY_SMALL_TEXT);
        std::memcpy(dst, p.source->data(), p.source->size());
        return render::OK;
    });
}

extern "C" int tavrinel_doc_set_properties_xml(TavrinelDoc* doc, uint32_t format, const uint8_t* xml,
                                               size_t length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        props::DocumentProperties next;
        if (format == 0 && length == 0) {
            // Cleared: nothing stored, empty values.
        } else if (format == 0 || format > 4) {
            return bad(doc::PROPERTY_FORMAT_TEXT);
        } else {
            if (length > doc::MAX_PROPERTY_XML) return bad(doc::PROPERTY_TOO_LARGE_TEXT);
            if (length == 0) return failed(doc::PROPERTY_MISSING_TEXT, render::REFUSED);
            if (xml == nullptr) return bad(doc::PROPERTY_NULL_XML_TEXT);
            auto parsed = props::DocumentProperties::from_xml(
                SOURCES[format - 1], std::string_view(reinterpret_cast<const char*>(xml), length));
            if (!parsed) return failed(parsed.error().display(), render::REFUSED);
            next = std::move(*parsed);
        }
        // Built aside, so the handle keeps its editor whatever fails.
        tavrinel_edit::editor::Editor copy = d.editor;
        doc::testing::hook("step");
        auto changed = copy.set_document_properties(std::move(next));
        if (!changed) return doc::editor_failure(changed.error(), true);
        if (!*changed) return render::OK;
        return d.commit_editor(std::move(copy)) ? render::OK : render::IO_FAILED;
    });
}
