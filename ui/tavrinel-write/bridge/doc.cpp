/*
 * Wraps the kernel's C document calls in C++ types: strings go over as terminated copies or as
 * pointer and length, setups are copied into kernel records, and the integer status comes back as
 * a Result. A successful opening call yields a raw handle that KernelDoc then owns and frees once.
 * A call that breaks a kernel invariant sets broken_ on the document, and when a LockedDoc::Guard
 * is released it turns that mark, a poison() or an unwinding exception into poisoned_, after which
 * lock() refuses. KernelDoc does no locking of its own, so a document shared between threads must
 * be reached through a guard.
 */
#include "tavrinel-write/bridge/doc.h"

#include <cstring>
#include <typeinfo>

#include "tavrinel-base/try.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::kernel {

namespace {

// The kernel's "an invariant broke inside" status.
constexpr int PANIC = -5;
// Only open_checked tells this status apart. In the other calls it comes back as an ordinary
// kernel error.
constexpr int PASSWORD = -6;
// One picture of more pixels than this (a gibibyte of RGBA) is refused
// before anything is allocated: no page view needs it.
constexpr std::uint64_t MAX_RENDER_PIXELS = std::uint64_t{1} << 28;
// Shared by the pixel limit, a pixmap that could not be built from its bytes, and a strip count
// that does not fit the picture.
constexpr char TOO_LARGE_TEXT[] = "слишком большое изображение страницы / page picture too large";

// The kernel's handle-making calls: success needs both a 0 and a handle.
template <class F>
Result<TavrinelDoc*> made(F&& make) {
    // Starts as null so that a 0 status without a handle can be recognised and treated as a
    // failure.
    TavrinelDoc* handle = nullptr;
    const int rc = make(&handle);
    if (rc == 0 && handle) return handle;
    Error error = kernel_error();
    // A failing call may still have filled in a handle, and nobody else would free it. The error
    // is read first, so the free call cannot come between the failure and its message.
    if (handle) tavrinel_doc_free(handle);
    return std::unexpected(std::move(error));
}

// The pointer borrows from the argument, so the optional must outlive the kernel call. Null stands
// for "not given", which keeps it distinct from a given but empty string.
const char* optional_text(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

}  // namespace

// The source is left with a null handle, so its destructor frees nothing and the handle has one
// owner. The broken mark travels with the handle, since it describes the kernel's state and not
// the wrapper's.
KernelDoc::KernelDoc(KernelDoc&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), broken_(other.broken_) {}

// The old handle is freed before the new one is taken over. Without the self check, a
// self-assignment would free the handle and then store the same dead pointer again.
KernelDoc& KernelDoc::operator=(KernelDoc&& other) noexcept {
    if (this != &other) {
        if (handle_) tavrinel_doc_free(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        broken_ = other.broken_;
    }
    return *this;
}

KernelDoc::~KernelDoc() {
    if (handle_) tavrinel_doc_free(handle_);
}

// Const methods such as save_docx and render pass through here too, which is why broken_ is
// mutable. Only -5 sets the mark, and a later success does not clear it; any other failure leaves
// the document usable behind its lock.
Result<void> KernelDoc::status(int rc) const {
    if (rc == 0) return {};
    if (rc == PANIC) broken_ = true;
    return std::unexpected(kernel_error());
}

// The converted text is kept in a named local because the kernel receives a bare pointer into it,
// which has to stay valid until the call returns. A string that cannot be converted is reported
// before the kernel is called.
Result<KernelDoc> KernelDoc::new_locale(std::string_view locale) {
    TAVRINEL_LET(text, cstr(locale));
    TAVRINEL_LET(handle, made([&](TavrinelDoc** out) { return call(tavrinel_doc_new_locale, text.c_str(), out); }));
    return KernelDoc(handle);
}

// A file that wants a password fails here like any other; a caller that means to ask for one needs
// open_checked.
Result<KernelDoc> KernelDoc::open(const std::filesystem::path& path) {
    TAVRINEL_LET(text, path_text(path));
    TAVRINEL_LET(handle, made([&](TavrinelDoc** out) { return call(tavrinel_doc_open, text.c_str(), out); }));
    return KernelDoc(handle);
}

// Whether a password was given, not what it contains, picks the kernel call: nullopt uses the
// plain open, while any present string, even an empty one, goes to the password call. Path and
// password conversion failures come back as Failed without reaching the kernel.
OpenOutcome KernelDoc::open_checked(const std::filesystem::path& path, const std::optional<std::string>& password) {
    const auto text = path_text(path);
    if (!text) return Failed{text.error()};
    std::optional<std::string> secret;
    if (password) {
        auto copy = cstr(*password);
        if (!copy) return Failed{copy.error()};
        // The converted copy is moved into a variable of the outer scope, because its c_str() is
        // used after this block ends.
        secret = std::move(*copy);
    }
    TavrinelDoc* handle = nullptr;
    const int rc = secret ? call(tavrinel_doc_open_with_password, text->c_str(), secret->c_str(), &handle)
                          : call(tavrinel_doc_open, text->c_str(), &handle);
    if (rc == 0 && handle) return Opened{KernelDoc(handle)};
    if (handle) tavrinel_doc_free(handle);
    // Tested whether or not a password was passed, so both a first attempt without one and a retry
    // with a wrong one lead the caller back to asking.
    if (rc == PASSWORD) return NeedsPassword{};
    return Failed{kernel_error()};
}

Result<KernelDoc> KernelDoc::open_template_checked(const std::filesystem::path& path,
                                                   const std::optional<std::array<std::uint8_t, 32>>& digest) {
    // Binding to std::string needs a platform whose native paths are narrow strings, as on POSIX.
    // The raw bytes are checked as UTF-8 here, so a bad name gets the template's own message and
    // Kind::Path.
    const std::string& bytes = path.native();
    if (!tavrinel_unicode::utf::valid_utf8(bytes))
        return std::unexpected(Error{Error::Kind::Path, TEMPLATE_NOT_UTF8_TEXT});
    TAVRINEL_LET(text, cstr(bytes));
    TAVRINEL_LET(handle, made([&](TavrinelDoc** out) {
                     // Only the verified call takes the digest, as a bare pointer with no length;
                     // the array type fixes it at 32 bytes. Without a digest the template is
                     // opened unchecked.
                     return digest ? call(tavrinel_doc_open_from_template_verified, text.c_str(), digest->data(), out)
                                   : call(tavrinel_doc_open_from_template, text.c_str(), out);
                 }));
    return KernelDoc(handle);
}

Result<void> KernelDoc::save_kzx(const std::filesystem::path& path, const std::optional<std::string>& password) const {
    TAVRINEL_LET(text, path_text(path));
    // The kernel gets a non-null password pointer in either case, because a missing password is
    // replaced by a string and not by null.
    TAVRINEL_LET(secret, cstr(password.value_or("")));
    return status(call(tavrinel_doc_save_kzx, handle_, text.c_str(), secret.c_str()));
}

Result<void> KernelDoc::save_recovery_kzx(const std::filesystem::path& path,
                                          const std::optional<std::string>& password) const {
    TAVRINEL_LET(text, path_text(path));
    TAVRINEL_LET(secret, cstr(password.value_or("")));
    return status(call(tavrinel_doc_save_recovery_kzx, handle_, text.c_str(), secret.c_str()));
}

Result<void> KernelDoc::save_docx(const std::filesystem::path& path) const {
    TAVRINEL_LET(text, path_text(path));
    return status(call(tavrinel_doc_save_docx, handle_, text.c_str()));
}

Result<void> KernelDoc::save_docx_with_password(const std::filesystem::path& path, std::string_view password) const {
    TAVRINEL_LET(text, path_text(path));
    TAVRINEL_LET(secret, cstr(password));
    return status(call(tavrinel_doc_save_docx_with_password, handle_, text.c_str(), secret.c_str()));
}

Result<void> KernelDoc::export_odt(const std::filesystem::path& path) const {
    TAVRINEL_LET(text, path_text(path));
    return status(call(tavrinel_doc_save_odt, handle_, text.c_str()));
}

Result<void> KernelDoc::export_ott(const std::filesystem::path& path) const {
    TAVRINEL_LET(text, path_text(path));
    return status(call(tavrinel_doc_save_ott, handle_, text.c_str()));
}

Result<void> KernelDoc::export_pdf(const std::filesystem::path& path) {
    TAVRINEL_LET(text, path_text(path));
    return status(call(tavrinel_doc_export_pdf, handle_, text.c_str()));
}

// Allocates the whole picture, lets the kernel draw into it, then hands the same bytes to the
// pixmap without copying them. If the call fails, the buffer is dropped and no partly drawn
// picture gets out.
Result<Pixmap> KernelDoc::render(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height) const {
    // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits and pass the limit, but
    // here it gives 2^32 and is refused.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // The limit itself is allowed: 16384 × 16384 is exactly 2^28 pixels, a buffer of one gibibyte.
    if (pixels > MAX_RENDER_PIXELS) return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pixels) * 4, 0);
    // The stride is in bytes, four to a pixel with no padding between rows, which is the layout
    // the buffer was sized for. With at least one row, the limit keeps width at 2^28 or less, so
    // width * 4 fits in 32 bits.
    TAVRINEL_TRY(status(call(tavrinel_doc_render_page, handle_, page, zoom, bytes.data(), width * 4, width, height)));
    auto pixmap = Pixmap::from_vec(std::move(bytes), width, height);
    if (!pixmap) return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    return std::move(*pixmap);
}

