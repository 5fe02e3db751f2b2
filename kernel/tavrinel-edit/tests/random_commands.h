// Seeded random editor commands as a user would give them: caret moves and
// selections, typing (with spaces, line ends and tabs), paste, Enter,
// Backspace and Delete by grapheme and word, deleting selections, character
// and paragraph formatting, tracking switched on and off, tracked changes
// accepted and rejected, tables, pictures and section breaks, comments,
// links, bookmarks, lists, headers and notes, and letter case.
#pragma once

#include <string>
#include <vector>

#include "seeded_document.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::testing {

// Draws one editor command at a time from a seeded generator, applies it to an Editor and names it
// in words. run() picks the kind of command; review, object, references, lists_and_stories and
// table pick again within a group, while select, somewhere and typed supply selections, positions
// and text. The outcome goes back through the result argument, the name through the return value.
// All draws come from the caller's generator, so adding, dropping or reordering one changes the
// commands that follow under the same seed.
class RandomCommands {
  public:
    explicit RandomCommands(Rng& rng) : rng_(rng) {}

    // Gives a short description of what was done, for failure messages.
    std::string run(editor::Editor& ed, Result<bool>& result) {
        // Tracking switches, select all and caret moves report no outcome of their own and keep
        // this false: no error, and nothing for the test to add to its count of recorded steps.
        result = false;
        // Both bounds are included, as typed() relies on for its last piece. Repeated labels set
        // the weights: typing has 3 of the 36 numbers, Enter has 1, and 25 to 35 fall to default,
        // so 11 in 36 commands are caret moves. A new case must take a number from that default
        // range or raise the bound.
        switch (pick(rng_, 0, 35)) {
            case 0:
            case 1:
            case 2: {
                auto text = typed();
                result = ed.insert_text(text);
                return "type \"" + text + "\"";
            }
            case 3:
                result = ed.paste_text("pasted\nlines");
                return "paste";
            case 4:
                result = ed.split_paragraph();
                return "Enter";
            case 5:
            case 6:
                result = ed.delete_backward();
                return "Backspace";
            case 7:
                result = ed.delete_forward();
                return "Delete";
            case 8:
                result = ed.delete_word_backward();
                return "Ctrl+Backspace";
            case 9:
                result = ed.delete_word_forward();
                return "Ctrl+Delete";
            case 10:
            case 11:
                select(ed);
                result = ed.delete_selection();
                return "select and delete";
            case 12:
                select(ed);
                // The cast needs Toggle to have values for 0 to 6. An enumerator added after those
                // is not drawn until the bound is raised.
                result = ed.toggle(static_cast<editor::Toggle>(pick(rng_, 0, 6)));
                return "toggle";
            case 13: {
                select(ed);
                tm::ParaProps props;
                // Half of these set keep_next to false outright, so the format is switched off as
                // well as on.
                props.keep_next = chance(rng_, 50);
                result = ed.set_para_props(props);
                return "paragraph format";
            }
            case 14:
                result = ed.insert_inline(tm::Inline::Tab{});
                return "tab item";
            case 15:
                ed.set_tracking(chance(rng_, 50) ? std::optional<std::string>("ann") : std::nullopt);
                return "tracking";
            case 16:
                ed.select_all();
                return "select all";
            case 17:
            case 18:
                return review(ed, result);
            case 19:
                return object(ed, result);
            case 20:
                return table(ed, result);
            case 21:
            case 22:
                return references(ed, result);
            case 23:
            case 24:
                return lists_and_stories(ed, result);
            default:
                move(ed);
                return "move";
        }
    }

  private:
    // Listing, selecting, accepting and rejecting tracked changes.
    std::string review(editor::Editor& ed, Result<bool>& result) {
        const bool accept = chance(rng_, 50);
        switch (pick(rng_, 0, 3)) {
            case 0:
                result = ed.select_revision(chance(rng_, 50));
                return "select a change";
            case 1:
                result = ed.resolve_all(accept);
                return accept ? "accept all" : "reject all";
            // Numbers 2 and 3 both land here, so half of the reviews work on a newly made
            // selection.
            default:
                select(ed);
                result = ed.resolve_selected(accept);
                return accept ? "accept selected" : "reject selected";
        }
    }

