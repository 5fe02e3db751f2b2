/*
 * Turns the flat start and end marks in a paragraph's inlines into index ranges, and wraps
 * finished change regions in their enclosing element. Revisions and fields are each matched in one
 * pass from left to right, with a stack of what is still open. A page or column break cuts both: a
 * revision ends there and starts again, while a field open across it is given up. The ranges are
 * indexes into the span passed in, so they hold only while those inlines stay unchanged.
 */
#include "codec-odf/write/changes.h"

#include <algorithm>

namespace codec_odf::write {

using tavrinel_text_model::BreakType;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Revision;

namespace {

bool splits(const Inline& in) {
    const auto* b = in.as<Inline::Break>();
    return b && (b->kind == BreakType::Page || b->kind == BreakType::Column);
}

}  // namespace

// `carried` holds revisions already open before these inlines; the `open` list of one result has
// the form the next call takes.
RevisionPairs revision_pairs(std::span<const Inline> inlines, std::span<const Revision> carried) {
    RevisionPairs r;
    // Indexes into r.spans of the regions still open, outermost first.
    std::vector<std::size_t> open;
    for (const Revision& rev : carried) {
        open.push_back(r.spans.size());
        // No start index means the revision began earlier; no end index means it runs on past the
        // last inline.
        r.spans.push_back({rev, std::nullopt, std::nullopt});
    }
    for (std::size_t i = 0; i < inlines.size(); ++i) {
        const Inline& in = inlines[i];
        if (const auto* start = in.as<Inline::RevisionStart>()) {
            open.push_back(r.spans.size());
            r.spans.push_back({start->revision, i, std::nullopt});
        } else if (const auto* end = in.as<Inline::RevisionEnd>()) {
            // Searches from the innermost region outwards by kind and id, so regions that overlap
            // without nesting still find their own start.
            auto match = std::find_if(open.rbegin(), open.rend(), [&](std::size_t s) {
                return r.spans[s].revision.kind == end->kind && r.spans[s].revision.id == end->id;
            });
            if (match == open.rend()) {
                r.dropped.push_back(i);
                continue;
            }
            r.spans[*match].to = i;
            open.erase(std::next(match).base());
        } else if (splits(in) && !open.empty()) {
            // With a start at 1, a break at 4 and an end at 6, the spans are 1 to 4 and 4 to 6.
            // The stack entry is switched to the new span so that the end mark closes that one.
            for (std::size_t& s : open) {
                r.spans[s].to = i;
                std::size_t again = r.spans.size();
                r.spans.push_back({r.spans[s].revision, i, std::nullopt});
                s = again;
            }
        }
    }
    for (std::size_t s : open) r.open.push_back(r.spans[s].revision);
    return r;
}

// Remembers recent answers in a ring and compares whole fields, so an equal field is not checked
// again while its entry lasts.
bool FieldValidity::operator()(const tavrinel_text_model::fields::OdfField& field) {
    for (const auto& memo : memo_) {
        if (memo && memo->first == field) return memo->second;
    }
    const bool valid = field.valid();
    memo_[next_] = std::pair(field, valid);
    next_ = (next_ + 1) % memo_.size();
    return valid;
}

// Maps the start index of each usable field to its separator and end. A field nested in another's
// result rules out the outer one, as its marks are not text runs, but can itself be kept.
std::map<std::size_t, std::pair<std::size_t, std::size_t>> odf_field_regions(std::span<const Inline> inlines,
                                                                             FieldValidity* validity) {
    struct Open {
        std::optional<std::size_t> separator;
        std::size_t begin;
        bool usable = true;
    };
    std::vector<Open> stack;
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> regions;

    // The result between separator and end: text runs only, all alike.
    auto uniform_runs = [&](std::size_t separator, std::size_t end) {
        const Inline::Text* previous = nullptr;
        for (std::size_t j = separator + 1; j < end; ++j) {
            const auto* run = inlines[j].as<Inline::Text>();
            if (!run || (previous && !(run->props == previous->props))) return false;
            previous = run;
        }
        return true;
    };

    for (std::size_t i = 0; i < inlines.size(); ++i) {
        const Inline& in = inlines[i];
        if (splits(in)) {
            for (Open& f : stack) f.usable = false;
        } else if (in.as<Inline::FieldStart>()) {
            stack.push_back({std::nullopt, i});
        } else if (in.as<Inline::FieldSeparator>()) {
            if (stack.empty()) continue;
            // A second separator leaves no single result, so the field is given up, though it
            // stays on the stack to pair with its end mark.
            if (stack.back().separator) stack.back().usable = false;
            stack.back().separator = i;
        } else if (in.as<Inline::FieldEnd>()) {
            if (stack.empty()) continue;
            Open f = stack.back();
            stack.pop_back();
            if (!f.separator || !f.usable) continue;
            const auto* begin = inlines[f.begin].as<Inline::FieldStart>();
            if (!begin || !begin->odf) continue;
            if (!uniform_runs(*f.separator, i)) continue;
            const auto& field = **begin->odf;
            if (!(validity ? (*validity)(field) : field.valid())) continue;
            regions[f.begin] = {*f.separator, i};
        }
    }
    return regions;
}

std::string tracked_changes(std::span<const std::string> regions, bool tracking) {
    // Without regions the element is written only to record that tracking is on.
    if (regions.empty()) return tracking ? "<text:tracked-changes text:track-changes=\"true\"/>" : std::string();
    std::string out = tracking ? "<text:tracked-changes text:track-changes=\"true\">"
                               : "<text:tracked-changes text:track-changes=\"false\">";
    for (const std::string& region : regions) out += region;
    out += "</text:tracked-changes>";
    return out;
}

}  // namespace codec_odf::write
