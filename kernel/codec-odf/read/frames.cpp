// Frames, pictures and drawing shapes: their bounds, their graphic style's
// fill, outline and padding, text boxes, and package pictures copied once
// into the document's media.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codec-odf/pictures/image_crop.h"
#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::read {

using tavrinel_text_model::Inline;
using tavrinel_text_model::Shape;
using tavrinel_xml::Element;

namespace {

// 64 MiB, the limit handed to the package when one picture is read.
constexpr std::uint64_t MAX_PICTURE_BYTES = std::uint64_t{64} << 20;
constexpr std::string_view BAD_CROP = "неподдерживаемая или повреждённая обрезка изображения ODT";

std::optional<std::string_view> first(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// A missing attribute gives `otherwise`; one that is present but malformed is an error, not the
// default.
std::expected<Length, OdtError> length_or(Attributes attrs, std::string_view name, Length otherwise) {
    auto value = first(attrs, name);
    if (!value) return otherwise;
    return styles::length(*value);
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A picture reference as a package path, refused unless it stays inside the
// package: no scheme, no absolute or parent path, nothing to be resolved.
std::expected<std::string, OdtError> package_path(std::string_view href) {
    std::string path;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href[i] != '%') {
            path += href[i];
            continue;
        }
        // Both digits must exist and be hexadecimal: "a%20b.png" becomes "a b.png", while "a%2" is
        // refused. The -1 stands for a missing digit as well as a wrong one.
        int high = i + 1 < href.size() ? hex(href[i + 1]) : -1;
        int low = i + 2 < href.size() ? hex(href[i + 2]) : -1;
        if (high < 0 || low < 0) return fail("неверное кодирование ссылки изображения");
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked after decoding, since escapes can form bytes that the written text did not show.
    if (!tavrinel_unicode::utf::valid_utf8(path)) return fail("ссылка изображения не является UTF-8");
    // One leading "./" is dropped so that the path matches the package's names. The rules below
    // run on the decoded path, so "%2E%2E/a" is judged as "../a".
    if (path.starts_with("./")) path.erase(0, 2);
    auto unsafe = [&] {
        if (path.empty() || path.starts_with('/')) return true;
        if (path.find_first_of("#:?\\") != std::string::npos) return true;
        std::size_t start = 0;
        for (;;) {
            std::size_t slash = path.find('/', start);
            // On the last segment `slash` is npos, and substr cuts the oversized count to what is
            // left. A doubled or trailing slash produces an empty segment, which is refused.
            std::string_view segment = std::string_view(path).substr(start, slash - start);
            if (segment.empty() || segment == "." || segment == "..") return true;
            if (slash == std::string::npos) return false;
            start = slash + 1;
        }
    };
    if (unsafe()) return fail("внешняя или небезопасная ссылка изображения не поддерживается");
    return path;
}

std::string_view extension(std::string_view type) {
    struct Known {
        std::string_view type;
        std::string_view extension;
    };
    static constexpr Known KNOWN[] = {
        {"image/png", "png"},  {"image/gif", "gif"},   {"image/bmp", "bmp"},   {"image/jpeg", "jpg"},
        {"image/tiff", "tif"}, {"image/x-wmf", "wmf"}, {"image/x-emf", "emf"}, {"image/svg+xml", "svg"},
    };
    for (const Known& k : KNOWN) {
        if (k.type == type) return k.extension;
    }
    // Empty means an unknown type; the caller then stores the picture under "bin".
    return {};
}

// One side of a clip in points.
std::optional<double> clip_points(std::string_view value) {
    // Zero is accepted without a unit; "auto" means nothing is cut from this side.
    if (value == "auto" || value == "0") return 0.0;
    struct Unit {
        std::string_view name;
        double points;
    };
    static constexpr Unit UNITS[] = {
        {"pt", 1}, {"in", 72}, {"cm", 28.346456692913385}, {"mm", 2.834645669291339}, {"pc", 12},
    };
    for (const Unit& u : UNITS) {
        // The size test demands something before the unit. "0.5in" gives 36 points; an unlisted
        // unit such as "px" falls through to no value.
        if (value.size() > u.name.size() && value.ends_with(u.name)) {
            auto number = decimal(value.substr(0, value.size() - u.name.size()));
            if (!number) return std::nullopt;
            double points = *number * u.points;
            if (!std::isfinite(points)) return std::nullopt;
            return points;
        }
    }
    return std::nullopt;
}

// "rect(top, right, bottom, left)" relative to the picture's natural size,
// as left, top, right, bottom in thousandths of a percent.
std::expected<std::array<std::int32_t, 4>, OdtError> crop(std::optional<std::string_view> clip,
                                                          std::span<const std::uint8_t> picture) {
    std::array<std::int32_t, 4> none{};
    if (!clip) return none;
    std::string_view value = tavrinel_core::trim::trim_white_space(*clip);
    if (value == "auto") return none;
    // "rect()" has six characters, so the minimum of seven rules out an empty list.
    if (!value.starts_with("rect(") || !value.ends_with(')') || value.size() < 7) return fail(BAD_CROP);
    // Drops the five characters of "rect(" and the closing bracket, six in total.
    std::string_view inner = value.substr(5, value.size() - 6);
    std::vector<double> sides;
    std::size_t at = 0;
    while (at < inner.size()) {
        // Commas and white space separate alike, and the empty pieces between neighbouring
        // separators are skipped, so "1pt, 2pt" and "1pt 2pt" read the same.
        std::size_t end = inner.find_first_of(", \t\r\n", at);
        if (end == std::string_view::npos) end = inner.size();
        if (end > at) {
            auto points = clip_points(inner.substr(at, end - at));
            if (!points) return fail(BAD_CROP);
            sides.push_back(*points);
        }
        at = end + 1;
    }
    if (sides.size() != 4) return fail(BAD_CROP);
    // This comes before measuring, so an uncropped picture in a format that natural_size cannot
    // read, such as SVG, is still accepted.
    if (sides[0] == 0 && sides[1] == 0 && sides[2] == 0 && sides[3] == 0) return none;
    auto size = image_crop::natural_size(picture);
    if (!size) return fail(BAD_CROP);
    auto part = [](double side, double whole) -> std::optional<std::int32_t> {
        // A share of the whole side, where 100000 is all of it. The range is tested before the
        // cast, which would be undefined for a value that does not fit.
        double v = std::round(side / whole * 100000.0);
        if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(v);
    };
    // The source order is top, right, bottom, left. For a picture of 288 by 144 points, "rect(0,
    // 0.5in, 0, 1in)" gives left 72 / 288 = 25000 and right 36 / 288 = 12500, with top and bottom
    // 0.
    auto left = part(sides[3], size->width);
    auto top = part(sides[0], size->height);
    auto right = part(sides[1], size->width);
    auto bottom = part(sides[2], size->height);
    if (!left || !top || !right || !bottom) return fail(BAD_CROP);
    return std::array{*left, *top, *right, *bottom};
}

// Whether a frame's graphic properties hold a look the model has no place
// for: a text box takes its fill, outline and padding, a picture its crop;
// a picture's empty fill, outline and padding, and a floating object's
// placement (noted apart), lose nothing.
bool drops_frame_look(const Element& props, bool box, bool floating) {
    // A missing draw:fill counts as filled, the same reading shape_properties uses; the two must
    // agree, or the warning would not match what was carried over.
    const bool filled = box && props.attr("draw:fill") != "none";
    // Only "solid" counts, because shape_properties makes a line for no other stroke.
    const bool stroked = box && props.attr("draw:stroke") == "solid";
    auto zero = [](std::string_view v) {
        auto length = styles::length(v);
        // A length that does not parse is not zero, so it is reported as lost.
        return length && length->emu == 0;
    };
    for (const auto& [qname, value] : props.attrs) {
        const std::string_view n = qname;
        const std::string_view v = value;
        bool taken = false;
        if (n == "style:vertical-pos") {
            // An inline object keeps no vertical placement, so only the "top" and "baseline"
            // values lose nothing.
            taken = floating || v == "top";
        } else if (n == "style:vertical-rel") {
            taken = floating || v == "baseline";
        } else if (n == "style:horizontal-pos" || n == "style:horizontal-rel" || n == "style:wrap" ||
                   n == "style:run-through" || n.starts_with("fo:margin")) {
            taken = true;
        } else if (n == "fo:clip") {
            taken = !box;
        } else if (n == "draw:fill") {
            taken = box || v == "none";
        } else if (n == "draw:fill-color") {
            taken = box || props.attr("draw:fill") == "none";
        } else if (n == "fo:background-color") {
            // A background equal to the fill colour of a filled box repeats what the shape already
            // carries.
            taken = v == "transparent" || (filled && props.attr("draw:fill-color") == v);
        } else if (n == "draw:stroke") {
            taken = box || v == "none";
        } else if (n == "svg:stroke-width" || n == "svg:stroke-color") {
            // For a picture, stroke details mean nothing while the stroke is "none" or missing.
            taken = box || props.attr("draw:stroke").value_or("none") == "none";
        } else if (n == "fo:border") {
            taken = v == "none" || stroked;
        } else if (n.starts_with("fo:padding")) {
            taken = box || zero(v);
        } else if (n == "draw:opacity" || n == "svg:stroke-opacity") {
            taken = true;  // noted on their own
        }
        // A property no branch recognises stays untaken, so new or unusual attributes lead to the
        // warning by default.
        if (!taken) return true;
    }
    return false;
}

}  // namespace

// Size and, for a floating object, position. `out.anchor` stays empty for an object set in the
// line, and the other methods use that to tell the two apart.
std::expected<Bounds, OdtError> Reader::object_bounds(Attributes attrs) {
    constexpr Length INCH{914400};
    Bounds out;
    // A missing dimension becomes one inch; a stated zero or negative one fails below.
    TAVRINEL_TRY_SET(out.width, length_or(attrs, "svg:width", INCH));
    TAVRINEL_TRY_SET(out.height, length_or(attrs, "svg:height", INCH));
    if (out.width.emu <= 0 || out.height.emu <= 0) return fail("неположительный размер объекта");
    // No anchor type is treated as "as-char", so svg:x and svg:y are not even parsed for such an
    // object.
    if (first(attrs, "text:anchor-type").value_or("as-char") == "as-char") return out;
    warn("Плавающие объекты ODT требуют визуальной сверки положения и обтекания.");
    tavrinel_text_model::Anchor anchor;
    TAVRINEL_TRY_SET(anchor.x, length_or(attrs, "svg:x", Length{0}));
    TAVRINEL_TRY_SET(anchor.y, length_or(attrs, "svg:y", Length{0}));
    anchor.rel_x = tavrinel_text_model::styles::AnchorRel::Column;
    anchor.rel_y = tavrinel_text_model::styles::AnchorRel::Paragraph;
    out.anchor = anchor;
    return out;
}

// Turns the merged graphic style into a shape's fill, line and insets. Bounds and content are left
// for the caller to set.
std::expected<Shape, OdtError> Reader::shape_properties(Attributes attrs, styles::Origin origin) {
    TAVRINEL_LET(props, merged(origin, "graphic", first(attrs, "draw:style-name"), "style:graphic-properties"));
    Shape out;
    auto fill = props->attr("draw:fill");
    // A missing draw:fill passes this test as well, so a colour given alone still fills the shape.
    // For a gradient or hatch, a stated colour is kept as a substitute and the warning is added.
    if (fill != "none") {
        if (auto colour = props->attr("draw:fill-color")) TAVRINEL_TRY_SET(out.fill, styles::color(*colour));
        if (fill && *fill != "solid") warn("Градиент, штриховка или растровая заливка фигуры ODT пока не перенесены.");
    }
    auto stroke = props->attr("draw:stroke");
    if (stroke == "solid") {
        // 9525 EMU is 0.75 points, used when a solid stroke gives no width.
        TAVRINEL_LET(width, length_or(props->attrs, "svg:stroke-width", Length{9525}));
        if (width.emu < 0) return fail("отрицательная толщина контура фигуры");
        std::optional<std::uint32_t> colour;
        // Parsed before the width is tested, so a malformed colour fails even when a zero width
        // means no line is drawn.
        if (auto given = props->attr("svg:stroke-color")) TAVRINEL_TRY_SET(colour, styles::color(*given));
        if (width.emu > 0) {
            tavrinel_text_model::styles::Border line;
            line.width = width;
            line.color = colour.value_or(0);
            out.line = line;
        }
    } else if (stroke && *stroke != "none") {
        warn("Пунктир и специальный контур фигуры ODT пока не перенесены.");
    }
    TAVRINEL_LET(padding, length_or(props->attrs, "fo:padding", Length{0}));
    constexpr std::string_view SIDES[] = {"fo:padding-left", "fo:padding-top", "fo:padding-right", "fo:padding-bottom"};
    for (std::size_t i = 0; i < 4; ++i) {
        // fo:padding is the fallback for each side, which its own attribute overrides: padding 10
        // with padding-top 4 gives 10, 4, 10, 10. The order is left, top, right, bottom, and
        // frame() relies on 0 and 2 being the horizontal ones.
        TAVRINEL_TRY_SET(out.insets[i], length_or(props->attrs, SIDES[i], padding));
        if (out.insets[i].emu < 0) return fail("отрицательное поле текста фигуры");
    }
    for (std::string_view opacity : {"draw:opacity", "svg:stroke-opacity"}) {
        auto value = props->attr(opacity);
        if (value && *value != "100%") warn("Прозрачность фигуры ODT пока не перенесена.");
    }
    return out;
}

// Returns the media name for a package picture, storing its bytes on first use. An empty result
// means the package lacks it, and the caller drops the frame; a bad reference or failed read is an
// error.
std::expected<std::optional<std::string>, OdtError> Reader::picture(std::string_view href) {
    TAVRINEL_LET(path, package_path(href));
    // Keyed by the decoded path, so references spelled differently but naming one entry share one
    // copy.
    if (auto known = images.find(path); known != images.end()) return known->second;
    const auto* entry = package->find(path);
    // Other programs leave out an object's replacement picture, or a
    // picture the package lost: the frame goes, the document opens.
    if (!entry) {
        warn("Изображение " + path + " отсутствует в пакете; рамка прочитана без него.");
        // Nothing is remembered for a missing picture, so each further reference to it comes
        // through here again.
        return std::optional<std::string>();
    }
    auto bytes = package->read(*entry, MAX_PICTURE_BYTES);
    if (!bytes) return std::unexpected(bad(bytes.error().display()));
    std::string type = "application/octet-stream";
    // A manifest entry with an empty type is treated like no entry and keeps the generic type.
    if (auto typed = manifest.find(path); typed != manifest.end() && !typed->second.empty()) type = typed->second;
    std::string_view ext = extension(type);
    if (ext.empty()) {
        ext = "bin";
        warn(
            "Изображение с неизвестным типом сохранено как непрозрачные исходные байты; отображение не "
            "подтверждено.");
    }
    // `images` gains one entry per stored picture, so the number is new each time: the first PNG
    // is "word/media/odt-image-1.png".
    std::string media = "word/media/odt-image-" + std::to_string(images.size() + 1) + "." + std::string(ext);
    doc.media.insert_or_assign(media, tavrinel_text_model::Media{type, std::move(*bytes)});
    images.emplace(path, media);
    return media;
}

// Reads one frame as a text box shape or a picture. An empty optional means the frame is skipped
// and reading goes on, while an error stops it.
std::expected<std::optional<Inline>, OdtError> Reader::frame(const Element& element, styles::Origin origin,
                                                             std::size_t depth, const CharProps& props) {
    TAVRINEL_LET(bounds, object_bounds(element.attrs));
    auto style = element.attr("draw:style-name");
    const Element* image = element.child("draw:image");
    // When a frame holds both, the picture wins and the text box is not looked at.
    const Element* box = image ? nullptr : element.child("draw:text-box");
    if (style && (image || box)) {
        TAVRINEL_LET(look, merged(origin, "graphic", style, "style:graphic-properties"));
        if (drops_frame_look(*look, box != nullptr, bounds.anchor.has_value()))
            warn("Оформление рамок требует сверки с оригиналом.");
    }
    if (!image && !box) {
        warn("Рамка без поддержанного изображения или текстового блока не отображается.");
        return std::nullopt;
    }
    if (box) {
        // Lists in a text box neither continue nor are continued by the
        // lists around the frame.
        TAVRINEL_LET(shape, shape_properties(element.attrs, origin));
        // A table of no width inside takes the box's, within its insets.
        const std::int64_t inner = bounds.width.emu - shape.insets[0].emu - shape.insets[2].emu;
        // The outer width is kept while the box's content is read, since boxes can nest. A width
        // of 5000000 with side insets of 100000 leaves 4800000; insets that use up the box leave
        // no width at all.
        const auto outer_box = std::exchange(box_width, inner > 0 ? std::optional<std::int64_t>(inner) : std::nullopt);
        auto blocks = isolated_list_history([&] { return child_blocks(*box, origin, depth + 1, std::nullopt); });
        // Put back before the error test, so a failed read does not leave the inner width behind
        // either.
        box_width = outer_box;
        if (!blocks) return std::unexpected(std::move(blocks.error()));
        shape.blocks = std::move(*blocks);
        shape.width = bounds.width;
        shape.height = bounds.height;
        shape.anchor = bounds.anchor;
        shape.props = props;
        return Inline{Inline::Shape{std::move(shape)}};
    }

    auto href = image->attr("xlink:href");
    if (!href) return fail("изображение без ссылки на часть пакета");
    TAVRINEL_LET(found, picture(*href));
    if (!found) return std::nullopt;
    std::string media = std::move(*found);
    TAVRINEL_LET(graphic, merged(origin, "graphic", style, "style:graphic-properties"));
    // picture() has already put this name into doc.media, so at() finds it. The crop needs those
    // bytes to learn the natural size, and `media` must not be moved from before this point.
    TAVRINEL_LET(cut, crop(graphic->attr("fo:clip"), doc.media.at(media).data));
    std::string alt;
    // A description takes precedence even when it is empty; the title is used only if there is no
    // svg:desc element.
    if (const Element* desc = element.child("svg:desc")) {
        alt = desc->text();
    } else if (const Element* title = element.child("svg:title")) {
        alt = title->text();
    }
    Inline::Picture picture;
    picture.media = std::move(media);
    picture.width = bounds.width;
    picture.height = bounds.height;
    picture.crop = cut;
    picture.alt = std::move(alt);
    picture.props = props;
    picture.anchor = bounds.anchor;
    return Inline{std::move(picture)};
}

}  // namespace codec_odf::read
