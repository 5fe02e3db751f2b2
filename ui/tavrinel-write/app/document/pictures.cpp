/*
 * Turns image files into pictures in the open document and lets the user resize or move the
 * selected one. The free functions at the top hold the rules and arithmetic on plain values; the
 * App methods below read the selected picture from the locked document, pass it through those
 * functions and write the result back with apply. A press stores a PictureDrag, the drag pass
 * previews it while the button is held, and the release makes one edit. The form takes the other
 * route: it shows the lengths in millimetres and parses them back on submit. Lengths are kept in
 * EMU, and screen pixels are converted through the zoom.
 */
#include "tavrinel-write/app/document/pictures.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/form/form.h"
#include "tavrinel-write/app/review/review.h"

namespace tavrinel_write::app::pictures {

namespace {

// Reads four bytes from i with no bounds check, so the caller has to know that i + 3 is inside the
// span. Widening before the shift keeps a high top byte out of the sign bit of an int.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t i) {
    return std::uint32_t{b[i]} << 24 | std::uint32_t{b[i + 1]} << 16 | std::uint32_t{b[i + 2]} << 8 | b[i + 3];
}
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t i) {
    return std::uint32_t{b[i]} << 8 | b[i + 1];
}
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t i) {
    return std::uint32_t{b[i + 1]} << 8 | b[i];
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t i) {
    return std::uint32_t{b[i + 3]} << 24 | std::uint32_t{b[i + 2]} << 16 | std::uint32_t{b[i + 1]} << 8 | b[i];
}

// The length is compared first, so a span shorter than the signature is a plain mismatch and
// memcmp stays within it.
bool starts(std::span<const std::uint8_t> b, std::string_view sig) {
    return b.size() >= sig.size() && std::memcmp(b.data(), sig.data(), sig.size()) == 0;
}

// Casting a double outside the range of int64 is undefined behaviour, so the ends are caught
// first. 9.2e18 lies just below 2^63, about 9.223e18, which leaves room for rounding; NaN becomes
// 0.
std::int64_t saturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Pixels at a zoom to EMU: 9525 EMU a pixel at zoom 1, which keeps whole
// pixels whole where dividing by the rounded scale would not.
double emu_of(float px, float zoom) {
    return static_cast<double>(px) * EMU_PER_PIXEL / static_cast<double>(zoom);
}

// The lower bound of 36000 EMU is one millimetre, so a drag cannot shrink a side to nothing: 3 px
// at zoom 1 is 28575 EMU and comes back as 36000, while 100 px gives 952500.
std::int64_t to_emu_truncated(float px, float zoom) {
    return std::max<std::int64_t>(saturated(std::trunc(emu_of(px, zoom))), 36000);
}

bool near(float a, float b) {
    return std::fabs(a - b) <= 6;
}

// The name's last dot, unless it is ".." or the dot leads the name.
std::optional<std::size_t> last_dot(const std::string& name) {
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return dot;
}

}  // namespace

