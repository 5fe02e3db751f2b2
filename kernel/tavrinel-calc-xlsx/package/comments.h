// One cell comment as the side model keeps it: plain text and its author.
#pragma once

#include <string>

#include "tavrinel-wire/wire.h"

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

}  // namespace tavrinel_calc_xlsx::comments
