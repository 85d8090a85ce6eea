/*
 * Publishes TIntegrador to the remote-method server from one table, whose rows hold both the
 * published metadata and the function that runs each call. integradorServerClass copies the
 * metadata out in table order and installs a creator that wraps a fresh object in an
 * IntegradorInstance. A call then comes back as an index into the same table, is admitted by the
 * gate, run, and recorded in the figures. The gate and the figures are shared by the instances,
 * while each instance owns its TIntegrador.
 */
#include "servermethods/integrador_class.h"

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/error.h"

namespace korvo {
namespace {

using Arguments = std::span<const std::string>;
using platform::datasnap::MethodResult;

// One row per remote method, in the published order. Only these rows are
// reachable from outside.
struct RemoteMethod {
  std::string_view name;
  std::array<std::string_view, 3> parameters{};
  // Must cover every index the row's `call` reads: invoke compares the argument count with this
  // number, and the lambda then indexes the span without a check of its own.
  std::size_t parameterCount = 0;
  bool returnsText = true;  // false for a procedure
  bool mayBlock = true;     // false only for methods that answer from memory
  bool writes = false;      // changes the ERP database (the call gate's write budget)
  MethodResult (*call)(TIntegrador&, Arguments) = nullptr;
};

// A row's position is its method number, used by invoke and by the figures, so moving a row means
// moving its name in kIntegradorMethodNames too.
constexpr std::array<RemoteMethod, 9> kMethods{{
    {.name = "korvo", .mayBlock = false, .call = [](TIntegrador& o, Arguments) -> MethodResult { return o.korvo(); }},
    {.name = "mongo", .call = [](TIntegrador& o, Arguments) -> MethodResult { return o.mongo(); }},
    {.name = "SetReceberUpdateGuid",
     .parameters = {"Json"},
     .parameterCount = 1,
     .returnsText = false,
     .writes = true,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult {
       o.SetReceberUpdateGuid(a[0]);
       // A procedure has no text to give back, so the empty result goes with returnsText = false.
       return std::nullopt;
     }},
    {.name = "SetReceberRemoveGuid",
     .parameters = {"Json"},
     .parameterCount = 1,
     .returnsText = false,
     .writes = true,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult {
       o.SetReceberRemoveGuid(a[0]);
       return std::nullopt;
     }},
    {.name = "GetSaldoCrediarioCliente",
     .parameters = {"Tipo", "Inscricao", "Filial"},
     .parameterCount = 3,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult { return o.GetSaldoCrediarioCliente(a[0], a[1], a[2]); }},
    {.name = "GetSaldoCategoriaFinanceira",
     .parameters = {"Tipo", "Inscricao", "Filial"},
     .parameterCount = 3,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult {
       return o.GetSaldoCategoriaFinanceira(a[0], a[1], a[2]);
     }},
    {.name = "GetCadCategoriaFinanceira",
     .parameters = {"Tipo", "Inscricao"},
     .parameterCount = 2,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult { return o.GetCadCategoriaFinanceira(a[0], a[1]); }},
    {.name = "GetSaldoCategoriaFinanceiraFilial",
     .parameters = {"Tipo", "Inscricao", "Filial"},
     .parameterCount = 3,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult {
       return o.GetSaldoCategoriaFinanceiraFilial(a[0], a[1], a[2]);
     }},
    {.name = "GetChequeDevolvidoCliente",
     .parameters = {"Tipo", "Inscricao"},
     .parameterCount = 2,
     .call = [](TIntegrador& o, Arguments a) -> MethodResult { return o.GetChequeDevolvidoCliente(a[0], a[1]); }},
}};

// The operator's figures count each method under the name it is published by.
constexpr bool namesMatchTheFigures() {
  for (std::size_t i = 0; i < kMethods.size(); ++i) {
    if (kMethods[i].name != kIntegradorMethodNames[i]) return false;
  }
  // Catches a list of names longer than the table; a shorter one makes the loop read past its end,
  // which constant evaluation rejects.
  return kMethods.size() == kIntegradorMethodNames.size();
}
static_assert(namesMatchTheFigures());

class IntegradorInstance final : public platform::datasnap::ServerInstance {
 public:
  IntegradorInstance(std::unique_ptr<TIntegrador> object, std::shared_ptr<CallGate> gate,
                     std::shared_ptr<CallFigures> figures)
      : object_(std::move(object)), gate_(std::move(gate)), figures_(std::move(figures)) {}

