// Cost of the splitter's move handler on its own, over the counting stand-in toolkit: a move
// the skip test drops, and a move that places the bar.
#include "tests/fake_form.h"
#include "ui/form1.h"

#include <benchmark/benchmark.h>

namespace {

// A window loaded and laid out, with a drag started by a left press at X = 1.
struct Dragging : fake::Window {
    Dragging() { form1.Splitter_MouseDown({forms::LeftButton, 0, 1.0f, 10.0f}); }
};

// Keeps the state a move leaves from being optimized away. DoNotOptimize takes a copy that it
// may change: its form for a const reference is deprecated.
void KeepResult(ui::FormState state)
{
    benchmark::DoNotOptimize(state);
}

void SkippedMove(benchmark::State& state)
{
    Dragging drag;
    const forms::MouseArgs move{forms::LeftButton, 0, 1.0f, 10.0f}; // same rounded X as the press
    const int callsBefore = drag.form.calls.Total();
    for (auto _ : state) {
        drag.form1.Splitter_MouseMove(move);
        KeepResult(drag.form1.State());
    }
    state.counters["toolkit calls"] = benchmark::Counter(static_cast<double>(drag.form.calls.Total() - callsBefore),
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(SkippedMove);

void HandledMove(benchmark::State& state)
{
    Dragging drag;
    // The pointer goes 2 pixels right, then 2 back: each X differs from the last, so every
    // move places the bar, and the bar stays near its start.
    const forms::MouseArgs moves[2] = {{forms::LeftButton, 0, 2.0f, 10.0f}, {forms::LeftButton, 0, -2.0f, 10.0f}};
    const int callsBefore = drag.form.calls.Total();
    std::size_t next = 0;
    for (auto _ : state) {
        drag.form1.Splitter_MouseMove(moves[next]);
        next ^= 1u;
        KeepResult(drag.form1.State());
    }
    state.counters["toolkit calls"] = benchmark::Counter(static_cast<double>(drag.form.calls.Total() - callsBefore),
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(HandledMove);

} // namespace

BENCHMARK_MAIN();
