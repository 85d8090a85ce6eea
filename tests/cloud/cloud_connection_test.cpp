// The cloud connection and proxy against the stand-in cloud server, over
// both transports: what the server receives, what comes back, and how
// failures of the server or of the network end a call.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "cloud/conexao_datasnap.h"
#include "cloud/server_methods_client.h"
#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"
#include "tests/cloud_server/cloud_test_server.h"
#include "tests/support/error_of.h"
#include "tests/support/raw_server.h"

namespace korvo::cloud {
namespace {

using korvo::testing::CloudScript;
using korvo::testing::CloudTestServer;
using korvo::testing::RawServer;
using namespace std::chrono_literals;

using korvo::testing::errorOf;

class CloudConnectionTest : public ::testing::TestWithParam<CloudTransport> {
 protected:
  CloudConnectionOptions options() const {
    return {.transport = GetParam(),
            .timeout = 5000ms,
            .user = server_.options().user,
            .password = server_.options().password};
  }
  std::uint16_t port() const { return GetParam() == CloudTransport::Rest ? server_.httpPort() : server_.tcpPort(); }
  std::unique_ptr<ConexaoMongoWebService> open(CloudConnectionOptions with) {
    auto connection = std::make_unique<ConexaoMongoWebService>(std::move(with));
    connection->SetParam("HostName", "127.0.0.1");
    connection->SetParam("Port", std::to_string(port()));
    connection->Open();
    return connection;
  }
  std::unique_ptr<ConexaoMongoWebService> open() { return open(options()); }

