/*
 * Runs one preview job from request frame to reply frame. The worker body decodes the job and
 * confines decoding. The job code then looks at the file, has a page rendered or a grid read
 * through the kernel's C interface, and looks at the file again. Both extractors hand back either
 * a preview or a status byte that goes into the answer as it is, so a preview is sent only when
 * extraction worked and the second look also gave status 0.
 */
#include "tavrinel-hub/bridge/workers/documents/preview_extract.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-hub/bridge/workers/documents/doc_file.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::preview_extract {

namespace {

// These leave as the reply's status byte, so they share one range of numbers with the statuses of
// the file checks, with 0 for success and 9 for an unchanged file.
constexpr std::uint8_t UNREADABLE = 1, UNSUPPORTED = 2, TOO_LARGE = 3;
constexpr auto UNAVAILABLE = static_cast<std::uint8_t>(content_worker::FileStatus::Unavailable);

// A text of the workbook through a 128-byte buffer, asked once more when longer.
template <typename Read>
std::expected<std::string, std::uint8_t> book_text(Read read) {
    std::string buffer(FIRST_BUFFER, '\0');
    std::uint64_t length = 0;
    int rc = read(buffer.data(), buffer.size(), &length);
    // A failed call that reports more bytes than the buffer holds means a longer text: a reported
    // 300 gives a second call with 301 bytes. Other failures fall through to the check below.
    if (rc != 0 && length > buffer.size()) {
        // Tested before the buffer grows, so a huge reported length never turns into an
        // allocation.
        if (length > preview_worker::MAX_STRING) return std::unexpected(TOO_LARGE);
        buffer.assign(length + 1, '\0');
        rc = read(buffer.data(), buffer.size(), &length);
    }
    // The reported length is held against the buffer once more, because resizing to a larger one
    // would pad the text with zero bytes.
    if (rc != 0 || length > buffer.size()) return std::unexpected(UNREADABLE);
    // The buffer is at most 4097 bytes here, so this catches just a second call that reports 4097
    // after a first that reported 4096.
    if (length > preview_worker::MAX_STRING) return std::unexpected(TOO_LARGE);
    buffer.resize(length);
    if (!tavrinel_unicode::utf::valid_utf8(buffer)) return std::unexpected(UNREADABLE);
    return buffer;
}

}  // namespace

// Takes the smaller of the two ratios so that both sides stay inside the preview box; a page
// smaller than the box is enlarged. Both sides must be at least 1, since a zero would be divided
// by; page() checks that first.
Fit fit(std::int64_t width_emu, std::int64_t height_emu) {
    const double w = static_cast<double>(width_emu) / EMU_PER_POINT;
    const double h = static_cast<double>(height_emu) / EMU_PER_POINT;
    const double scale = std::min(preview::MAX_WIDTH / w, preview::MAX_HEIGHT / h);
    auto side = [&](double points, std::uint32_t cap) {
        // The short side of a very long, thin page can round to 0 pixels, hence the floor of 1;
        // the cap absorbs rounding at the upper end.
        double px = std::round(points * scale);
        return static_cast<std::uint32_t>(std::clamp(px, 1.0, static_cast<double>(cap)));
    };
    return {static_cast<float>(scale), side(w, preview::MAX_WIDTH), side(h, preview::MAX_HEIGHT)};
}

std::expected<preview::Preview, std::uint8_t> page(const std::string& path) {
    doc_file::Doc d;
    if (tavrinel_doc_open(path.c_str(), &d.doc) != 0 || !d.doc) return std::unexpected(UNREADABLE);
    const std::uint32_t pages = tavrinel_doc_page_count(d.doc);
    if (pages == 0) return std::unexpected(UNSUPPORTED);
    std::int64_t w = 0, h = 0;
    if (tavrinel_doc_page_size(d.doc, 0, &w, &h) != 0 || w < 1 || h < 1) return std::unexpected(UNSUPPORTED);
    const Fit f = fit(w, h);
    // The braces make the product a size_t before it grows. Rows are packed without padding, which
    // is why the stride passed below is the width times 4.
    std::vector<std::uint8_t> pixels(std::size_t{f.width} * f.height * 4, 0);
    if (tavrinel_doc_render_page(d.doc, 0, f.scale, pixels.data(), f.width * 4, f.width, f.height) != 0)
        return std::unexpected(UNREADABLE);
    auto pixmap = tavrinel_raster::pixmap::Pixmap::from_vec(std::move(pixels), f.width, f.height);
    if (!pixmap) return std::unexpected(UNREADABLE);
    return preview::Page{std::move(*pixmap), pages};
}

