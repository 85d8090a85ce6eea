// The client proxy over a recording DataSnap connection: which commands it
// makes, when it prepares them, and what goes into and out of their
// parameters.
#include <gtest/gtest.h>

#include "cloud/server_methods_client.h"
#include "platform/error.h"

namespace korvo::cloud {
namespace {

// The journal sits in the connection, so its counts can still be read after a proxy has gone.
// Commands write here through a reference, down to their destructor, so a connection must be
// declared before the proxy that uses it.
struct Journal {
  int commandsMade = 0;
  int commandsAlive = 0;
  std::vector<std::string> prepared;  // "type|text|parameter count"
  std::vector<std::pair<std::string, std::vector<TDBXValue>>> executed;
  std::vector<TDBXValue> nextAnswer;  // empty: echo the inputs' last value as text
  std::string failWith;
};

// Overrides the two hooks of TDBXCommand, one for preparing and one for executing, and only
// records what reaches them. Construction and destruction move commandsAlive up and down, which
// makes a command's lifetime visible to a test.
class RecordingCommand final : public TDBXCommand {
 public:
  explicit RecordingCommand(Journal& journal) : journal_(journal) { ++journal_.commandsAlive; }
  ~RecordingCommand() override { --journal_.commandsAlive; }

 protected:
  void prepareOnServer(const std::vector<TDBXParameter>& parameters) override {
    journal_.prepared.push_back(CommandType + "|" + Text + "|" + std::to_string(parameters.size()));
  }
  std::vector<TDBXValue> execute(const std::vector<TDBXValue>& inputs) override {
    // Recorded before the failure check, so a call that ends in an error is listed too.
    journal_.executed.emplace_back(Text, inputs);
    if (!journal_.failWith.empty()) throw Error(journal_.failWith);
    // Stays set after use, so later calls get the same answer until a test replaces it.
    if (!journal_.nextAnswer.empty()) return journal_.nextAnswer;
    // dump() writes JSON, so a text input comes back in quotes: input x to T.M gives T.M:"x", and
    // a call without inputs gives T.M:-.
    return {TDBXValue(Text + ":" + (inputs.empty() ? std::string("-") : inputs.back().dump()))};
  }

