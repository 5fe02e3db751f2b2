// Parses arbitrary bytes in both modes, as the plain and complete readers of
// every codec do; then puts the tree through its snapshot form.
#include "tavrinel-xml/parser.h"
#include "tavrinel-xml/source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto mapper = [](std::string_view uri) -> std::optional<std::string_view> {
        if (uri == "urn:w") return "w";
        return std::nullopt;
    };
    auto plain = tavrinel_xml::parse(bytes, mapper);
    auto complete = tavrinel_xml::parse_complete(bytes, mapper);
    // Whatever complete mode accepts, plain mode accepts as the same tree.
    if (complete && (!plain || *plain != *complete)) __builtin_trap();
    if (plain) {
        auto back = tavrinel_wire::decode<tavrinel_xml::Element>(tavrinel_wire::encode(*plain));
        if (!back || *back != *plain) __builtin_trap();
    }
    if (auto doc = tavrinel_xml::source::SourceDocument::parse(bytes)) {
        auto same = doc->with_replacements({});
        if (!same) __builtin_trap();
    }
    (void)tavrinel_wire::decode<tavrinel_xml::Element>(std::span(data, size));
    return 0;
}
