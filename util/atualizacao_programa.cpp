#include "util/atualizacao_programa.h"

#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/process_launch.h"
#include "util/sistema.h"

namespace korvo::util {
namespace {

namespace fs = std::filesystem;

bool existe(const fs::path& arquivo) {
  std::error_code erro;
  return fs::is_regular_file(arquivo, erro);
}

void apagar(const fs::path& arquivo) {
  std::error_code ignorado;
  fs::remove(arquivo, ignorado);
}

// A rename that does not happen is a failure here: going on would delete the
// only remaining copy in the last step.
void renomear(const fs::path& de, const fs::path& para) {
  std::error_code erro;
  fs::rename(de, para, erro);
  if (erro) throw Error("Cannot rename " + de.string() + " to " + para.string() + ": " + erro.message());
}

}  // namespace

void atualizarPrograma(const TSistema& sistema, const std::string& pastaGeral, const std::string& pastaSistema,
                       std::string_view nome) noexcept {
  const fs::path instalada = pastaGeral + std::string(nome);
  const fs::path atualizacao = pastaSistema + std::string(nome);
  auto antiga = instalada;
  antiga += ".old";
  {
    std::error_code erro;
    if (instalada.lexically_normal() == atualizacao.lexically_normal() ||
        fs::equivalent(instalada, atualizacao, erro)) {
      return;
    }
  }

  try {
    std::uint32_t processo = 0;
    if (existe(atualizacao)) {
      apagar(antiga);
      processo = sistema.FindProcess(nome);
      if (processo != 0) sistema.KillProcess(nome);
      if (existe(instalada)) {
        renomear(instalada, antiga);
        renomear(atualizacao, instalada);
      } else {
        apagar(atualizacao);
      }
    }
    if (existe(instalada) && processo != 0) platform::startDetached(instalada);
    apagar(antiga);
  } catch (...) {
    try {
      std::error_code ignorado;
      fs::rename(antiga, instalada, ignorado);
      if (existe(instalada)) platform::startDetached(instalada);
    } catch (...) {
      // Nothing more can be done; the caller is never disturbed.
    }
  }
}

}  // namespace korvo::util
