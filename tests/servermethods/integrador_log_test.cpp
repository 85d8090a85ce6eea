// What the journal learns from TIntegrador's log lines: the lines as the
// methods write them, and the texts a caller or a server can put there.
#include "servermethods/integrador_log.h"

#include <gtest/gtest.h>

#include "servermethods/published_methods.h"

namespace korvo {
namespace {

using platform::JournalPriority;

TEST(IntegradorLog, OnlyThePublishedNamesAreMethods) {
  for (const auto name : kIntegradorMethodNames) {
    const std::string copy(name);  // the answer must not point into the caller's text
    const auto published = publishedMethodName(copy);
    ASSERT_TRUE(published) << name;
    EXPECT_EQ(*published, name);
    EXPECT_NE(published->data(), copy.data());
  }
  for (const auto name : {"", "Korvo", "getSaldoCrediarioCliente", "GetSaldoCrediarioCliente ", "GetSaldo",
                          "GetSaldoCrediarioClienteX", "TIntegrador", "Inicio"}) {
    EXPECT_FALSE(publishedMethodName(name)) << name;
  }
}

TEST(IntegradorLog, LinesGiveTheirPriorityAndTheirMethod) {
  struct Case {
    std::string line;
    IntegradorLineFields fields;
  };
  const auto info = JournalPriority::info;
  const auto warning = JournalPriority::warning;
  const auto error = JournalPriority::error;
  const Case cases[] = {
      // A credit call, as the demo writes it.
      {"TIntegrador --> GetChequeDevolvidoCliente --> Inicio", {info, "GetChequeDevolvidoCliente"}},
      {"Verifica Execução", {info, ""}},
      {"Inicio conexão", {info, ""}},
      {"Conexão DodoDodo --> 127.0.0.1/3050:/tmp/korvo-demo.kkZLyj/erp/loja.fdb", {info, ""}},
      {"DodoDodo conectado --> True", {info, ""}},
      {"TIntegrador --> GetChequeDevolvidoCliente --> RootClass.ToJsonString --> Inicio",
       {info, "GetChequeDevolvidoCliente"}},
      {"TIntegrador --> GetChequeDevolvidoCliente --> RootClass.ToJsonString --> Fim",
       {info, "GetChequeDevolvidoCliente"}},
      {"TIntegrador --> GetChequeDevolvidoCliente --> Fim", {info, "GetChequeDevolvidoCliente"}},
      {"TIntegrador --> GetSaldoCategoriaFinanceira --> Conectar Mongo: 127.0.0.1 Porta: 41000",
       {info, "GetSaldoCategoriaFinanceira"}},
      // Failures.
      {"DodoDodo conectado --> False", {warning, ""}},
      {"Conectar Mongo --> Cannot connect to 127.0.0.1:41000: Connection refused", {error, ""}},
      {"Erro --> GetSaldoCrediarioCliente -->'x' is not a valid integer value", {error, "GetSaldoCrediarioCliente"}},
      {"Erro --> GetSaldoCategoriaFinanceiraFilial -->Connection cannot be nil.  Make sure the connection has been "
       "opened.",
       {error, "GetSaldoCategoriaFinanceiraFilial"}},
      {"Erro --> SetReceberUpdateGuid -->The input value is not a valid Object", {error, "SetReceberUpdateGuid"}},
      {"Erro --> SetReceberRemoveGuid -->", {error, "SetReceberRemoveGuid"}},
      // A bare Firebird message has no form to read.
      {"I/O error during \"open\" operation for file \"/dados/loja.fdb\"", {info, ""}},
      // Only the nine names count, spelled exactly; a line cut before its
      // method's arrow names none.
      {"TIntegrador --> GetSaldo --> Inicio", {info, ""}},
      {"TIntegrador --> getchequedevolvidocliente --> Inicio", {info, ""}},
      {"TIntegrador --> GetChequeDevolvidoCliente", {info, ""}},
      {"Erro --> Qualquer -->GetSaldoCrediarioCliente", {error, ""}},
      {"Erro --> <script> -->x", {error, ""}},
      {" TIntegrador --> korvo --> Inicio", {info, ""}},
      {"", {info, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(integradorLineFields(c.line), c.fields) << c.line;
}

TEST(IntegradorLog, TheFramesOwnLinesNameEveryPublishedMethod) {
  for (const auto name : kIntegradorMethodNames) {
    for (const auto step : {"Inicio", "Fim", "RootClass.ToJsonString --> Inicio"}) {
      EXPECT_EQ(integradorLineFields(linhaDoMetodo(name, step)), (IntegradorLineFields{JournalPriority::info, name}))
          << name << " " << step;
    }
    for (const auto message : {"", "falhou", " --> x", "Erro --> korvo -->"}) {
      EXPECT_EQ(integradorLineFields(linhaDeErro(name, message)), (IntegradorLineFields{JournalPriority::error, name}))
          << name << " " << message;
    }
  }
}

}  // namespace
}  // namespace korvo
