#include "tests/support/test_certificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/file_descriptor.h"

namespace korvo::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// A deleter carrying the OpenSSL free function in its type, so the smart pointers below need no
// stored function pointer. unique_ptr does not call it on null.
template <auto free>
struct FreeWith {
  template <typename T>
  void operator()(T* object) const noexcept {
    free(object);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeWith<EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, FreeWith<X509_free>>;
using BioPtr = std::unique_ptr<BIO, FreeWith<BIO_free_all>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, FreeWith<X509_EXTENSION_free>>;

// Reports the oldest error in OpenSSL's queue for this thread, then empties the queue so that a
// later failure is not explained by a leftover entry.
[[noreturn]] void fail(const std::string& what) {
  char reason[256] = "no reason given";
  if (const auto code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw std::runtime_error("test certificates: " + what + ": " + reason);
}

void require(bool done, const std::string& what) {
  if (!done) fail(what);
}

KeyPtr generateKey(TestKeyType type) {
  // The RSA size is a variadic argument that OpenSSL reads as size_t; a plain int literal here
  // would be undefined behaviour.
  KeyPtr key(type == TestKeyType::ecP256 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
                                         : EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{2048}));
  require(key != nullptr, "generating a key");
  return key;
}

struct Extension {
  int nid;
  const char* value;
};

// A certificate for `publicKey` named `commonName`, signed by `issuerKey`:
// the issuer's certificate when given, else its own (a CA's root).
CertificatePtr makeCertificate(const std::string& commonName, EVP_PKEY* publicKey, X509* issuer, EVP_PKEY* issuerKey,
                               system_clock::time_point notBefore, system_clock::time_point notAfter,
                               const std::vector<Extension>& extensions) {
  CertificatePtr certificate(X509_new());
  require(certificate != nullptr, "X509_new");
  X509* x = certificate.get();
  std::uint64_t serial = 0;
  // Random serials keep certificates of one CA apart without a counter kept between calls.
  require(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1, "RAND_bytes");
  serial >>= 1;  // a serial number is positive
  require(X509_set_version(x, X509_VERSION_3) == 1 && ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), serial) == 1 &&
              ASN1_TIME_set(X509_getm_notBefore(x), system_clock::to_time_t(notBefore)) != nullptr &&
              ASN1_TIME_set(X509_getm_notAfter(x), system_clock::to_time_t(notAfter)) != nullptr &&
              X509_set_pubkey(x, publicKey) == 1,
          "filling a certificate");
  // This points into the certificate, which still owns the name; the entries added below change it
  // in place.
  X509_NAME* name = X509_get_subject_name(x);
  const auto addName = [name](const char* field, const std::string& value) {
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()),
                                      -1, -1, 0) == 1;
  };
  require(addName("O", "Korvo test") && addName("CN", commonName), "naming a certificate");
  // Without an issuer the subject name is used, so it must already be complete here.
  require(X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name) == 1, "naming the issuer");
  X509V3_CTX context{};
  // The context tells the extensions whose keys to use: "hash" is computed from the subject's
  // public key, set above, and "keyid:always" copies the issuer's key identifier. The latter fails
  // when the issuer has none, which is why the CA carries one too.
  X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    require(extension && X509_add_ext(x, extension.get(), -1) == 1, std::string("adding extension ") + value);
  }
  // Signing comes last because the signature covers everything filled in above. X509_sign returns
  // the signature's length, or 0 on failure.
  require(X509_sign(x, issuerKey, EVP_sha256()) > 0, "signing a certificate");
  return certificate;
}

// Writes what `write` puts into a BIO to `file`, which gets exactly `mode`.
template <typename Write>
void writePem(const fs::path& file, mode_t mode, Write write) {
  platform::FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  // The umask can narrow the mode given to open, and a file that already exists keeps its old one;
  // fchmod sets it exactly in both cases.
  if (!fd || ::fchmod(fd.get(), mode) != 0)
    throw std::runtime_error("test certificates: cannot write " + file.string());
  // BIO_NOCLOSE leaves the descriptor to fd, which would otherwise be closed twice.
  BioPtr bio(BIO_new_fd(fd.get(), BIO_NOCLOSE));
  require(bio && write(bio.get()), "writing " + file.string());
}

