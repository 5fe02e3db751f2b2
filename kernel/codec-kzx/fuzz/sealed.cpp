// Sealed packages: the chunk reader under a fixed key, on arbitrary streams
// and on streams it wrote itself, and whole containers opened with a
// password. Containers whose password entries ask for more than a token
// amount of key derivation are not opened, so each run stays short.
#include <cstdlib>

#include "codec-kzx/package/sealed.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/stream.h"

namespace {

namespace crypto = tavrinel_crypto;

// 1 MiB of Argon2id memory in all: enough for the seeds' entries.
constexpr std::uint64_t MAX_FUZZ_WORK = 1024;

crypto::keys::SecretKey fixed_key() {
    std::array<std::uint8_t, 32> k{};
    k.fill(0x42);
    return crypto::keys::SecretKey(k);
}

crypto::header::DataSection section_for(std::size_t stream_size) {
    crypto::header::DataSection d;
    d.chunk_size = 4096;
    std::size_t records = stream_size == 0 ? 1 : (stream_size + 4111) / 4112;
    d.chunks = static_cast<std::uint32_t>(records);
    d.plain_size = stream_size > 16 * records ? stream_size - 16 * records : 0;
    return d;
}

void stream_round_trip(std::span<const std::uint8_t> plain) {
    crypto::stream::StreamParams params{{}, 4096, {}};
    std::vector<std::uint8_t> sealed;
    auto summary = crypto::stream::encrypt(plain, sealed, fixed_key(), params);
    if (!summary) std::abort();
    crypto::header::DataSection d;
    d.chunk_size = 4096;
    d.chunks = summary->chunks;
    d.plain_size = summary->plain_size;
    d.package_sha256 = summary->package_sha256;
    auto back = crypto::stream::decrypt(std::move(sealed), fixed_key(), d);
    if (!back || !std::equal(back->begin(), back->end(), plain.begin(), plain.end())) std::abort();
}

bool cheap_to_open(std::span<const std::uint8_t> container) {
    auto archive = tavrinel_archive::zip::ZipArchive::open(container);
    if (!archive) return true;
    const auto* entry = archive->find("encryption.xml");
    if (!entry) return true;
    auto text = archive->extract(*entry, 65537, true);
    if (!text) return true;
    auto header = crypto::header::EncryptionHeader::from_xml(*text);
    if (!header) return true;
    std::uint64_t work = 0;
    for (const auto& e : header->key_encryptors)
        if (const auto* p = std::get_if<crypto::header::PasswordEncryptor>(&e.value))
            work += std::uint64_t{p->params.memory} * p->params.time;
    return work <= MAX_FUZZ_WORK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            (void)crypto::stream::decrypt({rest.begin(), rest.end()}, fixed_key(), section_for(rest.size()));
            break;
        case 1:
            stream_round_trip(rest);
            break;
        default:
            if (cheap_to_open(rest))
                (void)codec_kzx::read_kzx_session_with_password(rest, "password", codec_kzx::Source::Opened);
    }
    return 0;
}
