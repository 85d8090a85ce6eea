#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace korvo::testing {

// Throwaway certificates for TLS tests, made in-process with OpenSSL: a CA
// and server certificates it signs, by default for `localhost`
// (subjectAltName DNS:localhost and IP:127.0.0.1). Keys are written as unencrypted PKCS#8
// PEM with mode 0600, certificates with mode 0644. Failures throw
// std::runtime_error.

enum class TestKeyType { ecP256, rsa2048 };

// A certificate file and the file of its key.
struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

struct ServerCertificateOptions {
  // The files are `<name>.pem` (the server's certificate, then the CA's, as a
  // chain file) and `<name>.key`; an existing pair of that name is replaced.
  std::string name = "server";
  TestKeyType keyType = TestKeyType::ecP256;
  // Both whole seconds; one in the past for an expired certificate.
  std::chrono::system_clock::time_point notBefore =
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) - std::chrono::hours(1);
  std::chrono::system_clock::time_point notAfter = notBefore + std::chrono::days(30);
  // The host it is for: its common name and its subjectAltName entries.
  std::string commonName = "localhost";
  std::string alternativeNames = "DNS:localhost,IP:127.0.0.1";
};

struct TestCertificates {
  CertificateFiles ca;      // ca.pem, ca.key
  CertificateFiles server;  // as ServerCertificateOptions say
};

// A new CA in `folder` and a server certificate it signed.
TestCertificates makeTestCertificates(const std::filesystem::path& folder,
                                      const ServerCertificateOptions& options = {});

// Another server certificate (a renewal, a second name) signed by `ca`.
CertificateFiles makeServerCertificate(const std::filesystem::path& folder, const CertificateFiles& ca,
                                       const ServerCertificateOptions& options = {});

// A server certificate of `ca` named `name` with the key of another one: a
// pair that does not match.
CertificateFiles makeMismatchedPair(const std::filesystem::path& folder, const CertificateFiles& ca,
                                    const std::string& name = "mismatched");

}  // namespace korvo::testing
