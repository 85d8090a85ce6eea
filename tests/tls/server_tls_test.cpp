/*
 * Checks how ServerTls loads, refuses and reloads a certificate and its key, working on real files
 * in a temporary folder. Each test starts from a fixture with a new CA and a server pair it
 * signed, then renews, swaps or spoils those files and looks at the context, the facts and the
 * error text that result. The refusal cases are a table of functions that do their damage only
 * when called, so one loop can run them all against a freshly made pair. The last test reloads
 * while other threads keep taking the context and facts.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/tls/certificate_facts.h"
#include "platform/tls/server_tls.h"
#include "tests/support/error_of.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace korvo::platform::tls {
namespace {

namespace fs = std::filesystem;
using korvo::testing::CertificateFiles;
using korvo::testing::errorOf;
using korvo::testing::makeMismatchedPair;
using korvo::testing::makeServerCertificate;
using korvo::testing::ServerCertificateOptions;
using korvo::testing::TestKeyType;
using std::chrono::system_clock;

// Truncating an existing file keeps its mode, so a key overwritten this way stays at 0600 and is
// refused for its content, not for its access rights.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ASSERT_EQ returns from this function only: after a failed chmod the failure is recorded and the
// caller carries on.
void setMode(const fs::path& file, mode_t mode) { ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file; }

// `text` with {cert} and {key} replaced by the paths of `files`.
std::string withPaths(std::string text, const CertificateFiles& files) {
  for (const auto& [mark, path] : {std::pair{std::string("{cert}"), files.certificate.string()},
                                   std::pair{std::string("{key}"), files.key.string()}}) {
    // The search resumes behind the inserted path, so a path that itself contained the mark would
    // not be replaced again without end.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size())) {
      text.replace(at, mark.size(), path);
    }
  }
  return text;
}

// The order of the members matters: `made_` is built from the path of `folder_`, so the folder has
// to be declared first, and it is also destroyed last.
class TlsFiles : public ::testing::Test {
 protected:
  korvo::testing::TempDir folder_{"korvo-tls-"};
  korvo::testing::TestCertificates made_ = korvo::testing::makeTestCertificates(folder_.path());
};

// Loads one pair for each key type and validity period, then compares what ServerTls reports with
// the options the pair was made from and with what the free functions read from the same files.
TEST_F(TlsFiles, AGoodPairLoadsAndItsFactsReadBack) {
  struct Case {
    const char* name;
    TestKeyType keyType;
    system_clock::duration notBefore;  // from now
    system_clock::duration notAfter;
  };
  using std::chrono::days;
  const Case cases[] = {
      {"ecdsa", TestKeyType::ecP256, -days(1), days(90)},
      {"rsa", TestKeyType::rsa2048, -days(1), days(397)},
      // Expired and not yet valid pairs still load: the facts let the
      // operator see why clients refuse them.
      {"expired", TestKeyType::ecP256, -days(60), -days(1)},
      {"not yet valid", TestKeyType::ecP256, days(1), days(30)},
  };
  // Certificate times hold whole seconds. Without the floor, the exact comparisons of notBefore
  // and notAfter below would fail on the fraction. The "expired" case, for instance, runs from 60
  // days before this moment to 1 day before it.
  const auto now = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerCertificateOptions options;
    options.name = c.name;
    options.keyType = c.keyType;
    options.notBefore = now + c.notBefore;
    options.notAfter = now + c.notAfter;
    const auto files = makeServerCertificate(folder_.path(), made_.ca, options);

    ServerTls tls(files.certificate, files.key);
    ASSERT_NE(tls.current(), nullptr);
    // The context has to carry a certificate of its own; a context that merely exists would pass
    // the check above.
    EXPECT_NE(SSL_CTX_get0_certificate(tls.current()->native_handle()), nullptr);
    const auto facts = tls.facts();
    EXPECT_EQ(facts.subject, "CN=localhost,O=Korvo test");
    EXPECT_EQ(facts.issuer, "CN=Korvo test CA,O=Korvo test");
    EXPECT_EQ(facts.notBefore, options.notBefore);
    EXPECT_EQ(facts.notAfter, options.notAfter);
    EXPECT_EQ(facts.dnsNames, std::vector<std::string>{"localhost"});  // the IP entry is no DNS name

    const auto read = readCertificateFacts(files.certificate);
    EXPECT_EQ(read.subject, facts.subject);
    EXPECT_EQ(read.notAfter, facts.notAfter);
    EXPECT_TRUE(keyMatchesCertificate(files.certificate, files.key));
  }
}

// The server file holds two certificates, its own and then the CA's. Both have to be read in that
// order, and the second has to reach the context as a chain certificate.
TEST_F(TlsFiles, TheChainFileKeepsItsIntermediates) {
  const auto chain = readCertificateChain(made_.server.certificate);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(factsOf(*chain[1]).subject, "CN=Korvo test CA,O=Korvo test");
  EXPECT_EQ(readCertificateFacts(made_.ca.certificate).subject, "CN=Korvo test CA,O=Korvo test");
  EXPECT_TRUE(readCertificateFacts(made_.ca.certificate).dnsNames.empty());

  // The server sends it after its own certificate.
  ServerTls tls(made_.server.certificate, made_.server.key);
  // A get0 call lends the stack: it belongs to the context, so it is not freed here and is valid
  // only while `tls` keeps that context.
  STACK_OF(X509)* sent = nullptr;
  ASSERT_EQ(SSL_CTX_get0_chain_certs(tls.current()->native_handle(), &sent), 1);
  // One and not two, because the chain list leaves out the server's own certificate, which the
  // context holds separately.
  ASSERT_EQ(sk_X509_num(sent), 1);
  EXPECT_EQ(X509_cmp(sk_X509_value(sent, 0), chain[1].get()), 0);
}

// The owner and its group may read the key (Debian's 0640 root:ssl-cert);
// nobody else may do anything with it.
TEST_F(TlsFiles, TheKeyModeDecidesWhetherTheKeyIsUsed) {
  struct Case {
    mode_t mode;
    bool accepted;
  };
  // The last octal digit decides. With 0 there the key is accepted, even at 0660 where the group
  // may write; any bit in it refuses the key, even the lone execute bit of 0601.
  const Case cases[] = {
      {0600, true},  {0400, true},  {0640, true},  {0440, true},  {0660, true},
      {0644, false}, {0604, false}, {0602, false}, {0601, false}, {0666, false},
  };
  for (const auto& c : cases) {
    // Four octal digits and the terminating null fit in 8 bytes; 0644 becomes "0644", the form the
    // refusal message uses.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", c.mode);
    SCOPED_TRACE(mode);
    setMode(made_.server.key, c.mode);
    const auto message = errorOf([&] { ServerTls(made_.server.certificate, made_.server.key); });
    if (c.accepted) {
      EXPECT_EQ(message, "<no error>");
    } else {
      EXPECT_EQ(message, "Refusing the TLS private key file " + made_.server.key.string() +
                             ": others may read or write it (mode " + mode +
                             "); take their access away with chmod o= " + made_.server.key.string());
      // Reading the key alone gives the identical message, so the mode rule holds without a
      // ServerTls too.
      EXPECT_EQ(errorOf([&] { readPrivateKey(made_.server.key); }), message);
    }
  }
}

// One way for a pair to be unusable, with the message it must cause. `make` runs just before the
// load, and the paths it returns are what the marks in `expected` are filled with.
struct Refusal {
  const char* name;
  // Spoils the good pair in `folder` or points elsewhere; returns the paths to load.
  std::function<CertificateFiles(const fs::path& folder, const korvo::testing::TestCertificates& made)> make;
  std::string expected;  // the start of the message; {cert} and {key} stand for the paths
};

// Writes the key of `files` again, encrypted with a passphrase.
void encryptKey(const CertificateFiles& files) {
  // The key must be in memory before the next line, since opening the same path with "w" empties
  // the file.
  const auto key = readPrivateKey(files.key);
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(files.key.c_str(), "w"), &BIO_free);
  ASSERT_NE(out, nullptr);
  // 6 is the length of "secret". The file is complete once `out` is freed at the end of the
  // function, which flushes and closes it.
  ASSERT_EQ(PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), "secret", 6, nullptr, nullptr), 1);
}

std::vector<Refusal> refusals() {
  using Made = korvo::testing::TestCertificates;
  return {
      {"missing certificate",
       [](const fs::path& d, const Made&) {
         // Neither path exists, yet the expected message names the certificate: it is the one
         // reported when both are missing.
         return CertificateFiles{d / "none.pem", d / "x"};
       },
       "Cannot read the TLS certificate file {cert}: No such file or directory"},
      {"missing key",
       [](const fs::path& d, const Made& m) {
         return CertificateFiles{m.server.certificate, d / "none.key"};
       },
       "Cannot read the TLS private key file {key}: No such file or directory"},
      {"certificate not PEM",
       [](const fs::path&, const Made& m) {
         writeText(m.server.certificate, "this is not a certificate\n");
         return m.server;
       },
       "Cannot read the TLS certificate file {cert}: it holds no PEM certificate (OpenSSL: no start line)"},
      {"empty certificate",
       [](const fs::path&, const Made& m) {
         writeText(m.server.certificate, "");
         return m.server;
       },
       "Cannot read the TLS certificate file {cert}: it holds no PEM certificate (OpenSSL: no start line)"},
      {"key in the certificate's place",
       [](const fs::path&, const Made& m) {
         return CertificateFiles{m.server.key, m.server.key};
       },
       "Cannot read the TLS certificate file {cert}: it holds no PEM certificate (OpenSSL: no start line)"},
      {"damaged intermediate",
       [](const fs::path&, const Made& m) {
         auto text = readText(m.server.certificate);
         // rfind finds the last end line, which is the CA's because the server's certificate comes
         // first in the file. The first certificate stays whole, so the error is about a damaged
         // one and not about a file without any.
         text.erase(text.rfind("-----END"));  // the CA's certificate loses its end
         writeText(m.server.certificate, text);
         return m.server;
       },
       "Cannot read the TLS certificate file {cert}: a certificate in it is damaged (OpenSSL: "},
      {"key not PEM",
       [](const fs::path&, const Made& m) {
         writeText(m.server.key, "this is not a key\n");
         return m.server;
       },
       "Cannot read the TLS private key file {key}: it holds no PEM private key"},
      {"certificate in the key's place",
       [](const fs::path& d, const Made& m) {
         writeText(d / "copy.pem", readText(m.server.certificate));
         // A new file gets its mode from the umask, often 0644, and could then be refused for that
         // instead of for holding no key.
         setMode(d / "copy.pem", 0600);
         return CertificateFiles{m.server.certificate, d / "copy.pem"};
       },
       "Cannot read the TLS private key file {key}: it holds no PEM private key"},
      {"damaged key",
       [](const fs::path&, const Made& m) {
         auto text = readText(m.server.key);
         // Skips the BEGIN line and 10 characters more, then overwrites 20 characters of the
         // base64 body. 'A' is a valid base64 digit and the length stays the same, so the PEM
         // still decodes and only the key inside is broken.
         text.replace(text.find('\n') + 10, 20, std::string(20, 'A'));
         writeText(m.server.key, text);
         return m.server;
       },
       "Cannot read the TLS private key file {key}: its private key is damaged (OpenSSL: "},
      {"passphrase on the key",
       [](const fs::path&, const Made& m) {
         encryptKey(m.server);
         return m.server;
       },
       "Cannot read the TLS private key file {key}: it is protected by a passphrase, which a service cannot type; "
       "store the key without one"},
      {"key readable by others",
       [](const fs::path&, const Made& m) {
         setMode(m.server.key, 0644);
         return m.server;
       },
       "Refusing the TLS private key file {key}: others may read or write it (mode 0644)"},
      {"key of another certificate", [](const fs::path& d, const Made& m) { return makeMismatchedPair(d, m.ca); },
       "The TLS private key file {key} does not belong to the certificate of {cert} (OpenSSL: key values mismatch)"},
      {"key of another type",
       [](const fs::path& d, const Made& m) {
         ServerCertificateOptions rsa;
         rsa.name = "rsa";
         rsa.keyType = TestKeyType::rsa2048;
         // Only the RSA key is taken and set against the P-256 certificate, so the types differ.
         // The mismatched pair above differs in key values alone.
         return CertificateFiles{m.server.certificate, makeServerCertificate(d, m.ca, rsa).key};
       },
       "The TLS private key file {key} does not belong to the certificate of {cert} (OpenSSL: different key types; key "
       "type mismatch)"},
  };
}

// Each refusal names the file and the reason, on the first load as on a
// reload; a reload that fails keeps the context and facts it had.
TEST_F(TlsFiles, ABadPairIsRefusedByNameAndAReloadKeepsThePairBefore) {
  auto cases = refusals();
  for (const auto& thing : korvo::testing::notRegularFileCases()) {
    // The wrapper copies `make`, because it is called in the later loop, when `thing` is gone.
    cases.push_back({thing.name,
                     [make = thing.make](const fs::path& d, const korvo::testing::TestCertificates& m) {
                       // The good certificate has to leave the path before something that is not a
                       // regular file can be put there.
                       fs::remove(m.server.certificate);
                       make(m.server.certificate, d);
                       return m.server;
                     },
                     std::string("Cannot read the TLS certificate file {cert}: ") + thing.reason});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh good pair at the usual paths, loaded before the damage.
    makeServerCertificate(folder_.path(), made_.ca);
    ServerTls tls(made_.server.certificate, made_.server.key);
    const auto before = tls.current();
    const auto factsBefore = tls.facts();

    const auto files = c.make(folder_.path(), made_);
    // The paths are known only after `make` has run. With them filled in, only the start of the
    // message is compared, since some entries stop where OpenSSL's own wording begins.
    const auto expected = withPaths(c.expected, files);
    const auto refusal = errorOf([&] { ServerTls(files.certificate, files.key); });
    EXPECT_EQ(refusal.substr(0, expected.size()), expected) << refusal;

    // `tls` reloads from the paths it was built with, so only damage done in place can make it
    // fail. Cases that return other paths, such as a missing key, leave its files good.
    if (files.certificate == made_.server.certificate && files.key == made_.server.key) {
      const auto reloadRefusal = errorOf([&] { tls.reload(); });
      EXPECT_EQ(reloadRefusal,
                "The TLS certificate was not reloaded and the one loaded before stays in use: " + refusal);
      // The same pointer, not just an equal certificate: a failed reload must not have put in a
      // new context.
      EXPECT_EQ(tls.current(), before);
      EXPECT_NE(SSL_CTX_get0_certificate(tls.current()->native_handle()), nullptr);
      EXPECT_EQ(tls.facts().notAfter, factsBefore.notAfter);
    }
    // The pieces a --check step reads refuse the same files alike.
    if (expected.find("does not belong") != std::string::npos) {
      // A readable pair that does not match is an answer, false, and not an error; files that
      // cannot be used throw the same message as the load.
      EXPECT_FALSE(keyMatchesCertificate(files.certificate, files.key));
    } else {
      EXPECT_EQ(errorOf([&] { keyMatchesCertificate(files.certificate, files.key); }), refusal);
    }
    setMode(made_.server.key, 0600);
    // Clears the path for the next round's pair. remove_all also takes a directory with content,
    // which a plain remove would refuse.
    fs::remove_all(made_.server.certificate);
  }
}

// The renewal keeps the default name, so it replaces the files at the paths `tls` already reads,
// and reload() needs no arguments.
TEST_F(TlsFiles, AReloadOfARenewedPairSwapsItInAndLeavesTheOldContextAsItWas) {
  ServerTls tls(made_.server.certificate, made_.server.key);
  const auto old = tls.current();
  const auto oldFacts = tls.facts();

  ServerCertificateOptions renewal;
  renewal.notBefore = oldFacts.notBefore + std::chrono::hours(1);
  renewal.notAfter = oldFacts.notAfter + std::chrono::days(60);
  makeServerCertificate(folder_.path(), made_.ca, renewal);
  tls.reload();

  // `old` still holds the former context, so its address cannot have been reused and a different
  // pointer proves a new context.
  EXPECT_NE(tls.current(), old);
  EXPECT_EQ(tls.facts().notAfter, renewal.notAfter);
  EXPECT_EQ(tls.facts().subject, oldFacts.subject);
  // A connection that holds the old context goes on with the old pair.
  EXPECT_EQ(factsOf(*SSL_CTX_get0_certificate(old->native_handle())).notAfter, oldFacts.notAfter);
  EXPECT_EQ(factsOf(*SSL_CTX_get0_certificate(tls.current()->native_handle())).notAfter, renewal.notAfter);
}

// Connections start on other threads while the operator reloads: each takes
// a whole context and facts of one pair or the other.
TEST_F(TlsFiles, ConnectionsMayTakeTheContextWhileAReloadRuns) {
  ServerTls tls(made_.server.certificate, made_.server.key);
  const auto first = tls.facts().notAfter;
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> takers;
  for (int i = 0; i < 2; ++i) {
    takers.emplace_back([&] {
      while (!done) {
        // The local copy keeps this context alive through the check on the next line, even if a
        // reload replaces it in between.
        const auto context = tls.current();
        if (!context || !SSL_CTX_get0_certificate(context->native_handle())) ++bad;
        // Renewals end 1 to 10 days after `first`, so an earlier date can belong to no pair. The
        // facts are not compared with `context`, because a reload may fall between the two calls.
        if (tls.facts().notAfter < first) ++bad;
      }
    });
  }
  ServerCertificateOptions renewal;
  for (int i = 1; i <= 10; ++i) {
    renewal.notAfter = first + std::chrono::days(i);
    makeServerCertificate(folder_.path(), made_.ca, renewal);
    tls.reload();
  }
  // The takers loop until this is set, so it has to come before the joins, which would otherwise
  // wait forever.
  done = true;
  for (auto& taker : takers) taker.join();
  EXPECT_EQ(bad, 0);
  // `renewal` still holds the last round's date, `first` plus 10 days, so the final reload must be
  // the one in effect.
  EXPECT_EQ(tls.facts().notAfter, renewal.notAfter);
}

}  // namespace
}  // namespace korvo::platform::tls
