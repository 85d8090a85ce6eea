// Asio's TLS code that is not a template, compiled once here as the rest of
// Asio is in boost_network_code.cpp (see cmake/BuildCost.cmake).
#include <boost/asio/ssl/impl/src.hpp>