// render_band and strip_prints size their buffers from these constants while the kernel fills them
// by its own. A difference would make the two disagree about the memory, so it stops the build.
static_assert(BAND_ROWS == TAVRINEL_BAND_ROWS);
static_assert(STRIP_ROWS == TAVRINEL_STRIP_ROWS);

Result<Pixmap> KernelDoc::render_band(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t band) const {
    // The limit applies to the whole picture and not to the band, so a band is refused for exactly
    // the sizes that render refuses.
    if (std::uint64_t{width} * height > MAX_RENDER_PIXELS)
        return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    // In 64 bits because band * 256 no longer fits in 32 bits from band 2^24 on, and a wrapped
    // value would look like a row near the top.
    const std::uint64_t top = std::uint64_t{band} * BAND_ROWS;
    // The last band is cut to the rows left. For height 600, bands 0 and 1 have 256 rows and band
    // 2 has 600 - 512 = 88. Band 3 would start at 768, past the end; it gets a buffer of one row
    // and the kernel's status decides the outcome.
    const auto rows = static_cast<std::uint32_t>(top < height ? std::min<std::uint64_t>(BAND_ROWS, height - top) : 1);
    std::vector<std::uint8_t> bytes(std::size_t{width} * rows * 4);
    TAVRINEL_TRY(
        status(call(tavrinel_doc_render_band, handle_, page, zoom, width, height, band, bytes.data(), width * 4)));
    auto pixmap = Pixmap::from_vec(std::move(bytes), width, rows);
    if (!pixmap) return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    return std::move(*pixmap);
}

