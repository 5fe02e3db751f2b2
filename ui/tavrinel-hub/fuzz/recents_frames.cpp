// Any bytes as a recents job and as a list file: a job the worker accepts is
// written again and read back the same; a file that loads is rendered and
// loads again to the same list.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rw = tavrinel_hub::recents_worker;
    std::span<const std::uint8_t> frame(data, size);
    if (auto job = rw::decode_request(frame)) {
        auto again = rw::encode_request(*job);
        if (!again) std::abort();
        auto back = rw::decode_request(*again);
        if (!back || back->changes.size() != job->changes.size() || back->roots.size() != job->roots.size())
            std::abort();
    }
    rw::State state;
    if (state.load(std::string_view(reinterpret_cast<const char*>(data), size)) == rw::STATUS_DONE) {
        rw::State again;
        if (again.load(state.render()) != rw::STATUS_DONE || again.entries != state.entries) std::abort();
    }
    return 0;
}
