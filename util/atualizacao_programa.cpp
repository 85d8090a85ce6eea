/*
 * Swaps a program's installed file for a waiting update, keeping the former file under ".old"
 * until the swap is over. The helpers split failures in two: existence checks and deletions stay
 * silent, while a failed rename throws and leads to the rollback in the outer catch.
 */
#include "util/atualizacao_programa.h"

#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/process_launch.h"
#include "util/sistema.h"

namespace korvo::util {
namespace {

namespace fs = std::filesystem;

// False for a directory, and also when the file cannot be examined.
bool existsQuietly(const fs::path& file) {
  std::error_code erro;
  return fs::is_regular_file(file, erro);
}

void removeFile(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

// A rename that does not happen is a failure here: going on would delete the
// only remaining copy in the last step.
void renameFile(const fs::path& de, const fs::path& to) {
  std::error_code erro;
  fs::rename(de, to, erro);
  if (erro) throw Error("Cannot rename " + de.string() + " to " + to.string() + ": " + erro.message());
}

}  // namespace

void atualizarPrograma(const TSistema& sistema, const std::string& generalFolder, const std::string& systemFolder,
                       std::string_view nome) noexcept {
  const fs::path installed = generalFolder + std::string(nome);
  const fs::path update = systemFolder + std::string(nome);
  auto previous = installed;
  previous += ".old";
  {
    std::error_code erro;
    // The text comparison works even when neither file exists; equivalent also catches links to
    // one file. Without this check the first rename would move away the copy the second one needs.
    if (installed.lexically_normal() == update.lexically_normal() || fs::equivalent(installed, update, erro)) {
      return;
    }
  }

  try {
    std::uint32_t process = 0;
    if (existsQuietly(update)) {
      removeFile(previous);
      process = sistema.FindProcess(nome);
      if (process != 0) sistema.KillProcess(nome);
      if (existsQuietly(installed)) {
        renameFile(installed, previous);
        renameFile(update, installed);
      } else {
        removeFile(update);
      }
    }
    // process stays 0 when there was no update, so a plain call starts nothing.
    if (existsQuietly(installed) && process != 0) platform::startDetached(installed);
    removeFile(previous);
  } catch (...) {
    try {
      std::error_code ignored;
      fs::rename(previous, installed, ignored);
      if (existsQuietly(installed)) platform::startDetached(installed);
    } catch (...) {
      // Nothing more can be done; the caller is never disturbed.
    }
  }
}

}  // namespace korvo::util