 private:
  Journal& journal_;
};

class RecordingConnection final : public TDBXConnection {
 public:
  std::unique_ptr<TDBXCommand> CreateCommand() override {
    ++journal.commandsMade;
    return std::make_unique<RecordingCommand>(journal);
  }
  Journal journal;
};

// Counts itself in and out through the caller's int, so a test can see whether the proxy destroyed
// the object it was given.
struct Customer final : TDataSnapObject {
  explicit Customer(int* alive) : alive_(alive) { ++*alive_; }
  ~Customer() override { --*alive_; }
  std::string ClassName() const override { return "uCliente.TCliente"; }
  TDBXValue Fields() const override { return {{"FNome", "José"}}; }
  int* alive_;
};

TEST(ServerMethodsProxy, WithoutAnOpenConnectionItCannotBeMade) {
  // The ownership flag makes no difference to the check; both values must give the same message.
  for (const bool owner : {true, false}) {
    try {
      TServerMethodsClient client(nullptr, owner);
      FAIL() << "made over no connection";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Connection cannot be nil.  Make sure the connection has been opened.");
    }
  }
  EXPECT_THROW(TServerMethodsClient client(nullptr), Error);
}

TEST(ServerMethodsProxy, ACommandIsPreparedOnceAndExecutedOnEveryCall) {
  RecordingConnection connection;
  {
    TServerMethodsClient client(&connection);
    // The input {"a":1} is a text, not an object, so the echo shows it quoted, with its inner
    // quotes escaped.
    EXPECT_EQ(client.FindDocumentCategoriaFinanceiraSaldo("{\"a\":1}"),
              "TServerMethods.FindDocumentCategoriaFinanceiraSaldo:\"{\\\"a\\\":1}\"");
    client.FindDocumentCategoriaFinanceiraSaldo("second");
    EXPECT_EQ(connection.journal.commandsMade, 1);
    // Two calls, one entry. The count of 2 is one input plus the return value, as executed[1]
    // holds a single input.
    EXPECT_EQ(connection.journal.prepared,
              std::vector<std::string>{"DataSnap.ServerMethod|TServerMethods.FindDocumentCategoriaFinanceiraSaldo|2"});
    ASSERT_EQ(connection.journal.executed.size(), 2u);
    EXPECT_EQ(connection.journal.executed[1].second, std::vector<TDBXValue>{"second"});
    EXPECT_EQ(connection.journal.commandsAlive, 1);
  }
  EXPECT_EQ(connection.journal.commandsAlive, 0);  // released with the proxy
}

TEST(ServerMethodsProxy, TwoMethodsMakeTwoCommands) {
  RecordingConnection connection;
  TServerMethodsClient client(&connection);
  client.FindDocumentCategoriaFinanceiraSaldo("x");
  client.FindDocumentSaldoCrediarioCliente("y");
  // A repeat call of the second method; it must reuse that method's command, so the totals below
  // stay at two.
  client.FindDocumentSaldoCrediarioCliente("z");
  EXPECT_EQ(connection.journal.commandsMade, 2);
  EXPECT_EQ(connection.journal.prepared,
            (std::vector<std::string>{"DataSnap.ServerMethod|TServerMethods.FindDocumentCategoriaFinanceiraSaldo|2",
                                      "DataSnap.ServerMethod|TServerMethods.FindDocumentSaldoCrediarioCliente|2"}));
}

TEST(ServerMethodsProxy, AnUnusedProxyMakesAndReleasesNothing) {
  RecordingConnection connection;
  { TServerMethodsClient client(&connection, false); }
  EXPECT_EQ(connection.journal.commandsMade, 0);
  EXPECT_TRUE(connection.journal.executed.empty());
}

TEST(ServerMethodsProxy, PingSendsNoArgumentAndAnswersParameterZero) {
  RecordingConnection connection;
  TServerMethodsClient client(&connection);
  connection.journal.nextAnswer = {"Pong"};
  EXPECT_EQ(client.Ping(), "Pong");
  // The one parameter is the return value, which is why the answer sits at index zero here and no
  // input is sent.
  EXPECT_EQ(connection.journal.prepared, std::vector<std::string>{"DataSnap.ServerMethod|TServerMethods.Ping|1"});
  ASSERT_EQ(connection.journal.executed.size(), 1u);
  EXPECT_TRUE(connection.journal.executed[0].second.empty());
}

TEST(ServerMethodsProxy, AnEmptyTextIsSentAsAnEmptyString) {
  RecordingConnection connection;
  TServerMethodsClient client(&connection);
  client.FindDocumentSaldoCrediarioCliente("");
  EXPECT_EQ(connection.journal.executed.at(0).second, std::vector<TDBXValue>{""});
}

TEST(ServerMethodsProxy, TheServersErrorPassesUnchanged) {
  RecordingConnection connection;
  TServerMethodsClient client(&connection);
  connection.journal.failWith = "Documento não encontrado: \"x\"";
  try {
    client.FindDocument("x");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Documento não encontrado: \"x\"");
  }
}

TEST(ServerMethodsProxy, AnAnswerThatIsNotTextIsAnError) {
  RecordingConnection connection;
  TServerMethodsClient client(&connection);
  connection.journal.nextAnswer = {TDBXValue{{"a", 1}}};
  EXPECT_THROW(client.EchoString("x"), Error);
  connection.journal.nextAnswer = {"a", "b"};  // one value too many
  EXPECT_THROW(client.EchoString("x"), Error);
}

TEST(ServerMethodsProxy, ProviderMethodsWriteSenderAndCopyOwnerDataBack) {
  RecordingConnection connection;
  int alive = 0;
  {
    TServerMethodsClient owner(&connection);
    std::unique_ptr<TDataSnapObject> sender = std::make_unique<Customer>(&alive);
    TDBXValue ownerData = "in";
    connection.journal.nextAnswer = {"out"};
    owner.DsProviderReceberBeforeGetRecords(sender, ownerData);
    EXPECT_EQ(ownerData, "out");
    EXPECT_EQ(sender, nullptr);  // released once written
    EXPECT_EQ(alive, 0);
    // Sender and OwnerData are both inputs, and the prepared count is 2 as well, so there is no
    // separate return value: the one value answered lands in ownerData.
    const auto& sent = connection.journal.executed.at(0).second;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (TDBXValue{{"type", "uCliente.TCliente"}, {"id", 1}, {"fields", {{"FNome", "José"}}}}));
    EXPECT_EQ(sent[1], "in");
    EXPECT_EQ(connection.journal.prepared.at(0),
              "DataSnap.ServerMethod|TServerMethods.DsProviderReceberBeforeGetRecords|2");
  }
  {
    // The journal still holds the first block's call, so the check below looks at back() and not
    // at index 0.
    TServerMethodsClient keeper(&connection, false);
    std::unique_ptr<TDataSnapObject> sender = std::make_unique<Customer>(&alive);
    TDBXValue ownerData = 7;
    // A null answer must overwrite the 7, not be taken as no change.
    connection.journal.nextAnswer = {nullptr};
    keeper.DsProviderChequeBeforeGetRecords(sender, ownerData);
    EXPECT_NE(sender, nullptr);  // not the proxy's to release
    EXPECT_TRUE(ownerData.is_null());
    std::unique_ptr<TDataSnapObject> none;
    keeper.DsProviderChequeBeforeGetRecords(none, ownerData);
    // An empty pointer still fills its place in the inputs, as null, so OwnerData keeps index 1.
    EXPECT_TRUE(connection.journal.executed.back().second.at(0).is_null());
  }
}

}  // namespace
}  // namespace korvo::cloud
