/*
 * Calls the methods of a remote DataSnap server class by name, over a connection it borrows. Each
 * public method pairs its own command slot with its published name and passes both to callText or
 * callProvider; Ping has no input and does the same steps itself. These get the command from
 * command(), which builds it on first use, then write the inputs, execute, and read the answer
 * back from a fixed parameter position. Since commands are reused, every input is written again
 * before each execution.
 */
#include "cloud/server_methods_client.h"

#include "platform/error.h"

// The cloud server's published commands and their parameters keep their names:
// they are what the server is asked for by name.
// NOLINTBEGIN(readability-identifier-naming)

namespace korvo::cloud {
namespace {

constexpr std::string_view kCommandType = "DataSnap.ServerMethod";
// The dot belongs to the prefix, so "Ping" becomes "TServerMethods.Ping".
constexpr std::string_view kClassPrefix = "TServerMethods.";

using Direction = TDBXParameterDirection;

// A server method's text result: a wide string, null read as empty.
std::string textOf(const TDBXValue& value, std::string_view method) {
  // Null has to be tested first: it is not a string either, and would otherwise end in the error
  // below.
  if (value.is_null()) return {};
  // A number or an object is refused rather than converted, and the message names the method whose
  // answer it was.
  if (!value.is_string()) throw Error("The answer of TServerMethods." + std::string(method) + " is not text");
  return value.get<std::string>();
}

}  // namespace

TDSAdminClient::TDSAdminClient(TDBXConnection* connection, bool instanceOwner)
    : connection_(connection), instanceOwner_(instanceOwner) {
  // Checked once here, because DBXConnection() dereferences the pointer without a test. The
  // connection must stay alive as long as the proxy makes calls.
  if (connection_ == nullptr) throw Error(std::string(kConnectionCannotBeNil));
}

// This form sets the instance-owner flag, so the DsProvider methods empty the caller's Sender.
// Pass false to the other constructor to keep the object.
TServerMethodsClient::TServerMethodsClient(TDBXConnection* ADBXConnection) : TDSAdminClient(ADBXConnection, true) {}

TServerMethodsClient::TServerMethodsClient(TDBXConnection* ADBXConnection, bool AInstanceOwner)
    : TDSAdminClient(ADBXConnection, AInstanceOwner) {}

// The slots release their commands; the connection is not ours.
TServerMethodsClient::~TServerMethodsClient() = default;

// The method name and layout count only while the slot is empty; afterwards the stored command is
// returned whatever is passed. A slot must therefore stay tied to one method and one parameter
// order.
TDBXCommand& TServerMethodsClient::command(Slot& slot, std::string_view method,
                                           std::vector<TDBXParameterDirection> layout) {
  if (!slot) {
    auto made = DBXConnection().CreateCommand();
    made->CommandType = kCommandType;
    made->Text = std::string(kClassPrefix) + std::string(method);
    // The order of this list gives the indexes used with Parameter(): {In, ReturnValue} puts the
    // argument at 0 and the result at 1.
    made->Prepare(std::move(layout));
    // Stored only once Prepare has returned. If it throws, the new command is released, the slot
    // stays empty and the next call builds it afresh.
    slot = std::move(made);
  }
  return *slot;
}

// One text in, one text out: EchoString("abc") writes "abc" to parameter 0 and returns what the
// server leaves in parameter 1. If the execution throws, the prepared command stays in its slot
// for the next call.
std::string TServerMethodsClient::callText(Slot& slot, std::string_view method, const std::string& value) {
  auto& cmd = command(slot, method, {Direction::In, Direction::ReturnValue});
  cmd.Parameter(0).value = value;
  cmd.ExecuteUpdate();
  return textOf(cmd.Parameter(1).value, method);
}

// Both arguments can change for the caller. sender may come back empty, and ownerData is replaced
// only after a successful execution, so on an error it keeps the value it came with.
void TServerMethodsClient::callProvider(Slot& slot, std::string_view method, std::unique_ptr<TDataSnapObject>& sender,
                                        TDBXValue& ownerData) {
  auto& cmd = command(slot, method, {Direction::In, Direction::InOut});
  if (sender) {
    cmd.Parameter(0).value = TDBXValue{{"type", sender->ClassName()}, {"id", 1}, {"fields", sender->Fields()}};
    // Must come after the line above, which still reads the object. It also comes before the
    // execution, so the caller's pointer is empty even when the server call fails.
    if (InstanceOwner()) sender.reset();
  } else {
    // Written explicitly because the command is reused: parameter 0 could otherwise still hold the
    // object of an earlier call.
    cmd.Parameter(0).value = nullptr;
  }
  cmd.Parameter(1).value = ownerData;
  cmd.ExecuteUpdate();
  ownerData = cmd.Parameter(1).value;
}

// With no input the return value is parameter 0, not 1, which is why this does not go through
// callText.
std::string TServerMethodsClient::Ping() {
  auto& cmd = command(FPingCommand, "Ping", {Direction::ReturnValue});
  cmd.ExecuteUpdate();
  return textOf(cmd.Parameter(0).value, "Ping");
}

void TServerMethodsClient::DsProviderReceberBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender,
                                                             TDBXValue& OwnerData) {
  // Slot and name must belong to the same method, here and in the calls below. The first call
  // fixes the command's text, so a slot shared by two methods would keep calling the first one.
  callProvider(FDsProviderReceberBeforeGetRecordsCommand, "DsProviderReceberBeforeGetRecords", Sender, OwnerData);
}

