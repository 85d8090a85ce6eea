#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/file.h"
#include "util/enum_sistema.h"

namespace korvo::util {

// How a log line's timestamp is written: the machine's regional separators.
struct FormatoLog {
  std::string separadorData = "/";
  std::string separadorHora = ":";
};

// The text log of one system of the family, in a file beside its executable.
//
// The file always holds exactly the lines written since the writer was made
// (or since the last size reset), each followed by CR LF:
//   "dd/mm/yyyy hh:mm:ss -> message"
// with the message's control characters escaped (\r, \n, \t, \xHH), so that
// every entry is one line whatever a caller sent, and the message cut to its
// first 254 bytes, never inside a character or an escape. The first line of a writer
// replaces whatever an earlier run left; once the file on disk has grown past
// 1,024,000 bytes the next line starts it afresh.
//
// While the path still names the file this writer last wrote, unchanged, a
// line is appended to it through the descriptor kept open; otherwise (after a failed write, or when someone else
// changed the file) the whole line list is written again. Either way, after each call the file equals the line list.
//
// A write that fails is reported once through the Aviso, and again only
// after a write has succeeded in between.
//
// Registra never raises and may be called from any thread; one lock orders
// the calls, so lines are never interleaved, lost or reordered.
//
// Each call counts once, for the operator's metrics: as written when its own
// write reached the file, as failed otherwise (a failed line that a later
// write carries to the file stays counted as failed).
class TLogKorvo {
 public:
  static constexpr std::uintmax_t kTamanhoMaximo = 1'024'000;
  static constexpr std::size_t kTamanhoMensagem = 254;

  using Formato = FormatoLog;
  using Relogio = std::function<DateTime()>;
  // Told, once per run of failures, that the file cannot be written; by
  // default standard error, which is the journal under systemd.
  using Aviso = std::function<void(std::string_view)>;
  static void avisarNaSaidaDeErros(std::string_view aviso);

  // `diretorio` ends with a path separator; nothing is read or written yet.
  TLogKorvo(std::string diretorio, TEnumSistema sistema, Formato formato = {}, Relogio relogio = DateTime::now,
            Aviso aviso = avisarNaSaidaDeErros);

  void Registra(std::string_view valor) noexcept;

  // The calls of Registra so far, by outcome.
  struct Contagem {
    std::uint64_t gravadas = 0;
    std::uint64_t falhas = 0;
  };
  // Each count is read on its own; the two may be one call apart.
  Contagem contagem() const noexcept;

  const std::filesystem::path& arquivo() const { return arquivo_; }

  // The timestamp text of a line, in the writer's format.
  static std::string carimbo(const DateTime& momento, const Formato& formato);
  // The message as the line shows it: control characters escaped, then its
  // first 254 bytes, never ending inside a UTF-8 sequence or an escape.
  static std::string mensagemDaLinha(std::string_view valor);

 private:
  // Mode of a log file this writer creates.
  static constexpr unsigned kModoArquivo = 0644;

  // Whether the line reached the file.
  bool gravarLinha(std::string_view valor);

  const std::filesystem::path arquivo_;  // directory + file name, nothing in between
  const Formato formato_;
  const Relogio relogio_;
  const Aviso aviso_;

  std::mutex lock_;
  std::string linhas_;  // the line list, each line with its CR LF
  // The file of our last successful write, kept open so that a line costs
  // one look at the path and one write.
  platform::FileDescriptor aberto_;
  // What that file looked like right after the write; empty when it no
  // longer matches the line list.
  std::optional<platform::FileStamp> estado_;
  // Whether the current run of failed writes was already reported.
  bool falhaAvisada_ = false;
  // Outside the lock, so that metrics never wait on a slow disk.
  std::atomic<std::uint64_t> gravadas_ = 0;
  std::atomic<std::uint64_t> falhas_ = 0;
};

}  // namespace korvo::util
