// Case ids chosen to collide: the two hash tables that hold the case ids of an outside file, the
// engine's check of ids that came before (CaseIdSet) and the comparison's cases waiting for their
// partner (WaitingCases), fed with ordinary ids and with ids built to collide under the fixed
// hashes those tables used before they were keyed. The ids are built by running the old hashes
// backwards: every id lands in the same slot of any table up to 2^32 slots, so that a table with
// a fixed hash probes past every id before it (quadratic: 300,000 such ids took 82 s in the engine
// and 513 s in the comparison). Target: both kinds of ids take the same time per id.
//
//   build/bin/hash_flood_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_id_set.h"
#include "report/compare/compare_match.h"

namespace korval {
namespace {

// The inverse of an odd multiplier modulo 2^64 (Newton's iteration).
constexpr std::uint64_t Inverse(std::uint64_t m) {
  std::uint64_t x = m;
  for (int i = 0; i < 6; ++i) x *= 2 - m * x;
  return x;
}

std::uint64_t Load(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// A word may stand in a case id when it holds none of the bytes that end a field or a line.
bool FitsInId(std::uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    const unsigned char b = static_cast<unsigned char>(word >> (8 * i));
    if (b == 0 || b == '|' || b == '\r' || b == '\n' || b == ' ') return false;
  }
  return true;
}

std::string Id(std::uint64_t first, std::uint64_t second) {
  std::string id(16, '\0');
  std::memcpy(id.data(), &first, 8);
  std::memcpy(id.data() + 8, &second, 8);
  return id;
}

// A first word of printable digits, a different one for each `n`.
std::uint64_t FirstWord(std::uint64_t n) {
  char text[8];
  for (int i = 7; i >= 0; --i, n /= 36) text[i] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
  return Load(text);
}

// The engine's fingerprint before (MurmurHash64A-style) taken backwards for 16-byte ids: the
// second word that gives the fingerprint `target` after the first word `first`.
std::uint64_t OldFingerprintSecondWord(std::uint64_t first, std::uint64_t target) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
  constexpr std::uint64_t inverse = Inverse(m);
  auto mix = [](std::uint64_t k) {
    k *= m;
    k ^= k >> 47;
    return k * m;
  };
  auto unmix = [](std::uint64_t k) {
    k *= inverse;
    k ^= k >> 47;  // a shift of half the word or more undoes itself
    return k * inverse;
  };
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (16 * m);
  h = (h ^ mix(first)) * m;
  std::uint64_t end = target;
  end ^= end >> 47;
  end *= inverse;
  end ^= end >> 47;
  return unmix((end * inverse) ^ h);
}

// The comparison's hash before, taken backwards in the same way: its 32 bits are those of
// `target`.
std::uint64_t OldWaitingHashSecondWord(std::uint64_t first, std::uint64_t target) {
  constexpr std::uint64_t m = 0xff51afd7ed558ccdull;
  constexpr std::uint64_t c = 0xc4ceb9fe1a85ec53ull;
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ 16;
  h = (h ^ first) * m;
  h ^= h >> 32;
  std::uint64_t end = target;
  end ^= end >> 33;
  end *= Inverse(c);
  end ^= end >> 33;
  end ^= end >> 32;  // the last word's mixing undone
  return (end * Inverse(m)) ^ h;
}

enum class Ids { kOrdinary, kCollidingCaseIdSet, kCollidingWaiting };

// `n` distinct 16-byte ids. The colliding ones all have the low 32 bits of the old hash 0 and
// differ in the high bits, so that the old engine set saw no duplicate, only one long probe run.
std::vector<std::string> MakeIds(Ids kind, std::int64_t n) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(n));
  std::uint64_t attempt = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (kind == Ids::kOrdinary) {
      std::string id = std::to_string(i);
      ids.push_back("CASE" + std::string(12 - id.size(), '0') + id);
      continue;
    }
    const std::uint64_t target = static_cast<std::uint64_t>(i + 1) << 32;
    for (;;) {
      const std::uint64_t first = FirstWord(attempt++);
      const std::uint64_t second = kind == Ids::kCollidingCaseIdSet
                                       ? OldFingerprintSecondWord(first, target)
                                       : OldWaitingHashSecondWord(first, target);
      if (FitsInId(second)) {
        ids.push_back(Id(first, second));
        break;
      }
    }
  }
  return ids;
}

// The engine's check of one file's ids, as a run with that many cases sets it up.
void BM_CaseIdSet(benchmark::State& state, Ids kind) {
  const std::vector<std::string> ids = MakeIds(kind, state.range(0));
  for (auto _ : state) {
    CaseIdSet set;
    set.Reserve(ids.size());
    std::int64_t line = 0, twice = 0;
    for (const std::string& id : ids) twice += set.Add(id, ++line) != 0;
    if (twice != 0) state.SkipWithError("an id was taken for one that came before");
    benchmark::DoNotOptimize(twice);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two files in opposite orders: every case of the old file waits, the new file's take them from
// the last to the first.
void BM_WaitingCases(benchmark::State& state, Ids kind) {
  const std::vector<std::string> ids = MakeIds(kind, state.range(0));
  CompareCase c, partner;
  for (auto _ : state) {
    WaitingCases waiting;
    std::int64_t pairs = 0;
    for (const std::string& id : ids) waiting.Match(CompareSide::kOld, id, c, partner);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      pairs += waiting.Match(CompareSide::kNew, *it, c, partner);
    }
    if (pairs != state.range(0)) state.SkipWithError("a case found no partner");
    benchmark::DoNotOptimize(pairs);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_CaseIdSet, ordinary, Ids::kOrdinary)
    ->Arg(20000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaseIdSet, colliding, Ids::kCollidingCaseIdSet)
    ->Arg(20000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCases, ordinary, Ids::kOrdinary)
    ->Arg(20000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WaitingCases, colliding, Ids::kCollidingWaiting)
    ->Arg(20000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korval

BENCHMARK_MAIN();
