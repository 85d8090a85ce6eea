#include "util/log_korvo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace korvo::util {
namespace {

// An open file descriptor, closed on every path.
class Descritor {
 public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }
  bool valido() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool escreverTudo(int fd, std::string_view dados) {
  while (!dados.empty()) {
    const auto escritos = ::write(fd, dados.data(), dados.size());
    if (escritos < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    dados.remove_prefix(static_cast<std::size_t>(escritos));
  }
  return true;
}

void doisDigitos(std::string& destino, int valor) {
  destino += static_cast<char>('0' + valor / 10 % 10);
  destino += static_cast<char>('0' + valor % 10);
}

}  // namespace

TLogKorvo::TLogKorvo(std::string diretorio, core::TEnumSistema sistema, Formato formato, Relogio relogio)
    : arquivo_(diretorio + core::arquivoLogSistema(sistema)),
      formato_(std::move(formato)),
      relogio_(std::move(relogio)) {}

std::string TLogKorvo::carimbo(const DateTime& momento, const Formato& formato) {
  std::string texto;
  texto.reserve(19);
  doisDigitos(texto, momento.day);
  texto += formato.separadorData;
  doisDigitos(texto, momento.month);
  texto += formato.separadorData;
  texto += std::to_string(momento.year);
  texto += ' ';
  doisDigitos(texto, momento.hour);
  texto += formato.separadorHora;
  doisDigitos(texto, momento.minute);
  texto += formato.separadorHora;
  doisDigitos(texto, momento.second);
  return texto;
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
    registrar(valor);
  } catch (...) {
    // The log must never take its caller down; the line stays in the list
    // when it got that far and reaches the file with the next good write.
  }
}

void TLogKorvo::registrar(std::string_view valor) {
  const auto& caminho = arquivo();
  struct stat info {};
  const bool existe = ::stat(caminho.c_str(), &info) == 0;
  if (existe && static_cast<std::uintmax_t>(info.st_size) > kTamanhoMaximo) {
    linhas_.clear();
    ::unlink(caminho.c_str());
    estado_.sincronizado = false;
  }

  std::string linha = carimbo(relogio_(), formato_);
  linha += " -> ";
  linha += cortarMensagem(valor);
  linha += "\r\n";
  linhas_ += linha;

  if (arquivoAindaNosso()) {
    acrescentar(linha);
  } else {
    gravarTudo();
  }
}

bool TLogKorvo::arquivoAindaNosso() const {
  if (!estado_.sincronizado) return false;
  struct stat info {};
  if (::stat(arquivo().c_str(), &info) != 0) return false;
  return static_cast<std::uintmax_t>(info.st_size) == estado_.tamanho &&
         static_cast<std::uint64_t>(info.st_dev) == estado_.dispositivo &&
         static_cast<std::uint64_t>(info.st_ino) == estado_.inode &&
         static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec ==
             estado_.modificadoNs;
}

void TLogKorvo::acrescentar(std::string_view linha) {
  estado_.sincronizado = false;
  Descritor fd(::open(arquivo().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!fd.valido() || !escreverTudo(fd.get(), linha)) return;
  lembrarArquivo();
}

void TLogKorvo::gravarTudo() {
  estado_.sincronizado = false;
  Descritor fd(::open(arquivo().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valido() || !escreverTudo(fd.get(), linhas_)) return;
  lembrarArquivo();
}

void TLogKorvo::lembrarArquivo() {
  struct stat info {};
  if (::stat(arquivo().c_str(), &info) != 0) return;
  if (static_cast<std::uintmax_t>(info.st_size) != linhas_.size()) return;
  estado_ = {true, static_cast<std::uintmax_t>(info.st_size), static_cast<std::uint64_t>(info.st_dev),
             static_cast<std::uint64_t>(info.st_ino),
             static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace korvo::util
