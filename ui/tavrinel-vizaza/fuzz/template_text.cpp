// A template text from the command line or the broker over any bytes: the
// request decoder, the catalogue look-up and the file-type check agree with
// what `templates::apply` relies on.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "tavrinel-broker/template_request.h"
#include "tavrinel-vizaza/app/templates/templates.h"

namespace tr = tavrinel_broker::template_request;
namespace tpl = tavrinel_vizaza::app::templates;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tr::Decoded decoded = tr::decode(text);
    if (const auto* request = std::get_if<tr::Request>(&decoded)) {
        if (request->path.empty() || request->path[0] != '/' || request->path.size() > tr::MAX_PATH_BYTES) std::abort();
        if (const auto ext = tpl::template_extension(request->path))
            if (*ext != "xltx" && *ext != "xltm" && *ext != "xlsx" && *ext != "xlsm") std::abort();
    }
    if (const auto place = tavrinel_vizaza::templates::find_template(text))
        if (tpl::CATALOGUE[*place].id != text || !std::holds_alternative<tr::NotARequest>(decoded)) std::abort();
    if (const auto ext = tpl::template_extension(text)) {
        if (*ext != "xltx" && *ext != "xltm" && *ext != "xlsx" && *ext != "xlsm") std::abort();
        if (text.size() < ext->size() + 2) std::abort();
    }
    return 0;
}
