#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace korvo::platform::datasnap {

// The caller's address as the server counts and judges it: an IPv4 caller on
// a dual-stack socket is the same caller as over IPv4. A peer that is already
// gone has none (the unspecified address); its connection ends at its first
// read.
inline boost::asio::ip::address peerAddressOf(const boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code ec;
  auto address = socket.remote_endpoint(ec).address();
  if (ec) return {};
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

}  // namespace korvo::platform::datasnap