  CloudTestServer server_;
};

// GoogleTest appends this to the test name, so it must be unique per parameter and made of
// letters, digits or underscores.
std::string transportName(const ::testing::TestParamInfo<CloudTransport>& info) {
  return info.param == CloudTransport::Rest ? "Rest" : "Tcp";
}

TEST_P(CloudConnectionTest, EveryMethodReachesTheServerWithItsParameters) {
  auto connection = open();
  TServerMethodsClient client(connection->DBXConnection());
  using Call = std::string (TServerMethodsClient::*)(const std::string&);
  // Pairs the name the server must record with the client method to call, so a client method that
  // sends another method's name is found. A new method with one string parameter and a string
  // result needs just a row here.
  const std::vector<std::pair<std::string, Call>> methods{
      {"EchoString", &TServerMethodsClient::EchoString},
      {"InsertDocument", &TServerMethodsClient::InsertDocument},
      {"UpdateDocument", &TServerMethodsClient::UpdateDocument},
      {"UpdateDocumentAjusteLanctoCaixa", &TServerMethodsClient::UpdateDocumentAjusteLanctoCaixa},
      {"FindDocument", &TServerMethodsClient::FindDocument},
      {"FindDocumentPropriedade", &TServerMethodsClient::FindDocumentPropriedade},
      {"FindDocumentLactoCaixa", &TServerMethodsClient::FindDocumentLactoCaixa},
      {"FindDocumentVenda", &TServerMethodsClient::FindDocumentVenda},
      {"FindDocumentReceberPagtoLog", &TServerMethodsClient::FindDocumentReceberPagtoLog},
      {"FindDocumentCategoriaFinanceiraSaldo", &TServerMethodsClient::FindDocumentCategoriaFinanceiraSaldo},
      {"FindDocumentColaboradorEmpresaOcorrencia", &TServerMethodsClient::FindDocumentColaboradorEmpresaOcorrencia},
      {"DeleteDocumentColaboradorEmpresaOcorrencia", &TServerMethodsClient::DeleteDocumentColaboradorEmpresaOcorrencia},
      {"FindDocumentSaldoCrediarioCliente", &TServerMethodsClient::FindDocumentSaldoCrediarioCliente},
      {"ProcurarRemoverPor", &TServerMethodsClient::ProcurarRemoverPor},
      {"ProcurarRemoverPorManutencao", &TServerMethodsClient::ProcurarRemoverPorManutencao},
      {"ProcurarPagamento", &TServerMethodsClient::ProcurarPagamento},
      {"ValidaTitulo", &TServerMethodsClient::ValidaTitulo},
      {"ValidaTroco", &TServerMethodsClient::ValidaTroco},
  };
  for (const auto& [name, call] : methods) {
    // The value differs per method, so an answer or a recorded parameter from another call cannot
    // pass as this one's. A method without a script is expected to echo its parameter.
    const auto value = "valor de " + name;
    EXPECT_EQ((client.*call)(value), value) << name;
    const auto calls = server_.callsOf(name);
    // ASSERT rather than EXPECT, because the next line indexes the first call and would read past
    // an empty list.
    ASSERT_EQ(calls.size(), 1u) << name;
    EXPECT_EQ(calls[0].parameters, std::vector<std::string>{value}) << name;
  }
  EXPECT_EQ(client.ReverseString("abc"), "cba");
  EXPECT_EQ(client.Ping(), "Pong");
  EXPECT_EQ(server_.callsOf("Ping").at(0).parameters.size(), 0u);

  // An empty object pointer is expected at the server as the text "null", in its own position
  // ahead of the second parameter, not left out.
  std::unique_ptr<TDataSnapObject> none;
  TDBXValue ownerData = "pacote 1";
  client.DsProviderLanctoCaixaFilialBeforeGetRecords(none, ownerData);
  EXPECT_EQ(ownerData, "pacote 1");
  EXPECT_EQ(server_.callsOf("DsProviderLanctoCaixaFilialBeforeGetRecords").at(0).parameters,
            (std::vector<std::string>{"null", "pacote 1"}));
}

TEST_P(CloudConnectionTest, AFilterArrivesAndItsAnswerReturnsByteForByte) {
  // Mixes what the encoders on the way must escape or keep: quotes, backslashes, an escaped slash,
  // apostrophes and multi-byte UTF-8. The text stops inside the string value of "x", which the
  // loop fills up to at least 102400 bytes and the last append closes.
  std::string filter = R"({"FTipo":"F","FInscricao":"ção/ãé \"aspas\" \\barra\\ 'apóstrofo' /\/","x":")";
  while (filter.size() < 100 * 1024) filter += "Ação ✓ \\/ ";
  filter += "\"}";
  auto connection = open();
  TServerMethodsClient client(connection->DBXConnection());
  EXPECT_EQ(client.FindDocumentCategoriaFinanceiraSaldo(filter), filter);
  // An empty string has to travel as one empty parameter, unlike Ping, which sends none; the last
  // check below tells the two apart.
  EXPECT_EQ(client.FindDocumentSaldoCrediarioCliente(""), "");
  const auto calls = server_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].parameters, std::vector<std::string>{filter});
  EXPECT_EQ(calls[1].parameters, std::vector<std::string>{""});
}

TEST_P(CloudConnectionTest, TheServersErrorMessageComesThroughUnchanged) {
  server_.script("FindDocumentSaldoCrediarioCliente", CloudScript::error("Cliente não encontrado na nuvem"));
  auto connection = open();
  TServerMethodsClient client(connection->DBXConnection());
  // Compares the whole message, so a prefix added by the client or a damaged accent would fail the
  // test.
  EXPECT_EQ(errorOf([&] { client.FindDocumentSaldoCrediarioCliente("{}"); }), "Cliente não encontrado na nuvem");
  // The connection stays usable after a method's error.
  EXPECT_EQ(client.Ping(), "Pong");
}

TEST_P(CloudConnectionTest, AHangingServerEndsTheCallAfterTheTimeOut) {
  // The delay is a hundred times the client's time-out, so the call can only end in time by the
  // client giving up.
  server_.script("FindDocumentCategoriaFinanceiraSaldo", CloudScript::after(30s));
  auto with = options();
  with.timeout = 300ms;
  auto connection = open(with);
  TServerMethodsClient client(connection->DBXConnection());
  const auto message = errorOf([&] { client.FindDocumentCategoriaFinanceiraSaldo("{}"); });
  // Looking for the number in the message shows that the configured 300 ms was applied, and not
  // some default or another kind of failure.
  EXPECT_NE(message.find("no answer within 300 ms"), std::string::npos) << message;
}