Result<std::vector<std::uint64_t>> KernelDoc::strip_prints(std::uint32_t page, float zoom, std::uint32_t width,
                                                           std::uint32_t height) const {
    if (std::uint64_t{width} * height > MAX_RENDER_PIXELS)
        return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    // Rounds up so that a short last strip has a print too: height 600 gives 607 / 8 = 75 strips,
    // 601 gives 608 / 8 = 76. The sum is made in size_t so that a large height does not wrap on
    // 64-bit systems.
    std::vector<std::uint64_t> prints((std::size_t{height} + STRIP_ROWS - 1) / STRIP_ROWS);
    std::size_t count = 0;
    TAVRINEL_TRY(status(
        call(tavrinel_doc_strip_prints, handle_, page, zoom, width, height, prints.data(), prints.size(), &count)));
    // Entry i has to be the print of strip i, so a differing count is an error and the list is
    // neither trimmed nor padded.
    if (count != prints.size()) return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    return prints;
}

Result<Pixmap> KernelDoc::render_rows(std::uint32_t page, float zoom, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t top, std::uint32_t rows) const {
    if (std::uint64_t{width} * height > MAX_RENDER_PIXELS)
        return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    // Sized for the requested rows only, while width and height in the call still describe the
    // whole picture; top counts rows from that picture's top, so the drawn row top lands at the
    // start of the buffer.
    std::vector<std::uint8_t> bytes(std::size_t{width} * rows * 4);
    TAVRINEL_TRY(
        status(call(tavrinel_doc_render_rows, handle_, page, zoom, width, height, top, rows, bytes.data(), width * 4)));
    auto pixmap = Pixmap::from_vec(std::move(bytes), width, rows);
    if (!pixmap) return std::unexpected(Error{Error::Kind::Kernel, TOO_LARGE_TEXT});
    return std::move(*pixmap);
}

