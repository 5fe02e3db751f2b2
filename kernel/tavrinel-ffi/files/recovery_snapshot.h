#pragma once
// A detached copy of a text document taken on the window thread, written
// later as a recovery copy on the autosave thread.

#include <string>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_ffi::recovery_snapshot {

inline constexpr char NULL_SNAPSHOT_TEXT[] = "снимок NULL / null snapshot";
inline constexpr char NULL_PATH_TEXT[] = "путь NULL / null path";
// Also the text for a password that is not UTF-8, as callers expect.
inline constexpr char PATH_NOT_UTF8_TEXT[] = "путь не UTF-8 / path is not UTF-8";

// The handle the caller frees with tavrinel_recovery_snapshot_free.
TavrinelRecoverySnapshot* make(tavrinel_text_model::Document document, std::string session);

}  // namespace tavrinel_ffi::recovery_snapshot

struct TavrinelRecoverySnapshot {
    tavrinel_text_model::Document document;
    std::string session;  // the saved-file session record of the document's handle
};
