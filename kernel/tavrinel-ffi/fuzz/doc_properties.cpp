// The bytes are a property format code and the XML given for it, set on a
// new document. A refusal changes nothing; an accepted set stores exactly
// that XML under that code, and undoing it gives the document back its
// earlier properties.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

namespace {

std::string stored(TavrinelDoc* doc) {
    std::size_t length = 0;
    if (tavrinel_doc_properties_xml(doc, nullptr, 0, &length) != 0 && length == 0) std::abort();
    std::vector<char> buffer(length);
    if (tavrinel_doc_properties_xml(doc, buffer.data(), buffer.size(), &length) != 0) std::abort();
    return std::string(buffer.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TavrinelDoc* doc = nullptr;
    if (tavrinel_doc_new(&doc) != 0) return 0;  // no fonts
    const std::uint32_t format = data[0] % 6;
    const int status = tavrinel_doc_set_properties_xml(doc, format, data + 1, size - 1);
    if (status == 0) {
        if (format == 0) {
            if (tavrinel_doc_properties_format(doc) != 0 || !stored(doc).empty()) std::abort();
        } else if (tavrinel_doc_can_undo(doc)) {
            if (tavrinel_doc_properties_format(doc) != format) std::abort();
            if (stored(doc) != std::string(reinterpret_cast<const char*>(data + 1), size - 1)) std::abort();
            std::uint8_t changed = 0;
            if (tavrinel_doc_undo(doc, &changed) != 0 || tavrinel_doc_properties_format(doc) != 0) std::abort();
        }
    } else {
        if (status != -2 && status != -3) std::abort();
        if (tavrinel_doc_properties_format(doc) != 0 || tavrinel_doc_can_undo(doc)) std::abort();
    }
    tavrinel_doc_free(doc);
    return 0;
}
