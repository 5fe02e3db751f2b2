/*
 * Holds the parts of Name that allocate, free and serialise; an empty string never gets a Rep, so
 * a null pointer stays the one form of the empty name.
 */
#include "tavrinel-xml/name.h"

#include "tavrinel-base/try.h"

namespace tavrinel_xml {

namespace tw = tavrinel_wire;

Name::Name(std::string&& s) {
    if (!s.empty()) rep_ = new Rep{{1}, std::move(s)};
}

const std::string& Name::empty_string() noexcept {
    static const std::string empty;
    return empty;
}

void Name::destroy(Rep* rep) noexcept {
    delete rep;
}

void Name::put(tw::Bytes& out) const {
    tw::put(out, str());
}

tw::Result<Name> Name::take(tw::Reader& r) {
    TAVRINEL_LET(s, tw::take<std::string>(r));
    return Name(std::move(s));
}

}  // namespace tavrinel_xml