// Does not go through status(), because a 0 status with a null snapshot must count as a failure as
// well. On success the returned RecoverySnapshot takes over the raw pointer.
Result<RecoverySnapshot> KernelDoc::recovery_snapshot() const {
    TavrinelRecoverySnapshot* snapshot = nullptr;
    const int rc = call(tavrinel_doc_recovery_snapshot, handle_, &snapshot);
    if (rc == 0 && snapshot) return RecoverySnapshot(snapshot);
    if (snapshot) tavrinel_recovery_snapshot_free(snapshot);
    // Repeats the marking that status() does, since this path bypasses it; without it the lock
    // would not learn of the broken invariant.
    if (rc == PANIC) broken_ = true;
    return std::unexpected(kernel_error());
}

// Editing commands.

Result<void> KernelDoc::insert_text(std::string_view text) {
    // Sent as pointer and length, so the view needs no terminator and no copy is made.
    return status(call(tavrinel_doc_insert_text, handle_, text.data(), text.size()));
}

Result<void> KernelDoc::paste_text(std::string_view text) {
    return status(call(tavrinel_doc_paste_text, handle_, text.data(), text.size()));
}

Result<void> KernelDoc::key(std::uint32_t kind, std::int32_t modifiers) {
    return status(call(tavrinel_doc_key, handle_, kind, modifiers));
}

Result<void> KernelDoc::select_all() {
    return status(call(tavrinel_doc_select_all, handle_));
}

Result<void> KernelDoc::select_para(std::uint32_t index, std::uint32_t start, std::uint32_t end) {
    return status(call(tavrinel_doc_select_para, handle_, index, start, end));
}

Result<std::int32_t> KernelDoc::replace_all(std::string_view find, std::string_view replacement, std::int32_t bits) {
    // The count is read only after the status was checked, so on failure the caller gets the error
    // and not a count of 0.
    std::int32_t count = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_replace_all, handle_, find.data(), find.size(), replacement.data(),
                             replacement.size(), bits, &count)));
    return count;
}

Result<void> KernelDoc::set_font(const std::optional<std::string>& typeface, std::uint32_t half_points) {
    std::optional<std::string> face;
    // No typeface reaches the kernel as null and not as an empty name. The copy sits in face,
    // outside the if, because the pointer taken from it is used in the call below.
    if (typeface) TAVRINEL_TRY_SET(face, cstr(*typeface));
    return status(call(tavrinel_doc_set_font, handle_, optional_text(face), half_points));
}

