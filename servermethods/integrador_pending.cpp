// Methods whose bodies are still to be written. Each raises, so that a caller
// gets the protocol's error reply rather than a made-up answer; writing a
// body means moving it from here into its own integrador_<method>.cpp.
#include "platform/error.h"
#include "servermethods/integrador.h"

namespace korvo {
namespace {

[[noreturn]] void notAvailable(const char* method) {
  throw Error(std::string("TIntegrador.") + method + " is not available in this version");
}

}  // namespace


std::string TIntegrador::GetSaldoCrediarioCliente(const std::string&, const std::string&, const std::string&) {
  notAvailable("GetSaldoCrediarioCliente");
}

std::string TIntegrador::GetSaldoCategoriaFinanceira(const std::string&, const std::string&, const std::string&) {
  notAvailable("GetSaldoCategoriaFinanceira");
}

std::string TIntegrador::GetSaldoCategoriaFinanceiraFilial(const std::string&, const std::string&,
                                                           const std::string&) {
  notAvailable("GetSaldoCategoriaFinanceiraFilial");
}

}  // namespace korvo
