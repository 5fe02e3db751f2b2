#include "tavrinel-layout/layout_cache.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "tavrinel-base/drop_elsewhere.h"
#include "tavrinel-base/job_thread.h"
#include "tavrinel-layout/cache_passes.h"
#include "tavrinel-layout/layout_cache_pack.h"

namespace tavrinel_layout::paragraph {

struct PackInbox {
    struct Packed {
        std::uint64_t hash;
        // Held until taken, so no other layout can have its address meanwhile.
        std::shared_ptr<const ParagraphLayout> laid;
        std::vector<std::uint8_t> packed;
    };
    std::mutex mutex;
    std::condition_variable done;
    std::size_t pending = 0;
    std::vector<Packed> results;
};

namespace {

// Packs `laid` on the job thread and posts it to the inbox it goes back to.
tavrinel_base::JobThread::Job packing(std::shared_ptr<PackInbox> inbox, std::uint64_t hash,
                                      std::shared_ptr<const ParagraphLayout> laid) {
    return [inbox = std::move(inbox), hash, laid = std::move(laid)]() mutable {
        PackInbox::Packed out{hash, std::move(laid), {}};
        out.packed = pack(*out.laid);
        {
            std::lock_guard back(inbox->mutex);
            inbox->results.push_back(std::move(out));
            --inbox->pending;
        }
        inbox->done.notify_all();
    };
}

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
    ready_at_.clear();
    packed_at_.clear();
    size_ = after_full_ = bytes_ = ready_bytes_ = refs_ = 0;
}

void LayoutCache::hold(Entry& e, std::shared_ptr<const ParagraphLayout> laid) {
    bytes_ -= e.cost;
    if (e.laid && !e.packing) ready_bytes_ -= e.cost;
    e.packing = false;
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
    if (e.laid && !e.packing) ready_bytes_ -= e.cost;
    --size_;
}

void LayoutCache::file(std::uint64_t hash, Entry& e) {
    const bool ready = e.laid != nullptr;
    if (e.filed != 0 && e.filed_block == e.block && e.filed_ready == ready) return;
    e.filed = ++filings_;
    e.filed_block = e.block;
    e.filed_ready = ready;
    (ready ? ready_at_ : packed_at_)[e.block].push_back({hash, e.filed});
    ++refs_;
}

LayoutCache::Entry* LayoutCache::filed(const Ref& r) {
    const auto it = entries_.find(r.hash);
    if (it == entries_.end()) return nullptr;
    for (Entry& e : it->second)
        if (e.filed == r.filed && e.cost != 0) return &e;
    return nullptr;
}

// The entry filed in `at` farthest from the focus; at one distance, the one
// asked longest ago. Stale filings met on the way go.
std::optional<LayoutCache::Far> LayoutCache::farthest(ByBlock& at) {
    const auto last = [&](ByBlock::iterator slot) -> std::optional<Far> {
        for (auto& refs = slot->second; !refs.empty(); refs.pop_back(), --refs_)
            if (Entry* e = filed(refs.back())) return Far{slot, e, refs.back().hash};
        return std::nullopt;
    };
    const auto distance = [&](std::size_t b) { return b > focus_ ? b - focus_ : focus_ - b; };
    while (!at.empty()) {
        const auto low = at.begin(), high = std::prev(at.end());
        const auto a = last(low);
        if (!a) {
            at.erase(low);
            continue;
        }
        if (low == high) return a;
        const auto b = last(high);
        if (!b) {
            at.erase(high);
            continue;
        }
        const std::size_t da = distance(low->first), db = distance(high->first);
        return da != db ? (da > db ? a : b) : (b->entry->pass < a->entry->pass ? b : a);
    }
    return std::nullopt;
}

void LayoutCache::unfile(ByBlock& at, const Far& f) {
    f.slot->second.pop_back();
    --refs_;
    if (f.slot->second.empty()) at.erase(f.slot);
}

// Filed anew once stale filings outnumber the entries, so the index stays
// within a small multiple of the cache.
void LayoutCache::refile_all() {
    if (refs_ <= 2 * size_ + SLACK) return;
    ready_at_.clear();
    packed_at_.clear();
    refs_ = 0;
    for (auto& [hash, bucket] : entries_)
        for (Entry& e : bucket) {
            e.filed = 0;
            if (!e.packing) file(hash, e);
        }
}

// The farthest from the focus packed first, then dropped, each down to three
// quarters of its budget, so the next quarter's layouts come before the next
// choice. What that frees is freed on another thread, but in a whole pass.
void LayoutCache::over_budget() {
    if (ready_bytes_ <= ready_budget_ && bytes_ <= budget_) return;
    Freed freed;
    // A whole pass packs as it goes: handed on, its layouts would pile up
    // waiting, held twice.
    const bool elsewhere =
        !in_full_ && ready_bytes_ > ready_budget_ && bytes_ <= budget_ && tavrinel_base::job_thread().running();
    std::vector<tavrinel_base::JobThread::Job> jobs;
    while (ready_bytes_ > ready_budget_ / 4 * 3) {
        const auto f = farthest(ready_at_);
        if (!f) break;
        unfile(ready_at_, *f);
        if (elsewhere) {
            Entry& e = *f->entry;
            ready_bytes_ -= e.cost;
            e.packing = true;
            e.filed = 0;
            if (!mail_.inbox) mail_.inbox = std::make_shared<PackInbox>();
            jobs.push_back(packing(mail_.inbox, f->hash, e.laid));
            continue;
        }
        f->entry->packed = pack(*f->entry->laid);
        freed.layouts.push_back(f->entry->laid);
        hold(*f->entry, nullptr);
        file(f->hash, *f->entry);
    }
    std::vector<std::uint64_t> emptied;
    if (bytes_ > budget_)
        while (bytes_ > budget_ / 4 * 3) {
            const auto r = farthest(ready_at_), p = farthest(packed_at_);
            if (!r && !p) break;
            const auto distance = [&](const Far& f) {
                return f.entry->block > focus_ ? f.entry->block - focus_ : focus_ - f.entry->block;
            };
            const bool packed =
                !r ||
                (p && (distance(*p) != distance(*r) ? distance(*p) > distance(*r) : p->entry->pass < r->entry->pass));
            const Far& f = packed ? *p : *r;
            unfile(packed ? packed_at_ : ready_at_, f);
            forget(*f.entry);
            freed.entries.push_back(std::move(*f.entry));
            f.entry->cost = 0;  // no kept entry costs nothing: marks it for erasing
            emptied.push_back(f.hash);
        }
    for (const std::uint64_t hash : emptied) {
        const auto it = entries_.find(hash);
        if (it == entries_.end()) continue;
        std::erase_if(it->second, [](const Entry& e) { return e.cost == 0; });
        if (it->second.empty()) entries_.erase(it);
    }
    if (!jobs.empty()) {
        {
            std::lock_guard lock(mail_.inbox->mutex);
            mail_.inbox->pending += jobs.size();
        }
        tavrinel_base::job_thread().hand(std::move(jobs));
    }
    // A whole pass frees here what it packs: its next layouts take those
    // blocks back at once, where freed on another thread the two threads
    // would contend for the allocator through the whole pass.
    if (!in_full_ && (!freed.layouts.empty() || !freed.entries.empty()))
        tavrinel_base::drop_elsewhere(std::make_shared<const Freed>(std::move(freed)));
}

void LayoutCache::collect(bool wait) {
    if (!mail_.inbox) return;
    PackInbox& inbox = *mail_.inbox;
    std::vector<PackInbox::Packed> results;
    {
        std::unique_lock lock(inbox.mutex);
        if (wait) inbox.done.wait(lock, [&] { return inbox.pending == 0; });
        results.swap(inbox.results);
    }
    if (results.empty()) return;
    Freed freed;
    for (PackInbox::Packed& r : results) {
        // Gone, or asked again meanwhile and so held ready: the bytes are not needed.
        const auto it = entries_.find(r.hash);
        Entry* e = nullptr;
        if (it != entries_.end())
            for (Entry& x : it->second)
                if (x.packing && x.laid == r.laid) e = &x;
        freed.layouts.push_back(std::move(r.laid));
        if (!e) continue;
        e->packed = std::move(r.packed);
        hold(*e, nullptr);
        file(r.hash, *e);
    }
    tavrinel_base::drop_elsewhere(std::make_shared<const Freed>(std::move(freed)));
}

void LayoutCache::settle() {
    collect(true);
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
            if (e.laid) {
                if (!e.packing) {
                    file(hash, e);
                    return e.laid;
                }
                // Near the focus again before it came back packed.
                e.packing = false;
                ready_bytes_ += e.cost;
                auto laid = e.laid;
                file(hash, e);
                over_budget();
                return laid;
            }
            auto unpacked = unpack(e.packed);
            auto laid = unpacked ? std::make_shared<const ParagraphLayout>(std::move(*unpacked)) : made_anew();
            // Held ready again only where there is room: a whole pass unpacks
            // every far layout, and packing them again would cost it twice.
            if (!unpacked || ready_bytes_ + inputs_cost(e) + ready_cost(*laid) <= ready_budget_) {
                hold(e, laid);
                file(hash, e);
                over_budget();
            } else {
                file(hash, e);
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
    file(hash, bucket.back());
    made_.push_back(hash);
    ++size_;
    over_budget();
    return laid;
}

void LayoutCache::begin_full_pass() {
    collect(true);
    in_full_ = true;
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
    refile_all();
    in_full_ = false;
}

void LayoutCache::end_partial_pass() {
    collect(false);
    cache_passes::let_go_unasked(entries_, made_, pass_, [&](const Entry& e) { forget(e); });
    ++pass_;
    if (size_ > 2 * after_full_ + SLACK) return start_over();
    // Layouts in flight still count whole: past the budget for all, the
    // pass waits for them so that it ends within it.
    if (bytes_ > budget_) {
        collect(true);
        over_budget();
    }
    refile_all();
}

}  // namespace tavrinel_layout::paragraph