Result<void> KernelDoc::set_highlight(std::optional<std::uint32_t> color) {
    return status(
        call(tavrinel_doc_set_highlight, handle_, color.value_or(0), static_cast<std::uint8_t>(color ? 0 : 1)));
}

Result<void> KernelDoc::set_list(std::uint32_t kind) {
    return status(call(tavrinel_doc_set_list, handle_, kind));
}

Result<void> KernelDoc::list_level(std::int32_t change) {
    return status(call(tavrinel_doc_list_level, handle_, change));
}

Result<void> KernelDoc::set_para_style(std::string_view style) {
    TAVRINEL_LET(text, cstr(style));
    return status(call(tavrinel_doc_set_para_style, handle_, text.c_str()));
}

// Translates each stop into the kernel's record, where alignment is called kind. MAX_TABS is not
// applied here; a longer list goes to the kernel whole.
Result<void> KernelDoc::set_tabs(std::span<const TabInfo> tabs) {
    std::vector<TavrinelTabStop> stops;
    stops.reserve(tabs.size());
    for (const TabInfo& tab : tabs) {
        TavrinelTabStop stop{};
        stop.position = tab.position;
        stop.kind = tab.alignment;
        stop.leader = tab.leader;
        stops.push_back(stop);
    }
    // An empty list still needs an array to point at.
    static const TavrinelTabStop none{};
    // data() of an empty vector may be null. The count sent along is still 0, so the placeholder
    // is not taken for a stop.
    return status(call(tavrinel_doc_set_tabs, handle_, stops.empty() ? &none : stops.data(), stops.size()));
}

// There is no mask as in set_para_props: every field is sent each time, defaults included. To
// change one value, start from what section_props() returns, or the other fields go over as zeros
// and a single column.
Result<void> KernelDoc::set_section_props(const SectionSetup& setup) {
    TavrinelSectionProps props{};
    props.page_width = setup.page_width;
    props.page_height = setup.page_height;
    props.margin_top = setup.margin_top;
    props.margin_right = setup.margin_right;
    props.margin_bottom = setup.margin_bottom;
    props.margin_left = setup.margin_left;
    props.header_distance = setup.header_distance;
    props.footer_distance = setup.footer_distance;
    props.landscape = setup.landscape ? 1 : 0;
    props.columns = setup.columns;
    props.column_spacing = setup.column_spacing;
    props.title_page = setup.different_first_page ? 1 : 0;
    props.even_odd = setup.different_odd_even ? 1 : 0;
    return status(call(tavrinel_doc_set_section_props, handle_, &props));
}

Result<void> KernelDoc::set_page_number(std::uint32_t page, std::uint32_t style) {
    return status(call(tavrinel_doc_set_page_number, handle_, page, style));
}

Result<void> KernelDoc::edit_header_footer(std::uint32_t page, std::uint8_t footer) {
    return status(call(tavrinel_doc_edit_header_footer, handle_, page, footer));
}

Result<void> KernelDoc::set_story(std::uint32_t code) {
    return status(call(tavrinel_doc_set_story, handle_, code));
}

Result<void> KernelDoc::set_tracking(const std::optional<std::string>& author) {
    // The view points into the caller's string and lasts for this call only. A missing author
    // still gives a valid pointer to send.
    const std::string_view text = author ? std::string_view(*author) : std::string_view("");
    return status(call(tavrinel_doc_set_tracking, handle_, text.data(), text.size()));
}

// A missing display text goes to the kernel as null, a given one as a string, so the kernel can
// tell the two apart. edit_link follows the same rule.
Result<void> KernelDoc::insert_link(std::string_view target, const std::optional<std::string>& text) {
    TAVRINEL_LET(to, cstr(target));
    std::optional<std::string> shown;
    if (text) TAVRINEL_TRY_SET(shown, cstr(*text));
    return status(call(tavrinel_doc_insert_link, handle_, to.c_str(), optional_text(shown)));
}

