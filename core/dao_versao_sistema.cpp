/*
 * Builds and upgrades the local configuration database through 18 numbered steps, each a list of
 * SQL statements followed by a row in VERSAO. The highest number in VERSAO is the only record of
 * progress: atualizarBancoDados compares it with its loop counter to decide which step runs next.
 * Statements go through executarSQL, which turns an SQL failure into a notice, so a step goes on
 * to its version row even when one of its statements failed. The whole run holds the data module's
 * recursive lock, which the inner calls take again.
 */
#include "core/dao_versao_sistema.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "core/data_modulo.h"
#include "platform/sqlite_literal.h"

namespace korvo::core {
namespace {

// A text in single quotes with inner single quotes doubled.
std::string literal(std::string_view text) { return platform::sqliteLiteral(text); }

// The ERP password default of ESTACAO.SENHA goes in as a bare word, as the
// family's programs write it; a value that is not a plain word, or that is a
// keyword (NULL, TRUE, ...), would change the statement, so it goes in as a
// literal, which SQLite stores as the same text default.
std::string defaultWord(std::string_view value) {
  // An empty value or one that starts with a digit cannot stand as a bare word, so it is ruled out
  // before the characters are checked.
  bool plain = !value.empty() && !(value.front() >= '0' && value.front() <= '9');
  for (char c : value) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  }
  // SQLite takes a bare identifier after DEFAULT as text. For example abc stays abc, while a value
  // with a space such as a b becomes 'a b', 1abc becomes '1abc' and the keyword SELECT becomes
  // 'SELECT'.
  if (plain && !sqlite3_keyword_check(value.data(), static_cast<int>(value.size()))) return std::string(value);
  return literal(value);
}

// `closing` carries the rest of the statement, starting with the comma: "KORVO_IP" with
// ",300000);" ends in VALUES ('KORVO_IP',300000);
std::string timerRow(std::string_view name, std::string_view closing) {
  return "INSERT OR REPLACE INTO TEMPORIZADOR (DESCRICAO,TEMPO) VALUES (" + literal(name) + std::string(closing);
}

// One entry of the chain. `closing` follows the step number in the VERSAO insert, so it must start
// with a comma and end with the closing parenthesis and semicolon.
struct Step {
  std::vector<std::string> statements;
  std::string closing;  // of the version row
};

// The position gives the number: index 0 is step 1 and index 17 is step 18, so a new step goes at
// the end and kVersaoFinal rises with it. Existing databases have already passed the earlier
// entries and do not run them again, apart from step 1. Order counts within a step too: on a new
// table step 10 gives BACKUP_SERVICE_HORARIO the CODIGO 7, the row that step 12 deletes.
std::vector<Step> buildSteps(const platform::Settings& settings) {
  const auto& erpPassword = settings.text(platform::setting::kErpAdminPassword);
  // Used in an UPDATE expression, where a bare word would be read as a column name, so step 13
  // always quotes it with literal.
  const auto& cloudHost = settings.text(platform::setting::kMigrationCloudHost);
  return {
      // 1
      {{"CREATE TABLE IF NOT EXISTS VERSAO (         VERSAO INTEGER PRIMARY KEY NOT NULL,        DESCRICAO TEXT,       "
        " DATA DATETIME NOT NULL DEFAULT (DATETIME('NOW','LOCALTIME')) );"},
       ",'Tabela VERSAO');"},
      // 2
      {{"CREATE TABLE  IF NOT EXISTS  ESTACAO (   CONTRATO  NVARCHAR(8) NOT NULL,   FILIAL  INTEGER NOT NULL  DEFAULT "
        "1,   PLATAFORMA  INTEGER NOT NULL DEFAULT 0,   ARQ_FDB VARCHAR(500),   DIR_BKP VARCHAR(500),   DIR_NVM "
        "VARCHAR(500),   SITUACAO  CHAR(1) NOT NULL DEFAULT A,   DIVISAO INTEGER NOT NULL DEFAULT 4,   MAC  "
        "VARCHAR(20) NOT NULL,   MAQUINA VARCHAR(50) NOT NULL,   IPLOCAL VARCHAR(15) NOT NULL,   USUARIO VARCHAR(20) "
        "NOT NULL DEFAULT SYSDBA,   SENHA VARCHAR(30) NOT NULL DEFAULT " +
        defaultWord(erpPassword) +
        ",   PORTA  INTEGER NOT NULL DEFAULT 3050,   CONSTRAINT PK_ESTACAO_1 PRIMARY KEY (CONTRATO, "
        "FILIAL,PLATAFORMA)); "},
       ",'Tabela ESTACAO');"},
      // 3
      {{"CREATE TABLE  IF NOT EXISTS  ARQUIVO (   CODIGO  INTEGER NOT NULL CONSTRAINT PK_ARQUIVO_1 PRIMARY KEY  "
        "AUTOINCREMENT,   CONTRATO  NVARCHAR(8) NOT NULL,   FILIAL INTEGER NOT NULL DEFAULT 0,   PLATAFORMA INTEGER "
        "NOT NULL DEFAULT 0,   NOME TEXT NOT NULL,   SINCRONIZADO CHAR(1) NOT NULL DEFAULT N,   DIVIDIDO     CHAR(1) "
        "NOT NULL DEFAULT N,   CONSTRAINT FK_ESTACAO_1 FOREIGN KEY (CONTRATO,FILIAL,PLATAFORMA) REFERENCES ESTACAO "
        "(CONTRATO,FILIAL,PLATAFORMA) ); "},
       ",'Tabela ARQUIVO');"},
      // 4
      {{"CREATE TABLE  IF NOT EXISTS  ARQUIVO_PARTES (   CODIGO  INTEGER NOT NULL CONSTRAINT PK_ARQUIVO_PARTES_1 "
        "PRIMARY KEY  AUTOINCREMENT,   ARQUIVO INTEGER NOT NULL,   NOME TEXT NOT NULL,   CONSTRAINT "
        "FK_ARQUIVO_PARTES_1 FOREIGN KEY (ARQUIVO) REFERENCES ARQUIVO (CODIGO)     ); "},
       ",'Tabela ARQUIVO_PARTES');"},
      // 5
      {{"CREATE TABLE  IF NOT EXISTS SERVICO (   CODIGO  INTEGER NOT NULL CONSTRAINT PK_SERVICO_1 PRIMARY KEY,   "
        "SISTEMA VARCHAR(100),   SERVICO   CHAR(1) NOT NULL DEFAULT N,   EXECUTAR  CHAR(1) NOT NULL DEFAULT S,   "
        "ATUALIZAR CHAR(1) NOT NULL DEFAULT N,   MONITORAR CHAR(1) NOT NULL DEFAULT N,   VERSAO INTEGER NOT NULL "
        "DEFAULT 1800101 ); "},
       ",'Tabela SERVICO');"},
      // 6
      {{"CREATE TABLE  IF NOT EXISTS HORARIO (   CODIGO  INTEGER NOT NULL CONSTRAINT PK_HORARIO_1 PRIMARY KEY,   "
        "CONTRATO   NVARCHAR(8) NOT NULL,   FILIAL     INTEGER     NOT NULL DEFAULT 0,   PLATAFORMA INTEGER     NOT "
        "NULL DEFAULT 1,   SEGUNDA    CHAR(1)     NOT NULL DEFAULT N,   TERCA      CHAR(1)     NOT NULL DEFAULT N,   "
        "QUARTA     CHAR(1)     NOT NULL DEFAULT N,   QUINTA     CHAR(1)     NOT NULL DEFAULT N,   SEXTA      CHAR(1)  "
        "   NOT NULL DEFAULT N,   SABADO     CHAR(1)     NOT NULL DEFAULT N,   DOMINGO    CHAR(1)     NOT NULL DEFAULT "
        "N,   HORA       VARCHAR(5)  NOT NULL DEFAULT '08:00',    CONSTRAINT FK_HORARIO_1 FOREIGN KEY "
        "(CONTRATO,FILIAL,PLATAFORMA) REFERENCES ESTACAO (CONTRATO,FILIAL,PLATAFORMA) ); "},
       ",'Tabela HORARIO');"},
      // 7
      {{" CREATE TABLE IF NOT EXISTS HORARIO_EXECUCAO (  CODIGO INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   CONTRATO "
        "NVARCHAR(8) NOT NULL,   FILIAL INTEGER NOT NULL DEFAULT 1,   PLATAFORMA INTEGER NOT NULL DEFAULT 0,   SISTEMA "
        "TEXT,   AGENDADO_EM DATETIME NOT NULL DEFAULT (DATETIME ('NOW', 'LOCALTIME')),  FOREIGN KEY( CONTRATO ,   "
        "FILIAL ,  PLATAFORMA ) REFERENCES  ESTACAO ( CONTRATO ,  FILIAL ,  PLATAFORMA )); "},
       ",'Tabela HORARIO_EXECUCAO');"},
      // 8
      {{" ALTER TABLE ESTACAO ADD BUSINESS CHAR(1) NOT NULL DEFAULT N; "}, ",'Add campo BUSINESS na tabela ESTACAO');"},
      // 9
      {{" ALTER TABLE ESTACAO ADD FINANCEIRO CHAR(1) NOT NULL DEFAULT N; ",
        " ALTER TABLE ESTACAO ADD KORVO_IP CHAR(1) NOT NULL DEFAULT S; ",
        " ALTER TABLE ESTACAO ADD DATASNAP_SERVER VARCHAR(100); ",
        " ALTER TABLE ESTACAO ADD DATASNAP_PORTA INTEGER NOT NULL DEFAULT 211; ",
        " ALTER TABLE ESTACAO ADD RESERVA_HD INTEGER NOT NULL DEFAULT 10; ",
        " ALTER TABLE ESTACAO ADD EXCLUIR_APOS INTEGER NOT NULL DEFAULT 7; "},
       ",'Add campo FINANCEIRO,DATASNAP_SERVER,DATASNAP_PORTA,KORVO_IP,RESERVA_HD,EXCLUIR_APOS na tabela ESTACAO ');"},
      // 10
      {{" CREATE TABLE IF NOT EXISTS TEMPORIZADOR (  CODIGO INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   DESCRICAO "
        "VARCHAR(100),   TEMPO INT64 NOT NULL DEFAULT 60000 ); ",
        timerRow("BUSINESS_SERVICE", ",60000);"), timerRow("CHEQUE_RECEBER_SERVICE", ",60000);"),
        timerRow("ECOMMERCE_SERVICE", ",60000);"), timerRow("RAVIDUDA_SERVICE", ",60000);"),
        timerRow("KORVO_IP", ",300000);"), timerRow("RAVIDUDA", ",10000);"),
        timerRow("BACKUP_SERVICE_HORARIO", ",60000);"), timerRow("BACKUP_SERVICE_BACKUP", ",160000);"),
        timerRow("BACKUP_SERVICE_DIVISAO", ",120000);"), timerRow("BACKUP_SERVICE_TRANSMISSAO", ",90000);")},
       ",'Tabela TEMPORIZADOR');"},
      // 11
      {{" ALTER TABLE ESTACAO ADD REPRESENTANTE CHAR(1) NOT NULL DEFAULT N; ",
        " ALTER TABLE ESTACAO ADD SERVER_REPRESENTANTE VARCHAR(100) DEFAULT LOCALHOST; ",
        " ALTER TABLE ESTACAO ADD PORTA_REPRESENTANTE INTEGER NOT NULL DEFAULT 45900; "},
       ",'Add campo REPRESENTANTE,SERVER_REPRESENTANTE,PORTA_REPRESENTANTE na tabela ESTACAO ');"},
      // 12
      {{" DELETE FROM TEMPORIZADOR WHERE CODIGO = 7; ", timerRow("BACKUP_SERVICE_REINICIAR", ",10800000);"),
        " ALTER TABLE SERVICO ADD SITUACAO CHAR(1) NOT NULL DEFAULT A; "},
       ",'Add campo SITUACAO na tabela SERVICO ');"},
      // 13
      {{"UPDATE ESTACAO SET DATASNAP_SERVER = " + literal(cloudHost) + "; "},
       ",'update caminho chequereceber na tabela estacao ');"},
      // 14
      {{"UPDATE ESTACAO SET KORVO_IP = 'N' where FILIAL > 1; ",
        " ALTER TABLE ESTACAO ADD AZURE_DIAS  INTEGER NOT NULL DEFAULT 15; ",
        " ALTER TABLE ESTACAO ADD AZURE_TOTAL INTEGER NOT NULL DEFAULT 15; "},
       ",'update korvo_ip desabilitando filial na tabela estacao ');"},
      // 15
      {{timerRow("BACKUP_SERVICE_MANUTENCAO_AZURE", ",3600000);")}, ",'add tempo para manutencao azure');"},
      // 16
      {{timerRow("INTEGRADOR_SERVICE", ",90000);")}, ",'add tempo para korvo integrador ');"},
      // 17
      {{" ALTER TABLE ESTACAO ADD WEBDODODODO CHAR(1) NOT NULL DEFAULT N; ",
        " ALTER TABLE ESTACAO ADD SERVER_WEBDODODODO VARCHAR(100) DEFAULT LOCALHOST; ",
        " ALTER TABLE ESTACAO ADD PORTA_WEBDODODODO INTEGER NOT NULL DEFAULT 46000; "},
       ",'campos novos WEBDODODODO,SERVER_WEBDODODODO,PORTA_WEBDODODODO  tabela estacao ');"},
      // 18
      {{" ALTER TABLE ESTACAO ADD ECOMMERCE CHAR(1) NOT NULL DEFAULT N; "},
       ",'campos novos ECOMMERCE tabela estacao ');"},
  };
}

}  // namespace

