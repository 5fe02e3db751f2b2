#pragma once
// What a drop brings: the text/uri-list a drag source hands over, turned
// into local file paths. Any X client can be a source, so the list is
// untrusted and capped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_platform::x11 {

// A longer list is refused whole rather than read in part.
inline constexpr std::size_t max_uri_list_bytes = std::size_t{16} << 20;
// More files than anyone drops by hand; the rest of a list is ignored.
inline constexpr std::size_t max_dropped_files = 4096;

// The paths of the list's file:// URIs whose host is empty, "localhost" or
// own_host, percent-decoded, in list order; other URIs, comments and
// malformed entries are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view list, std::string_view own_host);

}  // namespace tavrinel_platform::x11
