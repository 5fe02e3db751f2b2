// Notes, comments and change marks inside paragraphs: the note and comment
// stories, their references, and revisions with deleted text put back.
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::Inline;
using tavrinel_text_model::Revision;
using tavrinel_xml::Element;

namespace {

constexpr std::string_view SEVERAL_BLOCKS = "удаление нескольких абзацев или блоков пока не поддерживается";

// The paragraphs and headings of a deletion in document order, those inside
// lists, tables and sections included; its change information left out.
std::vector<const Element*> deleted_paragraphs(const Element& deletion) {
    std::vector<const Element*> out;
    std::vector<const Element*> stack;
    auto push_children = [&](const Element& e) {
        std::size_t mark = stack.size();
        for (const Element& child : e.elements()) {
            if (child.name != "office:change-info") stack.push_back(&child);
        }
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    };
    push_children(deletion);
    while (!stack.empty()) {
        const Element* at = stack.back();
        stack.pop_back();
        if (at->name == "text:p" || at->name == "text:h") {
            out.push_back(at);
        } else {
            push_children(*at);
        }
    }
    return out;
}

// Whether a deletion holds only paragraphs and lists of them, which the body
// can hold as the paragraphs they were, list items numbered.
bool paragraphs_and_lists(const Element& deletion) {
    std::vector<const Element*> stack;
    for (const Element& child : deletion.elements())
        if (child.name != "office:change-info") stack.push_back(&child);
    while (!stack.empty()) {
        const Element* at = stack.back();
        stack.pop_back();
        if (at->name == "text:p" || at->name == "text:h") continue;
        if (at->name != "text:list" && at->name != "text:list-item" && at->name != "text:list-header") return false;
        for (const Element& child : at->elements()) stack.push_back(&child);
    }
    return true;
}

}  // namespace

std::expected<void, OdtError> Reader::note(const Element& element, styles::Origin origin, std::size_t depth,
                                           const CharProps& props, content::TextState& state,
                                           std::vector<Inline>& out) {
    if (auto given = element.attr("text:id")) {
        if (!note_ids.emplace(std::string(*given)).second)
            return fail("повторный идентификатор сноски / a note id used twice");
    }
    if (next_note == std::numeric_limits<std::uint32_t>::max()) return fail("превышен предел идентификаторов сносок");
    std::string id = std::to_string(next_note++);
    bool endnote = element.attr("text:note-class") == "endnote";
    // A note's own mark is, as in the model, text right after a reference
    // that draws no number.
    std::optional<std::string> label;
    if (const Element* citation = element.child("text:note-citation")) {
        if (auto given = citation->attr("text:label"); given && !given->empty()) label = std::string(*given);
    }
    const Element* body = element.child("text:note-body");
    if (!body) return fail("сноска без содержимого");
    TAVRINEL_LET(blocks, isolated_list_history([&] { return child_blocks(*body, origin, depth + 1, std::nullopt); }));
    auto& story = endnote ? doc.endnotes : doc.footnotes;
    if (!story.emplace(id, std::move(blocks)).second)
        return fail("повторный идентификатор сноски / a note id used twice");
    state.flush(out);
    out.emplace_back(Inline::NoteRef{.id = id, .props = props, .custom_mark = label.has_value(), .endnote = endnote});
    if (label) {
        // Raised as a citation is, which keeps it a run apart from the text
        // after it.
        CharProps raised = props;
        raised.vert_align = tavrinel_text_model::styles::VertAlign::Superscript;
        out.emplace_back(Inline::Text{std::move(*label), std::move(raised)});
    }
    state.emitted = true;
    return {};
}

std::expected<void, OdtError> Reader::comment(const Element& element, styles::Origin origin, std::size_t depth,
                                              const CharProps& props, std::vector<Inline>& out) {
    if (element.name == "office:annotation-end") {
        auto name = element.attr("office:name");
        if (!name) return fail("конец примечания без имени");
        out.emplace_back(Inline::CommentEnd{std::string(*name)});
        out.emplace_back(Inline::CommentRef{std::string(*name), props});
        return {};
    }
    std::string id;
    if (auto name = element.attr("office:name")) {
        id = std::string(*name);
    } else {
        id = "odt-comment-" + std::to_string(doc.comments.size() + 1);
    }
    auto body = isolated_list_history([&]() -> std::expected<std::vector<Block>, OdtError> {
        std::vector<Block> blocks;
        for (const Element& child : element.elements()) {
            if (child.name == "dc:creator" || child.name == "dc:date" || child.name == "meta:creator-initials")
                continue;
            TAVRINEL_LET(got, this->blocks(child, origin, depth + 1, std::nullopt));
            std::move(got.begin(), got.end(), std::back_inserter(blocks));
        }
        return blocks;
    });
    if (!body) return std::unexpected(std::move(body.error()));
    tavrinel_text_model::Comment c;
    if (const Element* creator = element.child("dc:creator")) c.author = creator->text();
    if (const Element* date = element.child("dc:date")) c.date = date->text();
    c.blocks = std::move(*body);
    if (!doc.comments.emplace(id, std::move(c)).second)
        return fail("повторный идентификатор примечания / a comment id used twice");
    out.emplace_back(Inline::CommentStart{id});
    if (!annotation_ends.contains(id)) {
        out.emplace_back(Inline::CommentEnd{id});
        out.emplace_back(Inline::CommentRef{id, props});
    }
    return {};
}

