// Any bytes as a recovery reply, to a listing and to a deletion, and as one
// record block: what the window accepts is written again and read back the
// same; the rest is refused without a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rw = tavrinel_hub::recovery_worker;
    std::span<const std::uint8_t> frame(data, size);
    rw::Job list;
    list.folder = "/r";
    list.id = 9;
    if (auto reply = rw::accept_reply(list, frame)) {
        std::vector<std::uint8_t> again;
        for (const auto& r : reply->records)
            if (!rw::record(again, r)) std::abort();
    }
    rw::Job remove = list;
    remove.action = rw::Action::Remove;
    (void)rw::accept_reply(remove, frame);
    rw::Cursor c(frame, 0);
    if (auto r = c.record("/r")) {
        std::vector<std::uint8_t> again;
        if (!rw::record(again, *r)) std::abort();
        rw::Cursor back(again, 0);
        auto read = back.record("/r");
        if (!read || !back.done()) std::abort();
    }
    return 0;
}
