// SetReceberUpdateGuid and SetReceberRemoveGuid: write or clear the cloud
// identifier of a batch of receivables, all entries in one ERP transaction.
// Every key of an entry is checked before anything is written, and an entry
// that names no receivable without an identifier changes nothing (a batch
// sent again after a lost answer must not fail on the rows it stamped).
#include "documents/receber_update.h"
#include "erp/erp_reads.h"
#include "platform/firebird/query.h"
#include "platform/firebird/transaction.h"
#include "platform/settings.h"
#include "servermethods/integrador_frame.h"

namespace korvo {
namespace {

// Begins the transaction first (a closed connection fails here, before the
// batch is read), then runs `gravar` for every entry of the batch. Any error
// leaves through the guard, which rolls the whole batch back.
template <class Read, class Write>
void writeBatch(platform::firebird::Connection& conexao, const std::string& json, Read read, Write gravar) {
  platform::firebird::Transaction transaction(conexao);
  const auto batch = read(json);
  {
    platform::firebird::Query query(conexao);
    for (const auto& entrada : batch.FItems) gravar(query, entrada);
  }
  transaction.commit();
}

documents::ReceberBatchLimits batchLimits(const platform::Settings& settings) {
  return {.maxJsonDepth = static_cast<std::size_t>(settings.integer(platform::setting::kJsonMaxDepth)),
          .maxEntries = static_cast<std::size_t>(settings.integer(platform::setting::kErpReceberBatchMaxEntries))};
}

}  // namespace

void TIntegrador::SetReceberUpdateGuid(const std::string& Json) {
  executarGravacao("SetReceberUpdateGuid", [&] {
    const auto read = [limits = batchLimits(settings_)](std::string_view json) {
      return documents::TReceberUpdateArray::FromJsonStringParaGravar(json, limits);
    };
    writeBatch(Conexao, Json, read, [](platform::firebird::Query& query, const documents::TReceberUpdate& entrada) {
      erp::writeReceivableGuid(query, {.fil = entrada.FREC_FIL,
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
    const auto read = [limits = batchLimits(settings_)](std::string_view json) {
      return documents::TReceberUpdateArray::FromJsonStringParaRemover(json, limits);
    };
    writeBatch(Conexao, Json, read, [](platform::firebird::Query& query, const documents::TReceberUpdate& entrada) {
      erp::clearReceivableGuid(query, entrada.FREC_GUID);
    });
  });
}

}  // namespace korvo
