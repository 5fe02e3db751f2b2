// The namespaces of the kept XML a part holds, declared again on the part's
// root: readers that take namespaces from the root alone then find the kept
// elements, and those of later Word versions are named in its mc:Ignorable
// as in the part they came from, so a reader that does not know one skips it
// instead of refusing the part.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_ooxml::docx_write {

class KeptNamespaces {
  public:
    // Takes the declarations of the start tag `xml` begins with.
    void note(std::string_view xml);
    // Adds to the root element starting at `root` the declarations noted
    // that it lacks, leaving a prefix it binds otherwise to the kept XML's
    // own declaration.
    void declare(std::string& part, size_t root) const;

  private:
    std::vector<std::pair<std::string, std::string>> seen_;  // prefix, URI, in the order first met
};

}  // namespace codec_ooxml::docx_write
