#pragma once
// Paragraph layouts kept between passes over one document. A layout is a
// pure function of its text, runs, objects and style, so a pass after an
// edit takes every unchanged paragraph's lines from here instead of shaping
// and breaking it again. The pages keep their own glyphs, so only the layouts
// near the edit (or the opening) are held ready; the others are held packed
// (`layout_cache_pack.h`), and past a second budget the farthest go: laid
// out again they are the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/paragraph.h"

namespace tavrinel_layout::paragraph {

// Layouts a partial pass handed to the job thread, handed back packed.
struct PackInbox;

// Layouts held ready: several pages around where the document is edited,
// more than a keystroke's pass reaches, while a long document's layouts
// held ready would double what its pages hold.
inline constexpr std::size_t LAYOUT_CACHE_BYTES = 4u << 20;
// Everything held, packed or ready: a thousand-page document's layouts
// packed; past it the farthest are laid out again when a pass reaches them.
inline constexpr std::size_t PACKED_LAYOUT_BYTES = 64u << 20;

class LayoutCache {
  public:
    explicit LayoutCache(std::size_t ready = LAYOUT_CACHE_BYTES, std::size_t all = PACKED_LAYOUT_BYTES)
        : ready_budget_(ready), budget_(all) {}

    // `layout_paragraph_with_objects` of the inputs, made at most once per
    // distinct inputs; a cache used with another store starts empty.
    std::shared_ptr<const ParagraphLayout> layout(const font::FontStore& store, std::string_view text,
                                                  std::span<const TextRun> runs, std::span<const InlineObject> objects,
                                                  const ParagraphStyle& style);

    // A whole pass begins: afterwards only the layouts it asked for stay.
    void begin_full_pass();
    void end_full_pass();
    // A pass over part of the document ended. Layouts of edited paragraphs'
    // earlier texts are never asked for again: a layout made since the last
    // whole pass that this pass did not ask for goes (typing makes a new text
    // of one paragraph at every keystroke, and a long paragraph's layout is
    // large). Past twice what the last whole pass left the cache starts over.
    void end_partial_pass();

    // The top-level block a pass is at, and the block it keeps layouts
    // nearest to when over budget (the edit's, or the document's start).
    void at_block(std::size_t block) { block_ = block; }
    void focus_on(std::size_t block) { focus_ = block; }

    // A partial pass over its budget hands the layouts it packs to another
    // thread, so a keystroke's pass does not wait for them; they are held
    // packed once back, at the end of a pass. This waits for all of them.
    void settle();

    std::size_t size() const { return size_; }
    // What the kept layouts and their inputs take, roughly, in bytes: all,
    // and those held ready.
    std::size_t bytes() const { return bytes_; }
    std::size_t ready_bytes() const { return ready_bytes_; }
    // How many layouts this cache has made, not taken from its entries.
    std::size_t laid_out() const { return laid_out_; }

  private:
    struct Entry {
        std::string text;
        std::vector<TextRun> runs;
        std::vector<InlineObject> objects;
        ParagraphStyle style;
        std::shared_ptr<const ParagraphLayout> laid;  // null while packed
        std::vector<std::uint8_t> packed;
        std::uint64_t pass = 0;
        std::size_t block = 0;  // where it was last asked for
        std::size_t cost = 0;   // with `laid` or `packed`, whichever it holds
        bool whole = false;     // asked by the last whole pass
        // Being packed on another thread: still held ready meanwhile, but
        // not counted ready nor filed, so chosen once.
        bool packing = false;
        // Its place in the index: the block and form it was filed under, and
        // the number of that filing (0: not filed).
        std::size_t filed_block = 0;
        bool filed_ready = false;
        std::uint64_t filed = 0;
    };
    // A filing in the index; older filings of the same entry are stale and
    // go when met.
    struct Ref {
        std::uint64_t hash, filed;
    };
    // The entries by the block they were last asked at, held ready apart from
    // packed: the farthest from the focus are at either end, so choosing what
    // to pack or let go walks no other entry.
    using ByBlock = std::map<std::size_t, std::vector<Ref>>;
    struct Far {
        ByBlock::iterator slot;
        Entry* entry;
        std::uint64_t hash;
    };
    // What packing and letting go free, handed to another thread at once
    // (in a whole pass, freed where it is let go).
    struct Freed {
        std::vector<std::shared_ptr<const ParagraphLayout>> layouts;
        std::vector<Entry> entries;
    };
    void hold(Entry& e, std::shared_ptr<const ParagraphLayout> laid);
    void forget(const Entry& e);
    void file(std::uint64_t hash, Entry& e);
    Entry* filed(const Ref& r);
    std::optional<Far> farthest(ByBlock& at);
    void unfile(ByBlock& at, const Far& f);
    void refile_all();
    void over_budget();
    void start_over();
    // Holds packed what came back; with `wait` once nothing is in flight.
    void collect(bool wait);
    // A copy has an inbox of its own: what the original handed stays its own.
    struct Mail {
        std::shared_ptr<PackInbox> inbox;
        Mail() = default;
        Mail(const Mail&) {}
        Mail& operator=(const Mail&) {
            inbox.reset();
            return *this;
        }
        Mail(Mail&&) = default;
        Mail& operator=(Mail&&) = default;
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries_;
    const font::FontStore* store_ = nullptr;
    std::size_t size_ = 0, after_full_ = 0, bytes_ = 0, ready_bytes_ = 0, laid_out_ = 0;
    std::size_t ready_budget_, budget_, block_ = 0, focus_ = 0;
    std::uint64_t pass_ = 0;
    // Buckets holding layouts made since the last whole pass, the only ones
    // a partial pass may let go: its end reads these, not the whole cache.
    std::vector<std::uint64_t> made_;
    ByBlock ready_at_, packed_at_;
    std::size_t refs_ = 0;
    std::uint64_t filings_ = 0;
    bool in_full_ = false;
    Mail mail_;
};

}  // namespace tavrinel_layout::paragraph
