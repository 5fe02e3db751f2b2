// Any bytes as a build claim: a claim is given only in the matching state,
// and then holds nothing outside its patterns.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-base/release.h"
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace d = tavrinel_hub::diagnostics;
    const std::string digest(64, 'a');
    auto [state, claim] = d::parse_claim(std::string_view(reinterpret_cast<const char*>(data), size), digest);
    if (claim.has_value() != (state == d::PackagingClaim::MatchingUnsigned)) std::abort();
    if (claim && (claim->version != tavrinel_base::release::version() || !d::is_hex(claim->source_commit, 40) ||
                  !d::is_hex(claim->source_tree_sha256, 64) || !d::is_target(claim->target)))
        std::abort();
    return 0;
}
