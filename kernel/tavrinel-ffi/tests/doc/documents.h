#pragma once
// Text-document handles for the tests: made from documents built in code or
// from nothing, read through the C functions, and a handle's layout written
// out as plain values (paragraphs by their paths, never their addresses) so
// that two handles of equal documents compare equal.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-text-model/document.h"

namespace doc_test {

namespace tm = tavrinel_text_model;
namespace path = tavrinel_edit::path;

constexpr std::int64_t PT = 12700, INCH = 914400;

// Points the process's font store at the bundle before anything is laid out.
bool have_bundle();

// Owns a handle and frees it.
class Doc {
  public:
    explicit Doc(TavrinelDoc* handle = nullptr) : handle_(handle) {}
    Doc(Doc&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Doc& operator=(Doc&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Doc() { tavrinel_doc_free(handle_); }
    TavrinelDoc* get() const { return handle_; }
    TavrinelDoc& operator*() const { return *handle_; }
    TavrinelDoc* operator->() const { return handle_; }

  private:
    TavrinelDoc* handle_;
};

Doc make(tm::Document document);
Doc blank();

// A function of the output-text rule, called with a buffer large enough.
std::string read_text(const std::function<int(char*, std::size_t, std::size_t*)>& call);
std::string para_text(TavrinelDoc* doc, std::uint32_t index);
std::string undo_label(TavrinelDoc* doc);
std::string redo_label(TavrinelDoc* doc);
std::string last_error();
int type(TavrinelDoc* doc, std::string_view text);

tm::CharProps face(std::int64_t size = 11 * PT, std::string family = "Liberation Serif");
tm::Paragraph para(std::string text, tm::CharProps props = face());
tm::Document document_of(std::vector<tm::Block> blocks);

std::string path_text(const path::ParaPath& para);
std::string pos_text(const path::Pos& pos);

// Pages, outline, text lines, paragraph keys and first pages, as values.
std::string dump(const TavrinelDoc& doc);
// Where two dumps first differ, or "" when they do not.
std::string difference(const std::string& got, const std::string& want);

// A PNG of a size and one colour, made by the raster library.
tm::Bytes png(std::uint32_t width, std::uint32_t height, std::uint32_t rgb);

}  // namespace doc_test
