// Seeded generator of documents and of edits that are valid (or plainly
// invalid) against them. Paragraphs come out normalized, so a document put
// back by inverses compares equal field by field.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-text-model/properties/docx_property_roles.h"

namespace tavrinel_edit::testing {

namespace tm = tavrinel_text_model;
using op::Op;
using path::ContainerPath;
using path::ParaPath;

// Builds whole documents from one seeded engine and lists the places in them that an edit can
// address. document() works downwards through sections, blocks, paragraphs, tables and inlines;
// shapes and cells call back into blocks(), and the depth passed along ends that recursion. Ids
// come from small sets, so references often meet their media, notes, lists and comments, and
// sometimes point at none. Places then walks a finished document and records paths to paragraphs,
// containers and tables. Draws move the engine on, so the order of calls decides the result.
class RandomDocs {
  public:
    explicit RandomDocs(std::uint64_t seed) : rng_(seed) {}

    // Gives a number from 0 to n - 1. For n = 0 it returns 0 without drawing, as n - 1 would wrap
    // to the largest value. The standard does not fix how the distribution uses the engine, so one
    // seed can give other documents under another standard library.
    std::uint64_t below(std::uint64_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_);
    }
    // chance(30) holds for 0 to 29 out of 0 to 99, so chance(0) never holds and chance(100) always
    // does.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    // The list must not be empty: below(0) gives 0, and there is no element 0 to return. The
    // reference points into the caller's list and lasts no longer than that element.
    template <class T>
    const T& pick(const std::vector<T>& list) {
        return list[below(list.size())];
    }

    tm::CharProps char_props() {
        tm::CharProps p;
        // Leaves bold alone in 70 of 100 cases and otherwise sets true or false evenly, so an
        // explicit false occurs too.
        if (chance(30)) p.bold = chance(50);
        if (chance(15)) p.vert_align = tm::styles::VertAlign::Superscript;
        if (chance(10)) p.style = std::string("Emphasis");
        return p;
    }

