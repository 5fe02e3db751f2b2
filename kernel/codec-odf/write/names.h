// The ODF names of one export's styles and comments. `ncname` alone is not
// one-to-one ("a b" and "a_x0020_b" give one name), and two definitions of
// one name make a package that readers, ours included, refuse; so every part
// of an export names styles and annotations through one table.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "tavrinel-text-model/document.h"

namespace codec_odf::write {

class Names {
  public:
    Names() = default;
    // Every style id of the sheet and every comment id, each in identifier
    // order: an id keeps its `ncname` unless another id's `ncname` is the
    // same or that name went to an earlier id; then it gets the first of
    // "_2", "_3", ... after it that no other name of its kind uses.
    explicit Names(const tavrinel_text_model::Document& doc);

    // The name of a style id; an id the sheet does not hold gets its
    // `ncname`, as it names nothing the export defines.
    std::string style(std::string_view id) const;
    // "c" and the comment's unique name, for a ranged annotation and its end.
    std::string comment(std::string_view id) const;
    // Whether some style of the sheet is written under this name.
    bool style_taken(std::string_view name) const;

    using Table = std::map<std::string, std::string, std::less<>>;
    const Table& styles() const { return styles_; }
    const Table& comments() const { return comments_; }

  private:
    Table styles_;
    Table comments_;
    std::set<std::string, std::less<>> style_names_;
};

}  // namespace codec_odf::write
