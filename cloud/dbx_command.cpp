/*
 * Runs a command in two stages: Prepare() fixes the parameter slots, callers fill them through
 * Parameter(), and ExecuteUpdate() passes the inputs to the transport and writes its answers back
 * into the same slots. Values stay there between executions, so an InOut parameter sends its last
 * answer again unless the caller replaces it.
 */
#include "cloud/dbx_command.h"

#include "platform/error.h"

namespace korvo::cloud {

void TDBXCommand::Prepare(std::vector<TDBXParameterDirection> layout) {
  if (CommandType != "DataSnap.ServerMethod") {
    throw Error("Only commands of type DataSnap.ServerMethod are supported");
  }
  std::vector<TDBXParameter> parameters;
  parameters.reserve(layout.size());
  for (const auto direction : layout) parameters.push_back({direction, nullptr});
  prepareOnServer(parameters);
  // Stored only once the transport has accepted the list; if prepareOnServer throws, the earlier
  // parameters and prepared state remain.
  parameters_ = std::move(parameters);
  prepared_ = true;
}

TDBXParameter& TDBXCommand::Parameter(std::size_t ordinal) {
  if (ordinal >= parameters_.size()) {
    throw Error("Parameter " + std::to_string(ordinal) + " of " + Text + " does not exist");
  }
  return parameters_[ordinal];
}

void TDBXCommand::ExecuteUpdate() {
  if (!prepared_) throw Error("Command " + Text + " is not prepared");
  std::vector<TDBXValue> inputs;
  std::size_t outputs = 0;
  for (const auto& parameter : parameters_) {
    if (parameter.direction != TDBXParameterDirection::ReturnValue) inputs.push_back(parameter.value);
    if (parameter.direction != TDBXParameterDirection::In) ++outputs;
  }
  auto values = execute(inputs);
  // Checked before a slot is written, so a wrong count leaves the parameters unchanged. In, InOut,
  // ReturnValue needs 2 values.
  if (values.size() != outputs) {
    throw Error("The server's answer to " + Text + " carries " + std::to_string(values.size()) +
                " value(s) instead of " + std::to_string(outputs));
  }
  std::size_t next = 0;
  for (auto& parameter : parameters_) {
    if (parameter.direction != TDBXParameterDirection::In) parameter.value = std::move(values[next++]);
  }
}

}  // namespace korvo::cloud
