/*
 * Connects to the cloud document server over DataSnap, by REST or TCP. Settings are checked once
 * into options, which fix the transport, limits and credentials; named parameters give the host,
 * port and path. Open reads those parameters, so a SetParam on an open connection takes effect at
 * the next Open. The connection object handed out belongs to the current link and dies with it.
 */
#include "cloud/conexao_datasnap.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cloud/datasnap_links.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace korvo::cloud {
namespace {

// Both bounds are allowed, and a value outside them throws instead of being clamped. Callers pass
// a low bound of at least 1, so their casts to std::size_t never see a negative number.
long long rangedSetting(const platform::Settings& settings, std::string_view key, long long low, long long high) {
  const auto value = settings.integer(key);
  if (value < low || value > high) {
    throw Error("Setting " + std::string(key) + " must lie between " + std::to_string(low) + " and " +
                std::to_string(high));
  }
  return value;
}

std::uint16_t portOf(const std::string& text) {
  unsigned value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first non-digit without an error, so "41000x" is caught only by stop
  // != end; "70000" parses but fails the 65535 limit that keeps the cast below exact.
  if (text.empty() || ec != std::errc{} || stop != end || value == 0 || value > 65535) {
    throw Error("Invalid port \"" + text + "\" for the cloud server");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

CloudConnectionOptions CloudConnectionOptions::fromSettings(const platform::Settings& settings) {
  CloudConnectionOptions options;
  const auto transport = platform::toAsciiLower(settings.text(platform::setting::kCloudTransport));
  if (transport == "rest") {
    options.transport = CloudTransport::Rest;
  } else if (transport == "tcp") {
    options.transport = CloudTransport::Tcp;
  } else {
    throw Error("Setting " + std::string(platform::setting::kCloudTransport) + " must be rest or tcp");
  }
  options.timeout = std::chrono::milliseconds(rangedSetting(settings, platform::setting::kCloudTimeoutMs, 1, 3600000));
  options.maxReplyBytes = static_cast<std::size_t>(
      rangedSetting(settings, platform::setting::kCloudMaxReplyBytes, 1024, 1024LL * 1024 * 1024));
  options.maxJsonDepth = static_cast<std::size_t>(rangedSetting(settings, platform::setting::kJsonMaxDepth, 8, 1024));
  options.user = settings.text(platform::setting::kCloudUser);
  options.password = settings.text(platform::setting::kCloudPassword);
  return options;
}

// What an open connection holds: the network client of its transport and
// the DataSnap connection over it.
struct ConexaoMongoWebService::Link {
  std::optional<platform::net::HttpClient> http;
  std::optional<platform::datasnap::TcpClient> tcp;
  std::unique_ptr<TDBXConnection> dbx;

  // Runs before the members are destroyed, so close() still has its network client; dbx is
  // declared last and therefore goes first.
  ~Link() {
    if (dbx) dbx->close();
  }
};

bool ConexaoMongoWebService::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return platform::asciiLower(x) < platform::asciiLower(y); });
}

// Starting values that SetParam can replace. The transport follows options_, not
// CommunicationProtocol.
ConexaoMongoWebService::ConexaoMongoWebService(CloudConnectionOptions options) : options_(std::move(options)) {
  params_["HostName"] = "localhost";
  params_["Port"] = "41000";
  params_["CommunicationProtocol"] = "tcp/ip";
  params_["DatasnapContext"] = "datasnap/";
  params_["Filters"] = "{}";
}

ConexaoMongoWebService::~ConexaoMongoWebService() { Close(); }

void ConexaoMongoWebService::SetParam(std::string_view name, std::string value) {
  if (auto it = params_.find(name); it != params_.end()) {
    it->second = std::move(value);
  } else {
    params_.emplace(std::string(name), std::move(value));
  }
}

// An unset name gives an empty string, which Open rejects when it is the port.
std::string ConexaoMongoWebService::Param(std::string_view name) const {
  const auto it = params_.find(name);
  return it == params_.end() ? std::string() : it->second;
}

void ConexaoMongoWebService::Open() {
  // The old link goes first, so an Open that throws leaves the object closed.
  Close();
  const auto host = Param("HostName");
  const auto port = portOf(Param("Port"));
  auto link = std::make_unique<Link>();
  if (options_.transport == CloudTransport::Rest) {
    link->http.emplace(
        host, port,
        platform::net::HttpClientOptions{options_.timeout, options_.maxReplyBytes, options_.user, options_.password});
    link->http->connect();
    link->dbx = std::make_unique<RestDbxConnection>(*link->http, Param("DatasnapContext"), options_.maxJsonDepth);
  } else {
    link->tcp.emplace(
        host, port, options_.user, options_.password,
        platform::datasnap::TcpClientOptions{options_.timeout, options_.maxReplyBytes, options_.maxJsonDepth});
    link->dbx = std::make_unique<TcpDbxConnection>(*link->tcp);
  }
  // Stored only once complete. Moving the pointer leaves the Link where it is, so the client that
  // dbx was built on keeps its address.
  link_ = std::move(link);
}

void ConexaoMongoWebService::Close() noexcept { link_.reset(); }

// Tells that Open succeeded and Close has not followed, not that the server still answers.
bool ConexaoMongoWebService::Connected() const { return link_ != nullptr; }

// Null while closed; the caller must not keep the pointer past Close or another Open.
TDBXConnection* ConexaoMongoWebService::DBXConnection() { return link_ ? link_->dbx.get() : nullptr; }

CloudConnectionFactory cloudConnectionFactory(const platform::Settings& settings) {
  auto options = CloudConnectionOptions::fromSettings(settings);
  // The lambda holds its own copy of the checked options, so bad settings throw when the factory
  // is made, and each call returns a new connection still to be opened.
  return [options] { return std::make_unique<ConexaoMongoWebService>(options); };
}

}  // namespace korvo::cloud
