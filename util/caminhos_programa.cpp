/*
 * Derives names and folders from the stored executable path by text and path operations alone,
 * without touching the disk. generalPath builds on systemName to recognise a program installed in
 * a folder of its own name.
 */
#include "util/caminhos_programa.h"

#include <utility>

#include "platform/ascii.h"

namespace korvo::util {
namespace {

std::string withSlash(std::string pasta) {
  if (pasta.empty() || pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace

ProgramPaths::ProgramPaths(std::filesystem::path executable) : executable_(std::move(executable)) {}

std::string ProgramPaths::programFileName() const { return executable_.filename().string(); }

std::string ProgramPaths::systemName() const {
  auto nome = programFileName();
  const auto dot = nome.rfind('.');
  if (dot == std::string::npos) return nome;
  const auto extension = nome.substr(dot);
  nome.erase(nome.find(extension), extension.size());
  return nome;
}

std::string ProgramPaths::programFolder() const { return withSlash(executable_.parent_path().string()); }

std::string ProgramPaths::generalPath() const {
  const auto pasta = executable_.parent_path();
  const auto nome = systemName();
  // A name such as ".exe" leaves systemName empty, and a root folder has no parent to step up to;
  // both keep the program's folder. "/opt/korvo/KorvoBackup/KorvoBackup.exe" gives "/opt/korvo/".
  if (!nome.empty() && pasta.has_relative_path() &&
      platform::equalsIgnoringAsciiCase(pasta.filename().string(), nome)) {
    return withSlash(pasta.parent_path().string());
  }
  return programFolder();
}

}  // namespace korvo::util