void writeKey(const fs::path& file, EVP_PKEY* key) {
  // With no cipher or passphrase the key is written unencrypted, hence the owner-only mode 0600.
  writePem(file, 0600,
           [key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1; });
}

CertificatePtr readCertificate(const fs::path& file) {
  BioPtr bio(BIO_new_file(file.c_str(), "r"));
  require(bio != nullptr, "opening " + file.string());
  // Reads the first certificate in the file; in a server's chain file that would be the server's
  // own.
  CertificatePtr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  require(certificate != nullptr, "reading " + file.string());
  return certificate;
}

KeyPtr readKey(const fs::path& file) {
  BioPtr bio(BIO_new_file(file.c_str(), "r"));
  require(bio != nullptr, "opening " + file.string());
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  require(key != nullptr, "reading " + file.string());
  return key;
}

CertificateFiles makeCa(const fs::path& folder) {
  const auto key = generateKey(TestKeyType::ecP256);
  const auto now = system_clock::now();
  // The null issuer and the same key on both sides make this self-signed. It is valid for 3650
  // days before and after now, so server certificates dated in the past or future within that span
  // still have a CA in force.
  const auto certificate = makeCertificate("Korvo test CA", key.get(), nullptr, key.get(),
                                           now - std::chrono::days(3650), now + std::chrono::days(3650),
                                           {{NID_basic_constraints, "critical,CA:TRUE"},
                                            {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                            {NID_subject_key_identifier, "hash"}});
  CertificateFiles files{folder / "ca.pem", folder / "ca.key"};
  writePem(files.certificate, 0644, [&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()) == 1; });
  writeKey(files.key, key.get());
  return files;
}

}  // namespace

TestCertificates makeTestCertificates(const fs::path& folder, const ServerCertificateOptions& options) {
  TestCertificates made;
  made.ca = makeCa(folder);
  // Reads back the files that makeCa() has just written, so the two calls cannot be swapped.
  made.server = makeServerCertificate(folder, made.ca, options);
  return made;
}

CertificateFiles makeServerCertificate(const fs::path& folder, const CertificateFiles& ca,
                                       const ServerCertificateOptions& options) {
  const auto caCertificate = readCertificate(ca.certificate);
  const auto caKey = readKey(ca.key);
  const auto key = generateKey(options.keyType);
  // An ECDSA key signs the handshake; an RSA one may also decrypt it.
  const char* keyUsage = options.keyType == TestKeyType::ecP256 ? "critical,digitalSignature"
                                                                : "critical,digitalSignature,keyEncipherment";
  const auto certificate = makeCertificate(options.commonName, key.get(), caCertificate.get(), caKey.get(),
                                           options.notBefore, options.notAfter,
                                           {{NID_basic_constraints, "CA:FALSE"},
                                            {NID_key_usage, keyUsage},
                                            {NID_ext_key_usage, "serverAuth"},
                                            {NID_subject_key_identifier, "hash"},
                                            {NID_authority_key_identifier, "keyid:always"},
                                            {NID_subject_alt_name, options.alternativeNames.c_str()}});
  CertificateFiles files{folder / (options.name + ".pem"), folder / (options.name + ".key")};
  writePem(files.certificate, 0644, [&](BIO* bio) {
    return PEM_write_bio_X509(bio, certificate.get()) == 1 && PEM_write_bio_X509(bio, caCertificate.get()) == 1;
  });
  writeKey(files.key, key.get());
  return files;
}

CertificateFiles makeMismatchedPair(const fs::path& folder, const CertificateFiles& ca, const std::string& name) {
  ServerCertificateOptions options;
  options.name = name;
  const auto wanted = makeServerCertificate(folder, ca, options);
  // The second pair needs its own name, or it would overwrite the first. For "bad" the folder
  // receives bad.pem, bad.key, bad-other.pem and bad-other.key, and the answer is bad.pem with
  // bad-other.key: each file is valid alone, but the key does not belong to the certificate.
  options.name = name + "-other";
  const auto other = makeServerCertificate(folder, ca, options);
  return {wanted.certificate, other.key};
}

}  // namespace korvo::testing