std::expected<void, OdtError> Reader::change_mark(const Element& element, styles::Origin origin, std::size_t depth,
                                                  content::TextState& state, std::vector<Inline>& out) {
    auto id = element.attr("text:change-id");
    if (!id) return fail("метка исправления без идентификатора");
    auto found = changes.find(*id);
    if (found == changes.end()) return fail("метка ссылается на отсутствующее исправление");
    const Change& change = found->second;
    state.flush(out);
    if (element.name == "text:change-end") {
        if (deletions_at_start.contains(*id)) return {};
        if (state.open_marks.empty()) return fail("конец исправления без начала");
        if (state.open_marks.back().first != *id) return fail("перекрещивающиеся исправления пока не поддерживаются");
        if (const auto& revision = state.open_marks.back().second) {
            out.emplace_back(Inline::RevisionEnd{revision->kind, revision->id});
        }
        state.open_marks.pop_back();
        return {};
    }
    if (element.name == "text:change-start") {
        if (!change.deletion) {
            if (change.revision) out.emplace_back(Inline::RevisionStart{*change.revision});
            state.open_marks.emplace_back(std::string(*id), change.revision);
            return {};
        }
        // A deletion holds no body text between marks: its start mark stands
        // for it as a point mark would, and its end mark, if any, is passed by.
        warn("Удаление отмечено начальной меткой; удалённый текст поставлен на её место.");
        deletions_at_start.emplace(*id);
    }
    if (!change.deletion) return fail("точечная метка не относится к удалению");
    // Several paragraphs, a list or a table go into the one deletion the
    // point mark stands for, each paragraph end a line break.
    std::vector<const Element*> paragraphs = deleted_paragraphs(*change.deletion);
    if (paragraphs.empty()) return fail(SEVERAL_BLOCKS);
    const Element* only = nullptr;
    std::size_t blocks = 0;
    for (const Element& child : change.deletion->elements()) {
        if (child.name == "office:change-info") continue;
        only = &child;
        ++blocks;
    }
    bool single = blocks == 1 && (only->name == "text:p" || only->name == "text:h");
    // Whole paragraphs deleted at the top level of a body paragraph, lists of
    // them too, split it back into the paragraphs they were: the deletion
    // then runs over each paragraph end, as the model holds a deleted
    // paragraph mark, and a list's paragraphs keep their list.
    const bool splits_here = !single && &out == split_target && paragraphs_and_lists(*change.deletion);
    if (!single && !splits_here) warn("Удалённые абзацы исправления перенесены одним фрагментом с разрывами строк.");
    const Revision& revision = *change.revision;
    out.emplace_back(Inline::RevisionStart{revision});
    bool first = true;
    // Left unset after a failure, which ends the read anyway.
    const bool freeing = std::exchange(free_body_rows, false);
    const bool keeping = std::exchange(keep_edge_space, true);
    std::vector<Block> whole;
    if (splits_here) {
        auto read = isolated_list_history([&]() -> std::expected<void, OdtError> {
            for (const Element& child : change.deletion->elements())
                if (child.name != "office:change-info")
                    TAVRINEL_TRY(add_blocks(child, origin, depth + 1, std::nullopt, whole));
            return {};
        });
        if (!read) return std::unexpected(std::move(read.error()));
    }
    for (std::size_t k = 0; k < (splits_here ? whole.size() : paragraphs.size()); ++k) {
        auto read = [&]() -> std::expected<Paragraph, OdtError> {
            if (splits_here) return std::move(*whole[k].paragraph());
            return isolated_list_history([&] { return paragraph(*paragraphs[k], origin, depth + 1, std::nullopt); });
        };
        TAVRINEL_LET(deleted, read());
        if (!first && splits_here) {
            // Every change open here ends with this paragraph and opens again
            // in the next.
            out.emplace_back(Inline::RevisionEnd{revision.kind, revision.id});
            for (auto at = state.open_marks.rbegin(); at != state.open_marks.rend(); ++at)
                if (at->second) out.emplace_back(Inline::RevisionEnd{at->second->kind, at->second->id});
            std::vector<Inline> text = std::exchange(deleted.inlines, {});
            splits.push_back({out.size(), std::move(deleted)});
            for (const auto& [id, open] : state.open_marks)
                if (open) out.emplace_back(Inline::RevisionStart{*open});
            out.emplace_back(Inline::RevisionStart{revision});
            if (!text.empty()) state.emitted = true;
            std::move(text.begin(), text.end(), std::back_inserter(out));
            continue;
        }
        if (!first) out.emplace_back(Inline::Break{tavrinel_text_model::BreakType::Line, CharProps{}});
        first = false;
        if (!deleted.inlines.empty()) state.emitted = true;
        std::move(deleted.inlines.begin(), deleted.inlines.end(), std::back_inserter(out));
    }
    free_body_rows = freeing;
    keep_edge_space = keeping;
    out.emplace_back(Inline::RevisionEnd{revision.kind, revision.id});
    return {};
}

}  // namespace codec_odf::read
