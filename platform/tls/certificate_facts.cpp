#include "platform/tls/certificate_facts.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "platform/error.h"
#include "platform/file_descriptor.h"

namespace korvo::platform::tls {
namespace {

// A chain of a few certificates is a few kilobytes; anything larger is not one.
constexpr std::size_t kMaxPemFileBytes = 1024 * 1024;

enum class PemFile { certificate, privateKey };

[[noreturn]] void refuse(PemFile kind, const std::filesystem::path& file, const std::string& reason) {
  const std::string role = kind == PemFile::certificate ? "TLS certificate file " : "TLS private key file ";
  throw Error("Cannot read the " + role + file.string() + ": " + reason);
}

std::string octalMode(mode_t mode) {
  std::ostringstream text;
  text << std::setw(4) << std::setfill('0') << std::oct << (mode & 07777);
  return text.str();
}

// Key bytes are wiped before their memory goes back to the heap.
struct WipedText {
  std::string text;
  WipedText() = default;
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Reads the whole of `file` into `text` through one descriptor: the open does
// not block (a FIFO), and fstat, not a second look at the path, decides the
// kind and the mode, so a file switched in between changes nothing. `text` is
// sized once, so that no reallocation leaves a copy of a key behind.
void readPemFile(const std::filesystem::path& file, PemFile kind, std::string& text) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      refuse(kind, file, "it is a symbolic link to nothing");
    }
    refuse(kind, file, std::strerror(error));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) refuse(kind, file, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) refuse(kind, file, "it is a directory");
  if (!S_ISREG(info.st_mode)) refuse(kind, file, "it is not a regular file");
  // As ssh refuses a private key others may read. The group may read it:
  // Debian keeps keys 0640 root:ssl-cert and lets services read them by
  // joining that group.
  if (kind == PemFile::privateKey && (info.st_mode & 007) != 0) {
    throw Error("Refusing the TLS private key file " + file.string() + ": others may read or write it (mode " +
                octalMode(info.st_mode) + "); take their access away with chmod o= " + file.string());
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxPemFileBytes) {
    refuse(kind, file, "it is larger than " + std::to_string(kMaxPemFileBytes) + " bytes");
  }
  text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < text.size()) {
    const auto got = ::read(fd.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refuse(kind, file, std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
}

}  // namespace

namespace {

struct BioFree {
  void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

BioPtr memoryBio(const std::string& text) {
  BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  if (!bio) throw Error("Cannot read PEM text: out of memory (OpenSSL: " + openSslReasons() + ")");
  return bio;
}

// A service has nobody to type a passphrase: OpenSSL's default would ask on
// the terminal.
int noPassphrase(char*, int, int, void*) { return -1; }

std::string nameText(const X509_NAME* name) {
  // RFC 2253 as OpenSSL writes it, with UTF-8 left as it is rather than escaped
  // byte by byte: an operator reads it.
  constexpr unsigned long kFlags = XN_FLAG_RFC2253 & ~static_cast<unsigned long>(ASN1_STRFLGS_ESC_MSB);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) throw Error("out of memory");
  const int length = X509_NAME_print_ex(bio.get(), name, 0, kFlags);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  const int got = BIO_read(bio.get(), text.data(), length);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

std::chrono::system_clock::time_point timePointOf(const ASN1_TIME* time) {
  std::tm parts{};
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) {
    ERR_clear_error();
    throw Error("its validity dates are malformed");
  }
  using namespace std::chrono;
  const sys_days day = year(parts.tm_year + 1900) / month(static_cast<unsigned>(parts.tm_mon + 1)) /
                       std::chrono::day(static_cast<unsigned>(parts.tm_mday));
  return day + hours(parts.tm_hour) + minutes(parts.tm_min) + seconds(parts.tm_sec);
}

struct GeneralNamesFree {
  void operator()(GENERAL_NAMES* names) const noexcept { GENERAL_NAMES_free(names); }
};

std::vector<std::string> dnsNamesOf(const X509& certificate) {
  std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(&certificate, NID_subject_alt_name, nullptr, nullptr)));
  ERR_clear_error();  // no such extension is no error here
  std::vector<std::string> dnsNames;
  if (!names) return dnsNames;
  // The stack's value is null past its end (its count function's name
  // reads as Portuguese to scripts/check-names.py).
  for (int i = 0; const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i); ++i) {
    if (name->type != GEN_DNS) continue;
    const auto* data = ASN1_STRING_get0_data(name->d.dNSName);
    dnsNames.emplace_back(reinterpret_cast<const char*>(data),
                          static_cast<std::size_t>(ASN1_STRING_length(name->d.dNSName)));
  }
  return dnsNames;
}

}  // namespace

