#pragma once
// Story roots and paragraph keys: from the identity the layout records for a
// laid-out paragraph (the address of the paragraph object) to its address in
// the editor's terms. An identity is only ever compared, never followed, so a
// key left over from an earlier layout cannot reach freed memory.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::edit {

namespace path = tavrinel_edit::path;

// The identity the layout gives a paragraph's lines.
inline std::uintptr_t identity(const tavrinel_text_model::Paragraph& para) {
    return reinterpret_cast<std::uintptr_t>(&para);
}

// Every story root in a fixed order: each section's body, then its default,
// first-page and even-page header and footer where present; then footnotes
// and endnotes in ascending order of identifier. Comments have no root the
// editor can address, so they are not among them.
std::vector<path::Root> roots_of(const tavrinel_text_model::Document& doc);

class ParaKeys {
  public:
    const path::ParaPath* find(std::uintptr_t paragraph) const {
        auto it = paths_.find(paragraph);
        return it == paths_.end() ? nullptr : &it->second;
    }
    bool empty() const { return paths_.empty(); }
    std::size_t size() const { return paths_.size(); }

  private:
    friend ParaKeys paragraph_keys(const tavrinel_text_model::Document& doc);
    std::unordered_map<std::uintptr_t, path::ParaPath> paths_;
};

// One key for every paragraph of every root, table cells entered.
ParaKeys paragraph_keys(const tavrinel_text_model::Document& doc);

// The kind of story a root is, as the interface numbers them: 1 body,
// 2 header, 3 footer, 4 note.
std::int32_t story_kind(const path::Root& root);

}  // namespace tavrinel_ffi::edit