void TServerMethodsClient::DsProviderColaboradorBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender,
                                                                 TDBXValue& OwnerData) {
  callProvider(FDsProviderColaboradorBeforeGetRecordsCommand, "DsProviderColaboradorBeforeGetRecords", Sender,
               OwnerData);
}

void TServerMethodsClient::DsProviderLanctoCaixaBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender,
                                                                 TDBXValue& OwnerData) {
  callProvider(FDsProviderLanctoCaixaBeforeGetRecordsCommand, "DsProviderLanctoCaixaBeforeGetRecords", Sender,
               OwnerData);
}

void TServerMethodsClient::DsProviderChequeBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender,
                                                            TDBXValue& OwnerData) {
  callProvider(FDsProviderChequeBeforeGetRecordsCommand, "DsProviderChequeBeforeGetRecords", Sender, OwnerData);
}

void TServerMethodsClient::DsProviderLanctoCaixaFilialBeforeGetRecords(std::unique_ptr<TDataSnapObject>& Sender,
                                                                       TDBXValue& OwnerData) {
  callProvider(FDsProviderLanctoCaixaFilialBeforeGetRecordsCommand, "DsProviderLanctoCaixaFilialBeforeGetRecords",
               Sender, OwnerData);
}

// The text methods from here on differ only in slot and published name; callText does the rest.
std::string TServerMethodsClient::EchoString(const std::string& Value) {
  return callText(FEchoStringCommand, "EchoString", Value);
}

std::string TServerMethodsClient::ReverseString(const std::string& Value) {
  return callText(FReverseStringCommand, "ReverseString", Value);
}

std::string TServerMethodsClient::InsertDocument(const std::string& Value) {
  return callText(FInsertDocumentCommand, "InsertDocument", Value);
}

std::string TServerMethodsClient::UpdateDocument(const std::string& Value) {
  return callText(FUpdateDocumentCommand, "UpdateDocument", Value);
}

std::string TServerMethodsClient::UpdateDocumentAjusteLanctoCaixa(const std::string& Value) {
  return callText(FUpdateDocumentAjusteLanctoCaixaCommand, "UpdateDocumentAjusteLanctoCaixa", Value);
}

std::string TServerMethodsClient::FindDocument(const std::string& Value) {
  return callText(FFindDocumentCommand, "FindDocument", Value);
}

std::string TServerMethodsClient::FindDocumentPropriedade(const std::string& Value) {
  return callText(FFindDocumentPropriedadeCommand, "FindDocumentPropriedade", Value);
}

std::string TServerMethodsClient::FindDocumentLactoCaixa(const std::string& Value) {
  return callText(FFindDocumentLactoCaixaCommand, "FindDocumentLactoCaixa", Value);
}

std::string TServerMethodsClient::FindDocumentVenda(const std::string& Value) {
  return callText(FFindDocumentVendaCommand, "FindDocumentVenda", Value);
}

std::string TServerMethodsClient::FindDocumentReceberPagtoLog(const std::string& Value) {
  return callText(FFindDocumentReceberPagtoLogCommand, "FindDocumentReceberPagtoLog", Value);
}

std::string TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo(const std::string& Value) {
  return callText(FFindDocumentCategoriaFinanceiraSaldoCommand, "FindDocumentCategoriaFinanceiraSaldo", Value);
}

std::string TServerMethodsClient::FindDocumentColaboradorEmpresaOcorrencia(const std::string& Value) {
  return callText(FFindDocumentColaboradorEmpresaOcorrenciaCommand, "FindDocumentColaboradorEmpresaOcorrencia", Value);
}

// The name differs from the Find method above only in its first word, but it needs a slot of its
// own: sharing one would run whichever command was prepared first.
std::string TServerMethodsClient::DeleteDocumentColaboradorEmpresaOcorrencia(const std::string& Value) {
  return callText(FDeleteDocumentColaboradorEmpresaOcorrenciaCommand, "DeleteDocumentColaboradorEmpresaOcorrencia",
                  Value);
}

std::string TServerMethodsClient::FindDocumentSaldoCrediarioCliente(const std::string& Value) {
  return callText(FFindDocumentSaldoCrediarioClienteCommand, "FindDocumentSaldoCrediarioCliente", Value);
}

// The argument reaches parameter 0 by position, so its different name here has no effect on the
// call.
std::string TServerMethodsClient::ProcurarRemoverPor(const std::string& ValidacaoSaldo) {
  return callText(FProcurarRemoverPorCommand, "ProcurarRemoverPor", ValidacaoSaldo);
}

std::string TServerMethodsClient::ProcurarRemoverPorManutencao(const std::string& ValidacaoSaldo) {
  return callText(FProcurarRemoverPorManutencaoCommand, "ProcurarRemoverPorManutencao", ValidacaoSaldo);
}

std::string TServerMethodsClient::ProcurarPagamento(const std::string& ValidacaoSaldo) {
  return callText(FProcurarPagamentoCommand, "ProcurarPagamento", ValidacaoSaldo);
}

// The server's verdict is returned as text without being interpreted; a null answer looks the same
// to the caller as an empty one.
std::string TServerMethodsClient::ValidaTitulo(const std::string& Value) {
  return callText(FValidaTituloCommand, "ValidaTitulo", Value);
}

std::string TServerMethodsClient::ValidaTroco(const std::string& Value) {
  return callText(FValidaTrocoCommand, "ValidaTroco", Value);
}

// NOLINTEND(readability-identifier-naming)
}  // namespace korvo::cloud
