#include "core/model_servico.h"
#include "platform/ascii.h"

#include <charconv>

#include "util/enum_sistema.h"

namespace korvo::core {
namespace {

std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace

bool TModelServico::isServico() const {
  return FServico == "S" || util::sistemaPorDescricao(FDescricao) == util::TEnumSistema::KorvoRepresentante;
}

// The catalogue holds the names the installers really use; a system it does
// not know gets names derived from its display name.
std::string TModelServico::DescricaoDownload() const {
  if (auto nome = util::downloadSistema(util::sistemaPorDescricao(FDescricao)); !nome.empty()) return nome;
  auto nome = platform::toAsciiLower(FDescricao);
  for (char& c : nome) {
    if (c == ' ') c = '_';
  }
  return nome;
}

std::string TModelServico::DescricaoProcesso() const {
  if (auto nome = util::processoSistema(util::sistemaPorDescricao(FDescricao)); !nome.empty()) return nome;
  return withoutBlanks(platform::toAsciiLower(FDescricao)) + ".exe";
}

std::string TModelServico::DescricaoServico() const {
  if (auto nome = util::servicoSistema(util::sistemaPorDescricao(FDescricao)); !nome.empty()) return nome;
  return "Korvo" + withoutBlanks(platform::toAsciiLower(FDescricao));
}

std::string TModelServico::DescricaoLog(std::string_view pDiretorio) const {
  const auto sistema = util::sistemaPorDescricao(FDescricao);
  if (sistema != util::TEnumSistema::KorvoRepresentante)
    return std::string(pDiretorio) + util::arquivoLogSistema(sistema);
  auto base = platform::toAsciiLower(pDiretorio);
  const auto korvo = base.find("korvo");
  base = korvo == std::string::npos ? std::string() : base.substr(0, korvo);
  return base + "Apache Software Foundation\\Tomcat 8.0\\korvosistemas\\logs\\korvo-representante.txt";
}

std::string TModelServico::DescricaoInstalar(int VersaoAzure) const {
  // The mask "99.999.99;0": the number's characters fill the digit places
  // from the left, a place left without one shows a blank, and characters
  // beyond the seven places follow at the end.
  constexpr std::string_view kMascara = "99.999.99";
  const auto digits = std::to_string(VersaoAzure);
  std::string versao;
  std::size_t next = 0;
  for (char place : kMascara) {
    if (place != '9') {
      versao += place;
    } else {
      versao += next < digits.size() ? digits[next++] : ' ';
    }
  }
  versao += digits.substr(std::min(next, digits.size()));
  return DescricaoDownload() + "_windows_v" + versao + ".exe";
}

std::string TModelServico::ToString() const {
  return std::to_string(FCodigo) + " - " + FDescricao + " - " + std::to_string(FVersao);
}

int TModelServico::versaoComoInteiro(std::string_view versao) {
  std::string digits(versao);
  std::erase(digits, '.');
  int valor = 0;
  const auto [end, erro] = std::from_chars(digits.data(), digits.data() + digits.size(), valor);
  if (digits.empty() || erro != std::errc{} || end != digits.data() + digits.size()) return 0;
  return valor;
}

}  // namespace korvo::core
