// Seeded random editor commands as a user would give them: caret moves and
// selections, typing (with spaces, line ends and tabs), paste, Enter,
// Backspace and Delete by grapheme and word, deleting selections, character
// and paragraph formatting, and tracking switched on and off.
#pragma once

#include <string>
#include <vector>

#include "seeded_document.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::testing {

class RandomCommands {
 public:
  explicit RandomCommands(Rng& rng) : rng_(rng) {}

  // Gives a short description of what was done, for failure messages.
  std::string run(editor::Editor& ed, path::Result<bool>& result) {
    result = false;
    switch (pick(rng_, 0, 19)) {
      case 0: case 1: case 2: {
        auto text = typed();
        result = ed.insert_text(text);
        return "type \"" + text + "\"";
      }
      case 3: result = ed.paste_text("pasted\nlines"); return "paste";
      case 4: result = ed.split_paragraph(); return "Enter";
      case 5: case 6: result = ed.delete_backward(); return "Backspace";
      case 7: result = ed.delete_forward(); return "Delete";
      case 8: result = ed.delete_word_backward(); return "Ctrl+Backspace";
      case 9: result = ed.delete_word_forward(); return "Ctrl+Delete";
      case 10: case 11: select(ed); result = ed.delete_selection(); return "select and delete";
      case 12: select(ed); result = ed.toggle(static_cast<editor::Toggle>(pick(rng_, 0, 6))); return "toggle";
      case 13: {
        select(ed);
        tm::ParaProps props;
        props.keep_next = chance(rng_, 50);
        result = ed.set_para_props(props);
        return "paragraph format";
      }
      case 14: result = ed.insert_inline(tm::Inline::Tab{}); return "tab item";
      case 15: ed.set_tracking(chance(rng_, 50) ? std::optional<std::string>("ann") : std::nullopt); return "tracking";
      case 16: ed.select_all(); return "select all";
      default: move(ed); return "move";
    }
  }

 private:
  std::string typed() {
    static const char* pieces[] = {"a", "b", " ", "ё", "x y", "\n", "e\xCC\x81", "\t", "\r\n"};
    std::string s;
    for (auto n = pick(rng_, 1, 3); n > 0; --n) s += pieces[pick(rng_, 0, 8)];
    return s;
  }

  path::Pos somewhere(const editor::Editor& ed) {
    // Mostly in the body, sometimes in the header.
    path::Root root = path::Body{0};
    if (chance(rng_, 15) && ed.doc.sections[0].headers.default_page)
      root = path::Header{0, path::HeaderFooterSlot::Default};
    auto all = ed.walk_order(path::ContainerPath{root, {}});
    const auto& p = all[pick(rng_, 0, all.size() - 1)];
    return p.at(pick(rng_, 0, ed.len_of(p)));
  }

  void select(editor::Editor& ed) {
    auto anchor = chance(rng_, 50) ? ed.selection.focus : somewhere(ed);
    (void)ed.set_selection(anchor, somewhere(ed));
  }

  void move(editor::Editor& ed) {
    bool extend = chance(rng_, 30);
    switch (pick(rng_, 0, 8)) {
      case 0: ed.move_left(extend); break;
      case 1: ed.move_right(extend); break;
      case 2: ed.move_word_left(extend); break;
      case 3: ed.move_word_right(extend); break;
      case 4: ed.move_para_up(extend); break;
      case 5: ed.move_para_down(extend); break;
      case 6: ed.move_doc_end(extend); break;
      default: (void)ed.move_to(somewhere(ed), extend);
    }
  }

  Rng& rng_;
};

}  // namespace tavrinel_edit::testing
