#include "cloud/cloud_link.h"

#include "cloud/datasnap_links.h"
#include "platform/datasnap/tcp_client.h"
#include "platform/net/http_client.h"

namespace korvo::cloud {

CloudLink::CloudLink(CloudServer server, const CloudConnectionOptions& options) : server_(std::move(server)) {
  if (options.transport == CloudTransport::Rest) {
    http_ = std::make_unique<platform::net::HttpClient>(
        server_.host, server_.port,
        platform::net::HttpClientOptions{.timeout = options.timeout,
                                         .maxReplyBytes = options.maxReplyBytes,
                                         .user = options.user,
                                         .password = options.password,
                                         .tls = options.tls,
                                         .resendOnDeadConnection = true});
    http_->connect();
    dbx_ = std::make_unique<RestDbxConnection>(*http_, server_.datasnapContext, options.maxJsonDepth);
  } else {
    tcp_ = std::make_unique<platform::datasnap::TcpClient>(
        server_.host, server_.port, options.user, options.password,
        platform::datasnap::TcpClientOptions{.timeout = options.timeout,
                                             .maxReplyBytes = options.maxReplyBytes,
                                             .maxJsonDepth = options.maxJsonDepth,
                                             .tls = options.tls,
                                             .reconnect = true});
    dbx_ = std::make_unique<TcpDbxConnection>(*tcp_);
  }
}

CloudLink::~CloudLink() {
  if (!ended_) endSession();
}

const X509* CloudLink::peerCertificate() { return http_ ? http_->peerCertificate() : tcp_->peerCertificate(); }

CloudLink::Traffic CloudLink::trafficSinceAsked() {
  const Traffic total = http_ ? Traffic{http_->connectionsMade(), http_->requestsResent()}
                              : Traffic{tcp_->connectionsMade(), tcp_->messagesResent()};
  const Traffic since{total.connections - reported_.connections, total.resent - reported_.resent};
  reported_ = total;
  return since;
}

bool CloudLink::endSession(std::optional<std::chrono::milliseconds> within) noexcept {
  ended_ = true;
  if (within && http_) http_->setTimeout(*within);
  return dbx_->close();
}

void CloudLink::abandon() noexcept {
  ended_ = true;
  if (http_) http_->close();
  if (tcp_) tcp_->close();
}

}  // namespace korvo::cloud
