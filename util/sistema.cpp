#include "util/sistema.h"

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/process_list.h"

namespace korvo::util {
namespace {

bool igualSemCaixa(std::string_view a, std::string_view b) {
  auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return maiuscula(x) == maiuscula(y); });
}

std::string_view semExe(std::string_view nome) {
  constexpr std::string_view kExe = ".exe";
  if (nome.size() > kExe.size() && igualSemCaixa(nome.substr(nome.size() - kExe.size()), kExe)) {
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
    if (igualSemCaixa(arquivo, ProcessName) || igualSemCaixa(arquivo, semExe(ProcessName)) ||
        igualSemCaixa(caminho, ProcessName)) {
      return processo.id;
    }
  }
  return 0;
}

}  // namespace korvo::util
