// The comments part and the comment authors list of the metadata part.
#pragma once

#include "codec-kzx/parts/content.h"
#include "tavrinel-text-model/document.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace codec_kzx::comments {

using tavrinel_text_model::Comment;
using tavrinel_text_model::Document;
using xml::Element;

using AuthorMap = std::map<std::string, std::string, std::less<>>;
using CommentMap = std::map<std::string, Comment, std::less<>>;

// Distinct authors in the order they first occur in ascending comment id order.
std::vector<std::string> authors(const Document& doc);
Element authors_el(const std::vector<std::string>& authors);
Element comments_el(const Document& doc, const content::NameMap& names);

AuthorMap read_authors(const Element& meta_root);
CommentMap read_comments(const Element& root, const AuthorMap& authors);

}  // namespace codec_kzx::comments
