#include "platform/tls/server_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/system/system_error.hpp>
#include <utility>

#include "platform/error.h"

namespace korvo::platform::tls {
namespace {

namespace ssl = boost::asio::ssl;

// Mozilla's "intermediate" profile for TLS 1.2, without its DHE-RSA ciphers:
// they need finite-field parameters we would have to ship, and every client
// that speaks TLS 1.2 with AES-GCM or ChaCha20 offers ECDHE as well.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
// OpenSSL's own default for TLS 1.3, written out so that a system-wide
// openssl.cnf cannot change what the service offers.
constexpr const char* kTls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kGroups = "X25519:prime256v1:secp384r1";

struct X509StackFree {
  void operator()(STACK_OF(X509) * stack) const noexcept { sk_X509_free(stack); }
};

std::shared_ptr<ssl::context> configuredContext() {
  std::shared_ptr<ssl::context> context;
  try {
    context = std::make_shared<ssl::context>(ssl::context::tls_server);
  } catch (const boost::system::system_error& e) {
    throw Error(std::string("Cannot set up TLS: ") + e.what());
  }
  SSL_CTX* handle = context->native_handle();
  ERR_clear_error();
  const bool configured = SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION) == 1 &&
                          SSL_CTX_set_cipher_list(handle, kTls12Ciphers) == 1 &&
                          SSL_CTX_set_ciphersuites(handle, kTls13Suites) == 1 &&
                          SSL_CTX_set1_groups_list(handle, kGroups) == 1;
  if (!configured) throw Error("Cannot set up TLS: OpenSSL refused the protocol settings (" + openSslReasons() + ")");
  // No session tickets: the key that seals them is made with the context and
  // kept until the next reload, maybe for months, and whoever obtains it can
  // decrypt every recorded TLS 1.2 session that got a ticket in that time
  // (the ticket carries the session's master secret). Resumption
  // still works from the context's own session cache (by session ID in TLS
  // 1.2, by stateful tickets in TLS 1.3), which forgets within minutes.
  // Renegotiation is a way to make the server work at the client's bidding
  // and serves no HTTPS client of ours; compression leaks secrets (CRIME).
  SSL_CTX_set_options(handle, SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  // Every cipher offered is strong, so the client's order wins: it knows
  // whether it has AES in hardware.
  SSL_CTX_clear_options(handle, SSL_OP_CIPHER_SERVER_PREFERENCE);
  return context;
}

}  // namespace

ServerTls::ServerTls(std::filesystem::path certificateChain, std::filesystem::path privateKey)
    : certificateChain_(std::move(certificateChain)), privateKey_(std::move(privateKey)), loaded_(load()) {}

ServerTls::Loaded ServerTls::load() const {
  const auto chain = readCertificateChain(certificateChain_);
  const auto key = readPrivateKey(privateKey_);
  ERR_clear_error();
  if (X509_check_private_key(chain.front().get(), key.get()) != 1) {
    throw Error("The TLS private key file " + privateKey_.string() + " does not belong to the certificate of " +
                certificateChain_.string() + " (OpenSSL: " + openSslReasons() + ")");
  }

  Loaded loaded;
  try {
    loaded.facts = factsOf(*chain.front());
  } catch (const Error& e) {
    throw Error("Cannot read the TLS certificate file " + certificateChain_.string() + ": " + e.message());
  }

  loaded.context = configuredContext();
  std::unique_ptr<STACK_OF(X509), X509StackFree> intermediates(sk_X509_new_null());
  if (!intermediates) throw Error("Cannot set up TLS: out of memory");
  for (std::size_t i = 1; i < chain.size(); ++i) {
    if (sk_X509_push(intermediates.get(), chain[i].get()) <= 0) throw Error("Cannot set up TLS: out of memory");
  }
  // Takes its own references to the certificates and the key; refuses what
  // the system's security level forbids (an RSA key under 2048 bits, a SHA-1
  // signature).
  ERR_clear_error();
  if (SSL_CTX_use_cert_and_key(loaded.context->native_handle(), chain.front().get(), key.get(), intermediates.get(),
                               1) != 1) {
    throw Error("Cannot use the TLS certificate file " + certificateChain_.string() + " with the key file " +
                privateKey_.string() + ": " + openSslReasons());
  }
  return loaded;
}

std::shared_ptr<ssl::context> ServerTls::current() const {
  std::lock_guard lock(mutex_);
  return loaded_.context;
}

void ServerTls::reload() {
  Loaded fresh;
  try {
    fresh = load();
  } catch (const Error& e) {
    throw Error("The TLS certificate was not reloaded and the one loaded before stays in use: " + e.message());
  }
  std::lock_guard lock(mutex_);
  // The pair replaced goes with `fresh`, after the lock: the last reference
  // to a context may be freed while no caller of current() waits.
  std::swap(loaded_, fresh);
}

std::unique_ptr<ServerTls> serverTlsFrom(const Settings& settings) {
  const auto& certificate = settings.text(setting::kRemoteTlsCertificate);
  const auto& key = settings.text(setting::kRemoteTlsPrivateKey);
  if (certificate.empty() && key.empty()) return nullptr;
  if (certificate.empty() || key.empty()) {
    throw Error("Settings " + std::string(setting::kRemoteTlsCertificate) + " and " +
                std::string(setting::kRemoteTlsPrivateKey) + " go together: set both for HTTPS, or neither");
  }
  return std::make_unique<ServerTls>(certificate, key);
}

CertificateFacts ServerTls::facts() const {
  std::lock_guard lock(mutex_);
  return loaded_.facts;
}

}  // namespace korvo::platform::tls
