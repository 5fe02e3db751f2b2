#include "tavrinel-layout/layout_cache.h"

#include <algorithm>
#include <functional>

#include "tavrinel-layout/cache_passes.h"
#include "tavrinel-layout/layout_cache_pack.h"

namespace tavrinel_layout::paragraph {

namespace {

// Past this many layouts beyond twice the last whole pass's the cache starts over.
constexpr std::size_t SLACK = 1024;
// What the allocator adds to each block, roughly.
constexpr std::size_t BLOCK = 16;

void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

std::uint64_t key_hash(std::string_view text, std::span<const TextRun> runs, std::span<const InlineObject> objects,
                       const ParagraphStyle& style) {
    std::uint64_t h = std::hash<std::string_view>{}(text);
    for (const TextRun& r : runs) {
        mix(h, r.start), mix(h, r.end), mix(h, std::uint64_t(r.size.emu)), mix(h, std::uint64_t(r.rise.emu));
        mix(h, r.font), mix(h, r.kern);
        if (r.lang) mix(h, std::hash<std::string>{}(*r.lang));
    }
    for (const InlineObject& o : objects) mix(h, o.pos), mix(h, std::uint64_t(o.width.emu));
    mix(h, std::uint64_t(style.width.emu)), mix(h, std::uint64_t(style.left_indent.emu));
    mix(h, std::uint64_t(style.first_indent.emu)), mix(h, style.line_insets.size());
    return h;
}

bool same_run(const TextRun& a, const TextRun& b) {
    return a.lang == b.lang && a.size == b.size && a.rise == b.rise && a.font == b.font && a.kern == b.kern &&
           a.start == b.start && a.end == b.end;
}

bool same_object(const InlineObject& a, const InlineObject& b) {
    return a.pos == b.pos && a.width == b.width && a.height == b.height;
}

bool same_style(const ParagraphStyle& a, const ParagraphStyle& b) {
    auto tab = [](const TabStop& x, const TabStop& y) {
        return x.pos == y.pos && x.leader == y.leader && x.align == y.align;
    };
    auto inset = [](const LineInset& x, const LineInset& y) {
        return x.shift == y.shift && x.reduction == y.reduction;
    };
    return std::ranges::equal(a.tab_stops, b.tab_stops, tab) &&
           std::ranges::equal(a.line_insets, b.line_insets, inset) && a.spacing_rule == b.spacing_rule &&
           a.spacing_factor == b.spacing_factor && a.spacing_value == b.spacing_value && a.width == b.width &&
           a.left_indent == b.left_indent && a.right_indent == b.right_indent && a.first_indent == b.first_indent &&
           a.default_tab == b.default_tab && a.optimal == b.optimal && a.hyphenate == b.hyphenate && a.rtl == b.rtl &&
           a.skip_blank_runs == b.skip_blank_runs && a.align == b.align;
}

template <class T>
std::size_t held(const std::vector<T>& v) {
    return v.capacity() * sizeof(T) + BLOCK;
}

// The entry's key and bookkeeping, without its layout.
template <class Entry>
std::size_t inputs_cost(const Entry& e) {
    std::size_t n = sizeof(Entry) + e.text.capacity() + BLOCK + held(e.runs) + held(e.objects) +
                    held(e.style.tab_stops) + held(e.style.line_insets);
    for (const TextRun& r : e.runs)
        if (r.lang) n += r.lang->capacity();
    return n;
}

std::size_t ready_cost(const ParagraphLayout& laid) {
    // The layout, and the block the shared pointer's count shares with it.
    std::size_t n = sizeof(ParagraphLayout) + 2 * BLOCK + held(laid.lines);
    for (const Line& line : laid.lines) n += held(line.glyphs) + held(line.carets) + held(line.objects);
    return n;
}

}  // namespace

void LayoutCache::start_over() {
    entries_.clear();
    made_.clear();
    size_ = after_full_ = bytes_ = ready_bytes_ = 0;
}

void LayoutCache::hold(Entry& e, std::shared_ptr<const ParagraphLayout> laid) {
    bytes_ -= e.cost;
    if (e.laid) ready_bytes_ -= e.cost;
    e.laid = std::move(laid);
    if (e.laid) {
        std::vector<std::uint8_t>().swap(e.packed);
        e.cost = inputs_cost(e) + ready_cost(*e.laid);
        ready_bytes_ += e.cost;
    } else {
        e.cost = inputs_cost(e) + e.packed.capacity() + BLOCK;
    }
    bytes_ += e.cost;
}

void LayoutCache::forget(const Entry& e) {
    bytes_ -= e.cost;
    if (e.laid) ready_bytes_ -= e.cost;
    --size_;
}

// The farthest from the focus packed first, then dropped, each down to three
// quarters of its budget, so the next quarter's layouts come before the next
// sort.
void LayoutCache::over_budget() {
    if (ready_bytes_ <= ready_budget_ && bytes_ <= budget_) return;
    struct Far {
        std::size_t distance;
        std::uint64_t pass;
        std::uint64_t hash;
        Entry* entry;
    };
    std::vector<Far> far;
    far.reserve(size_);
    for (auto& [hash, bucket] : entries_)
        for (Entry& e : bucket)
            far.push_back({e.block > focus_ ? e.block - focus_ : focus_ - e.block, e.pass, hash, &e});
    // At one distance, the one asked longest ago first.
    std::ranges::sort(far, [](const Far& a, const Far& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.pass < b.pass;
    });
    if (ready_bytes_ > ready_budget_)
        for (const Far& f : far) {
            if (ready_bytes_ <= ready_budget_ / 4 * 3) break;
            if (!f.entry->laid) continue;
            f.entry->packed = pack(*f.entry->laid);
            hold(*f.entry, nullptr);
        }
    if (bytes_ <= budget_) return;
    std::vector<std::uint64_t> emptied;
    for (const Far& f : far) {
        if (bytes_ <= budget_ / 4 * 3) break;
        forget(*f.entry);
        f.entry->cost = 0;  // no kept entry costs nothing: marks it for erasing
        emptied.push_back(f.hash);
    }
    for (const std::uint64_t hash : emptied) {
        const auto it = entries_.find(hash);
        if (it == entries_.end()) continue;
        std::erase_if(it->second, [](const Entry& e) { return e.cost == 0; });
        if (it->second.empty()) entries_.erase(it);
    }
}

std::shared_ptr<const ParagraphLayout> LayoutCache::layout(const font::FontStore& store, std::string_view text,
                                                           std::span<const TextRun> runs,
                                                           std::span<const InlineObject> objects,
                                                           const ParagraphStyle& style) {
    if (store_ != &store) {
        start_over();
        store_ = &store;
    }
    const auto made_anew = [&] {
        ParagraphLayout made = layout_paragraph_with_objects(store, text, runs, objects, style);
        ++laid_out_;
        // Kept for the whole document: the lines' lists without the room they grew into.
        for (Line& line : made.lines) {
            line.glyphs.shrink_to_fit();
            line.carets.shrink_to_fit();
            line.objects.shrink_to_fit();
        }
        return std::make_shared<const ParagraphLayout>(std::move(made));
    };
    const std::uint64_t hash = key_hash(text, runs, objects, style);
    std::vector<Entry>& bucket = entries_[hash];
    for (Entry& e : bucket)
        if (e.text == text && std::ranges::equal(e.runs, runs, same_run) &&
            std::ranges::equal(e.objects, objects, same_object) && same_style(e.style, style)) {
            e.pass = pass_;
            e.block = block_;
            if (e.laid) return e.laid;
            auto unpacked = unpack(e.packed);
            auto laid = unpacked ? std::make_shared<const ParagraphLayout>(std::move(*unpacked)) : made_anew();
            // Held ready again only where there is room: a whole pass unpacks
            // every far layout, and packing them again would cost it twice.
            if (!unpacked || ready_bytes_ + inputs_cost(e) + ready_cost(*laid) <= ready_budget_) {
                hold(e, laid);
                over_budget();
            }
            return laid;
        }
    auto laid = made_anew();
    bucket.push_back({std::string(text),
                      {runs.begin(), runs.end()},
                      {objects.begin(), objects.end()},
                      style,
                      {},
                      {},
                      pass_,
                      block_});
    hold(bucket.back(), laid);
    made_.push_back(hash);
    ++size_;
    over_budget();
    return laid;
}

void LayoutCache::begin_full_pass() {
    ++pass_;
}

void LayoutCache::end_full_pass() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::erase_if(it->second, [&](const Entry& e) {
            if (e.pass == pass_) return false;
            forget(e);
            return true;
        });
        for (Entry& e : it->second) e.whole = true;
        it = it->second.empty() ? entries_.erase(it) : std::next(it);
    }
    after_full_ = size_;
    made_.clear();
}

void LayoutCache::end_partial_pass() {
    cache_passes::let_go_unasked(entries_, made_, pass_, [&](const Entry& e) { forget(e); });
    ++pass_;
    if (size_ <= 2 * after_full_ + SLACK) return;
    start_over();
}

}  // namespace tavrinel_layout::paragraph
