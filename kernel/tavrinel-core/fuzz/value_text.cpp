// Identifier and measurement texts, and copy names read back from the recovery store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-core/id.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-core/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto id = tavrinel_core::id::Uuid::parse(text)) {
        auto again = tavrinel_core::id::Uuid::parse(id->to_string());
        if (!again || *again != *id) std::abort();
    }
    (void)tavrinel_core::units::Length::parse(text);
    (void)tavrinel_core::recovery::kind(text);
    return 0;
}
