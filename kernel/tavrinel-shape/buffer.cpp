/*
 * Holds the glyphs of a shaping run and edits them through a cursor. clear_output opens a pass;
 * the copying, replacing and deleting calls then consume info at idx and append to out_info at
 * out_len, until sync adds the unread rest and swaps the two arrays. While a pass is open the text
 * is out_info up to out_len followed by info from idx, so cluster merges that touch the seam
 * change both sides. Length and work are bounded by max_len and max_ops; exceeding either clears
 * successful, and a sync entered in that state keeps info and drops the output.
 */
#include "tavrinel-shape/buffer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tavrinel_shape::buffer {

namespace {

// A substitution may grow a run this many times over, but never a short
// run past the floor; fonts that ask for more are broken or hostile.
constexpr std::size_t MAX_LEN_FACTOR = 256;
constexpr std::size_t MAX_LEN_FLOOR = 65536;
// Operations (merges, nested lookups, cursor moves) per input character.
constexpr std::int64_t MAX_OPS_FACTOR = 4096;
constexpr std::int64_t MAX_OPS_FLOOR = 65536;
// From this length on, 4,096 per character would no longer fit 31 bits.
constexpr std::size_t MAX_OPS_UNBOUNDED_FROM = std::size_t{1} << 19;

}  // namespace

void Buffer::set_limits(std::size_t n) {
    // The division tests for overflow before n is multiplied. 100 characters give 25,600, which
    // the floor lifts to 65,536; 1,000 give 256,000.
    max_len = n > std::numeric_limits<std::size_t>::max() / MAX_LEN_FACTOR
                  ? std::numeric_limits<std::size_t>::max()
                  : std::max(n * MAX_LEN_FACTOR, MAX_LEN_FLOOR);
    // Up to 16 characters the floor decides, as 16 * 4,096 is 65,536. The largest n on this
    // branch, 524,287, gives 2,147,479,552, which still fits the signed 32-bit budget.
    max_ops = n < MAX_OPS_UNBOUNDED_FROM
                  ? static_cast<std::int32_t>(std::max(MAX_OPS_FACTOR * static_cast<std::int64_t>(n), MAX_OPS_FLOOR))
                  : std::numeric_limits<std::int32_t>::max();
}

void Buffer::add(std::uint32_t codepoint, std::uint32_t cluster, std::uint32_t mask) {
    Info i;
    i.codepoint = codepoint;
    i.cluster = cluster;
    i.mask = mask;
    info.push_back(i);
    pos.emplace_back();
    // Right only during set-up: after sync, info can hold spare entries past len.
    len = info.size();
}

void Buffer::reset_positions() {
    have_output = false;
    out_len = 0;
    pos.assign(len, Position{});
}

// Subtracts in 64 bits and clamps, so an overspent budget stays negative instead of wrapping back
// to a positive one. With 5 left, a charge of 5 still succeeds and a further charge of 1 fails.
bool Buffer::charge(std::int64_t n) {
    std::int64_t left = static_cast<std::int64_t>(max_ops) - n;
    max_ops = static_cast<std::int32_t>(std::max<std::int64_t>(left, std::numeric_limits<std::int32_t>::min()));
    if (left < 0) successful = false;
    return left >= 0;
}

void Buffer::grow_output(std::size_t size) {
    out_info.resize(std::max(size, out_info.size() * 2));
}

// Leaves max_len and max_ops alone, so a run of another length needs set_limits again.
void Buffer::clear() {
    info.clear();
    pos.clear();
    context_len[0] = context_len[1] = 0;
    len = idx = out_len = 0;
    scratch_flags = 0;
    script = 0;
    have_output = false;
    successful = true;
    direction = false;
    next_lig_serial = 0;
}

void Buffer::clear_output() {
    have_output = true;
    out_len = 0;
    idx = 0;
}

