// SetReceberUpdateGuid and SetReceberRemoveGuid: write or clear the cloud
// identifier of a batch of receivables, all entries in one ERP transaction.
#include "cloud/receber_update.h"
#include "erp/erp_reads.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "servermethods/integrador_frame.h"

namespace korvo {
namespace {

// Begins the transaction first (a closed connection fails here, before the
// batch is read), then runs `gravar` for every entry of the batch. Any error
// leaves through the guard, which rolls the whole batch back.
template <class Gravar>
void gravarLote(platform::firebird::Connection& conexao, const std::string& json, Gravar gravar) {
  platform::firebird::Transaction transacao(conexao);
  const auto lote = cloud::TReceberUpdateArray::FromJsonStringParaGravar(json);
  {
    platform::firebird::Query consulta(conexao);
    for (const auto& entrada : lote.FItems) gravar(consulta, entrada);
  }
  transacao.commit();
}

}  // namespace

void TIntegrador::SetReceberUpdateGuid(const std::string& Json) {
  executarGravacao("SetReceberUpdateGuid", [&] {
    gravarLote(Conexao, Json, [](platform::firebird::Query& consulta, const cloud::TReceberUpdate& entrada) {
      erp::gravarReceberGuid(consulta, {.fil = entrada.FREC_FIL,
                                        .dta = entrada.FREC_DTA,
                                        .per = entrada.FREC_PER,
                                        .mcx = entrada.FREC_MCX,
                                        .par = entrada.FREC_PAR,
                                        .guid = entrada.FREC_GUID});
    });
  });
}

void TIntegrador::SetReceberRemoveGuid(const std::string& Json) {
  executarGravacao("SetReceberRemoveGuid", [&] {
    gravarLote(Conexao, Json, [](platform::firebird::Query& consulta, const cloud::TReceberUpdate& entrada) {
      erp::removerReceberGuid(consulta, entrada.FREC_GUID);
    });
  });
}

}  // namespace korvo