// The version row comes last, so a run cut off midway leaves the old version and the next run
// repeats the step. For step 8 the row statement ends in VALUES (8,'Add campo BUSINESS na tabela
// ESTACAO');
void TDAOVersao::executarPasso(int numero, const std::vector<std::string>& statements, const std::string& closing) {
  for (const auto& statement : statements) executarSQL(statement);
  executarSQL("INSERT OR REPLACE INTO VERSAO (VERSAO,DESCRICAO) VALUES (" + std::to_string(numero) + closing);
}

void TDAOVersao::atualizarBancoDados(int versaoAlvo) {
  auto guard = dm_.bloquear();
  const auto steps = buildSteps(dm_.settings());
  // Runs on every call, whatever `versaoAlvo` is, because versaoAtual needs the table VERSAO. On
  // an existing database it creates nothing and rewrites row 1, which leaves the maximum
  // unchanged.
  executarPasso(1, steps[0].statements, steps[0].closing);
  // The upper bound keeps the index inside the list: a target of 18 or more ends at n = 17, which
  // runs step 18, and a target of 1 skips the loop.
  for (int n = 1; n < std::min(versaoAlvo, kVersaoFinal); ++n) {
    const auto& step = steps[static_cast<std::size_t>(n)];
    // Read again on each pass, since the step just run may have raised it. A database at version 8
    // passes n = 1 to 7 untouched, runs step 9 at n = 8, then reads 9 and goes on with step 10.
    if (versaoAtual() == n) executarPasso(n + 1, step.statements, step.closing);
  }
}

int TDAOVersao::versaoAtual() {
  auto guard = dm_.bloquear();
  return versaoAtual(dm_.QryVersao());
}

// max without GROUP BY yields one row even for an empty table, so there is a row to read in that
// case too. A missing table makes the query fail, and that error is not caught here.
int TDAOVersao::versaoAtual(platform::SqliteQuery& query) {
  query.setSql("select max(versao) as versao from versao");
  query.open();
  const auto versao = query.integer("VERSAO");
  query.close();
  return static_cast<int>(versao);
}

void TDAOVersao::executarSQL(const std::string& sql) {
  auto guard = dm_.bloquear();
  // Fetched outside the try: with the connection closed, QryVersao throws to the caller instead of
  // producing a notice. Only setting and executing the SQL is covered by the catch.
  auto& query = dm_.QryVersao();
  try {
    query.setSql(sql);
    query.execute();
  } catch (const std::exception& error) {
    dm_.notificar(std::string(errorMessage(error)));
  }
}

}  // namespace korvo::core
