#include "servermethods/integrador.h"
#include "servermethods/korvo_answer.h"

namespace korvo {

// Tells a caller the service is alive: no log line, no connection.
std::string TIntegrador::korvo() {
  return korvoAnswer(DateTime::now(), settings_.text(platform::setting::kDateSeparator),
                     settings_.text(platform::setting::kTimeSeparator));
}

}  // namespace korvo
