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
#include "util/embaralhamento.h"

namespace korvo::util {
namespace {

namespace fs = std::filesystem;

std::string_view semExe(std::string_view nome) {
  constexpr std::string_view kExe = ".exe";
  if (nome.size() > kExe.size() && platform::endsWithIgnoringAsciiCase(nome, kExe)) {
    return nome.substr(0, nome.size() - kExe.size());
  }
  return nome;
}

std::string_view nomeArquivo(std::string_view caminho) {
  const auto barra = caminho.rfind('/');
  return barra == std::string_view::npos ? caminho : caminho.substr(barra + 1);
}

// `programa` (a file name or a full path) is the program the family calls `nome`.
bool mesmoPrograma(std::string_view programa, std::string_view nome) {
  return platform::equalsIgnoringAsciiCase(programa, nome) || platform::equalsIgnoringAsciiCase(programa, semExe(nome));
}

CaminhosPrograma programaAtual() { return CaminhosPrograma(platform::executablePath()); }

// A file (not a folder) at `caminho`, links followed.
bool arquivoExiste(const fs::path& caminho) {
  std::error_code erro;
  const auto estado = fs::status(caminho, erro);
  return !erro && fs::exists(estado) && !fs::is_directory(estado);
}

bool marcador(const TSistema& sistema, std::string_view arquivo) {
  return arquivoExiste(sistema.GetPathGeral() + std::string(arquivo));
}

// A launcher's name becomes a file name in the desktop folder: it must not
// lead anywhere else.
fs::path arquivoAtalho(std::string_view nome) {
  if (nome.empty() || nome == "." || nome == ".." || nome.find('/') != std::string_view::npos ||
      nome.find('\0') != std::string_view::npos) {
    throw Error("A desktop launcher's name must be a plain file name");
  }
  return platform::userDesktopFolder() / (std::string(nome) + ".desktop");
}

}  // namespace

std::uint32_t TSistema::FindProcess(std::string_view ProcessName) const {
  for (const auto& processo : platform::listProcesses()) {
    if (mesmoPrograma(nomeArquivo(processo.executable), ProcessName) ||
        platform::equalsIgnoringAsciiCase(processo.executable, ProcessName)) {
      return processo.id;
    }
  }
  return 0;
}

bool TSistema::KillProcess(std::string_view sFile) const {
  const bool modoCaminho = nomeArquivo(sFile) != sFile;
  const auto proprio = platform::currentProcessId();
  bool terminou = false;
  for (const auto& processo : platform::listProcesses()) {
    if (processo.id == proprio) continue;
    const std::string_view programa =
        modoCaminho ? std::string_view(processo.executable) : nomeArquivo(processo.executable);
    if (mesmoPrograma(programa, sFile) && platform::terminateProcess(processo)) terminou = true;
  }
  return terminou;
}

bool TSistema::KillProcess(WindowHandle) const { return false; }

std::string TSistema::EncodePWDEx(std::string_view Data, int MinV, int MaxV) const {
  return embaralhamento::codificar(Data, MinV, MaxV);
}

std::string TSistema::DecodePWDEx(std::string_view Data) const { return embaralhamento::decodificar(Data); }

bool TSistema::IsServidorBanco(std::string_view StrConexao) const {
  const auto caminho = caminhoDoBanco(StrConexao, platform::localIPv4Addresses());
  return !caminho.empty() && arquivoExiste(caminho);
}

std::string TSistema::GetNomeSistema() const { return programaAtual().nomeSistema(); }
std::string TSistema::GetNomeSistemaMinusculo() const { return platform::toAsciiLower(GetNomeSistema()); }
std::string TSistema::GetNomeSistemaMaiusculo() const { return platform::toAsciiUpper(GetNomeSistema()); }
std::string TSistema::GetPathNomeSistema() const { return programaAtual().pathNomeSistema(); }
std::string TSistema::GetPathSistema() const { return programaAtual().pathSistema(); }
std::string TSistema::GetPathGeral() const { return programaAtual().pathGeral(); }
std::string TSistema::GetPathChromium() const { return GetPathGeral() + "Chromium/"; }
std::string TSistema::GetPathRaviduda() const { return GetPathGeral() + "KorvoRaviduda/"; }
std::string TSistema::GetPathMagentoImagem() const { return GetPathSistema() + "MagentoImagem/"; }
std::string TSistema::GetPathStoreImagem() const { return GetPathSistema() + "StoreImagem/"; }
std::string TSistema::GetPathXmlNfeLoja() const { return GetPathSistema() + "XmlNfeLoja/"; }
std::string TSistema::GetPathMapaImagem() const { return GetPathSistema() + "Mapa/"; }

std::string TSistema::GetFormatPath(std::string_view Path) {
  std::string caminho(Path);
  for (auto& c : caminho) {
    if (c == '\\') c = '/';
  }
  return caminho;
}

std::string TSistema::GetExtractWindowsDir() const { return {}; }

bool TSistema::SetorDesenvolvimento() const { return marcador(*this, "acessodesenvolvimento.dsm"); }
bool TSistema::TituloOnlineLocalHost() const { return marcador(*this, "titulosonlinelocalhost.dsm"); }
bool TSistema::GetRestauraGrid() const { return marcador(*this, "restauragrid.dsm"); }

bool TSistema::GetVerificaSetorTeste(std::string_view mUsuario) const {
  return mUsuario != "1" && marcador(*this, "acessoteste.dsm");
}

std::string TSistema::SenhaSYSDBA() const {
  return SenhaSYSDBA(
      platform::Settings::load(platform::executableDirectory() + std::string(platform::Settings::kFileName)));
}

std::string TSistema::SenhaSYSDBA(const platform::Settings& settings) const {
  return settings.text(AutenticaSYSDBA() ? platform::setting::kErpAlternativeAdminPassword
                                         : platform::setting::kErpAdminPassword);
}

std::string TSistema::GetVersaoArq() { return KORVO_VERSAO_ARQUIVO; }

std::int64_t TSistema::GetFileSize(std::string_view FileName) {
  const fs::path arquivo(FileName);
  if (arquivo.filename().string().starts_with('.')) return -1;
  std::error_code erro;
  if (!fs::is_regular_file(arquivo, erro)) return -1;
  const auto tamanho = fs::file_size(arquivo, erro);
  return erro ? -1 : static_cast<std::int64_t>(tamanho);
}

std::string TSistema::SerialNum(std::string_view FDrive) {
  const auto id = platform::fileSystemId(FDrive.empty() ? std::string("/") : std::string(FDrive));
  if (!id) return {};
  char texto[9];
  std::snprintf(texto, sizeof texto, "%08X", static_cast<unsigned>(*id));
  return texto;
}

void TSistema::CriarAtalho(std::string_view ANomeArquivo, std::string_view AParametros,
                           std::string_view ADiretorioInicial, std::string_view ANomedoAtalho,
                           std::string_view /*APastaDoAtalho*/) const {
  platform::writeDesktopEntry(arquivoAtalho(ANomedoAtalho), {std::string(ANomedoAtalho), fs::path(ANomeArquivo),
                                                             std::string(AParametros), std::string(ADiretorioInicial)});
}

void TSistema::ApagarAtalho(std::string_view FileName) const {
  std::error_code ignorado;
  fs::remove(arquivoAtalho(FileName), ignorado);
}

void TSistema::AtualizaKorvoBackup() const {
  std::string pastaGeral;
  std::string pastaSistema;
  try {
    const auto programa = programaAtual();
    pastaGeral = programa.pathGeral();
    pastaSistema = programa.pathSistema();
  } catch (const std::exception&) {
    return;  // without its own path the program cannot tell where the copies are
  }
  atualizarPrograma(*this, pastaGeral, pastaSistema, "KorvoBackup.exe");
}

}  // namespace korvo::util
