#pragma once
// HTTPS requests of the update code through the system's curl program,
// started by its absolute path without a shell, its user configuration
// switched off and its options locked down: HTTPS only, no redirects,
// TLS 1.2 or later, byte and time limits. The body streams to the caller.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_net::transport {

// A manifest or signature answer is a few kilobytes; the callers' limits.
inline constexpr std::uint64_t MANIFEST_MAX_BYTES = 1'048'576;
inline constexpr std::uint64_t MANIFEST_MAX_SECONDS = 30;
// One read of curl's output: the most of a body held at a time.
inline constexpr std::size_t READ_BUFFER_BYTES = 65'536;

struct ProxySystem {};
struct ProxyDirect {};
struct ProxyUrl {
    std::string address;
};
// System: curl follows its own proxy environment; Direct: no proxy for any
// host; Url: this proxy.
using Proxy = std::variant<ProxySystem, ProxyDirect, ProxyUrl>;

struct GetRequest {
    std::string url;
    std::uint64_t max_bytes = MANIFEST_MAX_BYTES;
    Proxy proxy = ProxySystem{};
    std::uint64_t max_time = MANIFEST_MAX_SECONDS;  // seconds; 0 is passed as 1
};

struct NetError {
    enum class Kind : std::uint8_t { NotHttps, Http, TooLarge, Unreachable, Cancelled };
    Kind kind;
    std::string text;          // NotHttps: the address; Unreachable: the English diagnostic
    std::uint16_t status = 0;  // Http; 0 when curl reported none
    std::uint64_t limit = 0;   // TooLarge

    std::string russian() const;
    std::string english() const;
    std::string display() const { return russian() + " / " + english(); }
};

// Takes each piece of the body; an error text refuses it.
using Writer = std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;
// Given the body bytes so far; false stops the request.
using Progress = std::function<bool(std::uint64_t)>;

class Transport {
  public:
    virtual ~Transport() = default;
    virtual std::string fmt() const = 0;
    // The body's byte count; blocks until the request has ended.
    virtual std::expected<std::uint64_t, NetError> get(const GetRequest& request, const Writer& out,
                                                       const Progress& progress) const = 0;
    virtual std::string_view name() const = 0;
};

class CurlCommand final : public Transport {
  public:
    explicit CurlCommand(std::string program) : program_(std::move(program)) {}
    std::string fmt() const override { return "CurlCommand { program: \"" + program_ + "\" }"; }
    std::expected<std::uint64_t, NetError> get(const GetRequest& request, const Writer& out,
                                               const Progress& progress) const override;
    std::string_view name() const override { return "curl"; }
    // The arguments after the program, in order.
    static std::vector<std::string> arguments(const GetRequest& request);

  private:
    std::string program_;
};

// curl at the build's absolute path (never found by a program search).
std::unique_ptr<Transport> default_transport();

// The whole answer in memory.
std::expected<std::vector<std::uint8_t>, NetError> get_bytes(const Transport& transport, const GetRequest& request);

// What curl wrote to its error output, read as the transport reads it.
struct CurlReport {
    std::optional<std::uint16_t> status;  // the last status line, if it reads
    std::string diagnostic;               // the first other non-empty line
};
CurlReport read_report(std::string_view text);

}  // namespace tavrinel_net::transport
