/*
 * Turns low-level I/O failures into the error that callers branch on and users read. from() picks
 * the kind out of the IoError, then puts a bilingual sentence looked up by system error number in
 * front of the lower layer's text.
 */
#include "tavrinel-ffi/files/error.h"

#include <cerrno>

namespace tavrinel_ffi::saved_file {

namespace {

struct Meaning {
    int code;
    const char* text;
};

// Each text holds " / " between its two languages, the same mark from() searches for to tell a
// finished bilingual text.
constexpr Meaning MEANINGS[] = {
    {ENOSPC, "На диске нет места / The disk is full"},
    {EDQUOT, "Превышена дисковая квота / The disk quota is used up"},
    {EROFS, "Диск доступен только для чтения / The disk is read-only"},
    {EACCES, "Нет доступа к файлу или папке / No access to the file or folder"},
    {EPERM, "Операция не разрешена / The operation is not permitted"},
    {ENOENT, "Файл или папка не найдены / The file or folder was not found"},
    {ENOTDIR, "Часть пути не является папкой / A part of the path is not a folder"},
    {EISDIR, "На месте файла находится папка / A folder stands where the file should be"},
    {ENAMETOOLONG, "Слишком длинное имя файла / The file name is too long"},
    {EEXIST, "Файл уже существует / The file already exists"},
    {EIO, "Ошибка ввода-вывода устройства / The device failed to read or write"},
    {EMFILE, "Открыто слишком много файлов / Too many files are open"},
    {EXDEV, "Файл на другом диске / The file is on another disk"},
    {ETXTBSY, "Файл занят / The file is busy"},
    {EBUSY, "Файл или устройство заняты / The file or device is busy"},
};

}  // namespace

// A code missing from the table still gets a bilingual sentence, so the result is never empty.
std::string system_failure_text(int os_code) {
    for (const Meaning& m : MEANINGS)
        if (m.code == os_code) return m.text;
    return "Системная ошибка / System error";
}

Error Error::from(IoError e) {
    using tavrinel_file_platform::IoKind;
    // A lock another writer holds (the recovery store's, say) is a conflict the caller may retry.
    Kind kind = e.kind == IoKind::QuotaExceeded ? Kind::Quota
                : e.kind == IoKind::WouldBlock  ? Kind::Conflict
                                                : Kind::Io;
    // A text a lower layer already put in both languages stays as it is.
    const bool bilingual = e.text.find(" / ") != std::string::npos;
    // With ENOSPC and the text "write failed" this gives "На диске нет места / The disk is full:
    // write failed". An os_code of 0 means there is no number to look up, so the text passes
    // unchanged.
    std::string text = e.os_code != 0 && !bilingual ? system_failure_text(e.os_code) + ": " + e.text : e.text;
    return {kind, std::move(text), std::move(e)};
}

}  // namespace tavrinel_ffi::saved_file
