#include "tavrinel-hub/model/recent.h"

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::recents {

std::string Recent::folder() const {
    std::string name = path.parent_path().filename().native();
    if (tavrinel_unicode::utf::valid_utf8(name)) return name;
    std::string shown;
    for (std::size_t i = 0; i < name.size();)
        tavrinel_unicode::utf::append_utf8(shown, tavrinel_unicode::utf::next_utf8(name, i));
    return shown;
}

}  // namespace tavrinel_hub::recents