    std::string text() {
        // Besides ASCII, three pieces are single characters of two, three and four bytes, so byte
        // counts and character counts differ.
        static const std::vector<std::string> pieces = {
            "a", "b", "hello", " ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "x y", "."};
        std::string s;
        for (auto n = 1 + below(3); n > 0; --n) s += pick(pieces);
        return s;
    }

    tm::Inline marker() {
        using I = tm::Inline;
        // One id of 0, 1 or 2 serves the different kinds of marker, and is drawn even for those
        // that carry none. Starts and ends are drawn apart, so an end can come without its start
        // and pairs can cross; callers cannot count on balanced markers.
        auto id = std::to_string(below(3));
        switch (below(11)) {
            case 0: {
                I::FieldStart f;
                f.code = "PAGE";
                f.dirty = chance(30);
                f.locked = chance(20);
                f.props = char_props();
                return f;
            }
            case 1:
                return I::FieldSeparator{};
            case 2:
                return I::FieldEnd{};
            case 3:
                return I::LinkStart{{chance(50) ? tm::LinkTarget::Kind::Url : tm::LinkTarget::Kind::Bookmark, "t" + id},
                                    ""};
            case 4:
                return I::LinkEnd{};
            case 5:
                // The number, one of four, and the name, one of three, are drawn separately, so
                // one number can turn up with two names.
                return I::BookmarkStart{static_cast<std::uint32_t>(below(4)), "bm" + id};
            case 6:
                return I::BookmarkEnd{static_cast<std::uint32_t>(below(4))};
            case 7:
                return I::CommentStart{id};
            case 8:
                return I::CommentEnd{id};
            case 9: {
                tm::Revision r;
                r.kind = chance(50) ? tm::RevisionKind::Insert : tm::RevisionKind::Delete;
                r.id = id;
                r.author = "ann";
                r.date = "2024-01-02T03:04:05Z";
                return I::RevisionStart{r};
            }
            default:
                return I::RevisionEnd{chance(50) ? tm::RevisionKind::Insert : tm::RevisionKind::Delete, id};
        }
    }

    tm::Inline one_inline(int depth) {
        using I = tm::Inline;
        switch (below(12)) {
            case 0:
            case 1:
            case 2:
            case 3:
                return I::Text{text(), char_props()};
            case 4:
                return I::Tab{char_props()};
            case 5:
                return I::Break{static_cast<tm::BreakType>(below(3)), char_props()};
            case 6: {
                I::Picture p;
                // Must match the media entry that document() adds, or pictures would point at
                // nothing.
                p.media = "img1";
                p.width = tm::Length{914400};
                p.alt = "pic";
                return p;
            }
            case 7:
                return I::Field{chance(50) ? tm::FieldKind::Page : tm::FieldKind::NumPages, char_props()};
            case 8:
                // Four in five point at note "1", which document() puts in both the footnotes and
                // the endnotes; the rest have no id.
                return I::NoteRef{chance(80) ? std::optional<std::string>("1") : std::nullopt, char_props(), false,
                                  false};
            case 9:
                return I::CommentRef{std::to_string(below(3)), char_props()};
            case 10:
                // Shapes appear at depth 0 only. Their blocks are made at depth 1, where this
                // number yields a marker instead, so a shape never holds another shape.
                if (depth < 1) {
                    tm::Shape s;
                    s.blocks = blocks(depth + 1, 1 + below(2));
                    return I::Shape{tm::Box<tm::Shape>(std::move(s))};
                }
                return marker();
            default:
                return marker();
        }
    }

    std::vector<tm::Inline> inlines(int depth, std::uint64_t max) {
        std::vector<tm::Inline> out;
        for (auto n = below(max + 1); n > 0; --n) out.push_back(one_inline(depth));
        // Has to follow the last push_back, as a later one could take the list out of normal form
        // again. The limit max therefore counts inlines as drawn, before this step.
        units::normalize(out);
        return out;
    }

    op::ParaHead head() {
        op::ParaHead h;
        if (chance(40)) h.style = chance(50) ? "Heading1" : "Normal";
        if (chance(30)) h.props.indent_left = tm::Length{static_cast<std::int64_t>(below(5)) * 457200};
        // Picks list 1 or 2, the two that document() defines in numbering.nums.
        if (chance(20)) h.props.numbering = tm::styles::NumRef{static_cast<std::uint32_t>(1 + below(2)), 0};
        if (chance(30)) h.mark = char_props();
        return h;
    }

    tm::Paragraph paragraph(int depth) {
        tm::Paragraph p;
        auto h = head();
        p.style = h.style;
        p.props = h.props;
        p.mark = h.mark;
        p.inlines = inlines(depth, 8);
        return p;
    }

    tm::Table table(int depth) {
        tm::Table t;
        for (auto r = 1 + below(2); r > 0; --r) {
            tm::TableRow row;
            if (chance(30)) row.cant_split = chance(50);
            if (chance(30)) row.header = chance(50);
            // Each row draws its own number of cells, so a table can have one cell in its first
            // row and two in its second.
            for (auto c = 1 + below(2); c > 0; --c) {
                tm::TableCell cell;
                cell.blocks = blocks(depth + 1, 1 + below(2));
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    std::vector<tm::Block> blocks(int depth, std::uint64_t n) {
        std::vector<tm::Block> out;
        for (; n > 0; --n) {
            // Tables at depth 0 hold cells at depth 1, whose tables hold cells at depth 2, and
            // there only paragraphs are made. The depth is tested first, so at depth 2 no number
            // is drawn for the choice.
            if (depth < 2 && chance(20))
                out.push_back(table(depth));
            else
                out.push_back(paragraph(depth));
        }
        return out;
    }

    std::optional<std::vector<tm::Block>> maybe_story() {
        if (chance(50)) return std::nullopt;
        // below(3) may be 0, which gives a story that exists but has no blocks, a case apart from
        // nullopt. Starting at depth 1 rules out shapes and allows one level of tables.
        return blocks(1, below(3));
    }

    tm::SectionProps section_props() {
        tm::SectionProps p;
        p.columns = static_cast<std::uint16_t>(1 + below(3));
        p.landscape = chance(20);
        return p;
    }

    tm::Section section() {
        tm::Section s;
        s.props = section_props();
        s.blocks = blocks(0, 1 + below(6));
        s.headers = {maybe_story(), maybe_story(), maybe_story()};
        s.footers = {maybe_story(), maybe_story(), maybe_story()};
        s.title_page = chance(30);
        return s;
    }

    tm::properties::DocumentProperties properties() {
        tm::properties::DocumentProperties p;
        if (chance(50)) p.source_format = tm::properties::PropertySource::Docx;
        auto v = std::make_shared<tm::properties::PropertyValues>();
        v->title = "title " + std::to_string(below(5));
        p.values = v;
        return p;
    }

    // role must be 0, 1 or 2, as it indexes kinds unchecked.
    tm::RawPart role_part(int role) {
        namespace dp = tm::properties::docx_parts;
        static const std::string_view kinds[] = {dp::CORE_RELATIONSHIP, "extended-properties", "custom-properties"};
        return tm::RawPart{"application/xml", {static_cast<std::uint8_t>(below(256))}, "", std::string(kinds[role])};
    }

    tm::numbering::AbstractNum abstract_num() {
        tm::numbering::AbstractNum a;
        // The bound is drawn anew at each check. Level 0 always passes, level 1 passes on a draw
        // of 1 or 2, level 2 only on a 2, and 3 never does, so there are one to three levels
        // without gaps.
        for (std::uint8_t l = 0; l < 1 + below(3); ++l) {
            tm::numbering::Level level;
            // Levels count from 0 but their text from 1: level 0 gets "%1.".
            level.text = "%" + std::to_string(l + 1) + ".";
            level.start = static_cast<std::uint32_t>(1 + below(3));
            a.levels[l] = level;
        }
        return a;
    }

    tm::Comment comment() {
        tm::Comment c;
        c.author = "ann";
        c.blocks = blocks(1, 1);
        // The parent is fixed at "0" because document() always creates that comment, while "1" is
        // there only half the time.
        if (chance(30)) c.parent = "0";
        c.resolved = chance(20);
        return c;
    }

    tm::Document document() {
        tm::Document doc;
        doc.properties = properties();
        for (auto n = 1 + below(3); n > 0; --n) doc.sections.push_back(section());
        doc.media["img1"] = tm::Media{"image/png", {1, 2, 3}};
        doc.numbering.abstracts[1] = abstract_num();
        doc.numbering.abstracts[2] = abstract_num();
        doc.numbering.nums[1] = tm::numbering::Num{1, {}, {}, {}};
        doc.numbering.nums[2] = tm::numbering::Num{1, {{0, 3}}, {}, {}};
        doc.footnotes["1"] = blocks(1, 1 + below(2));
        if (chance(50)) doc.footnotes["2"] = blocks(1, 1);
        doc.endnotes["1"] = blocks(1, 1);
        if (chance(70)) doc.raw_parts["docProps/core.xml"] = role_part(0);
        if (chance(50)) doc.raw_parts["docProps/app.xml"] = role_part(1);
        doc.raw_parts["word/extra.xml"] = tm::RawPart{"application/xml", {9}, "word/document.xml", "other"};
        doc.comments["0"] = comment();
        if (chance(50)) doc.comments["1"] = comment();
        return doc;
    }

    // Hands out the engine itself, for drawing by other means from the same sequence. Anything
    // drawn that way shifts the values made here afterwards.
    std::mt19937_64& engine() { return rng_; }

  private:
    std::mt19937_64 rng_;
};

// Every story root of a document, and the containers and tables inside them.
struct Places {
    std::vector<ParaPath> paragraphs;
    // Takes in each story and each table cell, stories without blocks included.
    std::vector<ContainerPath> containers;
    std::vector<std::pair<ContainerPath, std::uint64_t>> tables;  // container, block index

    static std::vector<path::Root> roots(const tm::Document& doc) {
        std::vector<path::Root> out;
        using Slot = path::HeaderFooterSlot;
        for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
            out.push_back(path::Body{s});
            const auto& sec = doc.sections[s];
            // The order default, first, even must follow the numbering of Slot, since the index k
            // is cast to it below. The test there asks whether a story is present, so one without
            // blocks still counts as a root.
            const std::optional<std::vector<tm::Block>>* hs[] = {&sec.headers.default_page, &sec.headers.first_page,
                                                                 &sec.headers.even_page};
            const std::optional<std::vector<tm::Block>>* fs[] = {&sec.footers.default_page, &sec.footers.first_page,
                                                                 &sec.footers.even_page};
            for (int k = 0; k < 3; ++k)
                if (*hs[k]) out.push_back(path::Header{s, static_cast<Slot>(k)});
            for (int k = 0; k < 3; ++k)
                if (*fs[k]) out.push_back(path::Footer{s, static_cast<Slot>(k)});
        }
        for (const auto& [id, b] : doc.footnotes) out.push_back(path::Footnote{id});
        for (const auto& [id, b] : doc.endnotes) out.push_back(path::Endnote{id});
        return out;
    }

    void walk(const std::vector<tm::Block>& list, const ContainerPath& here) {
        // Recorded before its contents, so an outer container precedes the cells nested in it.
        // Only blocks are followed: paragraphs inside a shape are not listed, nor are those of
        // comments, which roots() does not return.
        containers.push_back(here);
        for (std::uint64_t i = 0; i < list.size(); ++i) {
            if (list[i].paragraph()) {
                paragraphs.push_back(here.para(i));
                continue;
            }
            tables.emplace_back(here, i);
            const auto& t = *list[i].table();
            for (std::uint64_t r = 0; r < t.rows.size(); ++r)
                for (std::uint64_t c = 0; c < t.rows[r].cells.size(); ++c)
                    walk(t.rows[r].cells[c].blocks, here.cell(i, r, c));
        }
    }

    explicit Places(const tm::Document& doc) {
        // Both dereferences go unchecked because roots() lists only stories the document has. The
        // paths hold indices into the document as it is now, so after an edit that moves blocks
        // they may name other places.
        for (const auto& root : roots(doc)) walk(**path::root_blocks(doc, root), ContainerPath{root, {}});
    }
};

}  // namespace tavrinel_edit::testing