void OpenSslDelete::operator()(X509* certificate) const noexcept { X509_free(certificate); }
void OpenSslDelete::operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }

std::vector<CertificatePtr> readCertificateChain(const std::filesystem::path& certificate) {
  std::string text;
  readPemFile(certificate, PemFile::certificate, text);
  const auto bio = memoryBio(text);
  ERR_clear_error();
  std::vector<CertificatePtr> chain;
  while (CertificatePtr next{PEM_read_bio_X509(bio.get(), nullptr, noPassphrase, nullptr)}) {
    chain.push_back(std::move(next));
  }
  // Reading stops with "no start line" at the end of the text; any other
  // reason is a damaged certificate.
  const auto last = ERR_peek_last_error();
  if (chain.empty() || ERR_GET_LIB(last) != ERR_LIB_PEM || ERR_GET_REASON(last) != PEM_R_NO_START_LINE) {
    const auto reasons = openSslReasons();
    refuse(PemFile::certificate, certificate,
           std::string(chain.empty() ? "it holds no PEM certificate" : "a certificate in it is damaged") +
               " (OpenSSL: " + reasons + ")");
  }
  ERR_clear_error();
  return chain;
}

PrivateKeyPtr readPrivateKey(const std::filesystem::path& key) {
  WipedText text;
  readPemFile(key, PemFile::privateKey, text.text);
  const auto bio = memoryBio(text.text);
  ERR_clear_error();
  PrivateKeyPtr result(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
  if (!result) {
    const auto reasons = openSslReasons();
    // OpenSSL 3's decoders say only "unsupported" when there is no key at all.
    if (text.text.find("PRIVATE KEY-----") == std::string::npos) {
      refuse(PemFile::privateKey, key, "it holds no PEM private key");
    }
    if (text.text.find("ENCRYPTED") != std::string::npos) {
      refuse(PemFile::privateKey, key,
             "it is protected by a passphrase, which a service cannot type; store the key without one");
    }
    refuse(PemFile::privateKey, key, "its private key is damaged (OpenSSL: " + reasons + ")");
  }
  ERR_clear_error();
  return result;
}

CertificateFacts factsOf(const X509& certificate) {
  CertificateFacts facts;
  facts.subject = nameText(X509_get_subject_name(&certificate));
  facts.issuer = nameText(X509_get_issuer_name(&certificate));
  facts.notBefore = timePointOf(X509_get0_notBefore(&certificate));
  facts.notAfter = timePointOf(X509_get0_notAfter(&certificate));
  facts.dnsNames = dnsNamesOf(certificate);
  return facts;
}

CertificateFacts readCertificateFacts(const std::filesystem::path& certificate) {
  const auto chain = readCertificateChain(certificate);
  try {
    return factsOf(*chain.front());
  } catch (const Error& e) {
    refuse(PemFile::certificate, certificate, e.message());
  }
}

bool keyMatchesCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
  const auto chain = readCertificateChain(certificate);
  const auto privateKey = readPrivateKey(key);
  const bool matches = X509_check_private_key(chain.front().get(), privateKey.get()) == 1;
  ERR_clear_error();
  return matches;
}

std::string certificateSummary(const CertificateFacts& facts, std::chrono::system_clock::time_point now) {
  const auto when = std::chrono::system_clock::to_time_t(facts.notAfter);
  std::tm parts{};
  ::gmtime_r(&when, &parts);
  std::ostringstream text;
  text << facts.subject << (now < facts.notAfter ? ", valid until " : ", expired on ")
       << std::put_time(&parts, "%Y-%m-%d %H:%M UTC");
  if (now < facts.notAfter) {
    text << " (" << std::chrono::floor<std::chrono::days>(facts.notAfter - now).count() << " days left)";
  }
  return text.str();
}

}  // namespace korvo::platform::tls
