#include "util/sistema.h"
#include "platform/ascii.h"

#include <string>

#include "platform/error.h"
#include "platform/process_list.h"

namespace korvo::util {
namespace {

std::string_view semExe(std::string_view nome) {
  constexpr std::string_view kExe = ".exe";
  if (nome.size() > kExe.size() && platform::endsWithIgnoringAsciiCase(nome, kExe)) {
    return nome.substr(0, nome.size() - kExe.size());
  }
  return nome;
}

}  // namespace

TSistema& TSistema::GetInstance() {
  // Created on first use; it holds nothing, so its end at exit frees nothing
  // and it stays usable to the last moment.
  static TSistema instancia;
  return instancia;
}

void TSistema::Create() { throw Error("Para criar o objeto utilise a função [GetInstance]"); }

std::uint32_t TSistema::FindProcess(std::string_view ProcessName) const {
  for (const auto& processo : platform::listProcesses()) {
    const std::string_view caminho = processo.executable;
    const auto barra = caminho.rfind('/');
    const auto arquivo = barra == std::string_view::npos ? caminho : caminho.substr(barra + 1);
    if (platform::equalsIgnoringAsciiCase(arquivo, ProcessName) ||
        platform::equalsIgnoringAsciiCase(arquivo, semExe(ProcessName)) ||
        platform::equalsIgnoringAsciiCase(caminho, ProcessName)) {
      return processo.id;
    }
  }
  return 0;
}

}  // namespace korvo::util