    // Pictures, section breaks and header removal.
    std::string object(editor::Editor& ed, Result<bool>& result) {
        switch (pick(rng_, 0, 4)) {
            case 0: {
                // In about three of ten cases the picture goes in over a new selection; otherwise
                // the selection left by earlier commands is used, which may itself be a range.
                if (chance(rng_, 30)) select(ed);
                const char* type = chance(rng_, 80) ? "image/png" : "image/gif";
                result = ed.insert_picture(tm::Bytes{1, 2, 3}, type, 100, 50, "pic");
                return "insert picture";
            }
            case 1: {
                const auto& at = ed.selection.focus;
                // Aims at the item just before the caret: with the focus at offset 5 it asks for
                // offset 4. At offset 0 nothing comes before, so 0 itself is used rather than a
                // number below the start.
                result = ed.select_picture(at.para.at(at.offset > 0 ? at.offset - 1 : 0));
                // Resizing follows only when the selecting succeeded and gave true. Otherwise
                // result keeps what select_picture returned, and that is what the caller sees.
                if (result && *result) result = ed.set_picture(pick(rng_, 1, 300), 40, std::nullopt);
                return "resize picture";
            }
            case 2:
                result = ed.insert_section_break(chance(rng_, 50));
                return "section break";
            case 3: {
                // The upper bound is one past the last index. With 3 sections the draw can be 3,
                // which names no section, so the command also meets an index out of range.
                auto section = pick(rng_, 0, ed.doc.sections.size());
                result = ed.remove_header_footer(section, chance(rng_, 50), path::HeaderFooterSlot::Default);
                return "remove header or footer";
            }
            default:
                // Uses another name than the tracking switch in run(), so changes by two authors
                // can mix in one document.
                ed.set_tracking(chance(rng_, 50) ? std::optional<std::string>("bob") : std::nullopt);
                return "tracking as another author";
        }
    }

    // Fits commands that return a string on success to the bool outcome run() reports. The string
    // is dropped, success counts as true, and an error is passed on so the test can still print
    // it.
    static Result<bool> as_done(const Result<std::string>& r) {
        if (!r) return std::unexpected(r.error());
        return true;
    }

    // Comments, links and bookmarks over the selection.
    std::string references(editor::Editor& ed, Result<bool>& result) {
        // Copied rather than referred to, since delete_comment may remove the very entry whose key
        // this is. Without comments it is "0", an id no comment has at that moment, so replying,
        // deleting and marking done are tried on a missing comment too.
        const std::string any_comment = ed.doc.comments.empty() ? "0" : ed.doc.comments.begin()->first;
        const editor::refs::CommentInput note{"ann", "A", "note\nline", std::nullopt};
        switch (pick(rng_, 0, 7)) {
            case 0:
                result = as_done(ed.add_comment(note));
                return "add comment";
            case 1:
                result = as_done(ed.reply_comment(any_comment, note));
                return "reply";
            case 2:
                result = ed.delete_comment(any_comment);
                return "delete comment";
            case 3:
                result = ed.insert_link({tm::LinkTarget::Kind::Url, "http://x"}, "");
                return "insert link";
            case 4:
                result = ed.remove_link();
                return "remove link";
            case 5:
                // Four names, b0 to b3, shared with the removal below, let inserts meet a name
                // already in use and removals find one that exists.
                result = ed.insert_bookmark("b" + std::to_string(pick(rng_, 0, 3)));
                return "insert bookmark";
            case 6:
                result = ed.remove_bookmark("b" + std::to_string(pick(rng_, 0, 3)));
                return "remove bookmark";
            default:
                result = ed.set_comment_done(any_comment, chance(rng_, 50));
                return "comment done";
        }
    }

