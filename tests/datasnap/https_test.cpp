// The HTTP port with a certificate: HTTPS only, as clients no one here wrote
// (curl, Python's ssl module) and our own see it, and the certificate
// renewed while sessions call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tls/certificate_facts.h"
#include "tests/datasnap/test_support.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/wait_until.h"

namespace korvo::platform::datasnap::testing {
namespace {

using korvo::testing::runShell;
using namespace std::chrono_literals;

// Echo joins its inputs with a bar, so a|b in an answer shows that the call got through to the
// method.
constexpr const char* kEcho = "/datasnap/rest/TProbe/Echo/a/b/";

// Runs a server on loopback with a certificate from a CA made for this object, and offers outside
// clients to call it with.
struct HttpsServer {
  HttpsServer() : certificates(korvo::testing::makeTestCertificates(dir.path())), running(settings()) {}

  // Called from the constructor's initialiser list, so it may use only members declared before
  // running.
  Settings settings() const {
    auto settings = loopbackSettings();
    settings.set(setting::kRemoteTlsCertificate, certificates.server.certificate.string());
    settings.set(setting::kRemoteTlsPrivateKey, certificates.server.key.string());
    return settings;
  }
  std::string port() const { return std::to_string(running.server.httpPort()); }
  std::string ca() const { return certificates.ca.certificate.string(); }

