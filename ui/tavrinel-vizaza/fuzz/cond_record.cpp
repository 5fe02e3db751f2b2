// A workbook record of any bytes: reading never fails on it, what it reads
// writes back within the record's bounds and reads back the same, and any
// threshold text parses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tavrinel-vizaza/bridge/cond_record.h"

namespace cond = tavrinel_vizaza::cond;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)cond::parse_threshold_list(std::string_view(reinterpret_cast<const char*>(data), size));
    TavrinelCondRule record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    const auto rule = cond::from_ffi(record);
    if (!rule) {
        if (record.kind < cond::KIND_COUNT) std::abort();
        return 0;
    }
    const auto written = cond::to_ffi(*rule);
    if (written.range_count > cond::RECORD_RANGES) std::abort();
    if (written.text1[cond::RECORD_TEXT_BYTES] != '\0' || written.text2[cond::RECORD_TEXT_BYTES] != '\0') std::abort();
    // Texts decoded once are valid UTF-8 and short enough to come back whole,
    // except an icon set's thresholds, rewritten in their own form.
    const auto again = cond::from_ffi(written);
    if (!again || again->ranges != rule->ranges || again->kind.tag() != rule->kind.tag()) std::abort();
    return 0;
}
