// Cached formula values and query-formula arguments, against the obvious alternatives measured in
// the same run: a double as "%.17g" text read back with strtod, and a plain split at every comma.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/base129.h"
#include "common/zvq_args.h"

namespace {

// Cube values as a sheet holds them: prices, totals, ratios.
std::vector<double> Values() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> amount(-1e7, 1e7);
  std::vector<double> values(4096);
  for (double& value : values) value = amount(random);
  return values;
}

void Base129Encode(benchmark::State& state) {
  const std::vector<double> values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = DoubleToBase129(values[i++ % values.size()]);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(Base129Encode);

void BaselineSnprintf17g(benchmark::State& state) {
  const std::vector<double> values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%.17g", values[i++ % values.size()]);
    std::string text(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BaselineSnprintf17g);

void Base129Decode(benchmark::State& state) {
  std::vector<std::string> texts;
  for (double value : Values()) texts.push_back(DoubleToBase129(value));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Base129ToDouble(texts[i++ % texts.size()]));
}
BENCHMARK(Base129Decode);

void BaselineStrtod(benchmark::State& state) {
  std::vector<std::string> texts;
  for (double value : Values()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    texts.emplace_back(buffer);
  }
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(std::strtod(texts[i++ % texts.size()].c_str(), nullptr));
}
BENCHMARK(BaselineStrtod);

const std::string kFormula =
    R"(=ZVQuery(GetWB(), "Great Outdoors Sales", "A! B!C D!E F!GH", "x1 x2 x3 y1 y2", )"
    R"(")" + DoubleToBase129(1234.5) + R"(", "USD"))";

void ParseZVQCachedValue(benchmark::State& state) {
  for (auto _ : state) {
    std::string cached;
    benchmark::DoNotOptimize(ParseZVQ(kFormula, ZVQ_CACHED_VALUE, cached, true));
    benchmark::DoNotOptimize(cached);
  }
}
BENCHMARK(ParseZVQCachedValue);

void ParseZVQAllArguments(benchmark::State& state) {
  std::vector<std::string> args;
  for (auto _ : state) benchmark::DoNotOptimize(ParseZVQ(kFormula, args, true));
}
BENCHMARK(ParseZVQAllArguments);

// The least any reader does: the fifth comma-separated piece, copied, with no grammar at all.
void BaselineSplitAtCommas(benchmark::State& state) {
  for (auto _ : state) {
    std::string_view rest(kFormula);
    rest.remove_prefix(rest.find('(') + 1);
    for (int skip = 0; skip < ZVQ_CACHED_VALUE; ++skip) rest.remove_prefix(rest.find(',') + 1);
    std::string cached(rest.substr(0, rest.find(',')));
    benchmark::DoNotOptimize(cached);
  }
}
BENCHMARK(BaselineSplitAtCommas);

}  // namespace
