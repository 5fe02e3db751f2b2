// Pictures, section breaks and removing a header or footer: the pieces the
// editor's object commands (objects.cpp) build on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::objects {

namespace tm = tavrinel_text_model;

// The selected picture as the caller sees it; copies throughout.
struct PictureInfo {
    path::Pos pos;
    std::string src;
    std::string alt;
    std::optional<tm::Anchor> anchor;
    tm::Length width;
    tm::Length height;
    bool operator==(const PictureInfo&) const = default;
};

// The media-key extension of an accepted picture type, compared exactly;
// none for any other type.
std::optional<std::string_view> picture_extension(std::string_view media_type);

// "word/media/image" n "." ext with the smallest n from 1 whose whole key,
// extension included, the document does not hold yet.
std::string free_media_key(const tm::Document& doc, std::string_view extension);

}  // namespace tavrinel_edit::editor::objects
