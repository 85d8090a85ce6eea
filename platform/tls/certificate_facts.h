#pragma once

#include <openssl/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/openssl_reasons.h"

namespace korvo::platform::tls {

// What an operator checks of the HTTPS certificate: whom it names, who signed
// it, when it is valid and which host names it covers.
struct CertificateFacts {
  std::string subject;  // RFC 2253 form, most specific first: "CN=host,O=Company"
  std::string issuer;
  std::chrono::system_clock::time_point notBefore;
  std::chrono::system_clock::time_point notAfter;
  std::vector<std::string> dnsNames;  // the subjectAltName's DNS entries, in their order
};

// One line for the operator: "CN=store.example, valid until 2027-03-01 12:00
// UTC (73 days left)", or "... expired on ..." once `now` is past it.
std::string certificateSummary(const CertificateFacts& facts, std::chrono::system_clock::time_point now);

// The facts of the first certificate of a PEM file: the server's own, when the
// file holds a chain. Throws korvo::Error naming the file when it cannot be
// read or holds no PEM certificate.
CertificateFacts readCertificateFacts(const std::filesystem::path& certificate);

// Whether the key of `key` is the private half of the first certificate of
// `certificate`. Throws korvo::Error naming the file when either cannot be read
// by the rules of readCertificateChain() and readPrivateKey().
bool keyMatchesCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key);

// The OpenSSL objects under the functions above, shared with ServerTls so that
// it checks and loads the very objects it read.
struct OpenSslDelete {
  void operator()(X509* certificate) const noexcept;
  void operator()(EVP_PKEY* key) const noexcept;
};
using CertificatePtr = std::unique_ptr<X509, OpenSslDelete>;
using PrivateKeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDelete>;

// Every certificate of a PEM file, in the file's order; never empty. The file
// must be a regular file of at most 1 MiB.
std::vector<CertificatePtr> readCertificateChain(const std::filesystem::path& certificate);

// The private key of a PEM file without a passphrase. The file must be a
// regular file of at most 1 MiB that others may neither read nor write
// (mode & 007 == 0); the mode checked is that of the descriptor read.
PrivateKeyPtr readPrivateKey(const std::filesystem::path& key);

// The facts of a certificate read before; throws korvo::Error, naming no
// file, when its validity dates are malformed.
CertificateFacts factsOf(const X509& certificate);

// The reasons OpenSSL queued for its last failure (platform/net).
using net::openSslReasons;

}  // namespace korvo::platform::tls
