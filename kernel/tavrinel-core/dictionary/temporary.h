#pragma once
// Receipts that tie a temporary payload of the custom list to its journal
// record, so that a payload a stopped process left behind can be removed
// without ever removing a file the journal did not make. A receipt ("ZQTB")
// names the payload, holds its stamp and checksum and binds to the record
// through the record's stamps and the checksum of its intent bytes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavrinel-core/dictionary/folder.h"

namespace tavrinel_core::dictionary_store::journal::temporary {

// 152 bytes of fields and a leaf of at most 256 bytes.
inline constexpr std::size_t MAX_RECEIPT_BYTES = 408;
inline constexpr std::size_t MIN_RECEIPT_BYTES = 8;
inline constexpr std::size_t MAX_LEAF_BYTES = 256;
// The payload is a whole custom list.
inline constexpr std::size_t MAX_PAYLOAD_BYTES = 0x40000;
inline constexpr std::string_view RECEIPT_MAGIC = "ZQTB";
inline constexpr std::uint32_t RECEIPT_VERSION = 1;
inline constexpr std::string_view PAYLOAD_INFIX = ".tmp-";
inline constexpr std::string_view RECEIPT_SUFFIX = ".tmp-receipt";
inline constexpr std::string_view STAGE_SUFFIX = ".receipt-stage";

// The payload side of a decoded receipt.
struct Receipt {
    FileStamp payload;
    std::uint32_t payload_crc = 0;
    std::string leaf;
};

struct Owner {
    // The intent file's name, ".tmp-", nanoseconds since 1970, "-" and a
    // process-wide counter.
    static std::expected<std::filesystem::path, Error> payload_path(const std::filesystem::path& folder,
                                                                    const Record& record);
    // Writes and publishes the receipt of a payload whose content is written
    // and flushed, so that a receipt never names bytes a power cut can lose.
    // The receipt's own bytes are not flushed: a power cut that keeps its
    // name may leave it empty, which names nothing. The caller holds the
    // lock, has checked the record against its intent file in that hold, and
    // flushes the folder.
    static std::expected<void, Error> bind(const Record& record, const std::filesystem::path& folder,
                                           const std::filesystem::path& payload, const fp::File& handle,
                                           const Platform& platform = fp::default_platform());
};

std::expected<std::filesystem::path, Error> receipt_path(const std::filesystem::path& folder, std::string_view id);
std::expected<void, Error> validate_leaf(std::string_view id, std::string_view leaf);
std::expected<FileSnapshot, Error> read_payload(const std::filesystem::path& folder, const FolderStamp& stamp,
                                                const std::filesystem::path& path,
                                                const Platform& platform = fp::default_platform());
std::expected<bool, Error> absent(const std::filesystem::path& path, const Platform& platform = fp::default_platform());
std::string encode(const Record& record, std::string_view leaf, const FileSnapshot& payload);
// Checks a receipt's form and its binding to the record.
std::expected<Receipt, Error> decode(std::string_view bytes, const Record& record);
// Removes the record's receipt and the payload it names, leaving alone any
// file no receipt names: after the lock holder's own change, which leaves none.
// A receipt of no bytes but zeros lost them to a power cut and just goes.
std::expected<void, Error> release(const std::filesystem::path& folder, const Record& record,
                                   const Platform& platform = fp::default_platform());
// True once neither the payload nor the receipt of the record remains; a
// payload that no longer matches its receipt stays, with the conflict error.
std::expected<bool, Error> cleanup(const std::filesystem::path& folder, const Record& record,
                                   const Platform& platform = fp::default_platform());

}  // namespace tavrinel_core::dictionary_store::journal::temporary
