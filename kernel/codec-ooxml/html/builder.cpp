/*
 * Turns text, breaks and paragraph starts into paragraphs placed directly in the innermost block
 * list. Added text gathers in run_text_, while runs_ notes where each stretch ends and which
 * property set it uses; take_runs makes inlines of both when the paragraph closes or para_mut is
 * called. Until then current->inlines lags behind what was added. As current points into a block
 * list, flush has to run before that list grows or goes away.
 */
#include "codec-ooxml/html/builder.h"

#include <algorithm>

namespace codec_ooxml::html {

using namespace tavrinel_text_model;

void Builder::open(uint8_t alignment, bool compact) {
    flush();
    // A default block holds an empty paragraph: filled where it lies, it is
    // never moved.
    Paragraph& p = *lists.back().emplace_back().paragraph();
    current = &p;
    // One level of list gives 2 * 228600 = 457200 EMU, two levels 685800.
    if (!list_stack.empty()) p.props.indent_left = Length{static_cast<int64_t>(list_stack.size() + 1) * LIST_INDENT};
    const Length space{compact ? 0 : PARAGRAPH_SPACE};
    p.props.space_before = space;
    p.props.space_after = space;
    // Codes past End, NO_ALIGNMENT among them, leave the alignment unset.
    if (alignment <= static_cast<uint8_t>(styles::Alignment::End))
        p.props.align = static_cast<styles::Alignment>(alignment);
}

void Builder::flush() {
    if (!current) return;
    // Has to come before the trimming, since the last text may still be waiting in run_text_.
    take_runs();
    auto& inlines = current->inlines;
    if (!inlines.empty())
        if (auto* t = inlines.back().as<Inline::Text>())
            while (t->text.ends_with(' ')) t->text.pop_back();
    // The mark takes the inline state at closing time, which may differ from that of the last run.
    current->mark = char_props();
    current = nullptr;
}

// Pending runs are moved in first, so an inline the caller appends lands after the text added
// before it.
Paragraph& Builder::para_mut() {
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    take_runs();
    return *current;
}

const CharProps& Builder::char_props() {
    return empty_runs_[props_index()].props;
}

uint32_t Builder::props_index(uint64_t key) {
    auto known = std::find_if(props_of_key_.begin(), props_of_key_.end(),
                              [&](const std::pair<uint64_t, uint32_t>& k) { return k.first == key; });
    if (known == props_of_key_.end()) {
        CharProps c;
        styles::FontSet fonts;
        fonts.ascii = fonts.high_ansi = fonts.complex = "Times New Roman";
        c.fonts = std::move(fonts);
        c.size = Length{heading_size ? static_cast<int64_t>(*heading_size) * HALF_POINT : DEFAULT_SIZE};
        c.bold = bold > 0 || heading_size.has_value();
        c.italic = italic > 0;
        c.underline = underline > 0;
        // Different keys can give equal properties: a heading of 24 half-points is bold at 152400
        // EMU, the same as bold text at the default size, so both share one index.
        const auto same = std::find_if(empty_runs_.begin(), empty_runs_.end(),
                                       [&](const Inline::Text& run) { return run.props == c; });
        // Taken before push_back, which may invalidate same; when nothing matched it is already
        // the new entry's position.
        const auto index = static_cast<uint32_t>(same - empty_runs_.begin());
        if (same == empty_runs_.end()) empty_runs_.push_back(Inline::Text{{}, std::move(c)});
        known = props_of_key_.insert(props_of_key_.end(), {key, index});
    }
    // Headings of different sizes with the same flags share a slot and replace each other; the
    // full key stored with it tells them apart.
    recent_[key & 15] = *known;
    return known->second;
}

void Builder::add_text(std::string_view text) {
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    const uint32_t props = props_index();
    // Plain "ab" then bold "c" gives two runs ending at 2 and 3; the end set here is replaced once
    // the text is appended.
    if (runs_.empty() || runs_.back().props != props) runs_.push_back({props, run_text_.size()});
    run_text_ += text;
    runs_.back().end = run_text_.size();
}

void Builder::add_buffered(size_t from) {
    // Opening now keeps the bytes already in the buffer, because flush returns at once when no
    // paragraph is open.
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    const uint32_t props = props_index();
    if (runs_.empty() || runs_.back().props != props) runs_.push_back({props, from});
    runs_.back().end = run_text_.size();
}

void Builder::add_break() {
    if (!current) open(NO_ALIGNMENT, !tables.empty());
    // A break covers no text: its end is the current size, where the next run begins.
    runs_.push_back({LINE_BREAK, run_text_.size()});
}

bool Builder::has_inlines() const {
    return current && (!runs_.empty() || !current->inlines.empty());
}

// Needs an open paragraph, as current is read when no runs are pending.
bool Builder::at_word_start() const {
    if (runs_.empty()) {
        const auto& inlines = current->inlines;
        if (inlines.empty() || inlines.back().as<Inline::Break>()) return true;
        const auto* last = inlines.back().as<Inline::Text>();
        return last && last->text.ends_with(' ');
    }
    if (runs_.back().props == LINE_BREAK) return true;
    // A run stores only its end, so its start is the end of the run before it, or 0 for the first.
    const size_t begin = runs_.size() > 1 ? runs_[runs_.size() - 2].end : 0;
    return runs_.back().end > begin && run_text_[runs_.back().end - 1] == ' ';
}

void Builder::take_runs() {
    if (runs_.empty()) return;
    auto& inlines = current->inlines;
    inlines.reserve(inlines.size() + runs_.size());
    size_t begin = 0;
    for (const Run& r : runs_) {
        if (r.props == LINE_BREAK) {
            // Copied too, for the same reason.
            static const Inline::Break LINE{BreakType::Line, {}};
            inlines.emplace_back(LINE);
        } else {
            // Copied from an empty run of the same properties, then filled
            // in place: the properties are copied once and never moved. A
            // copy writes only what the set holds; building a run afresh
            // zeroes the whole record first, fewer instructions but slower.
            auto& run = std::get<Inline::Text>(inlines.emplace_back(empty_runs_[r.props]).value);
            run.text.assign(run_text_, begin, r.end - begin);
        }
        begin = r.end;
    }
    runs_.clear();
    run_text_.clear();
}

}  // namespace codec_ooxml::html