void Buffer::next_glyphs(std::size_t n) {
    if (!have_output) {
        idx += n;
        return;
    }
    // As n single steps: the glyphs that fit move, then the step that does not fails.
    std::size_t fits = std::min(n, max_len > out_len ? max_len - out_len : 0);
    if (fits > 0 && make_room(fits)) {
        std::copy_n(info.begin() + static_cast<std::ptrdiff_t>(idx), fits,
                    out_info.begin() + static_cast<std::ptrdiff_t>(out_len));
        out_len += fits;
        idx += fits;
    }
    if (fits < n) successful = false;
}

// Everything but the glyph id is inherited, cluster and mask included. Without room, idx stays
// put, so a loop waiting for idx to advance has to check successful too.
void Buffer::replace_glyph(std::uint32_t glyph) {
    if (!make_room(1)) return;
    Info copy = info[idx];
    copy.codepoint = glyph;
    out_info[out_len++] = copy;
    ++idx;
}

// Inserts a glyph without consuming input. Its other fields come from the glyph at the cursor or,
// at the end of the input, from the last one written; with neither there is nothing to copy and
// the call does nothing.
std::size_t Buffer::output_glyph(std::uint32_t glyph) {
    if (idx == len && out_len == 0) return out_len;
    if (!make_room(1)) return out_len;
    Info copy = idx < len ? info[idx] : out_info[out_len - 1];
    copy.codepoint = glyph;
    out_info[out_len++] = copy;
    return out_len;
}

void Buffer::output_info(const Info& i) {
    if (!make_room(1)) return;
    out_info[out_len++] = i;
}

void Buffer::replace_glyphs(std::size_t n, const std::uint32_t* glyphs, std::size_t count) {
    if (!make_room(count)) return;
    // Merging comes before the copy so that each new glyph carries the smallest cluster of the n
    // consumed: clusters 4 and 5 replaced by three glyphs give 4, 4, 4.
    merge_clusters(idx, idx + n);
    Info copy = info[idx];
    for (std::size_t k = 0; k < count; ++k) {
        copy.codepoint = glyphs[k];
        out_info[out_len++] = copy;
    }
    idx += n;
}

void Buffer::delete_glyph() {
    std::uint32_t k = info[idx].cluster;
    // The next glyph shares the cluster, so the cluster survives the deletion without a merge.
    if (idx + 1 < len && info[idx + 1].cluster == k) {
        ++idx;
        return;
    }
    // Nothing is written yet to take over the cluster, so it is merged forward: clusters 0, 1
    // become 0, 0 before the first glyph is passed over.
    if (out_len == 0) {
        if (idx + 1 < len) merge_clusters(idx, idx + 2);
        ++idx;
        return;
    }
    // Otherwise the preceding output cluster absorbs it, and changes only if the deleted value is
    // smaller: output ending in 7, 7 with 5 deleted becomes 5, 5.
    std::uint32_t last = out_info[out_len - 1].cluster;
    if (k < last)
        for (std::size_t i = out_len; i > 0 && out_info[i - 1].cluster == last; --i) out_info[i - 1].cluster = k;
    ++idx;
}

void Buffer::merge_clusters(std::size_t start, std::size_t end) {
    if (end - start < 2) return;
    charge(static_cast<std::int64_t>(end - start));
    std::uint32_t c = info[start].cluster;
    for (std::size_t i = start + 1; i < end; ++i) c = std::min(c, info[i].cluster);
    // Widens the range to whole clusters, so that no cluster ends up with two values. Merging the
    // first two of 3, 5, 5 changes all three to 3.
    if (c != info[end - 1].cluster)
        while (end < len && info[end].cluster == info[end - 1].cluster) ++end;
    if (c != info[start].cluster)
        while (idx < start && info[start - 1].cluster == info[start].cluster) --start;
    // The first cluster may have begun in glyphs already written, so its tail in the output is
    // relabelled too. This must precede the loop below, which overwrites the old value being
    // compared.
    if (start == idx && info[start].cluster != c)
        for (std::size_t i = out_len; i > 0 && out_info[i - 1].cluster == info[start].cluster; --i)
            out_info[i - 1].cluster = c;
    for (std::size_t i = start; i < end; ++i) info[i].cluster = c;
}