  // curl as a till's script would call, with the test CA as its only trust.
  korvo::testing::ShellResult curl(const std::string& arguments) const {
    return runShell("curl --silent --show-error --max-time 10 --resolve localhost:" + port() + ":127.0.0.1 " +
                    arguments + " 2>&1");
  }
  nlohmann::json python(const std::string& mode) const {
    const auto run = runShell("timeout 20 /usr/bin/python3 " + std::string(KORVO_TESTS_SOURCE_DIR) +
                              "/datasnap/https_peer.py " + port() + " " + ca() + " " + mode + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // With exceptions turned off, bad output becomes a discarded value, so the check below can
    // report the mode and the script's text instead of a parse error ending the test.
    auto answer = nlohmann::json::parse(run.output, nullptr, false);
    EXPECT_FALSE(answer.is_discarded()) << mode << ": " << run.output;
    return answer.is_discarded() ? nlohmann::json::object() : answer;
  }

  // The order of these members matters. The folder must exist before the certificates are written
  // into it, and their paths must be known before the server reads its settings. Destruction runs
  // in reverse, so the server goes before its files.
  korvo::testing::TempDir dir;
  korvo::testing::TestCertificates certificates;
  RunningServer running;
};

TEST(Https, CurlWithTheStoresCaCallsAndPlainHttpOrAnotherCaGetNothing) {
  if (runShell("curl --version >/dev/null 2>&1").exitCode != 0) GTEST_SKIP() << "curl is not installed";
  HttpsServer https;
  const auto called =
      https.curl("--cacert " + https.ca() + " -u korvo:qelun7362= https://localhost:" + https.port() + kEcho);
  EXPECT_EQ(called.exitCode, 0) << called.output;
  // The output is compared whole and includes curl's error text, so a warning would fail this too.
  EXPECT_EQ(called.output, R"({"result":["a|b"]})");

  const auto plain = https.curl("-u korvo:qelun7362= http://localhost:" + https.port() + kEcho);
  EXPECT_NE(plain.exitCode, 0) << "plain HTTP is not answered on the HTTPS port: " << plain.output;
  EXPECT_EQ(plain.output.find("a|b"), std::string::npos);

  // A second CA in a folder of its own. The server is unchanged, and only what the client trusts
  // differs.
  korvo::testing::TempDir elsewhere;
  const auto strangers = korvo::testing::makeTestCertificates(elsewhere.path());
  const auto distrusted =
      https.curl("--cacert " + strangers.ca.certificate.string() + " https://localhost:" + https.port() + kEcho);
  EXPECT_EQ(distrusted.exitCode, 60) << distrusted.output;  // peer certificate cannot be authenticated
}

TEST(Https, PythonsSslModuleGetsTls13Or12AndOldVersionsOrWeakCiphersAreRefused) {
  if (runShell("/usr/bin/python3 -c 'import ssl' 2>/dev/null").exitCode != 0) GTEST_SKIP() << "python3 is missing";
  HttpsServer https;
  const auto modern = https.python("default");
  EXPECT_EQ(modern["status"], 200) << modern;
  EXPECT_EQ(modern["version"], "TLSv1.3") << modern;
  EXPECT_EQ(modern["body"], R"({"result":["a|b"]})") << modern;

  const auto older = https.python("tls12");
  EXPECT_EQ(older["status"], 200) << older;
  EXPECT_EQ(older["version"], "TLSv1.2") << older;
  // The ECDHE prefix shows a key exchange with fresh keys, which gives forward secrecy. TLS 1.3
  // cipher names do not mention the key exchange, so only the 1.2 connection is checked this way.
  EXPECT_TRUE(older["cipher"].get<std::string>().starts_with("ECDHE-")) << older;

  // A caller's next connection resumes its session instead of a full handshake.
  for (const auto* mode : {"resume12", "resume13"}) {
    // The script reports two connections: the first does a full handshake and the second resumes
    // it. Both versions are tried because TLS 1.2 and 1.3 resume sessions by different mechanisms.
    EXPECT_EQ(https.python(mode)["reused"], nlohmann::json::parse("[false, true]")) << mode;
  }

  // The server's own alerts: the client offered these and the server said no.
  EXPECT_EQ(https.python("tls11")["refused"], "TLSV1_ALERT_PROTOCOL_VERSION");
  // SSLV3 is part of OpenSSL's name for this alert and does not mean that SSL 3 was spoken.
  EXPECT_EQ(https.python("weak")["refused"], "SSLV3_ALERT_HANDSHAKE_FAILURE");
}

// sslscan, a scanner no one here wrote, tries every protocol version and
// cipher it knows: only TLS 1.2 and 1.3 answer, and only with ciphers of
// the intermediate profile (forward secret, authenticated encryption).
TEST(Https, SslscanFindsOnlyTls12And13WithForwardSecretAeadCiphers) {
  if (runShell("sslscan --version >/dev/null 2>&1").exitCode != 0) GTEST_SKIP() << "sslscan is not installed";
  HttpsServer https;
  const auto scan = runShell("timeout 120 sslscan --no-colour --no-heartbleed 127.0.0.1:" + https.port() + " 2>&1");
  ASSERT_EQ(scan.exitCode, 0) << scan.output;
  for (const auto* expected :
       {"SSLv2     disabled", "SSLv3     disabled", "TLSv1.0   disabled", "TLSv1.1   disabled", "TLSv1.2   enabled",
        "TLSv1.3   enabled", "Session renegotiation not supported", "Server supports TLS Fallback SCSV"}) {
    // The spacing is part of the match, so these strings depend on how sslscan lays out its
    // report.
    EXPECT_NE(scan.output.find(expected), std::string::npos) << expected << "\n" << scan.output;
  }
  const std::vector<std::string> allowed{"TLS_AES_128_GCM_SHA256",        "TLS_AES_256_GCM_SHA384",
                                         "TLS_CHACHA20_POLY1305_SHA256",  "ECDHE-ECDSA-AES128-GCM-SHA256",
                                         "ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-ECDSA-CHACHA20-POLY1305"};
  int accepted = 0;
  std::istringstream lines(scan.output);
  for (std::string line; std::getline(lines, line);) {
    // sslscan marks the first cipher of a protocol version as Preferred and the others as
    // Accepted, so both kinds of line must be counted.
    if (!line.starts_with("Preferred ") && !line.starts_with("Accepted ")) continue;
    ++accepted;
    const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const std::string& cipher) {
      // The leading space makes the match begin at the start of a cipher name and not in the
      // middle of a longer one.
      return line.find(" " + cipher) != std::string::npos;
    });
    EXPECT_TRUE(known) << line;
  }
  // Three TLS 1.3 suites and three for TLS 1.2. Without this count, a report with no cipher lines
  // would pass the loop above.
  EXPECT_EQ(accepted, 6) << scan.output;
}

// A hundred kept sessions call all through three renewals and a broken
// pair: none fails; each new connection gets the pair of its moment, kept
// ones keep theirs, and the broken pair leaves the last good one in use.
TEST(Https, RenewalsWhileAHundredSessionsCallFailNoCallAndABrokenPairKeepsTheOldOne) {
  HttpsServer https;
  const auto port = https.running.server.httpPort();
  const auto ca = https.certificates.ca.certificate;
  std::atomic<bool> calling{true};
  std::atomic<int> calls{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  // Ten threads with ten clients each make the hundred connections. Each thread creates its own
  // clients, so no client is shared between threads.
  for (int thread = 0; thread < 10; ++thread) {
    callers.emplace_back([&] {
      std::vector<std::unique_ptr<HttpsClient>> sessions;
      for (int i = 0; i < 10; ++i) sessions.push_back(std::make_unique<HttpsClient>(port, ca));
      // The flag is read between rounds, so a thread finishes its ten calls before it stops.
      while (calling) {
        for (auto& session : sessions) {
          const auto answer = session->get(kEcho, {{"Authorization", goodCredentials()}});
          if (answer.status == 200) {
            ++calls;
          } else {
            ++failures;
          }
        }
      }
    });
  }
  // Connected before the first renewal, so its certificate is the original one, and first records
  // when that expires.
  HttpsClient kept(port, ca);
  ASSERT_EQ(kept.get(kEcho, {{"Authorization", goodCredentials()}}).status, 200u);
  const auto first = kept.peerNotAfter();

  auto expiry = first;
  for (int renewal = 1; renewal <= 3; ++renewal) {
    // The totals to reach are 300, 600 and 900, so the callers are known to be at work before each
    // renewal.
    ASSERT_TRUE(korvo::testing::waitUntil([&] { return calls.load() >= renewal * 300; }));
    korvo::testing::ServerCertificateOptions options;
    // Lifetimes of 31, 32 and 33 days give each pair its own expiry, which is how a client's view
    // of the certificate tells the pairs apart.
    options.notAfter = options.notBefore + std::chrono::days(30 + renewal);
    korvo::testing::makeServerCertificate(https.dir.path(), https.certificates.ca, options);
    https.running.server.reloadTls();
    // Certificates hold times in whole seconds, so the fraction must be dropped before comparing.
    expiry = std::chrono::floor<std::chrono::seconds>(options.notAfter);
    // A connection gets its certificate in the handshake, so a new client is needed to see the new
    // pair.
    HttpsClient fresh(port, ca);
    ASSERT_EQ(fresh.get(kEcho, {{"Authorization", goodCredentials()}}).status, 200u);
    EXPECT_EQ(fresh.peerNotAfter(), expiry) << renewal;
  }

  { std::ofstream(https.certificates.server.certificate, std::ios::trunc) << "not a certificate\n"; }
  try {
    // The stream above was a temporary and closed at the end of its statement, so the broken text
    // is on disk before this reload reads it.
    https.running.server.reloadTls();
    ADD_FAILURE() << "a broken pair was taken";
  } catch (const Error& error) {
    EXPECT_NE(error.message().find("stays in use"), std::string::npos) << error.message();
  }
  HttpsClient afterBroken(port, ca);
  ASSERT_EQ(afterBroken.get(kEcho, {{"Authorization", goodCredentials()}}).status, 200u);
  EXPECT_EQ(afterBroken.peerNotAfter(), expiry);
  // find returning 0 means the summary begins with CN=localhost, so the server also reports a
  // usable certificate and not the broken text.
  EXPECT_EQ(tls::certificateSummary(https.running.server.tlsCertificate(), std::chrono::system_clock::now())
                .find("CN=localhost"),
            0u);

  // Waits for 300 more successful calls, so that failures caused by the broken pair have time to
  // show before the callers stop.
  const auto before = calls.load();
  ASSERT_TRUE(korvo::testing::waitUntil([&] { return calls.load() >= before + 300; }));
  calling = false;
  // The threads use the counters by reference, so they must end before the final figures are read
  // and before those locals go away.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(failures.load(), 0) << "of " << calls.load() << " calls";
  ASSERT_EQ(kept.get(kEcho, {{"Authorization", goodCredentials()}}).status, 200u);
  EXPECT_EQ(kept.peerNotAfter(), first) << "a kept connection keeps the pair it began with";
}

TEST(Https, AKeyOthersMayReadOrAHalfPairStopsTheServerBeingMade) {
  korvo::testing::TempDir dir;
  const auto certificates = korvo::testing::makeTestCertificates(dir.path());
  auto settings = loopbackSettings();
  settings.set(setting::kRemoteTlsCertificate, certificates.server.certificate.string());
  try {
    // The refusal comes from the constructor, so a bad setup is caught before anything is started.
    Server server(settings, {probeClass()});
    ADD_FAILURE() << "a certificate without its key was taken";
  } catch (const Error& error) {
    EXPECT_NE(error.message().find("go together"), std::string::npos) << error.message();
  }
  settings.set(setting::kRemoteTlsPrivateKey, certificates.server.key.string());
  // Mode 0644 lets group and others read the key. The pair is complete by now, so the mode is what
  // is left to refuse.
  std::filesystem::permissions(certificates.server.key, static_cast<std::filesystem::perms>(0644));
  try {
    Server server(settings, {probeClass()});
    ADD_FAILURE() << "a key others may read was taken";
  } catch (const Error& error) {
    EXPECT_NE(error.message().find("others may read or write it (mode 0644)"), std::string::npos) << error.message();
  }
}

}  // namespace
}  // namespace korvo::platform::datasnap::testing
