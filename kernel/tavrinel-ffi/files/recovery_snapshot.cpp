/*
 * Turns a detached document snapshot into a package and writes it out as a quota-limited copy,
 * reporting through C status codes. The write goes through a fresh, empty version cell, so the
 * document's own saved-file state is neither consulted nor changed.
 */
#include "tavrinel-ffi/files/recovery_snapshot.h"

#include <cstring>

#include "codec-kzx/package/write.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::recovery_snapshot {

TavrinelRecoverySnapshot* make(tavrinel_text_model::Document document, std::string session) {
    return new TavrinelRecoverySnapshot{std::move(document), std::move(session)};
}

}  // namespace tavrinel_ffi::recovery_snapshot

namespace rs = tavrinel_ffi::recovery_snapshot;
namespace render = tavrinel_ffi::render;

// Arguments are checked before any packaging, so a bad one gives BAD_ARGUMENT and leaves the disk
// untouched. The snapshot is only read and stays the caller's to free, whatever the result.
extern "C" int tavrinel_recovery_snapshot_write(const TavrinelRecoverySnapshot* snapshot, const char* path,
                                                const char* password) noexcept {
    if (snapshot == nullptr) {
        render::fail(rs::NULL_SNAPSHOT_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (path == nullptr) {
        render::fail(rs::NULL_PATH_TEXT);
        return render::BAD_ARGUMENT;
    }
    std::string_view path_text = path;
    // A null password is passed on exactly like an empty one.
    std::string_view password_text = password == nullptr ? std::string_view() : std::string_view(password);
    if (!tavrinel_unicode::utf::valid_utf8(path_text) || !tavrinel_unicode::utf::valid_utf8(password_text)) {
        render::fail(rs::PATH_NOT_UTF8_TEXT);
        return render::BAD_ARGUMENT;
    }
    // A view into the snapshot's own string, so the snapshot must stay alive until the package is
    // built.
    auto session = std::span(reinterpret_cast<const std::uint8_t*>(snapshot->session.data()), snapshot->session.size());
    auto package = codec_kzx::write_kzx_session(snapshot->document, session, password_text);
    if (!package) {
        render::fail(package.error().display());
        return render::REFUSED;
    }
    return tavrinel_ffi::saved_file::status(
        path_text, tavrinel_ffi::saved_file::SavedFile::write_copy(std::string(path_text), *package));
}

extern "C" void tavrinel_recovery_snapshot_free(TavrinelRecoverySnapshot* snapshot) noexcept {
    // Null is accepted, since deleting a null pointer does nothing.
    delete snapshot;
}