TEST_P(CloudConnectionTest, AnOversizedReplyIsAnError) {
  // The reply is twice the limit set below, so it is over the limit whatever the transport adds
  // around it.
  server_.script("FindDocument", CloudScript::answer(std::string(8192, 'x')));
  auto with = options();
  with.maxReplyBytes = 4096;
  auto connection = open(with);
  TServerMethodsClient client(connection->DBXConnection());
  EXPECT_THROW(client.FindDocument("{}"), Error);
}

TEST_P(CloudConnectionTest, WrongCredentialsAreAnError) {
  auto with = options();
  with.password = "errada";
  // Opening and calling are both inside the check, because the test does not fix at which of the
  // two steps the login is refused.
  EXPECT_THROW(
      {
        auto connection = open(with);
        TServerMethodsClient client(connection->DBXConnection());
        client.Ping();
      },
      Error);
}

TEST_P(CloudConnectionTest, CallsAtTheSameTimeEachGetTheirOwnReply) {
  // The delay keeps each call at the server long enough for the others to arrive; calls handled
  // one after another would leave mostAtOnce at 1.
  server_.script("FindDocumentCategoriaFinanceiraSaldo", CloudScript::after(200ms));
  constexpr int kCalls = 8;
  std::array<std::string, kCalls> answers;
  std::vector<std::thread> threads;
  for (int i = 0; i < kCalls; ++i) {
    // The index is captured by value, since the loop changes it while the threads run. Each thread
    // opens its own connection and writes only its own slot of the array, so no lock is needed.
    threads.emplace_back([&, i] {
      try {
        auto connection = open();
        TServerMethodsClient client(connection->DBXConnection());
        answers[static_cast<std::size_t>(i)] =
            client.FindDocumentCategoriaFinanceiraSaldo("filtro " + std::to_string(i));
      } catch (const std::exception& e) {
        // An exception that left the thread function would end the whole test program. Its text is
        // stored as the answer instead, and then shows up in the comparison below.
        answers[static_cast<std::size_t>(i)] = e.what();
      }
    });
  }
  // All threads must be joined before the answers are read, and before the array they write to
  // goes out of scope.
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(answers[static_cast<std::size_t>(i)], "filtro " + std::to_string(i));
  EXPECT_GT(server_.mostAtOnce(), 1);  // they overlapped at the server
}

