// A manifest and a signature file from the bytes (split at the first NUL),
// checked under the test key: any input ends in a manifest or an error
// whose texts can be formed, and an accepted manifest holds only packages
// on the allowed host.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-base/ascii.h"
#include "tavrinel-net/address.h"
#include "tavrinel-net/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace manifest = tavrinel_net::manifest;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string_view doc = bytes.substr(0, split);
    const std::string_view sig = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    manifest::TrustPolicy policy;
    // RFC 8032's first test key, so seeds can be signed by anyone.
    policy.keys.push_back(
        {"test", *manifest::hex32("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")});
    policy.allowed_hosts = {"updates.example"};
    policy.now = 1'800'000'000;
    const auto r = manifest::verify(doc, sig, policy);
    if (!r) {
        if (r.error().display().empty()) std::abort();
        return 0;
    }
    for (const auto& p : r->packages) {
        const auto host = tavrinel_net::https_host(p.url);
        if (!host || !tavrinel_base::ascii::equal_fold(*host, "updates.example")) std::abort();
    }
    manifest::Version::parse(r->version.display());
    return 0;
}
