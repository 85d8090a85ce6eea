#include "tests/cloud_server/cloud_test_server.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "documents/categoria_financeira_result.h"
#include "platform/error.h"

namespace korvo::testing {
namespace {

using platform::datasnap::MethodInfo;
using platform::datasnap::MethodResult;

bool isProvider(const std::string& method) { return method.rfind("DsProvider", 0) == 0; }
bool isBalanceQuery(const std::string& method) {
  return method == "FindDocumentCategoriaFinanceiraSaldo" || method == "FindDocumentSaldoCrediarioCliente";
}

platform::Settings serverSettings(const CloudTestServer::Options& options) {
  platform::Settings settings;
  settings.set(platform::setting::kRemoteUser, options.user);
  settings.set(platform::setting::kRemotePassword, options.password);
  settings.set(platform::setting::kRemoteListenAddress, options.listenAddress);
  settings.set(platform::setting::kRemoteTcpPort, std::to_string(options.tcpPort));
  settings.set(platform::setting::kRemoteCallThreads, std::to_string(options.callThreads));
  settings.set(platform::setting::kRemoteStopWaitMs, "2000");
  settings.set(platform::setting::kRemoteMaxBodyBytes, std::to_string(64 * 1024 * 1024));
  settings.set(platform::setting::kRemoteIdleTimeoutMs, std::to_string(options.httpIdleTimeout.count()));
  settings.set(platform::setting::kRemoteTlsCertificate, options.tlsCertificate.string());
  settings.set(platform::setting::kRemoteTlsPrivateKey, options.tlsPrivateKey.string());
  return settings;
}

}  // namespace

// Keeps no state but a reference to the test server, so however many instances are created, they
// share one set of scripts and one call list.
class CloudTestServer::Instance final : public platform::datasnap::ServerInstance {
 public:
  explicit Instance(CloudTestServer& owner) : owner_(owner) {}
  MethodResult invoke(std::size_t method, std::span<const std::string> arguments) override {
    // The index is right only because the constructor registers the methods in the order of
    // methodNames(); at() throws if it is out of range.
    return owner_.answer(methodNames().at(method), {arguments.begin(), arguments.end()});
  }

 private:
  CloudTestServer& owner_;
};

const std::vector<std::string>& CloudTestServer::methodNames() {
  static const std::vector<std::string> names{"DsProviderReceberBeforeGetRecords",
                                              "DsProviderColaboradorBeforeGetRecords",
                                              "DsProviderLanctoCaixaBeforeGetRecords",
                                              "DsProviderChequeBeforeGetRecords",
                                              "DsProviderLanctoCaixaFilialBeforeGetRecords",
                                              "EchoString",
                                              "ReverseString",
                                              "Ping",
                                              "InsertDocument",
                                              "UpdateDocument",
                                              "UpdateDocumentAjusteLanctoCaixa",
                                              "FindDocument",
                                              "FindDocumentPropriedade",
                                              "FindDocumentLactoCaixa",
                                              "FindDocumentVenda",
                                              "FindDocumentReceberPagtoLog",
                                              "FindDocumentCategoriaFinanceiraSaldo",
                                              "FindDocumentColaboradorEmpresaOcorrencia",
                                              "DeleteDocumentColaboradorEmpresaOcorrencia",
                                              "FindDocumentSaldoCrediarioCliente",
                                              "ProcurarRemoverPor",
                                              "ProcurarRemoverPorManutencao",
                                              "ProcurarPagamento",
                                              "ValidaTitulo",
                                              "ValidaTroco"};
  return names;
}

CloudTestServer::CloudTestServer() : CloudTestServer(Options{}) {}

CloudTestServer::CloudTestServer(Options options) : options_(std::move(options)) {
  platform::datasnap::ServerClass serverClass;
  serverClass.name = "TServerMethods";
  for (const auto& name : methodNames()) {
    MethodInfo info;
    info.name = name;
    if (isProvider(name)) {
      info.parameters = {"Sender", "OwnerData"};
    } else if (name == "ProcurarRemoverPor" || name == "ProcurarRemoverPorManutencao" || name == "ProcurarPagamento") {
      info.parameters = {"ValidacaoSaldo"};
    } else if (name != "Ping") {
      info.parameters = {"Value"};
    }
    serverClass.methods.push_back(std::move(info));
  }
  serverClass.createInstance = [this] { return std::make_unique<Instance>(*this); };
  std::vector<platform::datasnap::ServerClass> classes;
  classes.push_back(std::move(serverClass));
  if (!options_.figuresFile.empty()) loadFigures(options_.figuresFile);
  server_ = std::make_unique<platform::datasnap::Server>(serverSettings(options_), std::move(classes));
  server_->setHttpPort(options_.httpPort);
  server_->start();
}

CloudTestServer::~CloudTestServer() {
  {
    // The flag is set under the lock so that a call between its check and its sleep cannot miss
    // the wake-up. This has to come before stop(): a call held for a minute would otherwise still
    // be waiting when the server is told to stop.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  holdEnds_.notify_all();
  server_->stop();
}

void CloudTestServer::script(const std::string& method, CloudScript what) {
  std::lock_guard lock(mutex_);
  scripts_[method] = std::move(what);
  // The new version number is what ends a hold, so scripting the same answer again also releases
  // held calls. Held calls of other methods wake, find their own version unchanged and wait on.
  ++scriptVersions_[method];
  holdEnds_.notify_all();
}

void CloudTestServer::setFigures(const std::string& json) {
  // Parsed before the lock is taken, so a bad document throws and leaves the earlier figures in
  // place. What is stored is the document written out again, which need not match the input byte
  // for byte.
  const auto document = documents::TCategoriaFinSaldoRootClass::FromJsonString(json);
  std::lock_guard lock(mutex_);
  figures_ = document.ToJsonString();
}

void CloudTestServer::loadFigures(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("Cannot read the figures file " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  setFigures(text.str());
}

std::vector<CloudCall> CloudTestServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<CloudCall> CloudTestServer::callsOf(const std::string& method) const {
  std::vector<CloudCall> found;
  // calls() takes the lock itself and returns a copy; this method must not hold mutex_ too, since
  // a std::mutex cannot be locked twice by one thread.
  for (auto& call : calls()) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

int CloudTestServer::inProgress() const {
  std::lock_guard lock(mutex_);
  return inProgress_;
}

int CloudTestServer::mostAtOnce() const {
  std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

std::string CloudTestServer::answer(const std::string& method, const std::vector<std::string>& parameters) {
  CloudScript what;
  std::optional<std::string> figures;
  {
    std::unique_lock lock(mutex_);
    if (options_.recordCalls) calls_.push_back({method, parameters});
    if (auto it = scripts_.find(method); it != scripts_.end()) what = it->second;
    figures = figures_;
    ++inProgress_;
    mostAtOnce_ = std::max(mostAtOnce_, inProgress_);
    if (what.delay.count() > 0) {
      const auto version = scriptVersions_[method];
      holdEnds_.wait_for(lock, what.delay, [&] { return stopped_ || scriptVersions_[method] != version; });
    }
    --inProgress_;
  }
  switch (what.kind) {
    case CloudScript::Kind::Text:
      return what.text;
    case CloudScript::Kind::Error:
      throw Error(what.text);
    case CloudScript::Kind::Default:
      break;
  }
  if (figures && isBalanceQuery(method)) return *figures;
  if (method == "Ping") return "Pong";
  if (method == "ReverseString") return std::string(parameters[0].rbegin(), parameters[0].rend());
  if (isProvider(method)) return parameters[1];
  return parameters.empty() ? std::string() : parameters[0];
}

}  // namespace korvo::testing
