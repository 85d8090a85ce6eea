// What the journal learns from TIntegrador's log lines: the lines as the
// methods write them, and the texts a caller or a server can put there.
#include "servermethods/integrador_log.h"

#include <gtest/gtest.h>

#include "servermethods/published_methods.h"

namespace korvo {
namespace {

using platform::JournalPriority;

// A published name must be matched whole and in its exact letter case, and the answer must be a
// view of the constant list, so it stays valid after the text that was asked about is gone.
TEST(IntegradorLog, OnlyThePublishedNamesAreMethods) {
  for (const auto name : kIntegradorMethodNames) {
    const std::string copy(name);  // the answer must not point into the caller's text
    const auto published = publishedMethodName(copy);
    ASSERT_TRUE(published) << name;
    EXPECT_EQ(*published, name);
    EXPECT_NE(published->data(), copy.data());
  }
  // The near misses cover the empty text, another letter case, a trailing space, a prefix shared
  // by real names, a name with one letter too many, and words that occur in log lines without
  // being methods.
  for (const auto name : {"", "Korvo", "getSaldoCrediarioCliente", "GetSaldoCrediarioCliente ", "GetSaldo",
                          "GetSaldoCrediarioClienteX", "TIntegrador", "Inicio"}) {
    EXPECT_FALSE(publishedMethodName(name)) << name;
  }
}

TEST(IntegradorLog, LinesGiveTheirPriorityAndTheirMethod) {
  const auto info = JournalPriority::info;
  const auto warning = JournalPriority::warning;
  const auto error = JournalPriority::error;
  // Each row holds a built line and the text, priority and method expected of it. Priority and
  // method come from the function that builds the line, not from reading its text: the same "Erro
  // --> ..." wording is an error with a method from errorLine, but plain info without one from
  // plainLine. An unpublished name stays in the text while the method field is left empty.
  const IntegradorLine cases[][2] = {
      // A credit call, as the demo writes it.
      {methodLine("GetChequeDevolvidoCliente", "Inicio"),
       {"TIntegrador --> GetChequeDevolvidoCliente --> Inicio", info, "GetChequeDevolvidoCliente"}},
      {plainLine("Verifica Execução"), {"Verifica Execução", info, ""}},
      {plainLine("Inicio conexão"), {"Inicio conexão", info, ""}},
      {plainLine("Conexão DodoDodo --> 127.0.0.1/3050:/tmp/korvo-demo.kkZLyj/erp/loja.fdb"),
       {"Conexão DodoDodo --> 127.0.0.1/3050:/tmp/korvo-demo.kkZLyj/erp/loja.fdb", info, ""}},
      {erpConnectedLine(true), {"DodoDodo conectado --> True", info, ""}},
      {methodLine("GetChequeDevolvidoCliente", "RootClass.ToJsonString --> Inicio"),
       {"TIntegrador --> GetChequeDevolvidoCliente --> RootClass.ToJsonString --> Inicio", info,
        "GetChequeDevolvidoCliente"}},
      {methodLine("GetChequeDevolvidoCliente", "Fim"),
       {"TIntegrador --> GetChequeDevolvidoCliente --> Fim", info, "GetChequeDevolvidoCliente"}},
      {methodLine("GetSaldoCategoriaFinanceira", "Conectar Mongo: 127.0.0.1 Porta: 41000"),
       {"TIntegrador --> GetSaldoCategoriaFinanceira --> Conectar Mongo: 127.0.0.1 Porta: 41000", info,
        "GetSaldoCategoriaFinanceira"}},
      // Failures.
      {erpConnectedLine(false), {"DodoDodo conectado --> False", warning, ""}},
      {connectMongoLine("Cannot connect to 127.0.0.1:41000: Connection refused"),
       {"Conectar Mongo --> Cannot connect to 127.0.0.1:41000: Connection refused", error, ""}},
      {errorLine("GetSaldoCrediarioCliente", "'x' is not a valid integer value"),
       {"Erro --> GetSaldoCrediarioCliente -->'x' is not a valid integer value", error, "GetSaldoCrediarioCliente"}},
      {errorLine("SetReceberRemoveGuid", ""), {"Erro --> SetReceberRemoveGuid -->", error, "SetReceberRemoveGuid"}},
      // A bare Firebird message names no method; the method's "Erro" line follows it.
      {plainLine("I/O error during \"open\" operation for file \"/dados/loja.fdb\""),
       {"I/O error during \"open\" operation for file \"/dados/loja.fdb\"", info, ""}},
      // Only the nine names count, spelled exactly, whatever text a line holds.
      {methodLine("GetSaldo", "Inicio"), {"TIntegrador --> GetSaldo --> Inicio", info, ""}},
      {methodLine("getchequedevolvidocliente", "Inicio"),
       {"TIntegrador --> getchequedevolvidocliente --> Inicio", info, ""}},
      {errorLine("<script>", "x"), {"Erro --> <script> -->x", error, ""}},
      {plainLine("Erro --> GetSaldoCrediarioCliente -->forged"),
       {"Erro --> GetSaldoCrediarioCliente -->forged", info, ""}},
  };
  // The expected text labels a failure, since the rows have no description of their own.
  for (const auto& [line, expected] : cases) EXPECT_EQ(line, expected) << expected.text;
}

TEST(IntegradorLog, TheFramesOwnLinesNameEveryPublishedMethod) {
  for (const auto name : kIntegradorMethodNames) {
    const std::string copy(name);  // the method field must not point into the caller's text
    // The last step contains an arrow itself, which must not disturb the method taken from the
    // first argument.
    for (const auto step : {"Inicio", "Fim", "RootClass.ToJsonString --> Inicio"}) {
      const auto line = methodLine(copy, step);
      EXPECT_EQ(line.priority, JournalPriority::info) << name << " " << step;
      EXPECT_EQ(line.method, name) << name << " " << step;
      // A different address shows that the field refers to the published constant, so a line may
      // outlive the string its method name was passed in.
      EXPECT_NE(line.method.data(), copy.data());
    }
    // An empty message, one with an arrow and one that looks like another error line must all
    // leave the priority at error and the method as given.
    for (const auto message : {"", "falhou", " --> x", "Erro --> korvo -->"}) {
      const auto line = errorLine(copy, message);
      EXPECT_EQ(line.priority, JournalPriority::error) << name << " " << message;
      EXPECT_EQ(line.method, name) << name << " " << message;
    }
  }
}

}  // namespace
}  // namespace korvo
