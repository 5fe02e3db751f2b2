// Any bytes as the reply frame of each supervisor's kind, against one fixed
// job per kind: the checks accept or refuse without a fault, and what they
// accept keeps the kind's limits.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"

namespace {

using namespace tavrinel_hub;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> frame(data, size);
    static const content_worker::Job file_job{content_worker::FileVersion{1, 2, 3, 0, 0}, "/d/a.docx", 7, {}, 0};
    static const folder_worker::Job folder_job{"/d", {}, 7};
    static const template_catalog_worker::Job catalog_job{{{"/t", 1}, {"/o", 2}}, {}, 7};
    static const recents_worker::Job recents_job{std::nullopt, {}, {}, {}, 7};
    static const settings_worker::Job settings_job{"/p/settings.tsv", 7, {}};
    if (auto r = preview_worker::Kind::check(file_job, frame); r && r->id != 7) std::abort();
    if (auto r = content_worker::Kind::check(file_job, frame); r && r->id != 7) std::abort();
    if (auto r = folder_worker::Kind::check(folder_job, frame);
        r && (r->id != 7 || r->entries.size() > folder_worker::MAX_ENTRIES))
        std::abort();
    if (auto r = template_catalog_worker::Kind::check(catalog_job, frame);
        r && (r->snapshot.entries.size() > template_catalog_worker::MAX_ITEMS ||
              r->snapshot.issues.size() > template_catalog_worker::MAX_ITEMS))
        std::abort();
    if (auto r = recents_worker::Kind::check(recents_job, frame); r && r->entries.size() > recents_worker::MAX_ENTRIES)
        std::abort();
    if (auto r = settings_worker::Kind::check(settings_job, frame); r && r->seq != 7) std::abort();
    return 0;
}
