#include "util/log_korvo.h"

#include "platform/file.h"

namespace korvo::util {

TLogKorvo::TLogKorvo(std::string diretorio, core::TEnumSistema sistema, Formato formato, Relogio relogio)
    : arquivo_(diretorio + core::arquivoLogSistema(sistema)),
      formato_(std::move(formato)),
      relogio_(std::move(relogio)) {}

std::string TLogKorvo::carimbo(const DateTime& momento, const Formato& formato) {
  return dayMonthYearTimeText(momento, formato.separadorData, formato.separadorHora);
}

std::string_view TLogKorvo::cortarMensagem(std::string_view valor) {
  if (valor.size() <= kTamanhoMensagem) return valor;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(valor[i]); };
  auto continuacao = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  const auto corte = kTamanhoMensagem;
  if (!continuacao(corte)) return valor.substr(0, corte);
  // The cut falls inside a character: drop the incomplete character, found
  // by its lead byte at most three bytes back. Bytes that are not UTF-8 at
  // all keep the plain byte cut.
  for (std::size_t recuo = 1; recuo <= 3; ++recuo) {
    if (byte(corte - recuo) >= 0xC0) return valor.substr(0, corte - recuo);
    if (!continuacao(corte - recuo)) break;
  }
  return valor.substr(0, corte);
}

void TLogKorvo::Registra(std::string_view valor) noexcept {
  try {
    std::lock_guard guard(lock_);
    gravarLinha(valor);
  } catch (...) {
    // The log must never take its caller down; the line stays in the list
    // when it got that far and reaches the file with the next good write.
  }
}

void TLogKorvo::gravarLinha(std::string_view valor) {
  const auto& caminho = arquivo();
  if (const auto atual = platform::fileStamp(caminho); atual && atual->size > kTamanhoMaximo) {
    linhas_.clear();
    platform::removeFile(caminho);
    estado_.reset();
  }

  std::string linha = carimbo(relogio_(), formato_);
  linha += " -> ";
  linha += cortarMensagem(valor);
  linha += "\r\n";
  linhas_ += linha;

  // Appended while the file is still what we last wrote; otherwise (after a
  // failed write, or when someone else changed it) written whole.
  const bool nosso = estado_ && platform::fileStamp(caminho) == estado_;
  estado_.reset();
  const bool gravado = nosso ? platform::appendToFile(caminho, linha)
                             : platform::writeWholeFile(caminho, linhas_, kModoArquivo);
  if (!gravado) return;
  // The stamp counts only when the file holds exactly the line list.
  if (auto depois = platform::fileStamp(caminho); depois && depois->size == linhas_.size()) estado_ = depois;
}

}  // namespace korvo::util
