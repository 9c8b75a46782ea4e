// Scope lookups in a deep, wide tree: a control 20 levels below the scope's
// host, with 1,000 siblings at every level (a long list inside nested
// panes). The bare baseline walks the same 20 parents and looks nothing up.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <vector>

#include "kits/runtime/kit_scope.h"

namespace {

using vellumo::kits::KitScope;

constexpr int kDepth = 20;
constexpr int kSiblings = 1000;

struct Probe {
  int value = 0;
  bool operator==(const Probe&) const = default;
};

struct Tree {
  QObject root;
  QObject* leaf = nullptr;
  Tree() {
    KitScope<Probe>::provide(&root, Probe{7});
    QObject* level = &root;
    for (int depth = 0; depth < kDepth; ++depth) {
      for (int i = 0; i < kSiblings; ++i) new QObject(level);
      level = new QObject(level);
    }
    leaf = level;
  }
};

Tree& tree() {
  static Tree instance;
  return instance;
}

void BM_BareParentWalk(benchmark::State& state) {
  const QObject* leaf = tree().leaf;
  for (auto _ : state) {
    int steps = 0;
    for (const QObject* o = leaf; o; o = o->parent()) ++steps;
    benchmark::DoNotOptimize(steps);
  }
}

void BM_ScopeLookup(benchmark::State& state) {
  const QObject* leaf = tree().leaf;
  for (auto _ : state) benchmark::DoNotOptimize(KitScope<Probe>::maybeOf(leaf));
}

BENCHMARK(BM_BareParentWalk)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScopeLookup)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