std::expected<preview::Preview, std::uint8_t> grid(const std::string& path) {
    doc_file::Book b;
    // A return code of 0 without a book counts as unreadable. This is the one return of the two
    // extractors that can yield UNAVAILABLE; the others use the three local codes.
    if (int rc = tavrinel_book_open(path.c_str(), "ru-RU", &b.book); rc != 0 || !b.book)
        return std::unexpected(rc != 0 ? doc_file::open_failed(rc) : UNREADABLE);
    const std::int32_t sheets = tavrinel_book_sheet_count(b.book);
    if (sheets > MAX_SHEETS) return std::unexpected(TOO_LARGE);
    std::optional<std::uint32_t> shown;
    for (std::int32_t i = 0; i < sheets && !shown; ++i) {
        // Starts as hidden, so a sheet is shown only when the call succeeds and clears the flag
        // itself.
        std::uint8_t hidden = 1;
        if (tavrinel_book_sheet_hidden(b.book, static_cast<std::uint32_t>(i), &hidden) == 0 && hidden == 0)
            shown = static_cast<std::uint32_t>(i);
    }
    if (!shown) return std::unexpected(UNSUPPORTED);
    preview::Grid g;
    auto name = book_text([&](char* dst, std::uint64_t cap, std::uint64_t* len) {
        return tavrinel_book_sheet_name(b.book, *shown, dst, cap, len);
    });
    if (!name) return std::unexpected(name.error());
    g.sheet = std::move(*name);
    // One cell that is too long or not valid UTF-8 fails the whole grid; no partly filled grid is
    // returned.
    for (std::uint32_t r = 0; r < preview::GRID_ROWS; ++r)
        for (std::uint32_t c = 0; c < preview::GRID_COLUMNS; ++c) {
            auto text = book_text([&](char* dst, std::uint64_t cap, std::uint64_t* len) {
                return tavrinel_book_cell_text(b.book, *shown, r, c, dst, cap, len);
            });
            if (!text) return std::unexpected(text.error());
            g.cells[r][c] = std::move(*text);
        }
    return g;
}

preview_worker::Answer answer(const content_worker::Job& job) {
    auto before = doc_file::examine(job.path);
    if (before.status != 0) return {job.seq, before.status, std::nullopt, std::nullopt};
    // The caller's stamp still matches, so the answer carries no preview and the document is not
    // opened at all.
    if (doc_file::unchanged(job.stamp, *before.stamp)) return {job.seq, 9, before.stamp, std::nullopt};
    auto text_path = doc_file::kernel_path(job.path);
    if (!text_path) return {job.seq, UNSUPPORTED, before.stamp, std::nullopt};
    // Said as the cause it is, not as a damaged file.
    if (auto cause = doc_file::decoding_unavailable())
        return {job.seq, UNAVAILABLE, before.stamp, std::nullopt, std::move(*cause)};
    auto made = job.kind == 1 ? grid(*text_path) : page(*text_path);
    // Comes before the extraction result is judged: if the file changed meanwhile, that status is
    // reported instead of an error the change may have caused.
    auto after = doc_file::recheck(job.path, *before.stamp);
    if (after.status != 0) return {job.seq, after.status, after.stamp, std::nullopt};
    if (!made && made.error() == UNAVAILABLE)
        return {job.seq, UNAVAILABLE, before.stamp, std::nullopt, doc_file::open_cause(*text_path)};
    if (!made) return {job.seq, made.error(), before.stamp, std::nullopt};
    return {job.seq, 0, before.stamp, std::move(*made)};
}

}  // namespace tavrinel_hub::preview_extract

namespace tavrinel_hub::preview {

bool worker_main() {
    auto frame = worker_process::read_frame(content_worker::JOB_HEAD_BYTES + frames::MAX_PATH_BYTES);
    if (!frame) return false;
    auto job = content_worker::decode_job(content_worker::PREVIEW_HEAD, *frame);
    if (!job) return false;
    // Must come before answer(), which opens the document.
    doc_file::confine_decoding();
    auto reply = preview_worker::encode_reply(preview_extract::answer(*job));
    return reply && worker_process::write_frame(*reply).has_value();
}

}  // namespace tavrinel_hub::preview