Result<void> KernelDoc::edit_link(std::string_view target, const std::optional<std::string>& text) {
    TAVRINEL_LET(to, cstr(target));
    std::optional<std::string> shown;
    if (text) TAVRINEL_TRY_SET(shown, cstr(*text));
    return status(call(tavrinel_doc_edit_link, handle_, to.c_str(), optional_text(shown)));
}

Result<void> KernelDoc::insert_bookmark(std::string_view name) {
    TAVRINEL_LET(text, cstr(name));
    return status(call(tavrinel_doc_insert_bookmark, handle_, text.c_str()));
}

Result<void> KernelDoc::remove_bookmark(std::string_view name) {
    TAVRINEL_LET(text, cstr(name));
    return status(call(tavrinel_doc_remove_bookmark, handle_, text.c_str()));
}

Result<void> KernelDoc::goto_bookmark(std::string_view name) {
    TAVRINEL_LET(text, cstr(name));
    return status(call(tavrinel_doc_goto_bookmark, handle_, text.c_str()));
}

Result<void> KernelDoc::insert_picture(std::span<const std::uint8_t> bytes, std::string_view media_type,
                                       std::uint64_t width, std::uint64_t height, std::string_view name) {
    TAVRINEL_LET(type, cstr(media_type));
    TAVRINEL_LET(label, cstr(name));
    // The picture is binary and may contain zero bytes, so it travels with its length, while the
    // type and name are terminated strings. Width and height must fit a signed 64-bit value, as a
    // larger one would turn negative in the cast.
    return status(call(tavrinel_doc_insert_picture, handle_, bytes.data(), bytes.size(), type.c_str(),
                       static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), label.c_str()));
}

Result<std::int32_t> KernelDoc::add_comment(std::string_view text, std::string_view author, std::string_view initials) {
    // All three strings are converted before the kernel call, so one that cannot be converted
    // leaves the document unchanged.
    TAVRINEL_LET(body, cstr(text));
    TAVRINEL_LET(who, cstr(author));
    TAVRINEL_LET(short_name, cstr(initials));
    std::int32_t index = 0;
    TAVRINEL_TRY(
        status(call(tavrinel_doc_add_comment, handle_, body.c_str(), who.c_str(), short_name.c_str(), &index)));
    return index;
}

Result<std::int32_t> KernelDoc::reply_comment(std::uint32_t parent, std::string_view text, std::string_view author,
                                              std::string_view initials) {
    TAVRINEL_LET(body, cstr(text));
    TAVRINEL_LET(who, cstr(author));
    TAVRINEL_LET(short_name, cstr(initials));
    std::int32_t index = 0;
    TAVRINEL_TRY(status(
        call(tavrinel_doc_reply_comment, handle_, parent, body.c_str(), who.c_str(), short_name.c_str(), &index)));
    return index;
}

// The other operations.

Result<bool> KernelDoc::undo() {
    // "Nothing to undo" is a success holding false and not an error, so callers have to look at
    // both the Result and its value. redo works the same way.
    std::uint8_t changed = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_undo, handle_, &changed)));
    return changed != 0;
}

Result<bool> KernelDoc::redo() {
    std::uint8_t changed = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_redo, handle_, &changed)));
    return changed != 0;
}

Result<void> KernelDoc::move(std::uint32_t code, bool extend) {
    return status(call(tavrinel_doc_move, handle_, code, static_cast<std::uint8_t>(extend)));
}

Result<void> KernelDoc::click(std::uint32_t page, std::int64_t x, std::int64_t y, std::uint32_t clicks, bool extend) {
    return status(call(tavrinel_doc_click, handle_, page, x, y, clicks, static_cast<std::uint8_t>(extend)));
}

Result<bool> KernelDoc::find(std::string_view pattern, std::int32_t flags) {
    std::uint8_t found = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_find, handle_, pattern.data(), pattern.size(), flags, &found)));
    return found != 0;
}

