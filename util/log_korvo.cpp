#include "util/log_korvo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/file.h"

namespace korvo::util {

TLogKorvo::TLogKorvo(std::string diretorio, TEnumSistema sistema, Formato formato, Relogio relogio, Aviso aviso)
    : arquivo_(diretorio + arquivoLogSistema(sistema)),
      formato_(std::move(formato)),
      relogio_(std::move(relogio)),
      aviso_(std::move(aviso)) {}

void TLogKorvo::avisarNaSaidaDeErros(std::string_view aviso) { std::cerr << aviso << std::endl; }

std::string TLogKorvo::carimbo(const DateTime& momento, const Formato& formato) {
  return dayMonthYearTimeText(momento, formato.separadorData, formato.separadorHora);
}

namespace {

// How a byte of a message is written into the line: a control character as
// an escape (a caller's CR LF must never start a line of its own, and ESC
// must never reach an operator's terminal), anything else as itself.
std::string_view escapeConhecido(unsigned char byte) {
  switch (byte) {
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

bool controle(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Bytes of the UTF-8 character that `lead` begins, 1 for a byte that
// begins none (such bytes are cut like single characters).
std::size_t bytesDoCaractere(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string TLogKorvo::mensagemDaLinha(std::string_view valor) {
  // Every piece adds at least one byte, so the loop stops within 254 pieces
  // however long the input is.
  std::string mensagem;
  mensagem.reserve(std::min(valor.size(), kTamanhoMensagem));
  // Whole pieces only: an escape or a character that would not fit is left out.
  auto caber = [&](std::string_view peca) {
    if (mensagem.size() + peca.size() > kTamanhoMensagem) return false;
    mensagem += peca;
    return true;
  };
  for (std::size_t i = 0; i < valor.size();) {
    const auto byte = static_cast<unsigned char>(valor[i]);
    if (controle(byte)) {
      static constexpr char kHex[] = "0123456789abcdef";
      const char hex[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      const auto conhecido = escapeConhecido(byte);
      if (!caber(conhecido.empty() ? std::string_view(hex, sizeof hex) : conhecido)) break;
      ++i;
      continue;
    }
    // A lead byte takes the continuation bytes that follow it, as many as it announces.
    std::size_t fim = i + 1;
    while (fim < valor.size() && fim < i + bytesDoCaractere(byte) &&
           (static_cast<unsigned char>(valor[fim]) & 0xC0) == 0x80) {
      ++fim;
    }
    // A character cut off by the input's own end is shown as far as it goes.
    if (!caber(valor.substr(i, fim - i))) break;
    i = fim;
  }
  return mensagem;
}

void TLogKorvo::Registra(std::string_view valor) noexcept {
  bool gravado = false;
  try {
    std::lock_guard guard(lock_);
    gravado = gravarLinha(valor);
  } catch (...) {
    // The log must never take its caller down; the line stays in the list
    // when it got that far and reaches the file with the next good write.
  }
  (gravado ? gravadas_ : falhas_).fetch_add(1, std::memory_order_relaxed);
}

TLogKorvo::Contagem TLogKorvo::contagem() const noexcept {
  return {gravadas_.load(std::memory_order_relaxed), falhas_.load(std::memory_order_relaxed)};
}

bool TLogKorvo::gravarLinha(std::string_view valor) {
  const auto& caminho = arquivo();
  auto atual = platform::fileStamp(caminho);
  if (atual && atual->size > kTamanhoMaximo) {
    linhas_.clear();
    platform::removeFile(caminho);
    atual.reset();
    estado_.reset();
  }

  std::string linha = carimbo(relogio_(), formato_);
  linha += " -> ";
  linha += mensagemDaLinha(valor);
  linha += "\r\n";
  linhas_ += linha;

  // Appended through the open file while the path still names it, as we last
  // left it; otherwise (after a failed write, a reset, a move, or when
  // someone else changed it) the file at the path is written whole.
  const bool nosso = estado_ && atual == estado_;
  estado_.reset();
  bool gravado = nosso && platform::appendToFile(aberto_, linha);
  if (!gravado) {
    aberto_ = platform::writeWholeFile(caminho, linhas_, kModoArquivo);
    gravado = aberto_.valid();
  }
  if (!gravado) {
    const int erro = errno;
    if (!falhaAvisada_ && aviso_) {
      falhaAvisada_ = true;
      aviso_("The log " + caminho.string() + " cannot be written (" + std::strerror(erro) +
             "); its lines are kept and written once it can be");
    }
    return false;
  }
  falhaAvisada_ = false;
  // The stamp counts only when the file holds exactly the line list.
  if (auto depois = platform::fileStamp(aberto_); depois && depois->size == linhas_.size()) estado_ = depois;
  return true;
}

}  // namespace korvo::util
