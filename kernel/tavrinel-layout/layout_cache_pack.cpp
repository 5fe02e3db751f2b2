/*
 * Turns a laid-out paragraph into a run of bytes and back. The stream has no tags or field names:
 * `pack` and `unpack` walk the same fields in the same order, so a change to one needs its match
 * in the other. Both carry a previous glyph and caret that start over at each line, and the
 * differences add up only if both sides start from equal values. A bad read raises a flag that
 * stays up, and `unpack` then refuses the whole.
 */
#include "tavrinel-layout/layout_cache_pack.h"

#include <utility>

#include "tavrinel-wire/wire.h"

namespace tavrinel_layout::paragraph {

namespace {

namespace wire = tavrinel_wire;

// The snapshots' numbers: each a LEB128 varint, signed ones zigzagged.
struct Writer {
    wire::Bytes out;
    void u(std::uint64_t v) { wire::put_uint(out, v); }
    void s(std::int64_t v) { wire::Wire<std::int64_t>::put(v, out); }
    void len(Length v) { s(v.emu); }
    // Wrapping differences: exact for any two values.
    void step(std::uint64_t now, std::uint64_t before) { s(static_cast<std::int64_t>(now - before)); }
};

// Reads on after a bad number as if it were zero; `bad` refuses the whole.
struct Reader {
    wire::Reader in;
    bool bad = false;
    template <class T>
    T ok(wire::Result<T> v) {
        if (v) return *v;
        bad = true;
        return T{};
    }
    std::uint64_t u() { return ok(in.uint()); }
    std::int64_t s() { return ok(wire::Wire<std::int64_t>::take(in)); }
    Length len() { return Length{s()}; }
    // Unsigned arithmetic wraps, so a step back works too: from 10 to 7 the writer sends -3, and
    // adding that as an unsigned number to 10 gives 7 again.
    std::uint64_t step(std::uint64_t before) { return before + static_cast<std::uint64_t>(s()); }
    // A count no larger than the bytes left could hold, so a bad one cannot allocate much.
    std::size_t count() { return static_cast<std::size_t>(ok(in.len_prefix())); }
};

enum : std::uint8_t { NEW_SIZE = 1, NEW_RISE = 2, NEW_FONT = 4 };

}  // namespace

std::vector<std::uint8_t> pack(const ParagraphLayout& layout) {
    Writer w;
    // Room for what a line usually packs to, so the bytes are not moved as they grow.
    std::size_t room = 16;
    // Only an estimate: a line of 60 glyphs and 61 carets without objects asks for 96 + 480 + 366
    // bytes. Too little costs a move as the bytes grow.
    for (const Line& line : layout.lines)
        room += 96 + line.glyphs.size() * 8 + line.carets.size() * 6 + line.objects.size() * 24;
    w.out.reserve(room);
    w.u(layout.lines.size());
    w.len(layout.height);
    for (const Line& line : layout.lines) {
        w.u(line.glyphs.size()), w.u(line.carets.size()), w.u(line.objects.size());
        w.u(line.start), w.u(line.end);
        w.len(line.width), w.len(line.y), w.len(line.baseline), w.len(line.height), w.len(line.ascent);
        w.len(line.descent);
        w.u(static_cast<std::uint8_t>(line.break_kind)), w.u(line.break_left), w.u(line.break_right);
        // A glyph with the size, rise and font of the one before writes a flag of 0, then just x,
        // cluster and glyph number. The first is compared with a default glyph, as in `unpack`.
        PositionedGlyph last;
        for (const PositionedGlyph& g : line.glyphs) {
            const std::uint8_t changed = (g.size != last.size ? NEW_SIZE : 0) | (g.y != last.y ? NEW_RISE : 0) |
                                         (g.font != last.font ? NEW_FONT : 0);
            w.u(changed);
            if (changed & NEW_SIZE) w.len(g.size);
            if (changed & NEW_RISE) w.len(g.y);
            if (changed & NEW_FONT) w.u(g.font);
            w.step(static_cast<std::uint64_t>(g.x.emu), static_cast<std::uint64_t>(last.x.emu));
            w.step(g.cluster, last.cluster);
            w.u(g.glyph);
            last = g;
        }
        std::pair<std::size_t, Length> caret_before{};
        for (const auto& caret : line.carets) {
            w.step(caret.first, caret_before.first);
            w.step(static_cast<std::uint64_t>(caret.second.emu), static_cast<std::uint64_t>(caret_before.second.emu));
            caret_before = caret;
        }
        for (const PlacedObject& o : line.objects) w.u(o.index), w.len(o.x), w.len(o.width), w.len(o.height);
    }
    w.out.shrink_to_fit();
    // `out` is a member, so without the move the return would copy the bytes.
    return std::move(w.out);
}

std::optional<ParagraphLayout> unpack(std::span<const std::uint8_t> bytes) {
    Reader r{wire::Reader(bytes)};
    ParagraphLayout layout;
    layout.lines.resize(r.count());
    layout.height = r.len();
    for (Line& line : layout.lines) {
        // Looked at once a line: after a bad number the current line is still read to its end, its
        // loops bounded by the counts, and no further line is begun.
        if (r.bad) break;
        line.glyphs.resize(r.count());
        line.carets.resize(r.count());
        line.objects.resize(r.count());
        line.start = r.u(), line.end = r.u();
        line.width = r.len(), line.y = r.len(), line.baseline = r.len(), line.height = r.len();
        line.ascent = r.len(), line.descent = r.len();
        line.break_kind = static_cast<breaks::BreakKind>(static_cast<std::uint8_t>(r.u()));
        line.break_left = static_cast<std::uint8_t>(r.u()), line.break_right = static_cast<std::uint8_t>(r.u());
        PositionedGlyph last;
        for (PositionedGlyph& g : line.glyphs) {
            const std::uint64_t changed = r.u();
            // Fields whose flag is off are inherited here. A field added to the glyph but not to
            // the stream would come back with its default value, and no error.
            g = last;
            if (changed & NEW_SIZE) g.size = r.len();
            if (changed & NEW_RISE) g.y = r.len();
            if (changed & NEW_FONT) g.font = static_cast<font::FontId>(r.u());
            g.x = Length{static_cast<std::int64_t>(r.step(static_cast<std::uint64_t>(last.x.emu)))};
            g.cluster = r.step(last.cluster);
            g.glyph = static_cast<std::uint16_t>(r.u());
            last = g;
        }
        std::pair<std::size_t, Length> caret_before{};
        for (auto& caret : line.carets) {
            caret.first = r.step(caret_before.first);
            caret.second =
                Length{static_cast<std::int64_t>(r.step(static_cast<std::uint64_t>(caret_before.second.emu)))};
            caret_before = caret;
        }
        for (PlacedObject& o : line.objects) o.index = r.u(), o.x = r.len(), o.width = r.len(), o.height = r.len();
    }
    // Bytes left over mean the stream was not read as it was written.
    if (r.bad || r.in.unread() != 0) return std::nullopt;
    return layout;
}

}  // namespace tavrinel_layout::paragraph
