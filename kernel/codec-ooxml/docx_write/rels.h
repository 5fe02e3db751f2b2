// The relationship list of one DOCX part: ids handed out while the part is
// written, and the relationships part serialised at the end.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace codec_ooxml::docx_write {

class Rels {
  public:
    struct Entry {
        std::string id;
        std::string type;    // a short word such as "image", or a full URI
        std::string target;  // unescaped
        bool external = false;
    };

    explicit Rels(std::string prefix) : prefix_(std::move(prefix)) {}

    // The id of an existing entry of this type, target and mode, else of a
    // new one: the prefix and the entry's 1-based position.
    std::string add(std::string_view type, std::string_view target) { return find_or_add(type, target, false); }
    std::string add_external(std::string_view type, std::string_view target) { return find_or_add(type, target, true); }

    // The whole relationships part.
    std::string xml() const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    const std::string& prefix() const { return prefix_; }
    // Appends every entry of `other` with its id as it stands.
    void append_all(const Rels& other);

  private:
    std::string find_or_add(std::string_view type, std::string_view target, bool external);

    std::string prefix_;
    std::vector<Entry> entries_;
    // (type, target, external) to entry index: a part with thousands of links
    // or pictures must not scan its list for each.
    std::map<std::tuple<std::string, std::string, bool>, size_t, std::less<>> index_;
};

}  // namespace codec_ooxml::docx_write
