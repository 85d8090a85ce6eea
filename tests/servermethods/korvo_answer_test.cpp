/*
 * Checks the exact status sentence korvoAnswer builds from a given time, so the result never
 * depends on the clock.
 */
#include <gtest/gtest.h>

#include "servermethods/korvo_answer.h"

namespace korvo {
namespace {

TEST(KorvoAnswer, NamesTheServiceAndTheTime) {
  const DateTime at{2023, 12, 14, 15, 57, 3, 0};
  EXPECT_EQ(korvoAnswer(at, "/", ":"), "KorvoDavudizevuRazidiz executando em 14/12/2023 15:57:03");
}

TEST(KorvoAnswer, UsesTheRegionalSeparatorsAndPadsEveryField) {
  // Five one-digit fields: 2 must print as 02.
  const DateTime at{2024, 1, 2, 3, 4, 5, 0};
  EXPECT_EQ(korvoAnswer(at, "-", "."), "KorvoDavudizevuRazidiz executando em 02-01-2024 03.04.05");
}

}  // namespace
}  // namespace korvo
