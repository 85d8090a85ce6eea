/*
 * Tests how service figures are collected and then written as a text page. Histogram and
 * Reachability take events from running code; the histogram's snapshot is what TextExposition
 * turns into bucket, sum and count lines. Process figures come from the system instead, so they
 * are checked by bounds and differences, not by exact values.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/metrics/metrics.h"
#include "platform/metrics/process_figures.h"
#include "platform/metrics/text_exposition.h"

namespace korvo::platform::metrics {
namespace {

using namespace std::chrono_literals;

TEST(Histogram, ADurationCountsInTheFirstBucketThatHoldsItAndInEveryOneAbove) {
  struct Case {
    std::chrono::nanoseconds duration;
    std::size_t firstBucket;  // index into kBounds; kBounds.size(): only +Inf
  };
  // Upper bounds are inclusive: exactly 1ms stays in bucket 0 and one nanosecond more moves to
  // bucket 1. Past 10s no bound holds the value, so index 13 expects zeros throughout while the
  // count is still 1. A negative duration lands in the first bucket.
  const std::vector<Case> cases = {
      {0ns, 0}, {1ms, 0}, {1ms + 1ns, 1}, {7ms, 3}, {1s, 9}, {10s, 12}, {10s + 1ns, 13}, {-5ms, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration.count());
    Histogram histogram;
    histogram.observe(c.duration);
    const auto snapshot = histogram.snapshot();
    for (std::size_t i = 0; i < Histogram::kBounds.size(); ++i) {
      // Buckets are cumulative: a 7ms observation leaves indexes 0 to 2 at zero and puts 1 in
      // index 3 and all above it.
      EXPECT_EQ(snapshot.cumulative[i], i >= c.firstBucket ? 1u : 0u) << "le " << Histogram::kBounds[i];
    }
    EXPECT_EQ(snapshot.count, 1u);
  }
}

TEST(Histogram, ObservationsFromManyThreadsAreAllCounted) {
  Histogram histogram;
  {
    // The jthreads join when this block ends, so the snapshot below is taken after the last
    // observation.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&histogram] {
        for (int i = 0; i < 10'000; ++i) histogram.observe(2ms);
      });
    }
  }
  const auto snapshot = histogram.snapshot();
  EXPECT_EQ(snapshot.count, 40'000u);
  // 40,000 observations of 0.002 s add up to 80 s; the tolerance allows for floating-point
  // rounding.
  EXPECT_NEAR(snapshot.sumSeconds, 80.0, 1e-6);
}

TEST(Reachability, DownWhileTheLastFailureIsNewerThanTheLastSuccess) {
  Reachability reachability;
  EXPECT_EQ(reachability.state(), Reachability::State::unknown);
  EXPECT_EQ(reachability.lastFailureMs(), 0);
  reachability.failed();
  EXPECT_EQ(reachability.state(), Reachability::State::down);
  EXPECT_GT(reachability.lastFailureMs(), 0);
  // Times are kept in milliseconds, so the pause makes sure the success gets a later stamp than
  // the failure.
  std::this_thread::sleep_for(2ms);
  reachability.succeeded();
  EXPECT_EQ(reachability.state(), Reachability::State::up);
}

TEST(TextExposition, EscapesLabelValuesAndHelpTextAsTheFormatSays) {
  TextExposition page;
  page.family("x_total", "counter", "a \\ help\nline");
  // A label value needs its double quote, backslash and line break escaped; a raw line break would
  // split the sample in two.
  page.sample("x_total", std::uint64_t{3}, {{"a", "quote\" back\\ new\nline"}});
  EXPECT_EQ(page.text(),
            "# HELP x_total a \\\\ help\\nline\n"
            "# TYPE x_total counter\n"
            "x_total{a=\"quote\\\" back\\\\ new\\nline\"} 3\n");
}

TEST(TextExposition, AHistogramWritesCumulativeBucketsThenSumAndCount) {
  Histogram histogram;
  // 3ms first counts at le="0.005", and 20s is above the highest bound, so only +Inf reaches 2.
  // The sum is 0.003 + 20 = 20.003.
  histogram.observe(3ms);
  histogram.observe(20s);
  TextExposition page;
  const Label label{"method", "korvo"};
  page.histogram("d_seconds", histogram.snapshot(), &label);
  const auto& text = page.text();
  EXPECT_NE(text.find("d_seconds_bucket{method=\"korvo\",le=\"0.0025\"} 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("d_seconds_bucket{method=\"korvo\",le=\"0.005\"} 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("d_seconds_bucket{method=\"korvo\",le=\"10\"} 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("d_seconds_bucket{method=\"korvo\",le=\"+Inf\"} 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("d_seconds_sum{method=\"korvo\"} 20.003\n"), std::string::npos) << text;
  EXPECT_NE(text.find("d_seconds_count{method=\"korvo\"} 2\n"), std::string::npos) << text;
}

TEST(ProcessFigures, ReadTheKernelsView) {
  const auto resident = residentMemoryBytes();
  ASSERT_TRUE(resident);
  EXPECT_GT(*resident, 1024u * 1024u);
  // The test compares with a starting count because the process already holds descriptors of its
  // own.
  const auto before = openFileDescriptors();
  ASSERT_TRUE(before);
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(openFileDescriptors(), *before + 1);
  std::fclose(file);
}

}  // namespace
}  // namespace korvo::platform::metrics
