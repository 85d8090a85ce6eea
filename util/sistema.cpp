#include "util/sistema.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ascii.h"
#include "platform/desktop_entry.h"
#include "platform/error.h"
#include "platform/executable_path.h"
#include "platform/file_system_id.h"
#include "platform/network_interfaces.h"
#include "platform/process_list.h"
#include "platform/process_termination.h"
#include "platform/settings.h"
#include "util/atualizacao_programa.h"
#include "util/caminhos_programa.h"
#include "util/conexao_banco.h"
#include "util/scrambling.h"

namespace korvo::util {
namespace {

namespace fs = std::filesystem;

// The size must exceed that of the extension, so a bare ".exe" stays as it is instead of becoming
// an empty name; "KorvoBackup.exe" gives "KorvoBackup".
std::string_view withoutExe(std::string_view nome) {
  constexpr std::string_view kExe = ".exe";
  if (nome.size() > kExe.size() && platform::endsWithIgnoringAsciiCase(nome, kExe)) {
    return nome.substr(0, nome.size() - kExe.size());
  }
  return nome;
}

std::string_view fileName(std::string_view caminho) {
  const auto slash = caminho.rfind('/');
  return slash == std::string_view::npos ? caminho : caminho.substr(slash + 1);
}

// `program` (a file name or a full path) is the program the family calls `nome`.
bool sameProgram(std::string_view program, std::string_view nome) {
  // Only the name asked for loses its extension: "app.exe" finds a program "app", but "app" does
  // not find "app.exe".
  return platform::equalsIgnoringAsciiCase(program, nome) ||
         platform::equalsIgnoringAsciiCase(program, withoutExe(nome));
}

ProgramPaths currentProgram() { return ProgramPaths(platform::executablePath()); }

// A file (not a folder) at `caminho`, links followed.
bool fileExists(const fs::path& caminho) {
  std::error_code erro;
  const auto status = fs::status(caminho, erro);
  // A missing file, a broken link and a failed lookup all give false without throwing. Anything
  // else that is not a folder counts, not just regular files.
  return !erro && fs::exists(status) && !fs::is_directory(status);
}

// Only the presence of the marker matters, its content is never read. The name is appended
// directly, so GetPathGeral has to end in "/".
bool markerExists(const TSistema& sistema, std::string_view file) {
  return fileExists(sistema.GetPathGeral() + std::string(file));
}

// A launcher's name becomes a file name in the desktop folder: it must not
// lead anywhere else.
fs::path shortcutFile(std::string_view nome) {
  // Both creating and deleting a launcher pass through this check. A "/" would lead into another
  // folder, and a NUL would cut the name short once it reaches the system as a C string.
  if (nome.empty() || nome == "." || nome == ".." || nome.find('/') != std::string_view::npos ||
      nome.find('\0') != std::string_view::npos) {
    throw Error("A desktop launcher's name must be a plain file name");
  }
  return platform::userDesktopFolder() / (std::string(nome) + ".desktop");
}

}  // namespace

std::uint32_t TSistema::FindProcess(std::string_view ProcessName) const {
  for (const auto& process : platform::listProcesses()) {
    // The first test compares bare file names, so a name with a folder part can match only in the
    // second, against the full path. The first match ends the search.
    if (sameProgram(fileName(process.executable), ProcessName) ||
        platform::equalsIgnoringAsciiCase(process.executable, ProcessName)) {
      return process.id;
    }
  }
  return 0;
}

bool TSistema::KillProcess(std::string_view sFile) const {
  // fileName returns its input unchanged when there is no "/", so a difference means that the
  // caller gave a folder part.
  const bool byPath = fileName(sFile) != sFile;
  const auto own = platform::currentProcessId();
  bool ended = false;
  for (const auto& process : platform::listProcesses()) {
    // The caller may itself run under the name it wants ended, as when a program closes its other
    // instances.
    if (process.id == own) continue;
    const std::string_view program = byPath ? std::string_view(process.executable) : fileName(process.executable);
    // The loop goes on after a success to reach every match, and a process that could not be ended
    // leaves the result as it was.
    if (sameProgram(program, sFile) && platform::terminateProcess(process)) ended = true;
  }
  return ended;
}

bool TSistema::KillProcess(WindowHandle) const { return false; }

std::string TSistema::EncodePWDEx(std::string_view Data, int MinV, int MaxV) const {
  return scrambling::encode(Data, MinV, MaxV);
}

std::string TSistema::DecodePWDEx(std::string_view Data) const { return scrambling::decode(Data); }

bool TSistema::IsServidorBanco(std::string_view StrConexao) const {
  const auto caminho = databasePathOf(StrConexao, platform::localIPv4Addresses());
  // An empty path means that the connection text gave no file to look for here.
  return !caminho.empty() && fileExists(caminho);
}

std::string TSistema::GetNomeSistema() const { return currentProgram().systemName(); }
std::string TSistema::GetNomeSistemaMinusculo() const { return platform::toAsciiLower(GetNomeSistema()); }
std::string TSistema::GetNomeSistemaMaiusculo() const { return platform::toAsciiUpper(GetNomeSistema()); }
std::string TSistema::GetPathNomeSistema() const { return currentProgram().programFileName(); }
std::string TSistema::GetPathSistema() const { return currentProgram().programFolder(); }
std::string TSistema::GetPathGeral() const { return currentProgram().generalPath(); }
// This and the following folders are only composed as text: nothing checks that they exist or
// creates them. They rely on the base folder ending in "/".
std::string TSistema::GetPathChromium() const { return GetPathGeral() + "Chromium/"; }
std::string TSistema::GetPathRaviduda() const { return GetPathGeral() + "KorvoRaviduda/"; }
std::string TSistema::GetPathMagentoImagem() const { return GetPathSistema() + "MagentoImagem/"; }
std::string TSistema::GetPathStoreImagem() const { return GetPathSistema() + "StoreImagem/"; }
std::string TSistema::GetPathXmlNfeLoja() const { return GetPathSistema() + "XmlNfeLoja/"; }
std::string TSistema::GetPathMapaImagem() const { return GetPathSistema() + "Mapa/"; }

std::string TSistema::GetFormatPath(std::string_view Path) {
  std::string caminho(Path);
  for (auto& c : caminho) {
    // Only the separators change, a drive letter stays: "C:\Korvo\Mapa" becomes "C:/Korvo/Mapa".
    if (c == '\\') c = '/';
  }
  return caminho;
}

std::string TSistema::GetExtractWindowsDir() const { return {}; }

bool TSistema::SetorDesenvolvimento() const { return markerExists(*this, "acessodesenvolvimento.dsm"); }
bool TSistema::TituloOnlineLocalHost() const { return markerExists(*this, "titulosonlinelocalhost.dsm"); }
bool TSistema::GetRestauraGrid() const { return markerExists(*this, "restauragrid.dsm"); }

bool TSistema::GetVerificaSetorTeste(std::string_view mUsuario) const {
  // The user is compared as text, so "01" is not user "1" and still has the marker looked up.
  return mUsuario != "1" && markerExists(*this, "acessoteste.dsm");
}

std::string TSistema::SenhaSYSDBA() const {
  return SenhaSYSDBA(platform::Settings::load(platform::Settings::locate(
      platform::executableDirectory(), platform::Settings::systemFolder(platform::systemEnvironment()))));
}

std::string TSistema::SenhaSYSDBA(const platform::Settings& settings) const {
  return settings.text(AutenticaSYSDBA() ? platform::setting::kErpAlternativeAdminPassword
                                         : platform::setting::kErpAdminPassword);
}

std::string TSistema::GetVersaoArq() { return KORVO_VERSAO_ARQUIVO; }

std::int64_t TSistema::GetFileSize(std::string_view FileName) {
  const fs::path file(FileName);
  // Only the last part of the path is tested: "/home/.cache/a.txt" is measured, "/home/.profile"
  // gives -1.
  if (file.filename().string().starts_with('.')) return -1;
  std::error_code erro;
  if (!fs::is_regular_file(file, erro)) return -1;
  const auto size = fs::file_size(file, erro);
  // The file can vanish between the type test and this one, so the error is checked again before
  // the size is converted.
  return erro ? -1 : static_cast<std::int64_t>(size);
}

std::string TSistema::SerialNum(std::string_view FDrive) {
  const auto id = platform::fileSystemId(FDrive.empty() ? std::string("/") : std::string(FDrive));
  if (!id) return {};
  // Eight digits and the closing NUL. Short values are padded with zeros, so 0x1A2B gives
  // "00001A2B".
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(*id));
  return text;
}

