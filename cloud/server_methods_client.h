#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/dbx_command.h"

// The cloud server's published commands and their parameters keep their names:
// they are what the server is asked for by name.
// NOLINTBEGIN(readability-identifier-naming)

namespace korvo::cloud {

// An object parameter of a server method, as DataSnap's marshaller writes it:
// {"type":<class name>,"id":1,"fields":{...}}.
class TDataSnapObject {
 public:
  virtual ~TDataSnapObject() = default;
  virtual std::string ClassName() const = 0;
  virtual TDBXValue Fields() const = 0;
};

// The administrative part of a DataSnap client proxy: the connection its
// commands are made on (not owned) and the instance-owner flag.
class TDSAdminClient {
 public:
  // Throws korvo::Error "Connection cannot be nil.  Make sure the connection
  // has been opened." when `connection` is null.
  explicit TDSAdminClient(TDBXConnection* connection, bool instanceOwner = true);
  virtual ~TDSAdminClient() = default;
  TDSAdminClient(const TDSAdminClient&) = delete;
  TDSAdminClient& operator=(const TDSAdminClient&) = delete;

  bool InstanceOwner() const { return instanceOwner_; }

 protected:
  TDBXConnection& DBXConnection() { return *connection_; }

 private:
  TDBXConnection* connection_;
  bool instanceOwner_;
};

inline constexpr std::string_view kConnectionCannotBeNil =
    "Connection cannot be nil.  Make sure the connection has been opened.";

// The client proxy of the cloud document server's class TServerMethods: one
// command slot per remote method, each made and prepared on the method's
// first call (type "DataSnap.ServerMethod", text "TServerMethods." + method),
// reused by later calls, and released with the proxy. Errors of the
// connection or of the server pass through unchanged as korvo::Error with
// their message; the proxy neither retries nor logs. One thread per proxy.
class TServerMethodsClient final : public TDSAdminClient {
 public:
  explicit TServerMethodsClient(TDBXConnection* ADBXConnection);
  TServerMethodsClient(TDBXConnection* ADBXConnection, bool AInstanceOwner);
  ~TServerMethodsClient() override;

  // Parameter 0 carries Sender in DataSnap's object form (null when Sender is
  // empty); with the instance-owner flag set the proxy releases Sender once
  // written. OwnerData goes out as parameter 1 and is replaced by the value
  // the server leaves in it.
  void DsProviderReceberBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender, TDBXValue& OwnerData);
  void DsProviderColaboradorBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender, TDBXValue& OwnerData);
  void DsProviderLanctoCaixaBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender, TDBXValue& OwnerData);
  void DsProviderChequeBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender, TDBXValue& OwnerData);
  void DsProviderLanctoCaixaFilialBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender, TDBXValue& OwnerData);

  std::string EchoString(const std::string& Value);
  std::string ReverseString(const std::string& Value);
  std::string Ping();
  std::string InsertDocument(const std::string& Value);
  std::string UpdateDocument(const std::string& Value);
  std::string UpdateDocumentAjusteLanctoCaixa(const std::string& Value);
  std::string FindDocument(const std::string& Value);
  std::string FindDocumentPropriedade(const std::string& Value);
  std::string FindDocumentLactoCaixa(const std::string& Value);
  std::string FindDocumentVenda(const std::string& Value);
  std::string FindDocumentReceberPagtoLog(const std::string& Value);
  std::string FindDocumentCategoriaFinanceiraSaldo(const std::string& Value);
  std::string FindDocumentColaboradorEmpresaOcorrencia(const std::string& Value);
  std::string DeleteDocumentColaboradorEmpresaOcorrencia(const std::string& Value);
  std::string FindDocumentSaldoCrediarioCliente(const std::string& Value);
  std::string ProcurarRemoverPor(const std::string& ValidacaoSaldo);
  std::string ProcurarRemoverPorManutencao(const std::string& ValidacaoSaldo);
  std::string ProcurarPagamento(const std::string& ValidacaoSaldo);
  std::string ValidaTitulo(const std::string& Value);
  std::string ValidaTroco(const std::string& Value);

 private:
  using Slot = std::unique_ptr<TDBXCommand>;

  TDBXCommand& command(Slot& slot, std::string_view method, std::vector<TDBXParameterDirection> layout);
  std::string callText(Slot& slot, std::string_view method, const std::string& value);
  void callProvider(Slot& slot, std::string_view method, std::unique_ptr<TDataSnapObject>& sender,
                    TDBXValue& ownerData);

  Slot FDsProviderReceberBeforeGetRecordsCommand;
  Slot FDsProviderColaboradorBeforeGetRecordsCommand;
  Slot FDsProviderLanctoCaixaBeforeGetRecordsCommand;
  Slot FDsProviderChequeBeforeGetRecordsCommand;
  Slot FDsProviderLanctoCaixaFilialBeforeGetRecordsCommand;
  Slot FEchoStringCommand;
  Slot FReverseStringCommand;
  Slot FPingCommand;
  Slot FInsertDocumentCommand;
  Slot FUpdateDocumentCommand;
  Slot FUpdateDocumentAjusteLanctoCaixaCommand;
  Slot FFindDocumentCommand;
  Slot FFindDocumentPropriedadeCommand;
  Slot FFindDocumentLactoCaixaCommand;
  Slot FFindDocumentVendaCommand;
  Slot FFindDocumentReceberPagtoLogCommand;
  Slot FFindDocumentCategoriaFinanceiraSaldoCommand;
  Slot FFindDocumentColaboradorEmpresaOcorrenciaCommand;
  Slot FDeleteDocumentColaboradorEmpresaOcorrenciaCommand;
  Slot FFindDocumentSaldoCrediarioClienteCommand;
  Slot FProcurarRemoverPorCommand;
  Slot FProcurarRemoverPorManutencaoCommand;
  Slot FProcurarPagamentoCommand;
  Slot FValidaTituloCommand;
  Slot FValidaTrocoCommand;
};

// NOLINTEND(readability-identifier-naming)
}  // namespace korvo::cloud
