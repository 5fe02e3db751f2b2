// Damaged packages: every part, checked part and relationship list must read
// or fail cleanly, and every parsed part that to_xml writes back must parse.
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/xml.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace opc = codec_ooxml::opc;
    auto package = opc::Package::open(std::span<const uint8_t>(data, size));
    if (!package) return 0;
    for (const auto& entry : package->archive().entries()) {
        (void)package->has(entry.name);
        (void)package->checked_part(entry.name, 1 << 20);
        (void)package->rels(entry.name);
        auto bytes = package->part(entry.name);
        if (!bytes || !*bytes) continue;
        auto root = codec_ooxml::xml::parse(std::span<const uint8_t>(**bytes));
        if (!root) continue;
        auto written = codec_ooxml::xml::to_xml(*root);
        if (written && !codec_ooxml::xml::parse(*written)) std::abort();
    }
    return 0;
}
