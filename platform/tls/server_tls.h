#pragma once

#include <boost/asio/ssl/context.hpp>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/settings.h"
#include "platform/tls/certificate_facts.h"

namespace korvo::platform::tls {

// The HTTPS side's certificate and key, as the TLS context that new
// connections take.
//
// The context allows TLS 1.2 and 1.3 only, with Mozilla's "intermediate"
// choice of ciphers and groups and the client's order of preference. The
// pair is read at construction and again by reload(), each time from the two
// paths given here: the certificate file holds the server's certificate
// first and then any intermediates; the key file holds its private key
// without a passphrase and must not be open to others (readPrivateKey()).
//
// reload() builds a whole new context and swaps it in only when the new pair
// loaded and matched; a connection keeps the context it started with for as
// long as it holds the shared_ptr, so a reload never disturbs one already
// open. Every failure throws korvo::Error with a message that names the file
// and the reason, for the operator's log; a failed reload leaves the current
// context in place.
//
// Thread-safe: current() and facts() may run beside reload() on any thread.
class ServerTls {
 public:
  ServerTls(std::filesystem::path certificateChain, std::filesystem::path privateKey);
  ServerTls(const ServerTls&) = delete;
  ServerTls& operator=(const ServerTls&) = delete;

  // The context for a connection about to start.
  std::shared_ptr<boost::asio::ssl::context> current() const;
  // Reads the two files again and swaps the new pair in.
  void reload();
  // The facts of the current pair's certificate.
  CertificateFacts facts() const;

 private:
  struct Loaded {
    std::shared_ptr<boost::asio::ssl::context> context;
    CertificateFacts facts;
  };
  Loaded load() const;

  const std::filesystem::path certificateChain_;
  const std::filesystem::path privateKey_;
  mutable std::mutex mutex_;
  Loaded loaded_;  // under mutex_
};

// The pair that remote.tls_certificate and remote.tls_private_key name,
// loaded; none when neither is set (plain HTTP). Naming one alone is a
// mistake, not plain HTTP: it throws korvo::Error, as a pair that cannot be
// used does. What the server's start and --check both read.
std::unique_ptr<ServerTls> serverTlsFrom(const Settings& settings);

}  // namespace korvo::platform::tls
