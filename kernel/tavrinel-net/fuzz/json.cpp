// Any bytes end in a value or an error with a position inside the document;
// a string read back from its quoted form is itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-net/json.h"

namespace {

void check_strings(const tavrinel_net::json::Value& v) {
    namespace json = tavrinel_net::json;
    if (const auto* s = v.as_string()) {
        const auto back = json::parse(json::quote(*s));
        if (!back || !back->as_string() || *back->as_string() != *s) std::abort();
    } else if (const auto* items = v.as_array()) {
        for (const auto& item : *items) check_strings(item);
    } else if (const auto* members = v.as_object()) {
        for (const auto& [key, member] : *members) check_strings(member);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto v = tavrinel_net::json::parse(bytes);
    if (!v) {
        if (v.error().position > size) std::abort();
        return 0;
    }
    check_strings(*v);
    return 0;
}
