#include "core/data_modulo.h"

#include <sqlite3.h>

#include <iostream>

#include "platform/error.h"
#include "platform/soap/http_rio.h"
#include "soap/servicoweb.h"

namespace korvo::core {

void noticeToStandardError(const std::string& message) { std::cerr << message << std::endl; }

TFrmDM::TFrmDM(const platform::Settings& settings, NoticeSink notices)
    : settings_(settings), notices_(std::move(notices)) {
  DataModuleCreate();
}

void TFrmDM::DataModuleCreate() {
  using std::chrono::milliseconds;
  RIO_ = std::make_shared<platform::soap::HttpRio>();
  RIO_->setSendTimeout(milliseconds(settings_.integer(platform::setting::kWebServiceSendTimeoutMs)));
  RIO_->setReceiveTimeout(milliseconds(settings_.integer(platform::setting::kWebServiceReceiveTimeoutMs)));
  RIO_->setConnectTimeout(milliseconds(settings_.integer(platform::setting::kWebServiceConnectTimeoutMs)));
  RIO_->setMaxResponseBytes(
      static_cast<std::size_t>(settings_.integer(platform::setting::kWebServiceMaxResponseBytes)));
  WebService_ = soap::GetPortaServicoweb(false, "", RIO_, settings_);
}

TFrmDM::~TFrmDM() = default;

void TFrmDM::abrir(const std::filesystem::path& database, std::stop_token parar) {
  auto guard = bloquear();
  fechar();
  try {
    platform::SqliteDatabase::Options options;
    options.busyTimeoutMilliseconds = static_cast<int>(settings_.integer(platform::setting::kDatabaseBusyTimeout));
    options.integrityCheckTimeout =
        std::chrono::milliseconds(settings_.integer(platform::setting::kDatabaseCheckTimeout));
    options.newFileMode = settings_.fileMode(platform::setting::kDatabaseFileMode);
    options.stop = std::move(parar);
    connection_ = std::make_unique<platform::SqliteDatabase>(database, options);
  } catch (const platform::SqliteError& error) {
    throw platform::SqliteError(error.code(), database.string() + ": " + error.what());
  }
  esperarBloqueioDeEscrita(database);
  qryVersao_.emplace(*connection_);
  qryDAO_.emplace(*connection_);
}

void TFrmDM::esperarBloqueioDeEscrita(const std::filesystem::path& database) {
  // The start writes the service's version and runs the migrations next, and
  // those writes drop their errors. A sibling program that holds the file
  // locked past the busy time-out would leave the start half done without a
  // word, so the open waits for the write lock once, as long as any statement
  // would, and refuses the start when it stays taken. Other refusals (a
  // read-only file) are left to the writes, as before.
  try {
    connection_->execute("BEGIN IMMEDIATE;");
    connection_->execute("ROLLBACK;");
  } catch (const platform::SqliteError& error) {
    const int code = error.code() & 0xFF;
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED) return;
    connection_.reset();
    throw platform::SqliteError(
        error.code(), database.string() + ": another program holds the database locked for more than " +
                          std::to_string(settings_.integer(platform::setting::kDatabaseBusyTimeout)) + " ms (" +
                          error.what() + "); the start is refused and nothing was written");
  }
}

void TFrmDM::abrirAoLado(const std::filesystem::path& directory, std::stop_token parar) {
  abrir(directory / kDatabaseFileName, std::move(parar));
}

void TFrmDM::fechar() {
  auto guard = bloquear();
  qryVersao_.reset();
  qryDAO_.reset();
  connection_.reset();
}

void TFrmDM::gravar(const std::function<void(platform::SqliteQuery&)>& mudanca) noexcept {
  try {
    auto guard = bloquear();
    auto& conexao = SQLiteConnection();
    // A transaction someone left open is finished as it stood, not mixed
    // into this change.
    if (conexao.inTransaction()) conexao.execute("COMMIT;");
    platform::SqliteTransaction transaction(conexao);
    try {
      mudanca(QryDAO());
    } catch (const std::exception&) {
      return;  // the guard rolls the change back
    }
    transaction.commit();
  } catch (const std::exception&) {
    // Writes of the configuration store never report their failures.
  }
}

platform::SqliteDatabase& TFrmDM::SQLiteConnection() {
  if (!connection_) throw Error("A conexão com o banco de dados de configuração está fechada");
  return *connection_;
}

platform::SqliteQuery& TFrmDM::QryVersao() {
  if (!qryVersao_) throw Error("A conexão com o banco de dados de configuração está fechada");
  return *qryVersao_;
}

platform::SqliteQuery& TFrmDM::QryDAO() {
  if (!qryDAO_) throw Error("A conexão com o banco de dados de configuração está fechada");
  return *qryDAO_;
}

}  // namespace korvo::core
