#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::platform {
class Settings;
}

namespace korvo::util {

// System utilities. The service module owns the one instance of the service
// and hands it to what needs it. Its one piece of state is AutenticaSYSDBA;
// every other operation reads the file system, the process list or the
// settings afresh at each call.
//
// Folders are texts ending in "/" (the family's Windows programs end them in
// "\"); names appended to them use "/" as well.
class TSistema {
 public:
  // The operations keep the names the family's programs published for them.
  // NOLINTBEGIN(readability-identifier-naming)
  TSistema() = default;

  // The id of a running process whose program has the name `ProcessName`,
  // 0 when none does. ASCII case is ignored, and since Linux programs carry
  // no extension, "name.exe" also finds a program called "name". A name with
  // a path is compared with the program's full path. The lowest matching
  // process id wins.
  std::uint32_t FindProcess(std::string_view ProcessName) const;

  // Ends with SIGKILL every process whose program matches `sFile`, as
  // FindProcess matches names: with a folder part in `sFile` its full path
  // is compared, otherwise its file name. The calling process itself is never
  // ended. Processes this user may not signal are skipped. True when at least
  // one process was ended.
  bool KillProcess(std::string_view sFile) const;

  // A window handle of the family's desktop programs.
  enum class WindowHandle : std::uintptr_t {};
  // A server has no windows, so no window names a process here: nothing is
  // ended and the result is false.
  bool KillProcess(WindowHandle hWindowHandle) const;

  // EncodePWDEx / DecodePWDEx: the family's scrambled form of short texts
  // (see util/scrambling.h). Texts are UTF-8; EncodePWDEx takes
  // characters U+0000 to U+00FF only (korvo::Error otherwise). DecodePWDEx
  // answers "\x01" for an input it cannot read.
  std::string EncodePWDEx(std::string_view Data, int MinV, int MaxV) const;
  std::string DecodePWDEx(std::string_view Data) const;

  // Whether the database file that a Firebird connection text names (see
  // util/conexao_banco.h) exists on this machine; its host may be LOCALHOST
  // or one of this machine's IPv4 addresses.
  bool IsServidorBanco(std::string_view StrConexao) const;

  // Names and folders of the running executable (util/caminhos_programa.h).
  std::string GetNomeSistema() const;
  std::string GetNomeSistemaMinusculo() const;
  std::string GetNomeSistemaMaiusculo() const;
  std::string GetPathNomeSistema() const;
  std::string GetPathSistema() const;
  std::string GetPathGeral() const;
  std::string GetPathChromium() const;       // general folder + "Chromium/"
  std::string GetPathRaviduda() const;       // general folder + "KorvoRaviduda/"
  std::string GetPathMagentoImagem() const;  // executable folder + "MagentoImagem/"
  std::string GetPathStoreImagem() const;    // executable folder + "StoreImagem/"
  std::string GetPathXmlNfeLoja() const;     // executable folder + "XmlNfeLoja/"
  std::string GetPathMapaImagem() const;     // executable folder + "Mapa/"

  // `Path` with every "\" turned into "/": a path written by the family's
  // Windows programs in this system's form.
  static std::string GetFormatPath(std::string_view Path);

  // There is no Windows folder on Linux: always the empty text.
  std::string GetExtractWindowsDir() const;

  // Marker files in the general folder that switch on developer and test
  // behaviour of the family's programs.
  bool SetorDesenvolvimento() const;   // "acessodesenvolvimento.dsm"
  bool TituloOnlineLocalHost() const;  // "titulosonlinelocalhost.dsm"
  bool GetRestauraGrid() const;        // "restauragrid.dsm"
  // "acessoteste.dsm"; false without looking for user "1".
  bool GetVerificaSetorTeste(std::string_view mUsuario) const;

  // Which ERP administrator password SenhaSYSDBA answers.
  bool AutenticaSYSDBA() const { return FAutenticaSYSDBA.load(std::memory_order_relaxed); }
  void AutenticaSYSDBA(bool valor) { FAutenticaSYSDBA.store(valor, std::memory_order_relaxed); }
  // The alternative administrator password setting when AutenticaSYSDBA is
  // true, else the standard one. The first form reads the service's settings
  // (file beside the executable and environment) at each call. A secret:
  // never log it.
  std::string SenhaSYSDBA() const;
  std::string SenhaSYSDBA(const platform::Settings& settings) const;

  // The version of this build as four numbers joined by "." ("20.8.1.0").
  static std::string GetVersaoArq();

  // Size in bytes of the regular file `FileName` (links followed), -1 when
  // there is none or it is hidden (name starting with ".").
  static std::int64_t GetFileSize(std::string_view FileName);

  // The identifier of the file system that holds `FDrive` (a path; empty:
  // the root file system) as 8 upper-case hexadecimal digits, empty when it
  // cannot be read (see platform/file_system_id.h).
  static std::string SerialNum(std::string_view FDrive);

  // Writes the launcher `ANomedoAtalho`.desktop into the user's desktop
  // folder (XDG), running `ANomeArquivo` with `AParametros` in
  // `ADiretorioInicial`. `APastaDoAtalho` has no effect: launchers always go
  // to the desktop. Throws korvo::Error when the name is not a plain file
  // name or the file cannot be written.
  void CriarAtalho(std::string_view ANomeArquivo, std::string_view AParametros, std::string_view ADiretorioInicial,
                   std::string_view ANomedoAtalho, std::string_view APastaDoAtalho) const;
  // Deletes `FileName`.desktop from the user's desktop folder if it is there.
  void ApagarAtalho(std::string_view FileName) const;

  // Replaces the installed backup program (general folder + "KorvoBackup.exe")
  // by a newer copy beside this executable and restarts it if it was running;
  // see util/atualizacao_programa.h. Never raises.
  void AtualizaKorvoBackup() const;
  // NOLINTEND(readability-identifier-naming)

  TSistema(const TSistema&) = delete;
  TSistema& operator=(const TSistema&) = delete;

 private:
  std::atomic<bool> FAutenticaSYSDBA{false};
};

}  // namespace korvo::util
