/*
 * Builds the text korvo answers with: a fixed opening, then the moment formatted with the caller's
 * separators.
 */
#include "servermethods/korvo_answer.h"

namespace korvo {

std::string korvoAnswer(const DateTime& at, std::string_view dateSeparator, std::string_view timeSeparator) {
  std::string answer = "KorvoDavudizevuRazidiz executando em ";
  answer += dayMonthYearTimeText(at, dateSeparator, timeSeparator);
  return answer;
}

}  // namespace korvo
