// vector.extract folding through a chain of vector.insert (and vector.transpose) ops: the extract reads
// the inserted value when the positions match, looks past inserts at disjoint positions, and reads a
// sub-vector of an inserted value when an insert covers a prefix of its position.
#include "ExtractFoldSteps.h"
#include "VectorInternal.h"

#include <algorithm>

namespace zolm {
namespace vector {
namespace extract_detail {

namespace {

/// Whether the insert writes exactly the sub-vector its position selects. Verification compares only
/// ranks, so a vector value of other sizes (or scalable flags) than dest's trailing ones is possible;
/// reading through such an insert would give a value of another type.
bool writesWholeSubVector(InsertOp insert) {
  auto valueType = quarn::dyn_cast<VectorType>(insert.getValueToStoreType());
  if (!valueType) return true;
  VectorType destType = insert.getDestVectorType();
  size_t numEntries = insert.getStaticPosition().size();
  if (numEntries > size_t(destType.getRank())) return false;
  quarn::ArrayRef<bool> scalable = destType.getScalableDims();
  return valueType == VectorType::get(destType.getShape().drop_front(numEntries),
                                      destType.getElementType(),
                                      scalable.empty() ? scalable : scalable.drop_front(numEntries));
}

/// The extract's position padded to the full source rank with negative sentinels (-1, -2, ...), one per
/// dimension that the extract keeps, so that permutations can be followed.
class ExtractFromInsertTransposeChainState {
public:
  explicit ExtractFromInsertTransposeChainState(ExtractOp op)
      : extractOp(op), vectorRank(op.getSourceVectorType().getRank()),
        extractedRank(int64_t(op.getStaticPosition().size())) {
    quarn::ArrayRef<int64_t> position = op.getStaticPosition();
    extractPosition.assign(position.begin(), position.end());
    for (int64_t i = 0, e = vectorRank - extractedRank; i < e; ++i) sentinels.push_back(-(i + 1));
    extractPosition.append(sentinels.begin(), sentinels.end());
  }

  Value fold();
  Value tryToFoldExtractOpInPlace(Value source);

private:
  /// The sentinels still trail the indexed entries, in order.
  bool canFold() const {
    if (extractedRank < 0 || size_t(extractedRank) > extractPosition.size()) return false;
    quarn::ArrayRef<int64_t> position(extractPosition);
    return position.drop_front(size_t(extractedRank)) == quarn::ArrayRef<int64_t>(sentinels);
  }
  /// The first min(extractedRank, size) entries of the position.
  quarn::ArrayRef<int64_t> indexedEntries() const {
    size_t count = std::min(size_t(std::max<int64_t>(extractedRank, 0)), extractPosition.size());
    return quarn::ArrayRef<int64_t>(extractPosition).take_front(count);
  }
  bool isPrefixOfPosition(quarn::ArrayRef<int64_t> insertPosition) const {
    return insertPosition.size() <= extractPosition.size() &&
           std::equal(insertPosition.begin(), insertPosition.end(), extractPosition.begin());
  }
  /// Whether the insert may write some element the extract reads: every pair of entries that are both
  /// real indices agrees, or the extract's whole position leads the insert's.
  bool mayOverlap(quarn::ArrayRef<int64_t> insertPosition) const {
    if (extractPosition.size() <= insertPosition.size() &&
        std::equal(extractPosition.begin(), extractPosition.end(), insertPosition.begin()))
      return true;
    size_t common = std::min(extractPosition.size(), insertPosition.size());
    for (size_t i = 0; i < common; ++i)
      if (extractPosition[i] >= 0 && insertPosition[i] >= 0 && extractPosition[i] != insertPosition[i])
        return false;
    return true;
  }

  ExtractOp extractOp;
  int64_t vectorRank;
  int64_t extractedRank;
  quarn::SmallVector<int64_t, 4> sentinels;
  quarn::SmallVector<int64_t, 8> extractPosition;
};

Value ExtractFromInsertTransposeChainState::tryToFoldExtractOpInPlace(Value source) {
  if (extractOp.hasDynamicPosition() || source == extractOp.getSource() || !canFold()) return {};
  // Reading from a scalar would leave an extract without a vector source.
  if (!quarn::isa<VectorType>(source.getType())) return {};
  return rewireExtract(extractOp, source, indexedEntries());
}

Value ExtractFromInsertTransposeChainState::fold() {
  if (extractOp.hasDynamicPosition()) return {};
  Value value = extractOp.getSource();
  detail::ChainCycleGuard guard;
  while (Operation *producer = value.getDefiningOp()) {
    if (guard.revisits(producer)) return {};
    if (auto transpose = quarn::dyn_cast<TransposeOp>(producer)) {
      // Result dimension i is source dimension permutation[i].
      quarn::ArrayRef<int64_t> permutation = transpose.getPermutation();
      if (permutation.size() != extractPosition.size()) return {};
      quarn::SmallVector<int64_t, 8> permuted(extractPosition.size());
      for (size_t i = 0; i < permutation.size(); ++i) permuted[size_t(permutation[i])] = extractPosition[i];
      extractPosition = std::move(permuted);
      value = transpose.getVector();
      continue;
    }
    auto insert = quarn::dyn_cast<InsertOp>(producer);
    if (!insert) break;
    if (!writesWholeSubVector(insert)) return {};
    quarn::ArrayRef<int64_t> insertPosition = insert.getStaticPosition();
    // A poison (-1) entry would pass for a sentinel, so such an insert is only an overlap below.
    bool comparable = !insert.hasDynamicPosition() &&
                      std::none_of(insertPosition.begin(), insertPosition.end(),
                                   [](int64_t entry) { return entry < 0; });
    if (comparable) {
      if (insertPosition == indexedEntries() && canFold()) return insert.getValueToStore();
      if (isPrefixOfPosition(insertPosition)) {
        extractPosition.erase(extractPosition.begin(),
                              extractPosition.begin() + std::ptrdiff_t(insertPosition.size()));
        extractedRank = int64_t(extractPosition.size()) - int64_t(sentinels.size());
        return tryToFoldExtractOpInPlace(insert.getValueToStore());
      }
    }
    if (mayOverlap(insertPosition)) return {};
    value = insert.getDest();
  }
  return tryToFoldExtractOpInPlace(value);
}

} // namespace

Value foldExtractFromInsertTransposeChain(ExtractOp op) {
  return ExtractFromInsertTransposeChainState(op).fold();
}

} // namespace extract_detail
} // namespace vector
} // namespace zolm
