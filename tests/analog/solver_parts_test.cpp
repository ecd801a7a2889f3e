// The numerical parts of the engine on their own: the sparse LU and the integrator.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "host/analog/integrator.h"
#include "host/analog/sparse_matrix.h"

namespace {

using host::analog::ComplexMatrix;
using host::analog::RealMatrix;

// [[4 1 0] [1 3 1] [0 1 2]], an entry written twice in the pattern, and a zero-valued entry.
const std::vector<std::pair<std::int32_t, std::int32_t>> pattern{
    {0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}, {2, 0}};

template <class Matrix, class Scalar>
void fill(Matrix& m, Scalar scale) {
  m.clear();
  const auto set = [&](int row, int column, double v) {
    m.values()[m.slot(row, column)] = scale * v;
  };
  set(0, 0, 4.0);
  set(0, 1, 1.0);
  set(1, 0, 1.0);
  set(1, 1, 3.0);
  set(1, 2, 1.0);
  set(2, 1, 1.0);
  set(2, 2, 2.0);
}

TEST(SparseMatrix, SolvesRealAndComplexSystemsReusingItsPivots) {
  RealMatrix real(3, pattern);
  EXPECT_EQ(real.values().size(), 8u);
  EXPECT_EQ(real.slot(0, 2), -1);
  for (int round = 1; round <= 3; ++round) {
    fill(real, static_cast<double>(round));
    ASSERT_TRUE(real.factor());
    // x = (1, 2, 3) * round^-1: b = A x at scale 1.
    std::vector<double> b{6.0, 10.0, 8.0};
    real.solve(b);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i] * round, i + 1.0, 1e-14);
  }
  EXPECT_LE(real.pivoting_factorisations(), 3);

  ComplexMatrix complex(3, pattern);
  const std::complex<double> scale(0.0, 2.0);
  fill(complex, scale);
  ASSERT_TRUE(complex.factor());
  std::vector<std::complex<double>> b{6.0, 10.0, 8.0};
  complex.solve(b);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(b[i] * scale - (i + 1.0)), 0.0, 1e-14);
}

TEST(SparseMatrix, ReportsASingularMatrix) {
  RealMatrix m(3, pattern);
  fill(m, 1.0);
  ASSERT_TRUE(m.factor());
  for (int column = 0; column < 3; ++column) m.values()[m.slot(2, column)] = 0.0;
  m.values()[m.slot(1, 2)] = 0.0;
  EXPECT_FALSE(m.factor());
  // The solver may or may not name the column; when it does, it is the one left empty.
  EXPECT_TRUE(m.singular_column() == -1 || m.singular_column() == 2) << m.singular_column();
  fill(m, 1.0);
  EXPECT_TRUE(m.factor());
}

// Both second-order derivatives are exact for a quadratic on uneven steps, the trapezoidal
// rule's given the exact slope at the last point; backward Euler's is exact for a line.
TEST(Integrator, DerivativesExactForTheirOrder) {
  using host::analog::Method;
  const auto x = [](double t) { return std::vector<double>{t * t - 3.0 * t}; };
  const auto slope = [](double t) { return std::vector<double>{2.0 * t - 3.0}; };
  host::analog::History history(1);
  history.restart(0.0, x(0.0));
  history.push(1.0, x(1.0), slope(1.0));
  EXPECT_EQ(host::analog::step_order(history), 1);
  history.push(1.5, x(1.5), slope(1.5));
  EXPECT_EQ(host::analog::step_order(history), 2);
  const double t = 2.25;
  for (Method method : {Method::gear, Method::trapezoidal}) {
    const auto c = host::analog::coefficients(history, method, 2, t - 1.5);
    std::vector<double> past(1), at(1);
    host::analog::derivative_history(history, c, past);
    host::analog::slope_at(c, x(t), past, at);
    EXPECT_NEAR(at[0], 2.0 * t - 3.0, 1e-12) << (method == Method::gear ? "gear" : "trap");
  }

  host::analog::History line(1);
  std::vector<double> past(1);
  line.restart(2.0, std::vector<double>{5.0});
  const auto be = host::analog::coefficients(line, Method::trapezoidal, 1, 0.5);
  host::analog::derivative_history(line, be, past);
  EXPECT_NEAR(be.alpha * 6.0 + past[0], 2.0, 1e-12);
}

// On x = t^3 with unit steps the truncation error h^3 x''' times the error constant is 4/3
// for BDF2 (2/9) and 1/2 for the trapezoidal rule (1/12).
TEST(Integrator, TruncationErrorOfACubic) {
  using host::analog::Method;
  host::analog::History history(1);
  for (double t : {0.0, 1.0, 2.0}) {
    if (t == 0.0) {
      history.restart(t, std::vector<double>{0.0});
    } else {
      history.push(t, std::vector<double>{t * t * t}, std::vector<double>{3.0 * t * t});
    }
  }
  const std::vector<std::int32_t> dynamic{0};
  host::analog::Tolerances tolerances{0.0, 1.0, 0.0};  // an absolute tolerance of 1
  for (const auto& [method, expected] :
       {std::pair{Method::gear, 4.0 / 3.0}, std::pair{Method::trapezoidal, 0.5}}) {
    const auto estimate = host::analog::truncation_error(
        history, method, 2, 3.0, std::vector<double>{27.0}, dynamic, tolerances, 1.0);
    ASSERT_TRUE(estimate.checked);
    EXPECT_NEAR(estimate.ratio, expected, 1e-12);
    EXPECT_EQ(estimate.worst, 0);
    EXPECT_NEAR(host::analog::step_factor(estimate, 2), 0.9 * std::pow(expected, -1.0 / 3.0),
                1e-12);
  }
}

}  // namespace
