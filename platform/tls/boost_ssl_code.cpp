// Asio's TLS code that is not a template, compiled once here as the rest of
// Asio is in platform/net/boost_network_code.cpp (see cmake/BuildCost.cmake):
// only programs that link korvo_tls need OpenSSL.
#include <boost/asio/ssl/impl/src.hpp>
