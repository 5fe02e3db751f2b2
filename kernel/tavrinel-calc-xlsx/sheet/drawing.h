// Parts carried over from the source package, unchanged, for writing back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavrinel-wire/wire.h"

namespace tavrinel_calc_xlsx::drawing {

// One kept part: its name in the package (no leading "/"), its bytes as
// stored after decompression, and its content type.
struct Part {
    std::string name;
    std::vector<std::uint8_t> data;
    std::string content_type;

    friend bool operator==(const Part&, const Part&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Part> take(tavrinel_wire::Reader& r);
};

// A kept group of parts. Never changed once built: copies of a model share it
// through a reference-counted handle.
struct Drawing {
    std::string name;  // one part name, or several joined by "|"
    std::vector<Part> parts;

    friend bool operator==(const Drawing&, const Drawing&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Drawing> take(tavrinel_wire::Reader& r);
};

using SharedDrawing = std::shared_ptr<const Drawing>;

// An optional group: the option tag, then the group.
void put_shared(tavrinel_wire::Bytes& out, const SharedDrawing& d);
tavrinel_wire::Result<SharedDrawing> take_shared(tavrinel_wire::Reader& r);

// Handles compared by what they hold.
inline bool same_content(const SharedDrawing& a, const SharedDrawing& b) {
    return a == b || (a && b && *a == *b);
}

}  // namespace tavrinel_calc_xlsx::drawing
