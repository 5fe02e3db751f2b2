// One cell comment as the side model keeps it: plain text and its author.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tavrinel-wire/wire.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::comments {

struct Comment {
    std::string author;  // empty when the file names no valid author
    std::string text;

    friend bool operator==(const Comment&, const Comment&) = default;
    void put(tavrinel_wire::Bytes& out) const { tavrinel_wire::put_all(out, author, text); }
    static tavrinel_wire::Result<Comment> take(tavrinel_wire::Reader& r) {
        Comment c;
        TAVRINEL_TRY(tavrinel_wire::take_all(r, c.author, c.text));
        return c;
    }
};

using CommentMap = std::map<std::pair<std::uint32_t, std::uint32_t>, Comment>;  // by (row, column)

// The comments of one comments part's root: plain text (every run, phonetic
// ones included, "_xHHHH_" decoded) and author. A comment without a
// readable cell is left out; the later of two on one cell wins.
CommentMap read(const tavrinel_xml::Element& root);

}  // namespace tavrinel_calc_xlsx::comments
