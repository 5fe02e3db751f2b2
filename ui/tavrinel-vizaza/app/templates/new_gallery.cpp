// A new workbook from the gallery: in this window while it is untouched,
// else in a new one.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/templates/templates.h"

namespace tavrinel_vizaza::app {

void App::create_from_template(std::optional<std::string_view> template_text, Requests& requests, std::uint64_t at) {
    file_view = false;
    file_view_create = false;
    if (is_blank()) {
        if (template_text) {
            if (auto made = templates::apply(*this, *template_text); !made)
                notice = Notice{made.error(), true, at + NOTICE_MS};
            return;
        }
        if (auto made = new_book(); !made) notice = Notice{made.error(), true, at + NOTICE_MS};
        return;
    }
    if (template_text)
        requests.template_window = std::string(*template_text);
    else
        requests.new_window = Requests::NewWindow{};
    notice = Notice{std::string(NEW_WINDOW_TEXT), false, at + NOTICE_MS};
}

}  // namespace tavrinel_vizaza::app
