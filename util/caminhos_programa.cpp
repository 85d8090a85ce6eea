#include "util/caminhos_programa.h"

#include <utility>

#include "platform/ascii.h"

namespace korvo::util {
namespace {

std::string comBarra(std::string pasta) {
  if (pasta.empty() || pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace

CaminhosPrograma::CaminhosPrograma(std::filesystem::path executavel) : executavel_(std::move(executavel)) {}

std::string CaminhosPrograma::pathNomeSistema() const { return executavel_.filename().string(); }

std::string CaminhosPrograma::nomeSistema() const {
  auto nome = pathNomeSistema();
  const auto ponto = nome.rfind('.');
  if (ponto == std::string::npos) return nome;
  const auto extensao = nome.substr(ponto);
  nome.erase(nome.find(extensao), extensao.size());
  return nome;
}

std::string CaminhosPrograma::pathSistema() const { return comBarra(executavel_.parent_path().string()); }

std::string CaminhosPrograma::pathGeral() const {
  const auto pasta = executavel_.parent_path();
  const auto nome = nomeSistema();
  if (!nome.empty() && pasta.has_relative_path() &&
      platform::equalsIgnoringAsciiCase(pasta.filename().string(), nome)) {
    return comBarra(pasta.parent_path().string());
  }
  return pathSistema();
}

}  // namespace korvo::util
