// The frame's own paths that need no ERP database: no serving station, and
// an error of the run flag or the station list, which leaves the method.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/settings.h"
#include "servermethods/call_gate.h"
#include "servermethods/integrador.h"

namespace korvo {
namespace {

// The callback from dependencies() holds `this`, so a Registro must stay where it is and outlive
// the integrador that logs through it. The callback stores its own copy of the line's text.
struct Registro {
  std::vector<std::string> linhas;
  TIntegradorDependencias dependencies() {
    TIntegradorDependencias d;
    d.registrar = [this](const IntegradorLine& linha) { linhas.emplace_back(linha.text); };
    return d;
  }
};

// A function-local static lives until the program ends, so a TIntegrador built from the returned
// reference can't be left with a dangling one.
const platform::Settings& defaultSettings() {
  static const platform::Settings value;
  return value;
}

TEST(IntegradorFrame, WithoutAServingStationTheAnswerIsEmptyAndOnlyTheFrameLogs) {
  Registro registro;
  auto dependencies = registro.dependencies();
  dependencies.podeExecutar = [] { return true; };
  // The station has its service flag on but belongs to branch 2. The list is therefore not empty,
  // and it is the frame's own choice that leaves no station to serve.
  core::TModelEstacao outraFilial;
  outraFilial.FWebServiceDodoDodo = "S";
  outraFilial.FFilial = 2;
  dependencies.listarEstacoesAtivas = [outraFilial] { return std::vector{outraFilial}; };
  TIntegrador integrador(defaultSettings(), dependencies);
  EXPECT_EQ(integrador.GetChequeDevolvidoCliente("F", "1"), "");
  EXPECT_EQ(registro.linhas,
            (std::vector<std::string>{"TIntegrador --> GetChequeDevolvidoCliente --> Inicio", "Verifica Execução",
                                      "Inicio conexão", "DodoDodo conectado --> False",
                                      "TIntegrador --> GetChequeDevolvidoCliente --> Fim"}));
}

TEST(IntegradorFrame, AnErrorReadingTheRunFlagOrTheStationsLeavesTheMethodAfterItsLastLines) {
  struct Caso {
    const char* descricao;
    bool flagFalha;
  };
  for (const auto& caso : {Caso{"run flag", true}, Caso{"station list", false}}) {
    SCOPED_TRACE(caso.descricao);
    Registro registro;
    auto dependencies = registro.dependencies();
    dependencies.podeExecutar = [&caso]() -> bool {
      if (caso.flagFalha) throw Error("SERVICO ilegível");
      return true;
    };
    // This throws in both cases. In the run flag case the missing "Inicio conexão" line shows that
    // the flag's error left the method before the list was read.
    dependencies.listarEstacoesAtivas = []() -> std::vector<core::TModelEstacao> { throw Error("ESTACAO ilegível"); };
    TIntegrador integrador(defaultSettings(), dependencies);

    EXPECT_THROW(integrador.GetCadCategoriaFinanceira("F", "1"), Error);
    std::vector<std::string> esperadas = {"TIntegrador --> GetCadCategoriaFinanceira --> Inicio", "Verifica Execução"};
    // The line stands between the two reads: a failing flag gives four lines in all, a failing
    // station list five.
    if (!caso.flagFalha) esperadas.emplace_back("Inicio conexão");
    esperadas.emplace_back("DodoDodo conectado --> False");
    esperadas.emplace_back("TIntegrador --> GetCadCategoriaFinanceira --> Fim");
    EXPECT_EQ(registro.linhas, esperadas);

    // The writes have no end line: only the connect's own lines.
    registro.linhas.clear();
    EXPECT_THROW(integrador.SetReceberRemoveGuid("{}"), Error);
    esperadas = {"Verifica Execução"};
    if (!caso.flagFalha) esperadas.emplace_back("Inicio conexão");
    esperadas.emplace_back("DodoDodo conectado --> False");
    EXPECT_EQ(registro.linhas, esperadas);
  }
}

TEST(CallGate, ADrainWaitsBoundedThenRefusesAndTellsWhetherACallStillRuns) {
  CallGate gate;
  auto pass = gate.enter();
  ASSERT_TRUE(pass);
  EXPECT_EQ(gate.running(), 1U);
  // The pass is still held, so the drain gives up after 20 ms and answers false. The gate stays
  // closed all the same, which is why the next enter() is refused.
  EXPECT_FALSE(gate.drain(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  EXPECT_FALSE(gate.enter());

  // The pass ends on another thread while waitIdle() may already be waiting. Either order passes,
  // and the join comes before `pass` leaves scope.
  std::thread end([&] { pass.reset(); });
  gate.waitIdle();
  end.join();
  EXPECT_EQ(gate.running(), 0U);
  // A deadline of now is enough once nothing runs: the answer is about running calls, not about
  // time waited.
  EXPECT_TRUE(gate.drain(std::chrono::steady_clock::now()));

  gate.open();
  {
    // The inner block gives the pass back before the last drain, whose deadline is an hour away
    // and would otherwise be waited out.
    auto outra = gate.enter();
    EXPECT_TRUE(outra);
  }
  EXPECT_TRUE(gate.drain(std::chrono::steady_clock::now() + std::chrono::hours(1)));
}

TEST(CallGate, WritesBeyondTheirBudgetAreRefusedAtOnceWhileReadsStillEnter) {
  CallGate gate(2);
  auto refusal = CallGate::Refusal::none;
  auto primeira = gate.enter(CallGate::Kind::write, &refusal);
  auto segunda = gate.enter(CallGate::Kind::write, &refusal);
  ASSERT_TRUE(primeira && segunda);
  EXPECT_EQ(refusal, CallGate::Refusal::none);

  EXPECT_FALSE(gate.enter(CallGate::Kind::write, &refusal));
  EXPECT_EQ(refusal, CallGate::Refusal::busy);
  std::vector<CallGate::Pass> leituras;
  for (int i = 0; i < 10; ++i) {
    auto leitura = gate.enter(CallGate::Kind::read, &refusal);
    ASSERT_TRUE(leitura);
    EXPECT_EQ(refusal, CallGate::Refusal::none);
    // Keeping the passes alive is what makes them count: 2 writes and 10 reads give the 12 below.
    leituras.push_back(std::move(*leitura));
  }
  EXPECT_EQ(gate.running(), 12U);

  // A write that ends gives its place back.
  primeira.reset();
  // The pass is a temporary that ends with the statement, so one write place is free again when
  // the gate closes.
  EXPECT_TRUE(gate.enter(CallGate::Kind::write, &refusal));

  // A closed gate says so, for reads and writes alike, whatever the budget.
  EXPECT_FALSE(gate.drain(std::chrono::steady_clock::now()));
  for (auto kind : {CallGate::Kind::read, CallGate::Kind::write}) {
    EXPECT_FALSE(gate.enter(kind, &refusal));
    EXPECT_EQ(refusal, CallGate::Refusal::closed);
  }
}

}  // namespace
}  // namespace korvo
