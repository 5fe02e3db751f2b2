/*
 * Turns encoded images into premultiplied pixmaps close to their drawn size and keeps the results
 * under a byte cap. ImageCache::get turns away quarantined names, then looks for an entry by name,
 * content fingerprint and rounded-up device size. On a miss it charges the image's pixels to a
 * budget, decodes at a reduction, premultiplies and shrinks with filter_axis, then evicts the
 * least recently used entries to make room. Premultiplying has to come before filtering, or the
 * colour of transparent pixels would bleed into their neighbours. decode is a separate full-size
 * route that uses neither cache nor budget.
 */
#include "tavrinel-render/media.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tavrinel-core/id.h"
#include "tavrinel-image/dispatch.h"

namespace tavrinel_render::media {

namespace {

// Rounds up, so 10.2 becomes 11. NaN, infinity, zero and negatives give 0, which callers treat as
// no usable size. The upper clamp comes before the cast because converting an out-of-range double
// is undefined.
std::uint32_t device_size(float v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    const double c = std::ceil(static_cast<double>(v));
    return c >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(c);
}

// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The buffer length must be a
// multiple of 4, since the alpha is read at i + 3.
void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::uint32_t a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<std::uint8_t>((rgba[i + k] * a + 127) / 255);
    }
}

std::size_t mix(std::size_t seed, std::uint64_t v) {
    return seed ^ (std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2));
}

// The source pixels one output sample covers and the overlap of each, in units of 1/length.
struct Taps {
    std::uint64_t first;
    std::vector<std::uint64_t> weights;
};

// Measures in whole units to avoid rounding drift: a source pixel is `to` units wide and an output
// sample `from` units. Going from 5 to 2, sample 0 covers units 0 to 5 with weights 2, 2, 1, and
// sample 1 starts at pixel 2 with weights 1, 2, 2. The weights of each sample add up to `from`.
// `to` must not be 0.
std::vector<Taps> taps(std::uint64_t from, std::uint64_t to) {
    std::vector<Taps> out(to);
    for (std::uint64_t j = 0; j < to; ++j) {
        const std::uint64_t lo = j * from, hi = (j + 1) * from;
        out[j].first = lo / to;
        for (std::uint64_t k = lo / to; k * to < hi; ++k) {
            const std::uint64_t a = std::max(lo, k * to), b = std::min(hi, (k + 1) * to);
            out[j].weights.push_back(b - a);
        }
    }
    return out;
}

}  // namespace

std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
    return tavrinel_core::id::siphash13({}, bytes.size(), bytes.data(), bytes.size());
}

std::optional<Pixmap> filter_axis(const Pixmap& pixmap, std::uint32_t length, Axis axis) {
    const bool horizontal = axis == Axis::Horizontal;
    const std::uint64_t w = pixmap.width(), h = pixmap.height();
    const std::uint64_t f = horizontal ? w : h;
    const std::uint64_t ow = horizontal ? length : w, oh = horizontal ? h : length;
    // Both zero checks guard divisions, by length in taps and by f below. The product is taken in
    // 128 bits so the check cannot itself overflow, and staying under 2^62 pixels keeps the size
    // in bytes within 64 bits.
    if (length == 0 || f == 0 || static_cast<unsigned __int128>(ow) * oh >= (std::uint64_t{1} << 62)) {
        return std::nullopt;
    }
    auto out = Pixmap::create(static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh));
    if (!out) return std::nullopt;
    const std::vector<Taps> t = taps(f, length);
    const std::uint8_t* src = pixmap.data().data();
    std::uint8_t* dst = out->data_mut().data();
    // Steps between neighbouring samples of the axis and between lines across it.
    const std::uint64_t along = horizontal ? 4 : w * 4, across = horizontal ? w * 4 : 4;
    const std::uint64_t out_along = horizontal ? 4 : ow * 4, out_across = horizontal ? ow * 4 : 4;
    const std::uint64_t lines = horizontal ? h : w;
    for (std::uint64_t line = 0; line < lines; ++line) {
        const std::uint8_t* s = src + line * across;
        std::uint8_t* d = dst + line * out_across;
        for (std::uint64_t j = 0; j < length; ++j) {
            std::uint64_t sum[4] = {0, 0, 0, 0};
            const std::uint8_t* p = s + t[j].first * along;
            for (const std::uint64_t weight : t[j].weights) {
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * weight;
                p += along;
            }
            // The weights add up to f, so dividing by f gives the mean, and f / 2 rounds it to
            // nearest: 10, 20, 30 with weights 2, 2, 1 give (90 + 2) / 5 = 18. All channels round
            // alike, so colour stays at or below alpha.
            for (int c = 0; c < 4; ++c) d[j * out_along + c] = static_cast<std::uint8_t>((sum[c] + f / 2) / f);
        }
    }
    return out;
}