  // An unknown index throws from at(), and a wrong argument count throws next. Both happen before
  // the clock and the gate, so such calls are not recorded and take no place among the running
  // ones.
  MethodResult invoke(std::size_t method, Arguments arguments) override {
    const auto& row = kMethods.at(method);
    if (arguments.size() != row.parameterCount) {
      throw Error("TIntegrador." + std::string(row.name) + " called with a wrong number of parameters");
    }
    // Started before the gate is asked, so the recorded time includes admission, and a refused
    // call has a duration too.
    const auto started = std::chrono::steady_clock::now();
    const auto record = [&](CallOutcome outcome) {
      if (figures_) figures_->recordCall(method, outcome, std::chrono::steady_clock::now() - started);
    };
    auto refusal = CallGate::Refusal::none;
    // The pass lives until invoke returns or throws, which keeps the call counted as running for
    // its whole length. Without a gate it is empty as well, so emptiness means refusal only when
    // gate_ is set.
    const auto pass = gate_ ? gate_->enter(row.writes ? CallGate::Kind::write : CallGate::Kind::read, &refusal)
                            : std::optional<CallGate::Pass>();
    if (gate_ && !pass) {
      record(CallOutcome::refused);
      throw Error(std::string(refusal == CallGate::Refusal::busy ? kTooManyWrites : kServiceStopping));
    }
    // executarMetodo and executarGravacao catch errors of their work and return normally, so a
    // change in this counter is what reveals them here. With 4 before and 5 after, the call is
    // recorded as emptyAfterError, even if an earlier station's answer is still returned. mongo
    // turns its exceptions into text without counting them, so it is recorded as answered.
    const auto errorsBefore = object_->errorsLogged();
    MethodResult result;
    try {
      result = row.call(*object_, arguments);
    } catch (...) {
      // Reached by errors the methods let through, such as a failing station list in conectarERP;
      // the rethrow passes the same exception on to the server.
      record(CallOutcome::error);
      throw;
    }
    record(object_->errorsLogged() != errorsBefore ? CallOutcome::emptyAfterError : CallOutcome::answered);
    return result;
  }

 private:
  std::unique_ptr<TIntegrador> object_;
  std::shared_ptr<CallGate> gate_;
  std::shared_ptr<CallFigures> figures_;
};

}  // namespace

platform::datasnap::ServerClass integradorServerClass(TIntegradorFactory factory, std::shared_ptr<CallGate> gate,
                                                      std::shared_ptr<CallFigures> figures) {
  platform::datasnap::ServerClass serverClass;
  serverClass.name = "TIntegrador";
  for (const auto& row : kMethods) {
    platform::datasnap::MethodInfo info;
    info.name = row.name;
    for (std::size_t i = 0; i < row.parameterCount; ++i) info.parameters.emplace_back(row.parameters[i]);
    info.returnsText = row.returnsText;
    info.mayBlock = row.mayBlock;
    serverClass.methods.push_back(std::move(info));
  }
  serverClass.createInstance = [factory = std::move(factory), gate = std::move(gate),
                                figures = std::move(figures)]() -> std::unique_ptr<platform::datasnap::ServerInstance> {
    auto object = factory();
    // Checked once here because invoke dereferences the object without testing it.
    if (!object) throw Error("The TIntegrador factory made no object");
    return std::make_unique<IntegradorInstance>(std::move(object), gate, figures);
  };
  return serverClass;
}

}  // namespace korvo
