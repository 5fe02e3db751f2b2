// A master page and its page layout as one section of the model: page size,
// margins, columns, and the header and footer stories.
#include <algorithm>
#include <string>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"
#include "tavrinel-image/dispatch.h"

namespace codec_odf::read {

using tavrinel_text_model::Section;
using tavrinel_xml::Element;

namespace {

// Limit handed to read::count; it also lies well inside the 16 bits that store the count.
constexpr std::uint64_t MAX_COLUMNS = 64;

std::expected<Length, OdtError> length_or_zero(const Element& props, std::string_view name) {
    // Only a missing attribute reads as zero; one that is present but malformed is still an error.
    auto value = props.attr(name);
    if (!value) return Length{0};
    return styles::length(*value);
}

bool text_area_left(const tavrinel_text_model::SectionProps& p) {
    // Strict on both axes: margins that add up to exactly the page size leave nothing and fail.
    // The gutter counts against the width only.
    return p.page_width.emu > p.margin_left.emu + p.margin_right.emu + p.gutter.emu &&
           p.page_height.emu > p.margin_top.emu + p.margin_bottom.emu;
}

// The height and spacing of a header or footer style; nothing without its
// properties element. The spacing is the margin facing the body.
std::expected<std::optional<std::int64_t>, OdtError> band(const Element& layout, std::string_view style,
                                                          std::string_view spacing) {
    const Element* holder = layout.child(style);
    const Element* props = holder ? holder->child("style:header-footer-properties") : nullptr;
    if (!props) return std::nullopt;
    Length height{0};
    // A minimum height wins over a fixed one, and with neither the band is just its spacing.
    if (auto min = props->attr("fo:min-height")) {
        TAVRINEL_TRY_SET(height, styles::length(*min));
    } else if (auto fixed = props->attr("svg:height")) {
        TAVRINEL_TRY_SET(height, styles::length(*fixed));
    }
    TAVRINEL_LET(gap, length_or_zero(*props, spacing));
    // In EMU, 36000 to the millimetre: a height of 5 mm and a gap of 3 mm give 180000 + 108000 =
    // 288000. Zero is a valid answer and differs from none, as the caller then still sets the
    // distance.
    return std::optional(height.emu + gap.emu);
}

// The page's background: the fill of the drawing attributes when they name
// one, else the formatting one. A colour that does not read is dropped with
// a notice, not the document.
std::optional<std::uint32_t> page_color(const Element& props, Reader& reader) {
    auto read = [&](std::string_view name) -> std::optional<std::uint32_t> {
        const auto text = props.attr(name);
        if (!text) return std::nullopt;
        auto c = styles::color(*text);
        if (c) return *c;
        reader.warn("Цвет страницы не прочитан: " + std::string(*text));
        return std::nullopt;
    };
    const auto fill = props.attr("draw:fill");
    // An explicit none hides even a formatting colour given beside it.
    if (fill == "none") return std::nullopt;
    // A solid fill whose colour is missing or unreadable falls through to fo:background-color, and
    // so do the remaining kinds of fill.
    if (fill == "solid")
        if (auto c = read("draw:fill-color")) return c;
    return read("fo:background-color");
}

std::expected<void, OdtError> page_properties(const Element& props, tavrinel_text_model::SectionProps& out,
                                              Reader& reader) {
    // Read whole by page_color; opacity and size say nothing a solid page colour needs.
    static constexpr std::string_view COLOR_ATTRS[] = {"fo:background-color",   "draw:fill",
                                                       "draw:fill-color",       "draw:opacity",
                                                       "draw:background-size",  "draw:fill-image-name",
                                                       "draw:fill-image-width", "draw:fill-image-height",
                                                       "style:repeat"};
    for (const auto& [name, value] : props.attrs) {
        std::string_view n = name;
        // page_color and page_picture deal with these; without the skip they would reach the last
        // branch and be reported as not carried over.
        if (std::ranges::find(COLOR_ATTRS, n) != std::end(COLOR_ATTRS)) continue;
        Length* target = nullptr;
        if (n == "fo:page-width")
            target = &out.page_width;
        else if (n == "fo:page-height")
            target = &out.page_height;
        else if (n == "fo:margin-top")
            target = &out.margin_top;
        else if (n == "fo:margin-right")
            target = &out.margin_right;
        else if (n == "fo:margin-bottom")
            target = &out.margin_bottom;
        else if (n == "fo:margin-left")
            target = &out.margin_left;
        if (target) {
            TAVRINEL_TRY_SET(*target, styles::length(value));
        } else if (n == "fo:margin") {
            TAVRINEL_LET(all, styles::length(value));
            out.margin_top = out.margin_right = out.margin_bottom = out.margin_left = all;
        } else if (n == "style:print-orientation") {
            out.landscape = value == "landscape";
        } else if (n == "style:num-format") {
            out.page_number_format = number_format(std::string_view(value));
        } else {
            reader.warn("Параметр страницы не перенесён: " + std::string(n));
        }
    }
    // One count and one gap describe all columns, so individual style:column widths are given up
    // with a notice. The separator is taken from its element's presence alone.
    if (const Element* columns = props.child("style:columns")) {
        TAVRINEL_LET(count, read::count(columns->attrs, "fo:column-count", MAX_COLUMNS));
        out.columns = static_cast<std::uint16_t>(count);
        TAVRINEL_TRY_SET(out.column_spacing, length_or_zero(*columns, "fo:column-gap"));
        out.column_separator = columns->child("style:column-sep") != nullptr;
        if (columns->child("style:column")) reader.warn("Неравные колонки приведены к одинаковой ширине.");
    }
    return {};
}

}  // namespace

// A repeated bitmap fill, named or, as older writers put it, a background image.
std::expected<std::optional<tavrinel_text_model::PagePicture>, OdtError> Reader::page_picture(const Element& props) {
    using Found = std::optional<tavrinel_text_model::PagePicture>;
    std::optional<std::string_view> href;
    std::optional<std::string_view> repeat;
    if (props.attr("draw:fill") == "bitmap") {
        const auto name = props.attr("draw:fill-image-name");
        const auto image = name ? styles.fill_images.find(*name) : styles.fill_images.end();
        // The source that gives the picture also gives its repeat mode; the two are not mixed.
        if (image != styles.fill_images.end()) href = image->second, repeat = props.attr("style:repeat");
    }
    // Asked only when the fill gave no reference, which includes a fill image name the registry
    // lacks.
    if (const Element* background = props.child("style:background-image"); !href && background)
        href = background->attr("xlink:href"), repeat = background->attr("style:repeat");
    if (!href || href->empty()) return Found();
    // A missing mode counts as tiling; only an explicit other mode is refused.
    if (repeat && *repeat != "repeat") {
        warn("Растянутое или одиночное изображение страницы не перенесено.");
        return Found();
    }
    TAVRINEL_LET(media, picture(*href));
    if (!media) return Found();
    tavrinel_text_model::PagePicture out{std::move(*media), {}, {}};
    // The picture's pixels at 96 to the inch, an inch square when no decoder reads it.
    const auto info = tavrinel_image::info(doc.media.at(out.media).data);
    const bool known = info && info->width > 0 && info->height > 0;
    // At 96 pixels to the inch one pixel is 914400 / 96 = 9525 EMU, so a picture 200 pixels wide
    // tiles at 1905000. Widening to 64 bits before multiplying keeps a large picture from
    // overflowing.
    out.tile_width = Length{known ? std::int64_t{info->width} * 9525 : 914400};
    out.tile_height = Length{known ? std::int64_t{info->height} * 9525 : 914400};
    for (auto [name, size] :
         {std::pair{"draw:fill-image-width", &out.tile_width}, std::pair{"draw:fill-image-height", &out.tile_height}}) {
        const auto text = props.attr(name);
        // A percentage leaves the pixel size in place, as does a size that is unreadable, zero or
        // negative: a bad tile size does not fail the read.
        if (!text || text->ends_with('%')) continue;
        if (auto given = styles::length(*text); given && given->emu > 0) *size = *given;
    }
    return Found(std::move(out));
}

// Each call reads the master page afresh, header and footer stories included, so using a page
// again spends budget on its blocks again.
std::expected<Section, OdtError> Reader::section(std::optional<std::string_view> name) {
    Section out;
    // Cleared before the first return, so a section without a colour or picture does not inherit
    // those of the one read before.
    section_color.reset();
    section_picture.reset();
    if (!name) return out;
    auto master_at = styles.master_pages.find(*name);
    // Unlike a missing paragraph style, a missing master page or layout ends the read instead of
    // falling back to defaults.
    if (master_at == styles.master_pages.end())
        return std::unexpected(bad("нет мастер-страницы " + std::string(*name)));
    const Element& master = master_at->second;
    auto& props = out.props;
    if (auto layout_name = master.attr("style:page-layout-name")) {
        auto layout_at = styles.page_layouts.find(*layout_name);
        if (layout_at == styles.page_layouts.end()) return std::unexpected(bad("нет раскладки мастер-страницы"));
        const Element& layout = layout_at->second;
        if (const Element* page = layout.child("style:page-layout-properties")) {
            TAVRINEL_TRY(page_properties(*page, props, *this));
            section_color = page_color(*page, *this);
            TAVRINEL_TRY_SET(section_picture, page_picture(*page));
            // Checked before the bands are added so that impossible margins get their own message,
            // apart from the header and footer one below.
            if (!text_area_left(props))
                return std::unexpected(bad("поля не оставляют области текста / the margins leave no text area"));
        }
        // ODF puts the header and footer outside its page margins; the model
        // counts them inside, so the margins grow and the distances keep
        // the page margins.
        TAVRINEL_LET(header, band(layout, "style:header-style", "fo:margin-bottom"));
        if (header) {
            // The distance takes the old margin, so it is copied before the margin grows: 720000
            // EMU at the top and a band of 288000 give a distance of 720000 and a margin of
            // 1008000.
            props.header_distance = props.margin_top;
            props.margin_top.emu += *header;
        }
        TAVRINEL_LET(footer, band(layout, "style:footer-style", "fo:margin-top"));
        if (footer) {
            props.footer_distance = props.margin_bottom;
            props.margin_bottom.emu += *footer;
        }
    }
    struct Slot {
        std::string_view element;
        std::optional<std::vector<Block>> tavrinel_text_model::HeaderFooterSet::*slot;
        bool footer;
        bool first;
    };
    using Set = tavrinel_text_model::HeaderFooterSet;
    constexpr Slot SLOTS[] = {
        {"style:header", &Set::default_page, false, false},   {"style:header-first", &Set::first_page, false, true},
        {"style:header-left", &Set::even_page, false, false}, {"style:footer", &Set::default_page, true, false},
        {"style:footer-first", &Set::first_page, true, true}, {"style:footer-left", &Set::even_page, true, false},
    };
    for (const Slot& slot : SLOTS) {
        // No element leaves the slot unset, while an element without blocks sets an empty story,
        // so the two stay distinct in the model.
        const Element* story = master.child(slot.element);
        if (!story) continue;
        // A header's lists number apart from the body's and never continue it.
        auto got = isolated_list_history([&] { return child_blocks(*story, styles::STYLES_PART, 1, std::nullopt); });
        if (!got) return std::unexpected(std::move(got.error()));
        (slot.footer ? out.footers : out.headers).*slot.slot = std::move(*got);
        // Either a first-page header or a first-page footer is enough to give the section a
        // separate first page.
        if (slot.first) out.title_page = true;
    }
    // Repeats the check with the enlarged margins; it is also the only check when the layout has
    // no page properties element.
    if (!text_area_left(props)) return std::unexpected(bad("колонтитулы не оставляют области текста"));
    // A page that follows itself is no alternation and passes without notice.
    if (auto next = master.attr("style:next-style-name"); next && *next != *name) {
        warn("Автоматическое чередование мастер-страниц пока не перенесено.");
    }
    return out;
}

}  // namespace codec_odf::read