    // Lists, letter case, headers, footers and footnotes.
    std::string lists_and_stories(editor::Editor& ed, Result<bool>& result) {
        switch (pick(rng_, 0, 8)) {
            case 0:
                result = ed.set_list(static_cast<editor::lists::ListKind>(pick(rng_, 0, 2)));
                return "set list";
            case 1:
                result = ed.change_list_level(chance(rng_, 50) ? 1 : -1);
                return "list level";
            case 2:
                result = ed.restart_list(pick(rng_, 0, 3));
                return "restart list";
            case 3:
                result = ed.set_case(static_cast<editor::letter_case::CaseKind>(pick(rng_, 0, 4)));
                return "case";
            case 4:
                result = ed.edit_header_footer(0, chance(rng_, 50), path::HeaderFooterSlot::Default);
                return "edit header";
            case 5:
                result = ed.set_even_odd(chance(rng_, 50));
                return "even pages";
            case 6:
                result = as_done(ed.insert_footnote());
                return "footnote";
            case 7: {
                // An empty optional and an optional holding an empty vector are different
                // arguments: no story at all, or a story without blocks. Both branches convert to
                // the optional type, which keeps them apart.
                auto blocks = chance(rng_, 50) ? std::optional<std::vector<tm::Block>>() : std::vector<tm::Block>{};
                result = ed.set_header_footer(0, false, path::HeaderFooterSlot::First, std::move(blocks));
                return "set header";
            }
            default:
                (void)ed.leave_story();
                return "leave story";
        }
    }

    // Inserting tables, Tab through them, header rows and rows kept whole.
    std::string table(editor::Editor& ed, Result<bool>& result) {
        switch (pick(rng_, 0, 4)) {
            case 0: {
                if (chance(rng_, 30)) select(ed);
                result = ed.insert_table(pick(rng_, 1, 3), pick(rng_, 1, 3));
                return "insert table";
            }
            case 1:
            case 2:
                result = ed.tab(chance(rng_, 25));
                return "Tab";
            case 3:
                result = ed.set_table_header(chance(rng_, 70));
                return "header rows";
            default:
                result = ed.set_row_cant_split(chance(rng_, 50));
                return "row kept whole";
        }
    }

    std::string typed() {
        static const char* pieces[] = {"a", "b", " ", "ё", "x y", "\n", "e\xCC\x81", "\t", "\r\n"};
        std::string s;
        // One to three pieces, repeats allowed: draws 0, 2 and 5 give "a", a space and a line end.
        // The bound 8 is the last index of the nine pieces, so it must grow with the list.
        for (auto n = pick(rng_, 1, 3); n > 0; --n) s += pieces[pick(rng_, 0, 8)];
        return s;
    }

    // Draws from section 0 only. The chance is drawn before the header is looked for, so it uses
    // up a number even when there is none.
    path::Pos somewhere(const editor::Editor& ed) {
        // Mostly in the body, sometimes in the header.
        path::Root root = path::Body{0};
        if (chance(rng_, 15) && ed.doc.sections[0].headers.default_page)
            root = path::Header{0, path::HeaderFooterSlot::Default};
        auto all = ed.walk_order(path::ContainerPath{root, {}});
        // Needs at least one paragraph in the story, as size() - 1 names no valid index for an
        // empty list.
        const auto& p = all[pick(rng_, 0, all.size() - 1)];
        // The length itself can be drawn, the place after the last item: a paragraph of length 4
        // gives offsets 0 to 4.
        return p.at(pick(rng_, 0, ed.len_of(p)));
    }

    void select(editor::Editor& ed) {
        // Half the time the selection grows from the current focus; otherwise both ends are
        // random, and the anchor may come after the focus. The outcome is discarded, so the next
        // command runs on whatever selection the editor then holds.
        auto anchor = chance(rng_, 50) ? ed.selection.focus : somewhere(ed);
        (void)ed.set_selection(anchor, somewhere(ed));
    }

    void move(editor::Editor& ed) {
        bool extend = chance(rng_, 30);
        switch (pick(rng_, 0, 8)) {
            case 0:
                ed.move_left(extend);
                break;
            case 1:
                ed.move_right(extend);
                break;
            case 2:
                ed.move_word_left(extend);
                break;
            case 3:
                ed.move_word_right(extend);
                break;
            case 4:
                ed.move_para_up(extend);
                break;
            case 5:
                ed.move_para_down(extend);
                break;
            case 6:
                ed.move_doc_end(extend);
                break;
            // Two of the nine numbers jump to a random place, which may lie in another story than
            // the caret. With extend set, that asks for a selection across stories.
            default:
                (void)ed.move_to(somewhere(ed), extend);
        }
    }

    // Refers to the caller's generator, which must outlive this object. With a copy, the caller's
    // own sequence would stand still while commands are drawn, and the next document would use the
    // same numbers again.
    Rng& rng_;
};

}  // namespace tavrinel_edit::testing
