#include "tavrinel-ui/paint/bands.h"

#include <algorithm>

namespace tavrinel_ui::paint {

namespace {

std::int64_t area(const DeviceBox& b) {
    return b.empty() ? 0 : (b.right - b.left) * (b.bottom - b.top);
}

DeviceBox join(const DeviceBox& a, const DeviceBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

std::vector<DeviceBox> Bands::compare(const DrawList& list, std::uint32_t width, std::uint32_t height) {
    const std::int64_t h = height;
    const auto count = static_cast<std::size_t>((h + BAND_ROWS - 1) / BAND_ROWS);
    std::vector<std::vector<Entry>> now(count);
    for (const DrawOp& op : list.ops) {
        if (op.kind == DrawOp::Kind::UnderBegin || op.kind == DrawOp::Kind::UnderEnd || op.bounds.empty()) continue;
        const std::int64_t first = std::max<std::int64_t>(op.bounds.top, 0) / BAND_ROWS;
        const std::int64_t last = std::min<std::int64_t>(op.bounds.bottom - 1, h - 1) / BAND_ROWS;
        for (std::int64_t b = first; b <= last; ++b) {
            DeviceBox box = op.bounds;
            box.top = std::max(box.top, b * BAND_ROWS);
            box.bottom = std::min(box.bottom, (b + 1) * BAND_ROWS);
            now[static_cast<std::size_t>(b)].push_back({op.key, box});
        }
    }
    const bool whole = bands_.size() != count || width != width_ || height != height_;
    std::vector<DeviceBox> damage;
    auto add = [&](DeviceBox box) {
        box = meet(box, {0, 0, width, h});
        if (box.empty()) return;
        // A box right below one it overlaps sideways joins it when that adds
        // little area: fewer copies to the window. A full-width row under a
        // tall narrow box (the status bar under the page) stays apart, or the
        // panes beside the page would be drawn again down its whole height.
        if (!damage.empty() && damage.back().bottom == box.top && damage.back().left < box.right &&
            box.left < damage.back().right) {
            const DeviceBox joined = join(damage.back(), box);
            const std::int64_t parts = area(damage.back()) + area(box);
            if (area(joined) - parts <= parts / 4) {
                damage.back() = joined;
                return;
            }
        }
        damage.push_back(box);
    };
    if (whole) {
        add({0, 0, width, h});
    } else {
        for (std::size_t b = 0; b < count; ++b) {
            const std::vector<Entry>& was = bands_[b];
            const std::vector<Entry>& is = now[b];
            if (was == is) continue;
            const std::size_t shorter = std::min(was.size(), is.size());
            std::size_t head = 0;
            while (head < shorter && was[head] == is[head]) ++head;
            std::size_t tail = 0;
            while (tail < shorter - head && was[was.size() - 1 - tail] == is[is.size() - 1 - tail]) ++tail;
            DeviceBox box;
            for (std::size_t i = head; i + tail < was.size(); ++i) box = join(box, was[i].box);
            for (std::size_t i = head; i + tail < is.size(); ++i) box = join(box, is[i].box);
            const auto top = static_cast<std::int64_t>(b) * BAND_ROWS;
            box.top = std::max(box.top, top);
            box.bottom = std::min(box.bottom, top + BAND_ROWS);
            add(box);
        }
    }
    bands_ = std::move(now);
    width_ = width;
    height_ = height;
    return damage;
}

}  // namespace tavrinel_ui::paint
