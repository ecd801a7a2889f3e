// SparseMatrix factored by Eigen's SparseLU, for the 32-bit build: the column ordering and
// symbolic analysis are done once; each factorisation is numeric, and values equal to those
// last factored keep their factors.
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <cstdlib>
#include <string>

#include "host/analog/sparse_matrix.h"

namespace host::analog {

template <class Scalar>
struct SparseMatrix<Scalar>::Solver {
  using Matrix = Eigen::SparseMatrix<Scalar, Eigen::ColMajor, int>;
  Matrix matrix;
  Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>> lu;
  bool analysed = false;
  bool factored = false;  // lu holds the factors of the matrix's values
};

// SparseLU names a zero pivot only in its message, as the 1-based column of the permuted
// matrix ("... ZERO COLUMN AT k"); maps it back to our column, or -1 when there is none.
template <class Solver>
std::int32_t zero_pivot_column(const Solver& s) {
  const std::string message = s.lu.lastErrorMessage();
  const auto digits = message.find_last_not_of("0123456789");
  if (digits == std::string::npos || digits + 1 >= message.size()) return -1;
  const long permuted = std::strtol(message.c_str() + digits + 1, nullptr, 10) - 1;
  const auto& order = s.lu.colsPermutation().indices();
  for (Eigen::Index c = 0; c < order.size(); ++c) {
    if (order[c] == permuted) return static_cast<std::int32_t>(c);
  }
  return -1;
}

template <class Scalar>
SparseMatrix<Scalar>::SparseMatrix(std::int32_t size, CompressedPattern pattern)
    : size_(size), pattern_(std::move(pattern)), solver_(std::make_unique<Solver>()) {
  values_.assign(pattern_.rows.size(), Scalar{});
  std::vector<Eigen::Triplet<Scalar, int>> triplets;
  triplets.reserve(pattern_.rows.size());
  for (std::int32_t c = 0; c < size_; ++c) {
    for (std::int32_t k = pattern_.column_starts[c]; k < pattern_.column_starts[c + 1]; ++k) {
      triplets.emplace_back(pattern_.rows[static_cast<std::size_t>(k)], c, Scalar{1});
    }
  }
  solver_->matrix.resize(size_, size_);
  solver_->matrix.setFromTriplets(triplets.begin(), triplets.end());
  solver_->matrix.makeCompressed();
}

template <class Scalar>
SparseMatrix<Scalar>::~SparseMatrix() = default;

template <class Scalar>
void SparseMatrix<Scalar>::set_pivot_threshold(double relative) {
  solver_->lu.setPivotThreshold(relative);
}

template <class Scalar>
bool SparseMatrix<Scalar>::factor(bool fresh_pivots) {  // SparseLU always pivots anew
  Solver& s = *solver_;
  singular_column_ = -1;
  // A linear circuit loads the same matrix in every iteration of a step: its factors stand.
  if (!fresh_pivots && s.factored &&
      std::equal(values_.begin(), values_.end(), s.matrix.valuePtr()))
    return true;
  // Same compressed-column order as ours, so the values copy across one to one.
  std::copy(values_.begin(), values_.end(), s.matrix.valuePtr());
  if (!s.analysed) {
    s.lu.analyzePattern(s.matrix);
    s.analysed = true;
  }
  ++pivoting_factorisations_;
  s.lu.factorize(s.matrix);
  s.factored = s.lu.info() == Eigen::Success;
  if (s.factored) return true;
  singular_column_ = zero_pivot_column(s);
  return false;
}

template <class Scalar>
void SparseMatrix<Scalar>::solve(std::span<Scalar> rhs) {
  Eigen::Map<Eigen::Matrix<Scalar, Eigen::Dynamic, 1>> b(rhs.data(), size_);
  b = solver_->lu.solve(b).eval();
}

template class SparseMatrix<double>;
template class SparseMatrix<std::complex<double>>;

}  // namespace host::analog
