#pragma once

#include <concepts>
#include <string>

#include "core/model_estacao.h"
#include "platform/firebird/connection.h"

namespace korvo {

// What a method that answers a document brings to TIntegrador's frame: its
// own steps, made on the session's ERP connection after the connect (so they
// own the method's statements), and asked for the answer document of every
// serving station. Its destructor releases the statements, before the frame
// closes the connection.
template <class Steps, class... Arguments>
concept MethodSteps = std::constructible_from<Steps, platform::firebird::Connection&, Arguments...> &&
                      requires(Steps& steps, const core::TModelEstacao& station) {
                        { steps.answer(station).ToJsonString() } -> std::convertible_to<std::string>;
                      };

}  // namespace korvo
