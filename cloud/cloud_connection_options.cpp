#include "cloud/cloud_connection_options.h"

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/net/client_tls.h"

namespace korvo::cloud {
namespace {

long long rangedSetting(const platform::Settings& settings, std::string_view key, long long low, long long high) {
  const auto value = settings.integer(key);
  if (value < low || value > high) {
    throw Error("Setting " + std::string(key) + " must lie between " + std::to_string(low) + " and " +
                std::to_string(high));
  }
  return value;
}

std::shared_ptr<platform::net::ClientTls> clientTlsOf(const platform::Settings& settings) {
  if (rangedSetting(settings, platform::setting::kCloudTls, 0, 1) == 0) return nullptr;
  const auto authorities = settings.text(platform::setting::kCloudTlsCaFile);
  try {
    return std::make_shared<platform::net::ClientTls>(
        authorities.empty() ? std::nullopt : std::optional<std::filesystem::path>(authorities));
  } catch (const Error& e) {
    throw Error("Setting " +
                std::string(authorities.empty() ? platform::setting::kCloudTls : platform::setting::kCloudTlsCaFile) +
                ": " + e.message());
  }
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
  options.poolSize = static_cast<std::size_t>(rangedSetting(settings, platform::setting::kCloudPoolSize, 0, 1024));
  options.idleTimeout =
      std::chrono::milliseconds(rangedSetting(settings, platform::setting::kCloudIdleTimeoutMs, 100, 3600000));
  options.tls = clientTlsOf(settings);
  return options;
}

}  // namespace korvo::cloud
