// Reads arbitrary bytes as a snapshot of nested generic shapes; any input
// must end in a value or a WireError, never a crash or an outsized allocation.
#include "tavrinel-wire/wire.h"

namespace {

struct Node {
    std::vector<Node> kids;
    std::optional<std::unique_ptr<Node>> box;
    void put(tavrinel_wire::Bytes& out) const { tavrinel_wire::put_all(out, kids, box); }
    static tavrinel_wire::Result<Node> take(tavrinel_wire::Reader& r) {
        Node n;
        TAVRINEL_TRY(tavrinel_wire::take_all(r, n.kids, n.box));
        return n;
    }
};

using Shape =
    std::tuple<std::uint8_t, bool, std::uint16_t, std::int32_t, std::int64_t, double, char32_t, std::string,
               std::optional<std::string_view>, tavrinel_wire::Bytes, std::map<std::uint32_t, std::vector<std::string>>,
               std::set<std::int32_t>, std::array<std::uint64_t, 2>, std::shared_ptr<const std::string>, Node>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    if (auto v = tavrinel_wire::decode<Shape>(bytes)) {
        auto again = tavrinel_wire::encode(*v);
        // Reading is lenient about varint forms and map order, so only a
        // second round trip must be stable.
        auto twice = tavrinel_wire::decode<Shape>(again);
        if (!twice || tavrinel_wire::encode(*twice) != again) __builtin_trap();
    }
    (void)tavrinel_wire::decode<Node>(bytes);
    return 0;
}
