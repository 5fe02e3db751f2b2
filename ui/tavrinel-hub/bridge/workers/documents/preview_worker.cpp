/*
 * Turns a preview into the payload bytes of a reply and back. A form byte comes first, then either
 * page count, width, height and four bytes a pixel, or the sheet name and the cells in row order,
 * each string with its length before it. The reader cuts values off the front of a shrinking span
 * and applies the same limits as the writer, so both have to change together.
 */
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::preview_worker {

namespace {

std::unexpected<std::string> fail(const char* text) {
    return std::unexpected(std::string(text));
}

}  // namespace

// The length written is in bytes, not characters. When the text is too long, nothing has been
// added to the output.
std::expected<void, std::string> put_string(std::vector<std::uint8_t>& out, const std::string& text) {
    if (text.size() > MAX_STRING) return fail("string limit");
    frames::put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return {};
}

// Little-endian; the span moves forward only when all four bytes are there.
std::expected<std::uint32_t, std::string> take_u32(std::span<const std::uint8_t>& rest) {
    if (rest.size() < 4) return fail("truncated value");
    std::uint32_t v = tavrinel_base::load_le32(rest.data());
    rest = rest.subspan(4);
    return v;
}

std::expected<std::string, std::string> take_string(std::span<const std::uint8_t>& rest) {
    auto n = take_u32(rest);
    if (!n) return std::unexpected(n.error());
    // Both tests come before the copy: a length of 10 with 6 bytes left fails here instead of
    // reading past the end. The span already stands behind the length by then, so a caller gives
    // up on failure and does not retry.
    if (*n > MAX_STRING || *n > rest.size()) return fail("string length");
    std::string s(rest.begin(), rest.begin() + *n);
    if (!tavrinel_unicode::utf::valid_utf8(s)) return fail("string encoding");
    rest = rest.subspan(*n);
    return s;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_reply(const Answer& a) {
    std::vector<std::uint8_t> payload;
    // Without a preview the payload stays empty, which is how statuses other than success travel.
    if (a.preview) {
        if (const auto* page = std::get_if<preview::Page>(&*a.preview)) {
            const auto& px = page->pixmap;
            if (page->pages == 0 || px.width() == 0 || px.width() > preview::MAX_WIDTH || px.height() == 0 ||
                px.height() > preview::MAX_HEIGHT)
                return fail("page limits");
            payload.push_back(FORM_PAGE);
            frames::put_u32(payload, page->pages);
            frames::put_u32(payload, px.width());
            frames::put_u32(payload, px.height());
            payload.insert(payload.end(), px.data().begin(), px.data().end());
        } else if (const auto* grid = std::get_if<preview::Grid>(&*a.preview)) {
            payload.push_back(FORM_GRID);
            if (auto ok = put_string(payload, grid->sheet); !ok) return std::unexpected(ok.error());
            for (const auto& row : grid->cells)
                for (const auto& cell : row)
                    if (auto ok = put_string(payload, cell); !ok) return std::unexpected(ok.error());
        } else {
            // A message has no form byte, so it cannot be sent as a preview.
            return fail("no preview payload");
        }
    }
    // Each string can be within its own limit while their sum is not, so the total is checked as
    // well.
    if (payload.size() > content_worker::MAX_REPLY_PAYLOAD) return fail("payload limit");
    return content_worker::encode_reply(
        content_worker::PREVIEW_HEAD, content_worker::FileReply{a.seq, a.status, a.stamp, std::move(payload), a.cause});
}

std::expected<preview::Preview, std::string> decode_preview(std::span<const std::uint8_t> payload) {
    if (payload.empty()) return fail("missing payload");
    std::uint8_t form = payload[0];
    auto rest = payload.subspan(1);
    if (form == FORM_PAGE) {
        std::uint32_t v[3];
        for (auto& x : v) {
            auto got = take_u32(rest);
            if (!got) return fail("page limits");
            x = *got;
        }
        const auto [pages, width, height] = v;
        // Width and height are bounded before they are multiplied, and the rest must match
        // exactly: 100 by 50 pixels need 20000 bytes, no more and no fewer.
        if (pages < 1 || width < 1 || width > preview::MAX_WIDTH || height < 1 || height > preview::MAX_HEIGHT ||
            rest.size() != std::size_t{width} * height * 4)
            return fail("page limits");
        auto pixmap = tavrinel_raster::pixmap::Pixmap::from_vec({rest.begin(), rest.end()}, width, height);
        if (!pixmap) return fail("pixels");
        return preview::Page{std::move(*pixmap), pages};
    }
    if (form == FORM_GRID) {
        preview::Grid grid;
        auto name = take_string(rest);
        if (!name) return std::unexpected(name.error());
        grid.sheet = std::move(*name);
        // The payload holds no row or column count; both sides rely on the same grid dimensions,
        // and a change to them changes the format.
        for (auto& row : grid.cells)
            for (auto& cell : row) {
                auto text = take_string(rest);
                if (!text) return std::unexpected(text.error());
                cell = std::move(*text);
            }
        // Bytes left after the last cell mean the two sides disagree about the layout.
        if (!rest.empty()) return fail("trailing grid");
        return grid;
    }
    return fail("payload kind");
}

}  // namespace tavrinel_hub::preview_worker