void TSistema::CriarAtalho(std::string_view ANomeArquivo, std::string_view AParametros,
                           std::string_view ADiretorioInicial, std::string_view ANomedoAtalho,
                           std::string_view /*APastaDoAtalho*/) const {
  // The launcher's name serves both as file name and as entry name, and a bad one throws before
  // anything is written. The program path and start folder go in as given, without GetFormatPath.
  platform::writeDesktopEntry(shortcutFile(ANomedoAtalho), {std::string(ANomedoAtalho), fs::path(ANomeArquivo),
                                                            std::string(AParametros), std::string(ADiretorioInicial)});
}

void TSistema::ApagarAtalho(std::string_view FileName) const {
  std::error_code ignored;
  // A missing launcher or a failed removal passes silently, but a name that is not a plain file
  // name still throws from shortcutFile.
  fs::remove(shortcutFile(FileName), ignored);
}

void TSistema::AtualizaKorvoBackup() const {
  // Declared outside the try so that they outlive it. The update call also stands outside, so the
  // promise never to raise rests on atualizarPrograma as well.
  std::string generalFolder;
  std::string systemFolder;
  try {
    const auto program = currentProgram();
    generalFolder = program.generalPath();
    systemFolder = program.programFolder();
  } catch (const std::exception&) {
    return;  // without its own path the program cannot tell where the copies are
  }
  atualizarPrograma(*this, generalFolder, systemFolder, "KorvoBackup.exe");
}

}  // namespace korvo::util
