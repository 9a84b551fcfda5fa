// Dense matrix of 64-bit coefficients

#include "zolm/Analysis/Presburger/Matrix.h"

#include <algorithm>

using namespace zolm::presburger;

// Keeps a dense table in one flat row-major vector, where row r occupies the numColumns entries
// starting at r * numColumns. Row operations append, erase or swap such blocks, while column
// operations change the stride and therefore relocate entries before updating numColumns. Any of
// these size changes can move entries, so a row span taken earlier has to be fetched again
// afterwards.
void Matrix::appendRow(std::span<const int64_t> row) {
  assert(row.size() == numColumns && numColumns > 0 && "row width mismatch");
  data.insert(data.end(), row.begin(), row.end());
}

unsigned Matrix::appendZeroRow() {
  assert(numColumns > 0 && "a row needs at least one column");
  data.resize(data.size() + numColumns, 0);
  return getNumRows() - 1;
}

void Matrix::removeRow(unsigned row) { removeRows(row, 1); }

void Matrix::removeRows(unsigned first, unsigned count) {
  assert(first + count <= getNumRows() && "rows out of range");
  auto begin = data.begin() + ptrdiff_t(size_t(first) * numColumns);
  data.erase(begin, begin + ptrdiff_t(size_t(count) * numColumns));
}

void Matrix::removeRowsIf(const std::vector<bool> &remove) {
  unsigned numRows = getNumRows();
  assert(remove.size() == numRows && "one flag per row");
  // Kept rows slide forward in their original order: with flags {false, true, false}, row 2 is
  // copied into slot 1 and the vector shrinks to two rows.
  unsigned out = 0;
  for (unsigned r = 0; r < numRows; ++r) {
    if (remove[r])
      continue;
    if (out != r)
      std::copy_n(data.begin() + ptrdiff_t(size_t(r) * numColumns), numColumns,
                  data.begin() + ptrdiff_t(size_t(out) * numColumns));
    ++out;
  }
  data.resize(size_t(out) * numColumns);
}

void Matrix::swapRows(unsigned a, unsigned b) {
  // swap_ranges requires ranges that do not overlap, which a row and itself would violate.
  if (a == b)
    return;
  std::swap_ranges(getRow(a).begin(), getRow(a).end(), getRow(b).begin());
}

void Matrix::insertColumns(unsigned pos, unsigned count) {
  assert(pos <= numColumns && "column out of range");
  if (count == 0)
    return;
  unsigned numRows = getNumRows();
  unsigned newColumns = numColumns + count;
  // Zero filling gives the inserted columns coefficient 0. With pos 1 and count 2, a row [a b c]
  // becomes [a 0 0 b c].
  std::vector<int64_t> newData(size_t(numRows) * newColumns, 0);
  for (unsigned r = 0; r < numRows; ++r) {
    const int64_t *src = data.data() + size_t(r) * numColumns;
    int64_t *dst = newData.data() + size_t(r) * newColumns;
    std::copy_n(src, pos, dst);
    std::copy_n(src + pos, numColumns - pos, dst + pos + count);
  }
  data = std::move(newData);
  numColumns = newColumns;
}

void Matrix::removeColumns(unsigned pos, unsigned count) {
  assert(pos + count <= numColumns && "columns out of range");
  if (count == 0)
    return;
  unsigned numRows = getNumRows();
  unsigned newColumns = numColumns - count;
  assert(newColumns > 0 && "the constant column stays");
  // Compacting in place walks forward: no destination lies after its source.
  size_t out = 0;
  for (unsigned r = 0; r < numRows; ++r) {
    size_t rowBegin = size_t(r) * numColumns;
    for (unsigned c = 0; c < numColumns; ++c)
      if (c < pos || c >= pos + count)
        data[out++] = data[rowBegin + c];
  }
  // By now `out` equals numRows * newColumns; the entries past it are stale leftovers.
  data.resize(size_t(numRows) * newColumns);
  numColumns = newColumns;
}