// The answer is the kernel's yes or no flag, not a number of replacements as in replace_all.
Result<bool> KernelDoc::replace(std::string_view pattern, std::string_view replacement, std::int32_t flags) {
    std::uint8_t found = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_replace, handle_, pattern.data(), pattern.size(), replacement.data(),
                             replacement.size(), flags, &found)));
    return found != 0;
}

Result<void> KernelDoc::toggle(std::uint32_t code) {
    return status(call(tavrinel_doc_toggle, handle_, code));
}

Result<void> KernelDoc::set_color(std::uint32_t color) {
    return status(call(tavrinel_doc_set_color, handle_, color));
}

Result<void> KernelDoc::set_case(std::uint32_t code) {
    return status(call(tavrinel_doc_set_case, handle_, code));
}

Result<void> KernelDoc::clear_char_prop(std::uint32_t code) {
    return status(call(tavrinel_doc_clear_char_prop, handle_, code));
}

Result<void> KernelDoc::set_alignment(std::uint32_t code) {
    return status(call(tavrinel_doc_set_alignment, handle_, code));
}

// Copies every field whatever the mask says; the mask tells the kernel which ones count. A mask of
// 9, bits 0 and 3, changes indent_left and space_before, and the zeros in the other fields are not
// meant as values.
Result<void> KernelDoc::set_para_props(const ParaProps& props) {
    TavrinelParaProps record{};
    record.mask = props.mask;
    record.indent_left = props.indent_left;
    record.indent_right = props.indent_right;
    record.indent_first = props.indent_first;
    record.space_before = props.space_before;
    record.space_after = props.space_after;
    record.line_rule = props.line_rule;
    record.line_value = props.line_value;
    return status(call(tavrinel_doc_set_para_props, handle_, &record));
}

Result<void> KernelDoc::restart_list(std::uint32_t start) {
    return status(call(tavrinel_doc_restart_list, handle_, start));
}

Result<void> KernelDoc::set_hyphenation(bool on) {
    return status(call(tavrinel_doc_set_hyphenation, handle_, static_cast<std::uint8_t>(on)));
}

Result<void> KernelDoc::remove_link() {
    return status(call(tavrinel_doc_remove_link, handle_));
}

Result<void> KernelDoc::insert_page_field(std::uint32_t kind) {
    return status(call(tavrinel_doc_insert_page_field, handle_, kind));
}

Result<void> KernelDoc::insert_footnote() {
    return status(call(tavrinel_doc_insert_footnote, handle_));
}

Result<void> KernelDoc::delete_comment(std::uint32_t index) {
    return status(call(tavrinel_doc_delete_comment, handle_, index));
}

Result<void> KernelDoc::set_comment_text(std::uint32_t index, std::string_view text) {
    // Goes over with its length, unlike the text in add_comment, which is first copied into a
    // terminated string.
    return status(call(tavrinel_doc_set_comment_text, handle_, index, text.data(), text.size()));
}

Result<void> KernelDoc::set_comment_done(std::uint32_t index, bool done) {
    return status(call(tavrinel_doc_set_comment_done, handle_, index, static_cast<std::uint8_t>(done)));
}

// False means that no change was found in that direction; failures come back as the error.
Result<bool> KernelDoc::select_revision(bool forward) {
    std::uint8_t found = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_select_revision, handle_, static_cast<std::uint8_t>(forward), &found)));
    return found != 0;
}

Result<void> KernelDoc::resolve_revisions(bool accept, bool all) {
    return status(call(tavrinel_doc_resolve_revisions, handle_, static_cast<std::uint8_t>(accept),
                       static_cast<std::uint8_t>(all)));
}

Result<void> KernelDoc::insert_section_break(std::uint32_t code) {
    return status(call(tavrinel_doc_insert_section_break, handle_, code));
}

Result<void> KernelDoc::remove_header_footer(std::uint32_t page, std::uint8_t footer) {
    return status(call(tavrinel_doc_remove_header_footer, handle_, page, footer));
}

