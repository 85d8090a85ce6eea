#include "platform/net/client_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "platform/error.h"
#include "platform/net/openssl_reasons.h"

namespace korvo::platform::net {

ClientTls::ClientTls(std::optional<std::filesystem::path> authorities)
    : context_(boost::asio::ssl::context::tls_client), authorities_(std::move(authorities)) {
  SSL_CTX* handle = context_.native_handle();
  ERR_clear_error();
  if (SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION) != 1) {
    throw Error("Cannot set up TLS: OpenSSL refused the protocol settings (" + openSslReasons() + ")");
  }
  SSL_CTX_set_options(handle, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  SSL_CTX_set_verify(handle, SSL_VERIFY_PEER, nullptr);
  if (authorities_) {
    if (SSL_CTX_load_verify_locations(handle, authorities_->c_str(), nullptr) != 1) {
      throw Error("Cannot read the certificate authorities of " + authorities_->string() + ": " + openSslReasons());
    }
  } else if (SSL_CTX_set_default_verify_paths(handle) != 1) {
    throw Error("Cannot read the system's certificate authorities: " + openSslReasons());
  }
}

}  // namespace korvo::platform::net
