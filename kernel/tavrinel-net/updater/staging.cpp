#include "tavrinel-net/updater/staging.h"

#include <fstream>

#include "tavrinel-archive/zip.h"
#include "tavrinel-cipher/hashes/sha256.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;
namespace zip = tavrinel_archive::zip;

std::unexpected<UpdateError> bad(std::string reason) {
    return std::unexpected(damaged(std::move(reason)));
}

std::vector<std::string_view> pieces(std::string_view path) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = path.find('/');
        out.push_back(path.substr(0, at));
        if (at == path.npos) return out;
        path.remove_prefix(at + 1);
    }
}

bool in_items(std::string_view path, const std::vector<std::string>& items) {
    if (!safe_relative(path)) return false;
    const std::string_view first = pieces(path).front();
    for (const std::string& item : items)
        if (item == first) return true;
    return false;
}

// Whether the link's target stays inside its item's folder.
bool contained(std::string_view key, std::string_view target) {
    long depth = static_cast<long>(pieces(key).size()) - 2;
    for (const std::string_view piece : pieces(target)) {
        if (piece == "..") {
            --depth;
        } else if (!piece.empty() && piece != ".") {
            ++depth;
        }
        if (depth < 0) return false;
    }
    return true;
}

}  // namespace

std::expected<std::vector<std::string>, UpdateError> unpack(std::span<const std::uint8_t> data,
                                                            const manifest::Version& version, const fs::path& staging) {
    auto archive = zip::ZipArchive::open(data);
    if (!archive) return bad("zip: " + archive.error().display());
    const zip::Entry* inventory_entry = archive->find(INVENTORY);
    if (!inventory_entry) return bad("no inventory");
    const auto inventory_bytes = archive->extract(*inventory_entry, MAX_INVENTORY_BYTES, true);
    if (!inventory_bytes) return bad("inventory: " + inventory_bytes.error().display());
    const auto inventory =
        json::parse(std::string_view(reinterpret_cast<const char*>(inventory_bytes->data()), inventory_bytes->size()));
    if (!inventory) return bad(inventory.error().display());
    if (!inventory->as_object() || inventory->get("format") == nullptr || inventory->get("format")->as_u64() != 1)
        return bad("inventory format");
    const json::Value* version_value = inventory->get("version");
    const auto stated = version_value && version_value->as_string()
                            ? manifest::Version::parse(*version_value->as_string())
                            : std::nullopt;
    if (!stated || *stated != version) return bad("inventory version differs from the signed manifest");
    auto items = string_list(*inventory);
    if (!items) return std::unexpected(std::move(items).error());
    if (items->empty()) return bad("no items");
    const json::Value* files_value = inventory->get("files");
    if (!files_value || !files_value->as_object()) return bad("files");
    const json::Object& files = *files_value->as_object();
    static const json::Object NO_LINKS;
    const json::Value* links_value = inventory->get("symlinks");
    const json::Object& links = links_value && links_value->as_object() ? *links_value->as_object() : NO_LINKS;

    for (const zip::Entry& entry : archive->entries()) {
        if (entry.name == INVENTORY || entry.name.ends_with('/')) continue;
        if (!files.contains(entry.name)) return bad("file not in inventory: " + entry.name);
    }
    // Declared sizes first: nothing is unpacked from a package that claims more.
    std::uint64_t declared = 0;
    for (const auto& [key, file] : files) {
        const json::Value* bytes = file.get("bytes");
        const auto size = bytes ? bytes->as_u64() : std::nullopt;
        if (size && (*size > MAX_STAGED_FILE_BYTES || (declared += *size) > MAX_STAGED_BYTES))
            return bad("larger than an update may be: " + key);
    }
    std::error_code e;
    fs::create_directories(staging, e);
    if (e) return std::unexpected(io("staging dir", e));

    for (const auto& [key, file] : files) {
        if (!in_items(key, *items)) return bad("path outside items: " + key);
        const zip::Entry* entry = archive->find(key);
        if (!entry) return bad("missing " + key);
        const json::Value* bytes = file.get("bytes");
        const auto size = bytes ? bytes->as_u64() : std::nullopt;
        if (!size) return bad("bytes");
        const auto content = archive->extract(*entry, *size, true);
        if (!content) return bad(key + ": " + content.error().display());
        const json::Value* digest = file.get("sha256");
        if (!digest || !digest->as_string()) return bad("sha256");
        if (content->size() != *size || hex(tavrinel_cipher::sha256::sha256(*content)) != *digest->as_string())
            return bad("checksum " + key);
        const fs::path target = staging / key;
        fs::create_directories(target.parent_path(), e);
        if (e) return std::unexpected(io("mkdir", e));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content->data()), static_cast<std::streamsize>(content->size()));
        out.close();
        if (!out) return std::unexpected(io("write file", std::make_error_code(std::errc::io_error)));
    }
    for (const auto& [key, target] : links) {
        if (!in_items(key, *items)) return bad("path outside items: " + key);
        if (!target.as_string()) return bad("symlink target");
        if (!contained(key, *target.as_string())) return bad("symlink escapes its item: " + key);
        if (target.as_string()->starts_with('/') || target.as_string()->find('\\') != std::string::npos)
            return bad("absolute symlink: " + key);
        fs::create_directories((staging / key).parent_path(), e);
        if (e) return std::unexpected(io("mkdir", e));
        // A link from a package could point anywhere once installed.
        return bad("symlinks are not supported on this system");
    }
    for (const std::string& item : *items)
        if (!fs::exists(staging / item, e)) return bad("empty item " + item);
    return *items;
}

}  // namespace tavrinel_net::updater
