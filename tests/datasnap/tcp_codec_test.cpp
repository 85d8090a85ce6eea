/*
 * Checks the wire format shared by client and server without opening a socket. Messages are built
 * by the codec and parsed back, while replies are compared with exact JSON text, so a change in
 * member order or spacing fails here. The malformed and deeply nested inputs show that parsing
 * ends in an error and does not hand back a half-filled message.
 */
#include <gtest/gtest.h>

#include "platform/datasnap/tcp_codec.h"
#include "platform/error.h"

namespace korvo::platform::datasnap::tcp_protocol {
namespace {

TEST(TcpCodec, LengthIsFourBytesBigEndian) {
  // The value has four different bytes, so a swapped order shows: 0x01020304 must become 1, 2, 3,
  // 4.
  const auto bytes = encodeLength(0x01020304U);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(decodeLength(bytes), 0x01020304U);
  const auto framed = frame("{}");
  // The explicit size 6 keeps the leading zero bytes; built from the literal alone, the string
  // would end at the first of them.
  EXPECT_EQ(framed, std::string("\0\0\0\2{}", 6));
}

TEST(TcpCodec, ClientMessagesRoundTrip) {
  auto connect = std::get<ConnectMessage>(parseClientMessage(connectMessage("korvo", "p\"w")));
  EXPECT_EQ(connect.user, "korvo");
  EXPECT_EQ(connect.password, "p\"w");
  auto prepare = std::get<PrepareMessage>(parseClientMessage(prepareMessage("TIntegrador.korvo")));
  EXPECT_EQ(prepare.text, "TIntegrador.korvo");
  auto execute = std::get<ExecuteMessage>(parseClientMessage(executeMessage("T.M", {"a", "", "ã"})));
  EXPECT_EQ(execute.text, "T.M");
  EXPECT_EQ(execute.parameters, (std::vector<std::string>{"a", "", "ã"}));
}

TEST(TcpCodec, MalformedMessagesAreErrors) {
  // Besides broken JSON, the list has wrong member types, an unknown command, two commands in one
  // message and a byte that is not UTF-8.
  for (const char* payload :
       {"", "[]", "{}", "not json", R"({"connect":{}})", R"({"connect":{"DSAuthenticationUser":1}})",
        R"({"execute":{"text":"T.M","parameters":[1]}})", R"({"execute":{"text":"T.M","parameters":"a"}})",
        R"({"prepare":{"commandType":"DataSnap.Table","text":"T"}})", R"({"unknown":{}})",
        R"({"connect":{},"prepare":{}})", "{\"prepare\":{\"text\":\"\xff\"}}"}) {
    EXPECT_THROW(parseClientMessage(payload), Error) << payload;
  }
}

TEST(TcpCodec, RepliesCarryResultsAndErrors) {
  EXPECT_EQ(resultReply(std::string("x")), R"({"result":["x"]})");
  EXPECT_EQ(resultReply(std::nullopt), R"({"result":[]})");
  auto error = parseReply(errorReply("boom"));
  EXPECT_TRUE(error.isError);
  EXPECT_EQ(error.error, "boom");
  // The final true marks a method that returns a value, which adds the "return" entry after the
  // inputs A and B.
  MethodInfo method{"M", {"A", "B"}, true};
  EXPECT_EQ(parametersReply(method),
            R"({"result":[{"direction":"in","name":"A","type":"string"},{"direction":"in","name":"B","type":"string"},)"
            R"({"direction":"return","name":"ReturnValue","type":"string"}]})");
}

TEST(TcpCodec, MethodTextNeedsClassAndMethod) {
  EXPECT_EQ(splitMethodText("T.M").second, "M");
  for (const char* text : {"TM", ".M", "T.", ""}) EXPECT_THROW(splitMethodText(text), Error) << text;
}

}  // namespace
}  // namespace korvo::platform::datasnap::tcp_protocol

namespace korvo::platform::datasnap::tcp_protocol {
namespace {

TEST(TcpCodec, MessagesAndRepliesDeeperThanTheLimitAreRefusedWhileParsing) {
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // The surrounding object counts as a level: 64 arrays make 65 and are refused, while the 63
  // arrays in the last check make 64 and pass.
  EXPECT_THROW(parseClientMessage(R"({"execute":)" + nested(64) + "}"), JsonTooDeep);
  EXPECT_THROW(parseClientMessage(R"({"execute":)" + nested(100'000) + "}"), JsonTooDeep);
  // The command object, its inner object and the parameter array are three levels, so a limit of 3
  // accepts a normal call and a limit of 2 does not.
  EXPECT_THROW(parseClientMessage(R"({"execute":{"text":"T.M","parameters":[[]]}})", 2), JsonTooDeep);
  EXPECT_NO_THROW(parseClientMessage(R"({"execute":{"text":"T.M","parameters":["a"]}})", 3));
  EXPECT_THROW(parseReply(R"({"result":)" + nested(100'000) + "}"), JsonTooDeep);
  EXPECT_EQ(parseReply(R"({"result":)" + nested(63) + "}").result, nested(63));
}

}  // namespace
}  // namespace korvo::platform::datasnap::tcp_protocol
