#pragma once
// Media files in a package are named by their content, so equal media are
// stored once and a name never depends on where the file came from.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace codec_kzx {

// "media/", the kind, "-", a version-8 UUID made from the SHA-256 of the
// bytes, "." and an extension from the key or the media type.
std::string media_name(std::string_view key, const tavrinel_text_model::Media& media);

// The media type of a file extension, for media that carry none.
std::string_view type_of_ext(std::string_view extension);

// Each media item with its package name, by package name and then by key.
struct NamedMedia {
    std::string_view name;
    std::string_view key;
    const tavrinel_text_model::Media* media = nullptr;
};
// The names are the document's media renames, which hold every key.
std::vector<NamedMedia> sorted_media(const tavrinel_text_model::Document& document,
                                     const std::map<std::string, std::string, std::less<>>& renames);

}  // namespace codec_kzx
