#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvo::cloud {

// A DataSnap parameter value. Text travels as a JSON string; an object
// parameter as the JSON object its marshaller wrote; null as null.
using TDBXValue = nlohmann::json;

enum class TDBXParameterDirection { In, InOut, ReturnValue };

struct TDBXParameter {
  TDBXParameterDirection direction = TDBXParameterDirection::In;
  TDBXValue value;
};

// One server-method command on a DataSnap connection: command type, text
// "Class.Method", and its parameters addressed by ordinal.
//
// Prepare() fixes the parameter list (in the method's declaration order,
// return value last) for the transport at hand; ExecuteUpdate() sends the In
// and InOut values in that order and stores the server's answer into the
// InOut and ReturnValue parameters, in that order. Failures are korvo::Error
// carrying the server's or the transport's message. Used by one thread.
class TDBXCommand {
 public:
  virtual ~TDBXCommand() = default;

  // The command API the cloud client was generated against keeps its names.
  // NOLINTBEGIN(readability-identifier-naming)
  std::string CommandType;
  std::string Text;

  // `layout` is the parameter list the caller was generated for.
  void Prepare(std::vector<TDBXParameterDirection> layout);
  bool IsPrepared() const { return prepared_; }

  TDBXParameter& Parameter(std::size_t ordinal);
  std::size_t ParameterCount() const { return parameters_.size(); }

  void ExecuteUpdate();
  // NOLINTEND(readability-identifier-naming)

 protected:
  // What preparing costs on this transport (it may ask the server).
  virtual void prepareOnServer(const std::vector<TDBXParameter>& parameters) = 0;
  // Sends the input values and answers the server's output values.
  virtual std::vector<TDBXValue> execute(const std::vector<TDBXValue>& inputs) = 0;

 private:
  std::vector<TDBXParameter> parameters_;
  bool prepared_ = false;
};

// The open DataSnap connection that commands are made on. Owned by the
// connection component (ConexaoMongoWebService), which outlives every command
// it makes.
class TDBXConnection {
 public:
  virtual ~TDBXConnection() = default;
  // The command API's name.
  // NOLINTBEGIN(readability-identifier-naming)
  virtual std::unique_ptr<TDBXCommand> CreateCommand() = 0;
  // NOLINTEND(readability-identifier-naming)
  // Ends what the connection holds on the server, when the transport keeps
  // anything there; errors are dropped, and the answer is false when the
  // server could not be reached for it. Called once, before the connection's
  // network client goes away.
  virtual bool close() noexcept { return true; }
};

}  // namespace korvo::cloud
