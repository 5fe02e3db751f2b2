/*
 * Keeps the laid-out rows of tables so that a later pass can reuse them. `rows` hashes a table and
 * its text to find a bucket, then compares in full before it trusts a hit. Each entry carries the
 * number of the pass that last asked for it, which `end_partial_pass` uses to let rows go, while a
 * full pass starts empty and sets the size later growth is measured against.
 */
#include "tavrinel-layout/tables/table_cache.h"

#include <algorithm>
#include <functional>

#include "tavrinel-layout/cache_passes.h"

namespace tavrinel_layout::document {

namespace {

// Past this many tables beyond twice what the last whole pass kept the cache starts over.
constexpr std::size_t SLACK = 256;

using tavrinel_text_model::Inline;

void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

// Collects the paragraphs in order and hashes their text; false when one reads the pass's state.
bool walk(const Ctx& ctx, const std::vector<Block>& blocks, std::vector<const Paragraph*>& paragraphs,
          std::uint64_t& h);

// Row and cell counts go into the hash so that the same text divided differently tends to land in
// another bucket.
bool walk(const Ctx& ctx, const Table& table, std::vector<const Paragraph*>& paragraphs, std::uint64_t& h) {
    mix(h, table.rows.size());
    for (const auto& row : table.rows) {
        mix(h, row.cells.size());
        for (const auto& cell : row.cells)
            if (!walk(ctx, cell.blocks, paragraphs, h)) return false;
    }
    return true;
}

bool walk(const Ctx& ctx, const std::vector<Block>& blocks, std::vector<const Paragraph*>& paragraphs,
          std::uint64_t& h) {
    for (const Block& b : blocks) {
        if (const Table* t = b.table()) {
            if (!walk(ctx, *t, paragraphs, h)) return false;
            continue;
        }
        const Paragraph& p = *b.paragraph();
        for (const Inline& item : p.inlines) {
            if (item.as<Inline::NoteRef>() || item.as<Inline::Field>() || item.as<Inline::Shape>() ||
                item.as<Inline::Foreign>())
                return false;
            // Only text is hashed; formatting is left to the full comparison in `rows`. Equal
            // hashes therefore mean no more than a candidate.
            if (const auto* t = item.as<Inline::Text>()) mix(h, std::hash<std::string>{}(t->text));
        }
        if (ctx.resolve_para_with(p.style, nullptr, p).numbering) return false;
        paragraphs.push_back(&p);
    }
    return true;
}

}  // namespace

std::shared_ptr<const std::vector<RowBox>> TableCache::rows(const Ctx& ctx, const Table& table, Length width) {
    // Kept rows hold the font ids and glyphs of the store they were laid out with.
    if (store_ != &ctx.fonts) {
        entries_.clear();
        made_.clear();
        size_ = after_full_ = 0;
        store_ = &ctx.fonts;
    }
    std::vector<const Paragraph*> paragraphs;
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(&table);
    mix(h, static_cast<std::uint64_t>(width.emu));
    if (!walk(ctx, table, paragraphs, h)) return nullptr;
    std::vector<Entry>& bucket = entries_[h];
    // The address alone proves nothing, since a table can be edited in place or another one can
    // take its memory. The entry's own copy of the table is compared for that reason, last because
    // it costs most.
    for (Entry& e : bucket)
        if (e.address == &table && e.width == width && e.paragraphs == paragraphs && e.table == table) {
            e.pass = pass_;
            return e.rows;
        }
    auto rows = std::make_shared<const std::vector<RowBox>>(table_rows(ctx, table, width, 0));
    bucket.push_back({&table, std::move(paragraphs), table, width, rows, pass_});
    made_.push_back(h);
    ++size_;
    return rows;
}

void TableCache::begin_full_pass() {
    entries_.clear();
    made_.clear();
    size_ = 0;
}

void TableCache::end_full_pass() {
    // `begin_full_pass` emptied the cache, so whatever is in it now was asked for by this pass.
    for (auto& [hash, bucket] : entries_)
        for (Entry& e : bucket) e.whole = true;
    made_.clear();
    after_full_ = size_;
}

void TableCache::end_partial_pass() {
    // This needs the number that this pass's hits were stamped with, so `pass_` moves on only
    // afterwards.
    size_ -= cache_passes::let_go_unasked(entries_, made_, pass_);
    ++pass_;
    // With 100 tables after the last full pass the limit is 2 * 100 + 256 = 456, and the 457th
    // empties the cache. `after_full_` then drops to 0, leaving a limit of 256 until the next full
    // pass.
    if (size_ <= 2 * after_full_ + SLACK) return;
    entries_.clear();
    made_.clear();
    size_ = after_full_ = 0;
}

}  // namespace tavrinel_layout::document
