// Asio and Beast are built in their separate-compilation mode (see
// cmake/BuildCost.cmake): the code of theirs that is not a template is compiled
// here, once, instead of in every source that includes their headers.
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