Result<void> KernelDoc::insert_table(std::uint32_t rows, std::uint32_t columns) {
    return status(call(tavrinel_doc_insert_table, handle_, rows, columns));
}

Result<void> KernelDoc::edit_table(std::uint32_t command) {
    return status(call(tavrinel_doc_edit_table, handle_, command));
}

Result<void> KernelDoc::set_row_pagination(std::uint32_t property, bool on) {
    return status(call(tavrinel_doc_set_row_pagination, handle_, property, static_cast<std::uint8_t>(on)));
}

// Not a plain query despite the bool: a hit also selects the picture, so the method is not const.
Result<bool> KernelDoc::picture_at(std::uint32_t page, std::int64_t x, std::int64_t y) {
    std::uint8_t hit = 0;
    TAVRINEL_TRY(status(call(tavrinel_doc_picture_at, handle_, page, x, y, &hit)));
    return hit != 0;
}

// Like the section setup, the record is sent whole and without a mask. Begin with the value from
// selected_picture() and change what is needed, or position and size go over as zeros. floating,
// wrap and behind are passed on as given, with no check here that they agree.
Result<void> KernelDoc::set_picture(const Picture& picture) {
    TavrinelPicture record{};
    record.width = picture.width;
    record.height = picture.height;
    record.floating = picture.floating ? 1 : 0;
    record.wrap = picture.wrap;
    record.behind = picture.behind ? 1 : 0;
    record.offset_x = picture.offset_x;
    record.offset_y = picture.offset_y;
    record.page = picture.page;
    record.page_x = picture.page_x;
    record.page_y = picture.page_y;
    record.shown_width = picture.shown_width;
    record.shown_height = picture.shown_height;
    return status(call(tavrinel_doc_set_picture, handle_, &record));
}

// The lock.

LockedDoc::Guard::Guard(LockedDoc& owner)
    : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}

// Lets lock() return a guard inside a Result. The source loses its owner, so its destructor marks
// nothing, and the mutex is released once, by the new guard. The exception count and the failure
// mark move along, so a failure noted before the move still counts.
LockedDoc::Guard::Guard(Guard&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      lock_(std::move(other.lock_)),
      exceptions_(other.exceptions_),
      failed_(other.failed_) {}

// The body runs before the members are destroyed, so lock_ still holds the mutex while poisoned_
// is written, and the next holder is sure to see the mark.
LockedDoc::Guard::~Guard() {
    if (!owner_ || !lock_.owns_lock()) return;
    // The exception count is compared with the one taken when the guard was made, not with 0: a
    // guard created during unwinding starts at 1 and is released normally at 1, and only a further
    // exception raises it. An exception already caught no longer counts, which is why with() calls
    // poison() in its handler.
    if (failed_ || std::uncaught_exceptions() > exceptions_ || owner_->doc_.broken()) owner_->poisoned_ = true;
}

// Takes the mutex first and reads poisoned_ under it. On refusal the local guard gives the mutex
// back. The mutex is not recursive, so a thread already holding a guard must not call lock(),
// with() or poisoned() on the same document.
Result<LockedDoc::Guard> LockedDoc::lock() {
    Guard guard(*this);
    if (poisoned_) return std::unexpected(Error{Error::Kind::Poisoned, POISONED_TEXT});
    return guard;
}

bool LockedDoc::poisoned() const {
    // Waits for the current holder to finish, so this can block for as long as a render or save
    // under the lock takes.
    std::lock_guard lock(mutex_);
    return poisoned_;
}

// Rethrowing is how the type behind an exception_ptr is found out. Only types derived from
// std::exception carry a message; a thrown int, or a null pointer, gives the general poisoned
// text. with() calls this from its handler to fill in the error.
std::string failure_text(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {}
    return POISONED_TEXT;
}

}  // namespace tavrinel_write::kernel
