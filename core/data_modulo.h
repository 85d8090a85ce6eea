#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/settings.h"
#include "platform/sqlite.h"
#include "platform/sqlite_query.h"

// The SOAP client is held by pointer: what includes the data module does not
// compile the web service's port and records.
namespace korvo::platform::soap {
class HttpRio;
}
namespace korvo::soap {
class servicowebSoap;
}

namespace korvo::core {

// Receives a notice that needs no answer (the message of a failed migration
// statement). The default writes it to standard error, where the service
// manager's journal keeps it.
using NoticeSink = std::function<void(const std::string& message)>;
void noticeToStandardError(const std::string& message);

// The shared data module: the connection to the local configuration database
// "raviduda.sqlite" and the shared queries the migrations (QryVersao) and the
// data-access classes (QryDAO) run on.
//
// Its owner (the service module, the installation check's tools, a test)
// keeps it for as long as anything may use it and hands it to the
// data-access classes and controllers, which reach the database only through
// it. A shared query serves one operation at a time, so every operation holds bloquear()
// from setting the SQL text until the query is closed or the transaction
// finished; the whole migration run holds it too. The lock is recursive so
// that an operation may call another operation of the store while holding it.
class TFrmDM {
 public:
  static constexpr std::string_view kDatabaseFileName = "raviduda.sqlite";

  explicit TFrmDM(const platform::Settings& settings, NoticeSink notices = noticeToStandardError);
  ~TFrmDM();
  TFrmDM(const TFrmDM&) = delete;
  TFrmDM& operator=(const TFrmDM&) = delete;

  // Opens `database`, creating the file (with the mode of the setting
  // database.file_mode) when it does not exist. A file that is not an SQLite
  // database, or that fails its integrity check, is refused before anything
  // is written to it and left untouched. A file that another program keeps
  // locked for writing past the busy time-out is refused too. Once `parar` is
  // requested, waits for another program's lock give up. Throws korvo::Error
  // with SQLite's message, prefixed with the path.
  void abrir(const std::filesystem::path& database, std::stop_token parar = {});
  // Opens kDatabaseFileName in `directory` (the executable's directory).
  void abrirAoLado(const std::filesystem::path& directory, std::stop_token parar = {});
  void fechar();
  bool conectado() const { return connection_ != nullptr; }

  std::unique_lock<std::recursive_mutex> bloquear() { return std::unique_lock(lock_); }

  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  platform::SqliteDatabase& SQLiteConnection();
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  platform::SqliteQuery& QryVersao();
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  platform::SqliteQuery& QryDAO();

  // The write protocol of every change made through QryDAO: commit a
  // transaction left open, begin one, run `mudanca`, roll back on error and
  // drop the error (the caller is not told), commit. Holds the lock throughout.
  void gravar(const std::function<void(platform::SqliteQuery&)>& mudanca) noexcept;

  // The client of the maker's web service, made at creation (DataModuleCreate)
  // and kept for the module's life. Calls need no lock of the module.
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  platform::soap::HttpRio& RIO() { return *RIO_; }
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  soap::servicowebSoap& WebService() { return *WebService_; }

  const platform::Settings& settings() const { return settings_; }
  void notificar(const std::string& message) const { notices_(message); }

 private:
  // Makes RIO with the time-outs of the settings and binds WebService to the
  // endpoint address setting.
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name
  void DataModuleCreate();
  // Waits once for the write lock of the just-opened database; throws when
  // another program keeps it past the busy time-out.
  void esperarBloqueioDeEscrita(const std::filesystem::path& database);

  platform::Settings settings_;
  NoticeSink notices_;
  std::recursive_mutex lock_;
  std::unique_ptr<platform::SqliteDatabase> connection_;
  std::optional<platform::SqliteQuery> qryVersao_;
  std::optional<platform::SqliteQuery> qryDAO_;
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name (the member behind RIO())
  std::shared_ptr<platform::soap::HttpRio> RIO_;
  // NOLINTNEXTLINE(readability-identifier-naming): the original's name (the member behind WebService())
  std::unique_ptr<soap::servicowebSoap> WebService_;
};

}  // namespace korvo::core
