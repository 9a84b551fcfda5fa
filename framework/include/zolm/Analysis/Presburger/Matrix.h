// Dense matrix of 64-bit coefficients
//
// Row-major storage for the constraint rows of a relation: one row per
// constraint, one column per variable plus the trailing constant. Rows and
// columns can be inserted and removed; removal keeps the order of the rest so
// that results are deterministic.

#ifndef ZOLM_ANALYSIS_PRESBURGER_MATRIX_H
#define ZOLM_ANALYSIS_PRESBURGER_MATRIX_H

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

namespace zolm::presburger {

class Matrix {
public:
  Matrix() = default;
  Matrix(unsigned numRows, unsigned numColumns)
      : numColumns(numColumns), data(size_t(numRows) * numColumns, 0) {}

  unsigned getNumRows() const {
    return numColumns == 0 ? 0 : unsigned(data.size() / numColumns);
  }
  unsigned getNumColumns() const { return numColumns; }

  int64_t &at(unsigned row, unsigned column) {
    assert(row < getNumRows() && column < numColumns && "index out of range");
    return data[size_t(row) * numColumns + column];
  }
  int64_t at(unsigned row, unsigned column) const {
    assert(row < getNumRows() && column < numColumns && "index out of range");
    return data[size_t(row) * numColumns + column];
  }

  std::span<int64_t> getRow(unsigned row) {
    assert(row < getNumRows() && "row out of range");
    return {data.data() + size_t(row) * numColumns, numColumns};
  }
  std::span<const int64_t> getRow(unsigned row) const {
    assert(row < getNumRows() && "row out of range");
    return {data.data() + size_t(row) * numColumns, numColumns};
  }

  /// Appends a row; `row` must have one entry per column.
  void appendRow(std::span<const int64_t> row);
  /// Appends a row of zeros and returns its index.
  unsigned appendZeroRow();
  void removeRow(unsigned row);
  void removeRows(unsigned first, unsigned count);
  /// Keeps only the rows whose flag is false, in order.
  void removeRowsIf(const std::vector<bool> &remove);
  void swapRows(unsigned a, unsigned b);

  /// Inserts `count` zero columns before column `pos`.
  void insertColumns(unsigned pos, unsigned count);
  void removeColumns(unsigned pos, unsigned count);

  void reserveRows(unsigned rows) { data.reserve(size_t(rows) * numColumns); }
  void clearRows() { data.clear(); }

  friend bool operator==(const Matrix &a, const Matrix &b) {
    return a.numColumns == b.numColumns && a.getNumRows() == b.getNumRows() &&
           a.data == b.data;
  }

private:
  // Never 0 once rows exist: a relation always has its constant column.
  unsigned numColumns = 0;
  std::vector<int64_t> data;
};

} // namespace zolm::presburger

#endif // ZOLM_ANALYSIS_PRESBURGER_MATRIX_H
