#include "tavrinel-xml/name.h"

namespace tavrinel_xml {

namespace tw = tavrinel_wire;

Name::Name(std::string&& s) {
    if (!s.empty()) rep_ = new Rep{{1}, std::move(s)};
}

const std::string& Name::empty_string() noexcept {
    static const std::string empty;
    return empty;
}

void Name::release() noexcept {
    if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep_;
}

void Name::put(tw::Bytes& out) const { tw::put(out, str()); }

tw::Result<Name> Name::take(tw::Reader& r) {
    auto s = tw::take<std::string>(r);
    if (!s) return std::unexpected(s.error());
    return Name(std::move(*s));
}

}  // namespace tavrinel_xml