TEST_P(CloudConnectionTest, OpenMeansTheServerWasReached) {
  std::uint16_t closedPort = 0;
  {
    // Takes a port that was just in use and gives it up at the end of the block, so that nothing
    // is expected to listen there when Open is tried.
    RawServer gone([](RawServer::Socket&) {});
    closedPort = gone.port();
  }
  ConexaoMongoWebService connection(options());
  EXPECT_FALSE(connection.Connected());
  // Before Open there is no DBX connection to hand out, and the same holds again after Close at
  // the end of the test.
  EXPECT_EQ(connection.DBXConnection(), nullptr);
  connection.SetParam("hostname", "127.0.0.1");  // names match without regard to case
  connection.SetParam("PORT", std::to_string(closedPort));
  EXPECT_EQ(connection.Param("Port"), std::to_string(closedPort));
  // The failure has to come from Open itself, not from the first call, and must name the host and
  // port that were tried.
  const auto message = errorOf([&] { connection.Open(); });
  EXPECT_NE(message.find("Cannot connect to 127.0.0.1:" + std::to_string(closedPort)), std::string::npos) << message;
  EXPECT_FALSE(connection.Connected());
  // Building a client on a connection that never opened throws in the constructor, so no method
  // can be called on it.
  EXPECT_EQ(errorOf([&] { TServerMethodsClient client(connection.DBXConnection()); }),
            "Connection cannot be nil.  Make sure the connection has been opened.");

  // The same object is used again: a failed Open must not prevent a later one once the port is
  // corrected.
  connection.SetParam("Port", std::to_string(port()));
  connection.Open();
  EXPECT_TRUE(connection.Connected());
  connection.Close();
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(connection.DBXConnection(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Transports, CloudConnectionTest, ::testing::Values(CloudTransport::Rest, CloudTransport::Tcp),
                         transportName);

// Peers that misbehave below the DataSnap level, for each transport.
struct BrokenPeer {
  // Also becomes part of the test name, so it may hold only letters, digits and underscores, and
  // must be unique in the list.
  const char* name;
  CloudTransport transport;
  // What the peer does with the socket of a connection it has accepted.
  RawServer::Behaviour behaviour;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter in
// messages, in place of a dump of the struct's bytes.
void PrintTo(const BrokenPeer& c, std::ostream* out) { *out << c.name; }

// Reads one byte at a time so that it stops right after the blank line that ends the head. The
// peers call it to wait for a request before they answer or hang up, and ignore the text.
std::string readHttpHead(RawServer::Socket& s) {
  std::string head;
  char c = 0;
  boost::system::error_code ec;
  while (head.find("\r\n\r\n") == std::string::npos && !ec) {
    boost::asio::read(s, boost::asio::buffer(&c, 1), ec);
    head += c;
  }
  return head;
}

// Answers our TCP transport's login, then the next message with `reply` bytes.
RawServer::Behaviour tcpAfterLogin(std::string reply) {
  // The reply is captured by value because the returned function runs after this one has ended.
  return [reply](RawServer::Socket& s) {
    namespace proto = platform::datasnap::tcp_protocol;
    // Message 0 is the login, which gets a proper answer so that the fault lies in the reply to
    // message 1, the method call.
    for (int message = 0; message < 2; ++message) {
      std::array<unsigned char, proto::kLengthBytes> length{};
      boost::system::error_code ec;
      boost::asio::read(s, boost::asio::buffer(length), ec);
      if (ec) return;
      // The payload has to be read in full even though it is not looked at, or the next round
      // would take its bytes for a length.
      std::string payload(proto::decodeLength(length), '\0');
      boost::asio::read(s, boost::asio::buffer(payload), ec);
      if (ec) return;
      // The login answer is framed here but `reply` is sent as it is; callers frame it themselves,
      // which lets them send a broken frame or nothing.
      const auto answer = message == 0 ? proto::frame(proto::connectedReply("S1")) : reply;
      boost::asio::write(s, boost::asio::buffer(answer), ec);
    }
  };
}

// Needs no CloudTestServer, as each parameter brings its own peer.
class CloudBrokenPeerTest : public ::testing::TestWithParam<BrokenPeer> {};

TEST_P(CloudBrokenPeerTest, TheCallFailsWithAnErrorAndNothingWorse) {
  RawServer peer(GetParam().behaviour);
  CloudConnectionOptions options;
  options.transport = GetParam().transport;
  options.timeout = 1000ms;
  // Kept small so that the peers announcing a huge reply go over it.
  options.maxReplyBytes = 4096;
  ConexaoMongoWebService connection(options);
  connection.SetParam("HostName", "127.0.0.1");
  connection.SetParam("Port", std::to_string(peer.port()));
  // Stands outside the EXPECT_THROW, so opening must succeed against every one of these peers and
  // the error has to come from the call.
  connection.Open();
  TServerMethodsClient client(connection.DBXConnection());
  EXPECT_THROW(client.FindDocumentCategoriaFinanceiraSaldo("{}"), Error);
}

// Neither an HTTP answer nor JSON, and not valid UTF-8 because of the 0xff byte; sent bare over
// REST and inside a correct frame over TCP.
const std::string kGarbage = "\x01\xff garbage {not json";

std::string brokenPeerName(const ::testing::TestParamInfo<BrokenPeer>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Peers, CloudBrokenPeerTest,
    ::testing::Values(
        BrokenPeer{"RestGarbage", CloudTransport::Rest,
                   [](RawServer::Socket& s) {
                     readHttpHead(s);
                     boost::asio::write(s, boost::asio::buffer(kGarbage));
                   }},
        BrokenPeer{"RestNotDataSnap", CloudTransport::Rest,
                   [](RawServer::Socket& s) {
                     readHttpHead(s);
                     // Correct HTTP whose seven-byte body is not JSON, so the failure must come
                     // from reading the body and not from the status.
                     boost::asio::write(
                         s, boost::asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<html/>")));
                   }},
        BrokenPeer{"RestResultNotAList", CloudTransport::Rest,
                   [](RawServer::Socket& s) {
                     readHttpHead(s);
                     boost::asio::write(s, boost::asio::buffer(std::string(
                                               "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n{\"result\":42}")));
                   }},
        BrokenPeer{"RestDropped", CloudTransport::Rest, [](RawServer::Socket& s) { readHttpHead(s); }},
        BrokenPeer{"RestHuge", CloudTransport::Rest,
                   [](RawServer::Socket& s) {
                     readHttpHead(s);
                     boost::system::error_code ec;
                     // Announces far more than the limit and sends no body, so the call must fail
                     // without waiting for or storing that much. The error code keeps the write
                     // from throwing if the client has already hung up.
                     boost::asio::write(
                         s, boost::asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n")),
                         ec);
                   }},
        BrokenPeer{"TcpGarbage", CloudTransport::Tcp, tcpAfterLogin(platform::datasnap::tcp_protocol::frame(kGarbage))},
        BrokenPeer{"TcpResultNotAList", CloudTransport::Tcp,
                   tcpAfterLogin(platform::datasnap::tcp_protocol::frame("{\"result\":\"x\"}"))},
        BrokenPeer{"TcpHugeLength", CloudTransport::Tcp, tcpAfterLogin(std::string("\xff\xff\xff\xf0", 4))},
        BrokenPeer{"TcpDropped", CloudTransport::Tcp, tcpAfterLogin("")}),
    brokenPeerName);

TEST(CloudConnectionOptions, ComeFromTheSettings) {
  platform::Settings settings;
  // With nothing set, the result shows the defaults: REST, 15 seconds and no credentials.
  auto options = CloudConnectionOptions::fromSettings(settings);
  EXPECT_EQ(options.transport, CloudTransport::Rest);
  EXPECT_EQ(options.timeout, 15000ms);
  EXPECT_TRUE(options.user.empty());
  EXPECT_TRUE(options.password.empty());
  // Upper case here and lower case further down: the transport's name is accepted in either.
  settings.set(platform::setting::kCloudTransport, "TCP");
  settings.set(platform::setting::kCloudTimeoutMs, "250");
  options = CloudConnectionOptions::fromSettings(settings);
  EXPECT_EQ(options.transport, CloudTransport::Tcp);
  EXPECT_EQ(options.timeout, 250ms);
  settings.set(platform::setting::kCloudTransport, "soap");
  // An unknown transport is accepted by set and refused only when the options are built, unlike
  // the time-out below.
  EXPECT_THROW(CloudConnectionOptions::fromSettings(settings), Error);
  settings.set(platform::setting::kCloudTransport, "rest");
  // The settings refuse a time-out outside its range before anything reads it.
  EXPECT_THROW(settings.set(platform::setting::kCloudTimeoutMs, "0"), Error);
}

TEST(CloudConnection, ABadPortIsAnErrorOfOpen) {
  // Covers an empty text, both ends just outside the valid range (0 and 65536, as the highest port
  // is 65535), digits followed by a letter, and a negative number.
  for (const char* port : {"", "0", "65536", "41000x", "-1"}) {
    ConexaoMongoWebService connection;
    connection.SetParam("Port", port);
    EXPECT_THROW(connection.Open(), Error) << port;
    // A failed Open must leave the connection closed.
    EXPECT_FALSE(connection.Connected());
  }
}

}  // namespace
}  // namespace korvo::cloud