// Shrinks each axis on its own and never enlarges: 100 by 80 asked for at 30.2 by 200 becomes 31
// by 80. An unusable size returns the pixmap as it came, and an axis whose filtering fails keeps
// its length.
Pixmap minify(Pixmap pixmap, float width, float height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return pixmap;
    const std::uint32_t tw = std::max<std::uint32_t>(device_size(width), 1);
    const std::uint32_t th = std::max<std::uint32_t>(device_size(height), 1);
    if (tw < pixmap.width()) {
        if (auto p = filter_axis(pixmap, tw, Axis::Horizontal)) pixmap = std::move(*p);
    }
    if (th < pixmap.height()) {
        if (auto p = filter_axis(pixmap, th, Axis::Vertical)) pixmap = std::move(*p);
    }
    return pixmap;
}

std::optional<Pixmap> decode(const Media& media) {
    auto image = tavrinel_image::decode_reduced(media.data, 1);
    // The buffer length is checked before premultiply walks it in steps of four bytes.
    if (!image || image->width == 0 || image->height == 0 ||
        image->rgba.size() != std::size_t{image->width} * image->height * 4) {
        return std::nullopt;
    }
    premultiply(image->rgba);
    return Pixmap::from_vec(std::move(image->rgba), image->width, image->height);
}

std::size_t ImageCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.name);
    h = mix(h, k.fingerprint);
    return mix(h, (std::uint64_t{k.width} << 32) | k.height);
}

// Leaves out the size, unlike KeyHash, so one image drawn at several sizes counts as a single
// charge.
std::size_t ImageCache::ChargedHash::operator()(const Charged& k) const {
    return mix(std::hash<std::string>{}(k.name), k.fingerprint);
}

// Takes effect at the next get, even for images already cached, because the name is checked before
// the lookup. Pixmaps already handed out stay valid.
void ImageCache::quarantine(std::string_view name) {
    quarantined_.emplace(name);
}

// Hashes the bytes only when the generation differs from the one last seen for this name. A caller
// that changes the bytes must therefore change the generation too, or the old fingerprint is
// returned.
std::uint64_t ImageCache::fingerprint_of(const std::string& name, std::uint64_t generation, const Media& media) {
    auto it = fingerprints_.find(name);
    if (it != fingerprints_.end() && it->second.generation == generation) return it->second.fingerprint;
    const std::uint64_t fp = fingerprint(media.data);
    ++fingerprints_made_;
    fingerprints_[name] = {generation, fp};
    return fp;
}

// Drops the entry with the smallest last_use until the new size fits. A size above the cap empties
// the cache and the loop then stops. Evicted pixmaps live on while a caller still holds them.
void ImageCache::make_room(std::uint64_t size) {
    while (bytes_ + size > byte_cap_ && !entries_.empty()) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        }
        bytes_ -= oldest->second.pixmap->data().size();
        entries_.erase(oldest);
    }
}

std::shared_ptr<const Pixmap> ImageCache::get(std::string_view name_view, std::uint64_t generation, const Media& media,
                                              float width, float height) {
    std::string name(name_view);
    if (!quarantined_.empty() && quarantined_.contains(name)) {
        ++skipped_;
        return nullptr;
    }
    const std::uint64_t fp = fingerprint_of(name, generation, media);
    const std::uint32_t w = device_size(width), h = device_size(height);
    const std::uint64_t now = ++tick_;
    Key key{name, fp, w, h};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.last_use = now;
        return it->second.pixmap;
    }
    // The dimensions are needed before decoding, so that the charge can be refused before the
    // costly work starts.
    auto info = tavrinel_image::info(media.data);
    if (!info) return nullptr;
    Charged paid{name, fp};
    // Paid once per name and content: decoding again after eviction, or at another size, is free.
    // A refusal is not recorded, so a later call tries again.
    if (!charged_.contains(paid)) {
        const std::uint64_t pixels = std::uint64_t{info->width} * info->height;
        // The size limit is tested first, so an image over it takes nothing from the budget.
        if (pixels > MAX_PIXELS || !budget_.charge(pixels)) {
            ++skipped_;
            return nullptr;
        }
        charged_.insert(paid);
    }
    // Without a usable size the image is decoded in full, and minify then leaves it unshrunk.
    const std::uint32_t reduction = w && h ? tavrinel_image::reduction_for(*info, w, h) : 1;
    auto image = tavrinel_image::decode_reduced(media.data, reduction);
    if (!image) return nullptr;
    premultiply(image->rgba);
    auto pixmap = Pixmap::from_vec(std::move(image->rgba), image->width, image->height);
    if (!pixmap) return nullptr;
    auto shared = std::make_shared<const Pixmap>(minify(std::move(*pixmap), width, height));
    const std::uint64_t size = shared->data().size();
    make_room(size);
    // A pixmap larger than the whole cap is returned to the caller but not kept.
    if (size <= byte_cap_) {
        bytes_ += size;
        entries_.emplace(std::move(key), Entry{shared, now});
    }
    return shared;
}

}  // namespace tavrinel_render::media
