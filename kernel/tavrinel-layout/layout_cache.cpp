#include "tavrinel-layout/layout_cache.h"

#include <algorithm>
#include <functional>

#include "tavrinel-layout/cache_passes.h"

namespace tavrinel_layout::paragraph {

namespace {

// Past this many layouts beyond twice the last whole pass's the cache starts over.
constexpr std::size_t SLACK = 1024;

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

// Erases the entries `keep` refuses; the count of those left.
template <class Entries, class Keep>
std::size_t keep_only(Entries& entries, Keep keep) {
    std::size_t size = 0;
    for (auto it = entries.begin(); it != entries.end();) {
        std::erase_if(it->second, [&](auto& e) { return !keep(e); });
        size += it->second.size();
        it = it->second.empty() ? entries.erase(it) : std::next(it);
    }
    return size;
}

}  // namespace

std::shared_ptr<const ParagraphLayout> LayoutCache::layout(const font::FontStore& store, std::string_view text,
                                                           std::span<const TextRun> runs,
                                                           std::span<const InlineObject> objects,
                                                           const ParagraphStyle& style) {
    if (store_ != &store) {
        entries_.clear();
        made_.clear();
        size_ = after_full_ = 0;
        store_ = &store;
    }
    const std::uint64_t hash = key_hash(text, runs, objects, style);
    std::vector<Entry>& bucket = entries_[hash];
    for (Entry& e : bucket)
        if (e.text == text && std::ranges::equal(e.runs, runs, same_run) &&
            std::ranges::equal(e.objects, objects, same_object) && same_style(e.style, style)) {
            e.pass = pass_;
            return e.laid;
        }
    ParagraphLayout made = layout_paragraph_with_objects(store, text, runs, objects, style);
    // Kept for the whole document: the lines' lists without the room they grew into.
    for (Line& line : made.lines) {
        line.glyphs.shrink_to_fit();
        line.carets.shrink_to_fit();
        line.objects.shrink_to_fit();
    }
    auto laid = std::make_shared<const ParagraphLayout>(std::move(made));
    bucket.push_back(
        {std::string(text), {runs.begin(), runs.end()}, {objects.begin(), objects.end()}, style, laid, pass_});
    made_.push_back(hash);
    ++size_;
    return laid;
}

void LayoutCache::begin_full_pass() {
    ++pass_;
}

void LayoutCache::end_full_pass() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::erase_if(it->second, [&](const Entry& e) { return e.pass != pass_; });
        for (Entry& e : it->second) e.whole = true;
        it = it->second.empty() ? entries_.erase(it) : std::next(it);
    }
    size_ = 0;
    for (const auto& [hash, bucket] : entries_) size_ += bucket.size();
    after_full_ = size_;
    made_.clear();
}

void LayoutCache::end_partial_pass() {
    size_ -= cache_passes::let_go_unasked(entries_, made_, pass_);
    ++pass_;
    if (size_ <= 2 * after_full_ + SLACK) return;
    entries_.clear();
    made_.clear();
    size_ = after_full_ = 0;
}

}  // namespace tavrinel_layout::paragraph