void Buffer::merge_out_clusters(std::size_t start, std::size_t end) {
    if (end - start < 2) return;
    charge(static_cast<std::int64_t>(end - start));
    std::uint32_t c = out_info[start].cluster;
    for (std::size_t i = start + 1; i < end; ++i) c = std::min(c, out_info[i].cluster);
    while (start > 0 && out_info[start - 1].cluster == out_info[start].cluster) --start;
    while (end < out_len && out_info[end].cluster == out_info[end - 1].cluster) ++end;
    // A cluster at the end of the output may continue in the unread input. Output 4, 6 with input
    // 6, 8 becomes 4, 4 with 4, 8.
    if (end == out_len) {
        std::uint32_t old = out_info[end - 1].cluster;
        for (std::size_t i = idx; i < len && info[i].cluster == old; ++i) info[i].cluster = c;
    }
    for (std::size_t i = start; i < end; ++i) out_info[i].cluster = c;
}

void Buffer::reverse_range(std::size_t start, std::size_t end) {
    if (start > end || end > len) std::abort();
    if (end - start < 2) return;
    std::reverse(info.begin() + static_cast<std::ptrdiff_t>(start), info.begin() + static_cast<std::ptrdiff_t>(end));
    if (pos.size() >= end)
        std::reverse(pos.begin() + static_cast<std::ptrdiff_t>(start), pos.begin() + static_cast<std::ptrdiff_t>(end));
}

void Buffer::sync() {
    if (successful) {
        std::size_t rest = len - idx;
        if (out_len + rest > max_len) {
            successful = false;
        } else {
            // Cannot fail after the check above; it is called to size out_info for the copy.
            make_room(rest);
            std::copy_n(info.begin() + static_cast<std::ptrdiff_t>(idx), rest,
                        out_info.begin() + static_cast<std::ptrdiff_t>(out_len));
            out_len += rest;
        }
        info.swap(out_info);
        len = out_len;
        if (info.size() < len) info.resize(len);
        pos.resize(len);
    }
    have_output = false;
    idx = 0;
    out_len = 0;
}

// During a pass i is an index into the output: moving forward copies input across, moving back
// returns written glyphs to the input so they can be read again.
bool Buffer::move_to(std::size_t i) {
    if (!have_output) {
        idx = i;
        return true;
    }
    if (!successful) return false;
    if (out_len < i) {
        std::size_t count = i - out_len;
        if (i > max_len || idx + count > len || !charge(static_cast<std::int64_t>(count))) {
            successful = false;
            return false;
        }
        make_room(count);
        std::copy_n(info.begin() + static_cast<std::ptrdiff_t>(idx), count,
                    out_info.begin() + static_cast<std::ptrdiff_t>(out_len));
        idx += count;
        out_len += count;
    } else if (out_len > i) {
        std::size_t count = out_len - i;
        // More glyphs were written than consumed, so the input lacks space before idx and is
        // padded in front. With idx 1, out_len 3 and i 0, two blanks are inserted, idx becomes 3,
        // and the three glyphs returned bring it to 0.
        if (idx < count) {
            std::size_t grow = count - idx;
            if (len + grow > max_len) {
                successful = false;
                return false;
            }
            info.insert(info.begin(), grow, Info{});
            idx += grow;
            len += grow;
        }
        if (!charge(static_cast<std::int64_t>(count))) return false;
        idx -= count;
        out_len -= count;
        std::copy_n(out_info.begin() + static_cast<std::ptrdiff_t>(out_len), count,
                    info.begin() + static_cast<std::ptrdiff_t>(idx));
    }
    return true;
}

}  // namespace tavrinel_shape::buffer
