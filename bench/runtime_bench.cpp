// The complex small-signal runtime beside std::complex<double>, function by function where
// the two compute the same mathematics.
#include <benchmark/benchmark.h>

#include <complex>

#include "runtime/ac_functions.h"

namespace {

using std::complex;

// Operands of both kinds, away from branch cuts and poles.
const ac_value a_ac{0.75, -0.5};
const ac_value b_ac{-1.25, 0.625};
const complex<double> a_std{0.75, -0.5};
const complex<double> b_std{-1.25, 0.625};

// Passing the operand through DoNotOptimize on each iteration makes the compiler treat it as
// changed, so the call on constant operands can be neither folded nor hoisted out of the loop.
template <class F>
void zeb_unary(benchmark::State& state, F f) {
  ac_value a = a_ac;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(f(a));
  }
}
template <class F>
void zeb_binary(benchmark::State& state, F f) {
  ac_value a = a_ac, b = b_ac;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(f(a, b));
  }
}
template <class F>
void std_unary(benchmark::State& state, F f) {
  complex<double> a = a_std;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(f(a));
  }
}
template <class F>
void std_binary(benchmark::State& state, F f) {
  complex<double> a = a_std, b = b_std;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(f(a, b));
  }
}

// Registers both sides under the same name, so each pair sits side by side in the output.
#define ZEB_PAIR_UNARY(name, zeb, standard)                              \
  BENCHMARK_CAPTURE(zeb_unary, name, [](ac_value x) { return zeb(x); }); \
  BENCHMARK_CAPTURE(std_unary, name, [](complex<double> x) { return standard(x); })
// Here standard is an expression in x and y rather than a function name, which lets the operators
// take part.
#define ZEB_PAIR_BINARY(name, zeb, standard)                                             \
  BENCHMARK_CAPTURE(zeb_binary, name, [](ac_value x, ac_value y) { return zeb(x, y); }); \
  BENCHMARK_CAPTURE(std_binary, name, [](complex<double> x, complex<double> y) { return standard; })

ZEB_PAIR_BINARY(add, ac_add, x + y);
ZEB_PAIR_BINARY(sub, ac_sub, x - y);
ZEB_PAIR_BINARY(mul, ac_mul, x* y);
ZEB_PAIR_BINARY(div, ac_div, x / y);
ZEB_PAIR_BINARY(pow, ac_pow, std::pow(x, y));
// ac_module is paired with std::abs, so it is compared as the modulus.
ZEB_PAIR_UNARY(module, ac_module, std::abs);
ZEB_PAIR_UNARY(sqrt, ac_sqrt, std::sqrt);
ZEB_PAIR_UNARY(exp, ac_exp, std::exp);
// ac_log_n is paired with std::log, the natural logarithm.
ZEB_PAIR_UNARY(log, ac_log_n, std::log);
ZEB_PAIR_UNARY(sin, ac_sin, std::sin);
ZEB_PAIR_UNARY(cos, ac_cos, std::cos);
ZEB_PAIR_UNARY(tan, ac_tan, std::tan);
ZEB_PAIR_UNARY(asin, ac_asin, std::asin);
ZEB_PAIR_UNARY(acos, ac_acos, std::acos);
ZEB_PAIR_UNARY(atan, ac_atan, std::atan);
// ac_sh, ac_ch and ac_th are paired with the hyperbolic functions.
ZEB_PAIR_UNARY(sinh, ac_sh, std::sinh);
ZEB_PAIR_UNARY(cosh, ac_ch, std::cosh);
ZEB_PAIR_UNARY(tanh, ac_th, std::tanh);

}  // namespace

// Runs every pair registered above.
BENCHMARK_MAIN();
