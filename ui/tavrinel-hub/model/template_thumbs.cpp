#include "tavrinel-hub/model/template_thumbs.h"

#include <string>

#include "tavrinel-broker/apps.h"
#include "tavrinel-image/dispatch.h"

// Made by the build from thumbs/rows.txt and the pictures it names.
namespace tavrinel_hub::template_thumbs {
extern const std::span<const std::uint8_t> THUMBNAILS[];
}

namespace tavrinel_hub::template_thumbs {

namespace {

constexpr std::size_t ROW_COUNT = 60;

std::vector<Row> embedded_rows() {
    const std::span<const std::uint8_t> list = THUMBNAILS[0];
    const std::string_view text(reinterpret_cast<const char*>(list.data()), list.size());
    std::vector<Row> out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < ROW_COUNT) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        out.push_back({line.substr(0, tab), line.substr(tab + 1), THUMBNAILS[out.size() + 1]});
    }
    return out;
}

Thumb decode(std::span<const std::uint8_t> png) {
    auto image = tavrinel_image::decode_reduced(png, 1);
    if (!image || image->width == 0 || image->height == 0 ||
        image->rgba.size() != std::size_t{image->width} * image->height * 4)
        return nullptr;
    // Pictures are opaque RGB, so straight and premultiplied alpha agree.
    auto pixmap = tavrinel_raster::pixmap::Pixmap::from_vec(std::move(image->rgba), image->width, image->height);
    if (!pixmap) return nullptr;
    return std::make_shared<const tavrinel_raster::pixmap::Pixmap>(std::move(*pixmap));
}

}  // namespace

std::span<const Row> rows() {
    static const std::vector<Row> table = embedded_rows();
    return table;
}

Thumb Cache::get(std::uint8_t kind, std::string_view name) {
    const auto key = std::make_pair(kind, name);
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    ++searches_;
    Thumb found;
    if (kind < tavrinel_broker::APPS.size()) {
        const std::string_view app = tavrinel_broker::APPS[kind].id;
        for (const Row& r : rows_)
            if (r.app == app && r.name == name) {
                found = decode(r.png);
                break;
            }
    }
    kept_.emplace(key, found);
    return found;
}

namespace {
Cache& this_thread() {
    thread_local Cache cache(rows());
    return cache;
}
}  // namespace

Thumb get(std::uint8_t kind, std::string_view name) {
    return this_thread().get(kind, name);
}

std::size_t searches() {
    return this_thread().searches();
}

}  // namespace tavrinel_hub::template_thumbs
