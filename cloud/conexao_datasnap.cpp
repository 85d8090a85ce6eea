#include "cloud/conexao_datasnap.h"

#include <algorithm>
#include <charconv>

#include "cloud/cloud_link_pool.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace korvo::cloud {
namespace {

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

bool ConexaoMongoWebService::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return platform::asciiLower(x) < platform::asciiLower(y); });
}

ConexaoMongoWebService::ConexaoMongoWebService(CloudConnectionOptions options, std::shared_ptr<CloudLinkPool> pool)
    : options_(std::move(options)), pool_(std::move(pool)) {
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

CloudServer ConexaoMongoWebService::server() const {
  return {.host = Param("HostName"), .port = portOf(Param("Port")), .datasnapContext = Param("DatasnapContext")};
}

void ConexaoMongoWebService::Open() {
  if (!pool_) return openNew();
  Close();
  link_ = pool_->take(server());
  linkIsKept_ = true;
}

void ConexaoMongoWebService::openNew() {
  Close();
  link_ = std::make_unique<CloudLink>(server(), options_);
}

void ConexaoMongoWebService::Close() noexcept {
  if (linkIsKept_) pool_->giveBack(std::move(link_));
  linkIsKept_ = false;
  link_.reset();
}

// Tells that Open succeeded and Close has not followed, not that the server still answers.
bool ConexaoMongoWebService::Connected() const { return link_ != nullptr; }

TDBXConnection* ConexaoMongoWebService::DBXConnection() { return link_ ? &link_->dbx() : nullptr; }

const X509* ConexaoMongoWebService::peerCertificate() { return link_ ? link_->peerCertificate() : nullptr; }

CloudConnections CloudConnections::fromSettings(const platform::Settings& settings) {
  auto options = CloudConnectionOptions::fromSettings(settings);
  auto pool = options.poolSize > 0 ? std::make_shared<CloudLinkPool>(options) : nullptr;
  return {pool, [options, pool] { return std::make_unique<ConexaoMongoWebService>(options, pool); }};
}

CloudConnectionFactory cloudConnectionFactory(const platform::Settings& settings) {
  return CloudConnections::fromSettings(settings).factory;
}

}  // namespace korvo::cloud