// Each format is tried only when enough bytes are there for the fields it reads, so a short or
// empty span ends in none. The pixel data is not looked at, and a zero width or height is passed
// on for the caller to refuse.
std::optional<Sniffed> sniff(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    if (n >= 24 && starts(b, "\x89PNG\r\n\x1a\n")) return Sniffed{"image/png", be32(b, 16), be32(b, 20)};
    if (n >= 10 && (starts(b, "GIF87a") || starts(b, "GIF89a"))) return Sniffed{"image/gif", le16(b, 6), le16(b, 8)};
    if (n >= 26 && starts(b, "BM")) {
        // A BMP height is signed, negative when the rows are stored top down. Negating it as
        // unsigned gives the magnitude without overflow even for the lowest int32.
        const auto h = static_cast<std::int32_t>(le32(b, 22));
        const std::uint32_t height = h < 0 ? 0u - static_cast<std::uint32_t>(h) : static_cast<std::uint32_t>(h);
        return Sniffed{"image/bmp", le32(b, 18), height};
    }
    // Walks the JPEG segments from just after the two opening bytes until a frame header, which
    // holds the height at i + 5 and the width at i + 7.
    if (n >= 12 && b[0] == 0xFF && b[1] == 0xD8) {
        std::size_t i = 2;
        while (i + 9 < n) {
            if (b[i] != 0xFF) return std::nullopt;
            const std::uint8_t marker = b[i + 1];
            // Frame headers use the markers C0 to CF, except C4, C8 and CC, which mean other
            // things; reading a size from those would give nonsense.
            if ((marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return Sniffed{"image/jpeg", be16(b, i + 7), be16(b, i + 5)};
            // The stored length counts its own two bytes but not the marker, hence the extra 2: a
            // segment at 2 with length 16 leads to the next at 20. Even a length of 0 moves i on,
            // so the loop ends.
            i += 2 + be16(b, i + 2);
        }
    }
    return std::nullopt;
}

// Takes the natural size at 9525 EMU a pixel and shrinks it, never enlarges it, to one column's
// width. For 1920 × 1080 px, 18288000 × 10287000 EMU, and a text width of 6120000 in one column,
// the result is 6120000 × 3442500.
Size insert_size(std::uint32_t width_px, std::uint32_t height_px, const std::optional<kernel::SectionSetup>& section) {
    Size out{std::int64_t{width_px} * EMU_PER_PIXEL, std::int64_t{height_px} * EMU_PER_PIXEL};
    if (!section) return out;
    const std::int64_t columns = section->columns == 0 ? 1 : section->columns;
    // Wide arithmetic: a section read from a file may hold any margins.
    const __int128 text_width =
        static_cast<__int128>(section->page_width) - section->margin_left - section->margin_right;
    // The text width is clamped before the division, so margins wider than the page still leave a
    // positive width. MIN_COLUMN therefore bounds the whole text width, not one column: three
    // columns can go down to 120000 each.
    const std::int64_t column = static_cast<std::int64_t>(
        std::clamp<__int128>(text_width, MIN_COLUMN, std::numeric_limits<std::int64_t>::max()) / columns);
    if (column < out.width && out.width > 0) {
        // The height is scaled before the width is overwritten, since the formula needs the old
        // width. The product of two EMU lengths can pass 64 bits, so it is formed in 128.
        out.height = static_cast<std::int64_t>(static_cast<__int128>(out.height) * column / out.width);
        out.width = column;
    }
    return out;
}

// Cuts at the last dot only: "photo.final.png" gives "photo.final", and ".png" stays whole because
// its dot leads.
std::string stem_of(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto dot = last_dot(name);
    return dot ? name.substr(0, *dot) : name;
}

std::string extension_of(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto dot = last_dot(name);
    if (!dot) return {};
    std::string ext = name.substr(*dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// Compares exactly, so the caller passes lower case, as extension_of returns it. This only steers
// a dropped path; the media type comes from sniff, so PNG bytes named .jpg still go in as
// image/png.
bool is_picture_extension(std::string_view e) {
    return e == "png" || e == "jpg" || e == "jpeg" || e == "gif" || e == "bmp";
}

// Works in whole tenths so that rounding carries into the millimetres: 450000 EMU is 125 tenths,
// "12,5". The sign is added by hand when the whole part is 0, because -18000 EMU is -5 tenths and
// would otherwise lose its minus; it shows as "-0,5".
std::string show_mm(std::int64_t emu) {
    const double tenths = std::round(static_cast<double>(emu) / EMU_PER_MM * 10);
    const auto t = saturated(tenths);
    const std::int64_t whole = t / 10, frac = t % 10;
    std::string out = (t < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (frac != 0) out += "," + std::to_string(frac < 0 ? -frac : frac);
    return out;
}

// Both bounds are inclusive and are checked in millimetres before the conversion: " 12,5 " becomes
// 12.5 and then 450000 EMU. Text that does not pass gives none, not a clamped value.
std::optional<std::int64_t> parse_mm(std::string_view text, double lo, double hi) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string t(text);
    std::replace(t.begin(), t.end(), ',', '.');
    // Digits, one point and a leading sign only: no exponents, no "inf".
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone sign or point gets through the loop above and is refused here; ".5" and "5." are
    // accepted.
    if (!digit) return std::nullopt;
    const double mm = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(mm) || mm < lo || mm > hi) return std::nullopt;
    return saturated(std::round(mm * EMU_PER_MM));
}

// Corners are tested before edges and edges before the inside, so on a small frame where the zones
// overlap the corner wins. Corners count clockwise from the top left, edges clockwise from the
// top. The zones reach 6 px outside the frame too.
std::optional<Handle> handle_at(const tavrinel_ui::geom::Rect& f, float px, float py) {
    const float r = f.x + f.w, b = f.y + f.h, mx = f.x + f.w / 2, my = f.y + f.h / 2;
    if (near(px, f.x) && near(py, f.y)) return Handle{0, 0};
    if (near(px, r) && near(py, f.y)) return Handle{0, 1};
    if (near(px, r) && near(py, b)) return Handle{0, 2};
    if (near(px, f.x) && near(py, b)) return Handle{0, 3};
    if (near(px, mx) && near(py, f.y)) return Handle{1, 0};
    if (near(px, r) && near(py, my)) return Handle{1, 1};
    if (near(px, mx) && near(py, b)) return Handle{1, 2};
    if (near(px, f.x) && near(py, my)) return Handle{1, 3};
    if (f.x <= px && px < r && f.y <= py && py < b) return Handle{2, 0};
    return std::nullopt;
}

// dx and dy are the whole distance from the press, not from the last call. All results are reset
// from the start values first, so repeated calls do not add up rounding, and moving back to within
// 2 px clears moved again.
void drag_to(PictureDrag& drag, float dx, float dy, float zoom) {
    const auto [x, y, w, h] = drag.from;
    drag.moved = std::fabs(dx) > 2 || std::fabs(dy) > 2;
    drag.width = drag.start.width;
    drag.height = drag.start.height;
    drag.offset_x = drag.start.offset_x;
    drag.offset_y = drag.start.offset_y;
    drag.live = drag.from;
    const double ratio =
        static_cast<double>(drag.start.height) / static_cast<double>(std::max<std::int64_t>(drag.start.width, 1));
    // A corner drag follows dx alone and derives the height from the record's proportions; the
    // opposite corner stays put. With a 200 × 100 frame, handle 0 and dx = -50, the frame becomes
    // 250 × 125 and its origin moves by -50 and -25.
    if (drag.kind == 0) {
        const bool right = drag.handle == 1 || drag.handle == 2;
        const float nw = std::max(right ? w + dx : w - dx, 8.0f);
        const float nh = static_cast<float>(ratio * nw);
        const float lx = right ? x : x + w - nw;
        const float ly = (drag.handle == 0 || drag.handle == 1) ? y + h - nh : y;
        drag.live = {lx, ly, nw, nh};
        drag.width = to_emu_truncated(nw, zoom);
        drag.height = to_emu_truncated(nh, zoom);
    } else if (drag.kind == 1) {
        Rect l = drag.from;
        switch (drag.handle) {
            case 0:
                // The size is limited first and the origin derived from it, so the bottom edge
                // stays where it was even at the 8 px minimum. The left edge below works the same
                // way against the right one.
                l.h = std::max(h - dy, 8.0f);
                l.y = y + h - l.h;
                break;
            case 1:
                l.w = std::max(w + dx, 8.0f);
                break;
            case 2:
                l.h = std::max(h + dy, 8.0f);
                break;
            default:
                l.w = std::max(w - dx, 8.0f);
                l.x = x + w - l.w;
                break;
        }
        drag.live = l;
        drag.width = to_emu_truncated(l.w, zoom);
        drag.height = to_emu_truncated(l.h, zoom);
    } else if (drag.start.floating) {
        // Only a floating picture has its offsets moved: dx = 10 adds 95250 EMU at zoom 1 and
        // 47625 at zoom 2. For one in the text the live frame stays on the old place, and the
        // release finds nothing to write.
        drag.offset_x = drag.start.offset_x + saturated(std::trunc(emu_of(dx, zoom)));
        drag.offset_y = drag.start.offset_y + saturated(std::trunc(emu_of(dy, zoom)));
        drag.live = {x + dx, y + dy, w, h};
    }
}

}  // namespace tavrinel_write::app::pictures

namespace tavrinel_write::app {

// Holds the document lock just for this query and returns none without an active tab, a lock or a
// selected picture. Callers work on the returned record and write it back through set_picture.
std::optional<kernel::Picture> App::picture_now() const {
    if (!active) return std::nullopt;
    auto guard = docs[*active].document->lock();
    if (!guard) return std::nullopt;
    return (*guard)->selected_picture();
}

// Places the picture on screen by adding its page position, scaled from EMU, to the page's
// rectangle. The shown size is used here, not the record's width and height, and a shown width of
// zero or less means no frame.
std::optional<Rect> App::picture_frame() const {
    const auto p = picture_now();
    if (!p || p->shown_width <= 0) return std::nullopt;
    const float s = canvas::scale(zoom);
    const Rect page = page_rect(*active, p->page);
    return Rect{page.x + canvas::from_emu(p->page_x, s), page.y + canvas::from_emu(p->page_y, s),
                canvas::from_emu(p->shown_width, s), canvas::from_emu(p->shown_height, s)};
}

// The frame of the current selection is tried first, so its handles take the press even just
// outside the picture. Otherwise the page is searched for a picture under the pointer. Returns
// true when the press was used.
bool App::picture_press(std::size_t tab, float px, float py, const canvas::PageHit& at) {
    // Copies the record and the frame as they are at the press; drag_to measures from these for
    // the whole drag.
    const auto start = [&](pictures::Handle h, const Rect& f) {
        const auto record = picture_now();
        if (!record) return false;
        pictures::PictureDrag drag;
        drag.kind = h.kind;
        drag.handle = h.handle;
        drag.press_x = px;
        drag.press_y = py;
        drag.start = *record;
        drag.from = drag.live = f;
        drag.width = record->width;
        drag.height = record->height;
        drag.offset_x = record->offset_x;
        drag.offset_y = record->offset_y;
        picture_drag = drag;
        return true;
    };
    if (const auto f = picture_frame())
        if (const auto h = pictures::handle_at(*f, px, py)) return start(*h, *f);
    if (tab >= docs.size()) return false;
    {
        // The inner block releases the lock before the calls below, as picture_frame takes it
        // again through picture_now.
        auto guard = docs[tab].document->lock();
        if (!guard) return false;
        const auto hit = (*guard)->picture_at(at.page, at.x_emu, at.y_emu);
        if (!hit || !*hit) return false;
    }
    after_edit(tab, now);
    ribbon_tab = pictures::PICTURE_RIBBON_TAB;
    // Starts as a move, so press and drag work in one gesture. The press counts as used even if no
    // frame can be had.
    if (const auto f = picture_frame()) start({2, 0}, *f);
    return true;
}

void App::set_picture(const kernel::Picture& picture) {
    if (!active) return;
    apply([&](kernel::KernelDoc& d) { return d.set_picture(picture); }, now);
}

// While the button is down the document is left alone and just an outline is painted. Without a
// pointer position the drag waits for a later pass.
void App::picture_drag_pass(Ui& ui) {
    if (!picture_drag || !ui.interaction.pointer) return;
    auto& drag = *picture_drag;
    const auto p = *ui.interaction.pointer;
    pictures::drag_to(drag, p.x - drag.press_x, p.y - drag.press_y, zoom);
    if (ui.interaction.button_down) {
        if (drag.moved) {
            const tavrinel_ui::color::Color line = ui.color(tavrinel_ui::widgets::slot::strong_accent);
            ui.painter.fill_rrect(drag.live, 4, line.alpha(0.08f));
            ui.painter.stroke_rrect(drag.live, 4, 1.5f, line);
        }
        return;
    }
    // The drag is copied out and cleared before the checks, so it is over whichever way the
    // function leaves.
    const pictures::PictureDrag done = drag;
    picture_drag.reset();
    if (!done.moved) return;
    // A drag that ends on its starting values makes no edit. A resize is judged by the size and a
    // move by the offsets, as drag_to changes just one of the pairs.
    const bool resized = done.width != done.start.width || done.height != done.start.height;
    const bool shifted = done.offset_x != done.start.offset_x || done.offset_y != done.start.offset_y;
    if ((done.kind != 2 && !resized) || (done.kind == 2 && !shifted)) return;
    // Starting from the record taken at the press carries its other properties through unchanged.
    kernel::Picture record = done.start;
    record.width = done.width;
    record.height = done.height;
    record.offset_x = done.offset_x;
    record.offset_y = done.offset_y;
    set_picture(record);
}

// The file is read, recognised and measured before the document or the window state is touched, so
// a refused file leaves both as they were. The error text is returned for the caller to show.
std::expected<void, std::string> App::insert_picture_file(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    {
        // The error code overload does not throw. If the size cannot be had, the open and the read
        // below decide.
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec && size > pictures::MAX_FILE_BYTES)
            return std::unexpected(path.string() + ": файл больше 64 МиБ / the file is larger than 64 MiB");
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::unexpected(path.string() + ": " + std::strerror(errno));
        // Read at most one byte past the limit, whatever the size said.
        bytes.resize(pictures::MAX_FILE_BYTES + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (in.bad()) return std::unexpected(path.string() + ": " + std::strerror(errno));
        // Asking for more than the file holds sets the end-of-file and fail bits, not bad, so a
        // short read is normal and gcount says how much to keep.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > pictures::MAX_FILE_BYTES)
            return std::unexpected(path.string() + ": файл больше 64 МиБ / the file is larger than 64 MiB");
    }
    const auto kind = pictures::sniff(bytes);
    if (!kind || kind->width == 0 || kind->height == 0) return std::unexpected(std::string(pictures::NOT_RECOGNISED));
    const auto size = pictures::insert_size(kind->width, kind->height, section_now());
    const std::string name = pictures::stem_of(path);
    if (hf_mode()) close_hf();
    if (active)
        apply(
            [&](kernel::KernelDoc& d) {
                return d.insert_picture(bytes, kind->media_type, static_cast<std::uint64_t>(size.width),
                                        static_cast<std::uint64_t>(size.height), name);
            },
            now);
    // Takes the error and clears it in one step, so a failed edit is reported through the return
    // value and does not stay behind in edit.
    if (auto error = std::exchange(edit.last_error, std::nullopt)) return std::unexpected(std::move(*error));
    ribbon_tab = pictures::PICTURE_RIBBON_TAB;
    return {};
}

// A picture needs a document to go into, so without an active one its path goes to open_path like
// any other.
std::expected<void, std::string> App::drop_path(const std::filesystem::path& path) {
    if (active && pictures::is_picture_extension(pictures::extension_of(path))) return insert_picture_file(path);
    return open_path(path);
}

// picture_form_submit reads these fields by position, so their order here and the indexes there
// have to change together.
void App::open_picture_form() {
    if (!active) return;
    const auto picture = picture_now();
    if (!picture) return;
    form::Form f;
    f.document = docs[*active].serial;
    f.title = "Размер и положение рисунка";
    f.hint =
        "Миллиметры. Пропорции «да» — изменённая ширина пересчитывает высоту и наоборот. Смещение — для рисунка "
        "с обтеканием, от левого поля и от абзаца.";
    f.fields = {form::Field{pictures::show_mm(picture->width), "Ширина, мм"},
                form::Field{pictures::show_mm(picture->height), "Высота, мм"},
                form::Field{"да", "Сохранять пропорции (да/нет)"},
                form::Field{pictures::show_mm(picture->offset_x), "От левого поля, мм"},
                form::Field{pictures::show_mm(picture->offset_y), "От абзаца сверху, мм"}};
    f.buttons = {"Применить"};
    open_form(review::FormKind::of(review::FormKind::Tag::Picture), std::move(f));
}

// All fields are parsed before set_picture, so one bad value leaves the picture as it was. The
// selection is read again because it may have gone while the form was open. A missing field reads
// as empty, which the lengths refuse.
std::expected<void, std::string> App::picture_form_submit(const std::vector<std::string>& fields) {
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
    };
    auto picture = picture_now();
    if (!picture) return std::unexpected(std::string(pictures::NOT_SELECTED));
    const auto w = pictures::parse_mm(field(0), 1, 2000);
    if (!w) return std::unexpected("Ширина" + std::string(pictures::NEED_MM));
    const auto h = pictures::parse_mm(field(1), 1, 2000);
    if (!h) return std::unexpected("Высота" + std::string(pictures::NEED_MM));
    std::string keep(field(2));
    // For blank text the search returns npos and erase empties the string, which leaves
    // proportions on.
    keep.erase(0, keep.find_first_not_of(" \t\r\n"));
    std::int64_t nw = *w, nh = *h;
    // "н" or "Н" first: proportions off.
    const bool proportions = !(keep.starts_with("н") || keep.starts_with("Н"));
    if (proportions) {
        const double r =
            static_cast<double>(picture->height) / static_cast<double>(std::max<std::int64_t>(picture->width, 1));
        // The form shows tenths of a millimetre, so an untouched field can parse up to 1800 EMU
        // away from the record: 450500 shows as "12,5" and returns as 450000. The 3600 margin
        // keeps that from counting as a change.
        const bool w_changed = std::llabs(nw - picture->width) > 3600;
        const bool h_changed = std::llabs(nh - picture->height) > 3600;
        // The side that was left alone follows the other: at 100 × 50 mm a new width of 80 gives a
        // height of 40. If both were changed, both stand as typed.
        if (h_changed && !w_changed && r > 0) nw = pictures::saturated(std::round(static_cast<double>(nh) / r));
        if (w_changed && !h_changed) nh = pictures::saturated(std::round(r * static_cast<double>(nw)));
    }
    // For a picture in the text the two offset fields are neither checked nor used, and it keeps
    // its stored offsets.
    if (picture->floating) {
        const auto ox = pictures::parse_mm(field(3), -2000, 2000);
        if (!ox) return std::unexpected("От левого поля" + std::string(pictures::NEED_MM));
        const auto oy = pictures::parse_mm(field(4), -2000, 2000);
        if (!oy) return std::unexpected("От абзаца сверху" + std::string(pictures::NEED_MM));
        picture->offset_x = *ox;
        picture->offset_y = *oy;
    }
    picture->width = nw;
    picture->height = nh;
    set_picture(*picture);
    if (auto error = std::exchange(edit.last_error, std::nullopt)) return std::unexpected(std::move(*error));
    return {};
}

}  // namespace tavrinel_write::app
