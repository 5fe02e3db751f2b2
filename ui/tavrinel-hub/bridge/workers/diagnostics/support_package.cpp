/*
 * Builds a support package in two stages: collect hashes the program's file, reads the build claim
 * and takes in the session events and runtime data, and the Snapshot it returns is later turned
 * into text files and a ZIP. archive calls entries, and entries calls validate first, so a
 * snapshot that breaks a rule yields no bytes. collect does not run validate itself; the checks
 * happen when a package is built, wherever the snapshot came from. Broken rules come back as
 * invalid_package, failed system calls as an Io error carrying errno.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tavrinel-archive/zip.h"
#include "tavrinel-base/release.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-file-platform/file.h"

namespace tavrinel_hub::diagnostics {

namespace {

constexpr const char* README =
    "Quobrix local support package, schema 2.\n"
    "Only the collector identity, closed build/OS metadata and selected typed Vav session events are included.\n"
    "Compiler release/target are embedded at build; OS versions contain numbers only.\n"
    "Linux reports its kernel base, without distribution/vendor/local suffixes.\n"
    "No raw logs, paths, document names/content, settings, environment, passwords or tokens are collected.\n"
    "This package stays local. Send it yourself only after inspecting it.\n"
    "A matching unsigned packaging claim does not authenticate its source or publisher.\n"
    "Event order is session-local; old events may be dropped at the fixed 128-event limit.\n";

// The values every package states; the system ones are this build's.
constexpr const char* PRODUCT = "Quobrix Vav";
constexpr const char* SYSTEM = "linux";
constexpr const char* ARCHITECTURE = "x86_64";
constexpr const char* SCOPE = "tavrinel-hub_diagnostics_worker";

// errno is copied first, because building the message may change it.
Error system_error(const char* what) {
    int code = errno;
    return Error{
        ErrorKind::Io,
        std::string("не удалось прочитать программу / cannot read the program: ") + what + ": " + std::strerror(code),
        code};
}

// Nothing is escaped, so neither the key nor the value may hold a tab or newline; a reader would
// see extra columns or rows.
void line(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += '\t';
    out.append(value);
    out += '\n';
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Nanoseconds are compared too, since a rewrite within the same second would otherwise look
// unchanged.
bool same_time(const struct ::stat& a, const struct ::stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

Error invalid_package() {
    return error(ErrorKind::InvalidData, TEXT_INVALID_PACKAGE);
}

std::expected<void, Error> Snapshot::validate() const {
    // A claim must be present exactly when the state is MatchingUnsigned: a claim beside Missing
    // fails, and so does MatchingUnsigned without a claim.
    bool claim_ok = build_claim.has_value() == (packaging_claim == PackagingClaim::MatchingUnsigned);
    // Fitting the version pattern is not enough; the claimed version must also equal the one built
    // into this program.
    if (build_claim)
        claim_ok = claim_ok && build_claim->version == tavrinel_base::release::version() &&
                   is_version(build_claim->version) && is_hex(build_claim->source_commit, 40) &&
                   is_hex(build_claim->source_tree_sha256, 64) && is_target(build_claim->target);
    // Each code must be known to event_of here, because entries dereferences its result without
    // asking again.
    bool events_ok = events.size() <= MAX_EVENTS;
    for (std::uint8_t e : events) events_ok = events_ok && event_of(e).has_value();
    // The numeric comparison covers a state made from a raw byte, as an enum class can hold a
    // value that has no enumerator. It relies on MatchingUnsigned being the highest one.
    if (!is_hex(hub_collector_binary_sha256, 64) || !runtime.consistent() || !events_ok || !claim_ok ||
        static_cast<std::uint8_t>(packaging_claim) > static_cast<std::uint8_t>(PackagingClaim::MatchingUnsigned))
        return std::unexpected(invalid_package());
    return {};
}

std::expected<std::vector<PackageEntry>, Error> Snapshot::entries(bool include_events) const {
    if (auto ok = validate(); !ok) return std::unexpected(ok.error());
    std::string manifest;
    line(manifest, "schema", "2");
    line(manifest, "product", PRODUCT);
    line(manifest, "app_version", tavrinel_base::release::version());
    line(manifest, "os", SYSTEM);
    line(manifest, "architecture", ARCHITECTURE);
    line(manifest, "hub_collector_binary_sha256", hub_collector_binary_sha256);
    line(manifest, "collector_scope", SCOPE);
    line(manifest, "packaging_claim", name(packaging_claim));
    line(manifest, "raw_logs", "excluded");
    line(manifest, "document_contents", "excluded");
    manifest += runtime.manifest_fields();
    // Without a claim these four rows are left out altogether rather than written empty, and the
    // manifest ends with the runtime fields.
    if (build_claim) {
        line(manifest, "packaged_version_claim", build_claim->version);
        line(manifest, "source_commit_claim", build_claim->source_commit);
        line(manifest, "source_tree_sha256_claim", build_claim->source_tree_sha256);
        line(manifest, "target_claim", build_claim->target);
    }
    std::vector<PackageEntry> out;
    out.push_back({MANIFEST_NAME, bytes(manifest)});
    out.push_back({README_NAME, bytes(README)});
    // The events file has a schema number of its own, apart from the manifest's. Rows are numbered
    // from 1 in stored order, so two events give rows 1 and 2, and the dropped count tells the
    // reader how many came before row 1.
    if (include_events) {
        std::string text;
        line(text, "schema", "1");
        line(text, "dropped_before_snapshot", std::to_string(dropped_before_snapshot));
        line(text, "sequence", "code");
        for (std::size_t i = 0; i < events.size(); ++i) line(text, std::to_string(i + 1), name(*event_of(events[i])));
        out.push_back({EVENTS_NAME, bytes(text)});
    }
    return out;
}

// The size limit applies to the finished ZIP, headers included; exactly 65,536 bytes still passes,
// which is also the most save_new accepts.
std::expected<std::vector<std::uint8_t>, Error> Snapshot::archive(bool include_events) const {
    auto files = entries(include_events);
    if (!files) return std::unexpected(files.error());
    tavrinel_archive::zip::ZipWriter zip;
    for (const auto& f : *files)
        if (!zip.add(f.name, f.data, false)) return std::unexpected(invalid_package());
    auto out = std::move(zip).finish();
    if (out.size() > MAX_PACKAGE_BYTES) return std::unexpected(invalid_package());
    return out;
}

// For /opt/hub/vav the result is /opt/hub. For /Apps/Vav.app/Contents/MacOS/vav the bundle is
// /Apps/Vav.app, and the result is /Apps.
std::expected<std::filesystem::path, Error> claim_folder(const std::filesystem::path& executable) {
    auto folder = executable.parent_path();
    if (folder.empty() || !executable.has_filename()) return std::unexpected(invalid_package());
    if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents") return folder;
    // A bundle's claim sits beside the bundle folder.
    auto bundle = folder.parent_path().parent_path();
    // /Contents/MacOS/vav would make the root itself the bundle, and a relative Contents/MacOS/vav
    // leaves an empty path; both are refused, as neither has a bundle folder to stand beside.
    if (bundle == bundle.root_path() || !bundle.has_filename()) return std::unexpected(invalid_package());
    return bundle.parent_path();
}

std::expected<Snapshot, Error> collect(const std::filesystem::path& executable, const Journal& journal) {
    auto [dropped, events] = journal.parts();
    return collect(executable, dropped, events);
}

std::expected<Snapshot, Error> collect(const std::filesystem::path& executable, std::uint64_t dropped,
                                       const std::vector<std::uint8_t>& events) {
    // Non-blocking: a FIFO in the program's place must not hold the worker.
    tavrinel_file_platform::File f{
        ::open(executable.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd() < 0) {
        // With O_NOFOLLOW a link as the last path component fails with ELOOP. That is reported as
        // invalid data, not as a read error.
        if (errno == ELOOP) return std::unexpected(invalid_package());
        return std::unexpected(system_error("open"));
    }
    struct ::stat before {};
    if (::fstat(f.fd(), &before) != 0) return std::unexpected(system_error("fstat"));
    // The type and size come from the open descriptor, so they describe the very file that is read
    // below, even if the path is replaced meanwhile.
    if (!S_ISREG(before.st_mode) || static_cast<std::uint64_t>(before.st_size) > MAX_PROGRAM_BYTES)
        return std::unexpected(invalid_package());
    tavrinel_cipher::sha256::Sha256 hash;
    std::vector<std::uint8_t> buffer(HASH_CHUNK);
    std::uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(f.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(system_error("read"));
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The size checked before reading is no bound on its own: a file that keeps growing would
        // keep this loop going.
        if (total > MAX_PROGRAM_BYTES) return std::unexpected(invalid_package());
        hash.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    }
    struct ::stat after {};
    if (::fstat(f.fd(), &after) != 0) return std::unexpected(system_error("fstat"));
    // The byte count catches a file cut short or extended during the read, and the times catch a
    // rewrite that kept the size. Either way the digest might mix two contents, so it is dropped.
    if (total != static_cast<std::uint64_t>(before.st_size) || after.st_size != before.st_size ||
        !same_time(before, after))
        return std::unexpected(invalid_package());
    Snapshot s;
    auto digest = hash.finish();
    s.hub_collector_binary_sha256 = hex(digest);
    auto folder = claim_folder(executable);
    if (!folder) return std::unexpected(folder.error());
    // The claim is read only once the digest is known, since read_claim takes it along with the
    // claim file's path.
    auto [state, claim] = read_claim(*folder / CLAIM_FILE, s.hub_collector_binary_sha256);
    s.packaging_claim = state;
    s.build_claim = std::move(claim);
    if (events.size() > MAX_EVENTS) return std::unexpected(invalid_package());
    s.events = events;
    s.dropped_before_snapshot = dropped;
    s.runtime = tavrinel_platform::support_info::collect_runtime();
    return s;
}

}  // namespace tavrinel_hub::diagnostics
