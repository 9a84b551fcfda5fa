// Shared set-up of the IR core tests
//
// A context, a builder, and a container op whose single block holds the IR
// a test builds; the container is erased (with everything inside) at the end.
// `expectUseListsIntact` cross-checks every operand against every use list.

#ifndef ZOLM_TEST_UNIT_IR_OPS_IRFIXTURE_H
#define ZOLM_TEST_UNIT_IR_OPS_IRFIXTURE_H

#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/ZolmContext.h"

#include <absl/container/flat_hash_set.h>
#include <gtest/gtest.h>

#include <string>

namespace zolm::test {

class IRFixture : public ::testing::Test {
protected:
  IRFixture() {
    ctx.allowUnregisteredDialects();
    OperationState state(loc, "test.container");
    state.addRegion();
    container = Operation::create(state);
    body = &container->getRegion(0).emplaceBlock();
    builder.setInsertionPointToEnd(body);
  }
  ~IRFixture() override { container->erase(); }

  /// An unregistered op at the builder's insertion point.
  Operation *op(quarn::StringRef name, TypeRange results = {}, ValueRange operands = {},
                unsigned numRegions = 0) {
    OperationState state(loc, name);
    state.addTypes(results);
    state.addOperands(operands);
    for (unsigned i = 0; i < numRegions; ++i)
      state.addRegion();
    return builder.create(state);
  }
  /// An op defining one i32 value.
  Value def(quarn::StringRef name = "test.def") { return op(name, {i32})->getResult(0); }

  /// The names of the ops of `block`, space separated.
  static std::string names(Block &block) {
    std::string text;
    for (Operation &nested : block) {
      if (!text.empty())
        text += ' ';
      text += nested.getName().getStringRef().str();
    }
    return text;
  }

  ZolmContext ctx;
  Location loc = UnknownLoc::get(&ctx);
  OpBuilder builder{&ctx};
  IntegerType i32 = IntegerType::get(&ctx, 32);
  IntegerType i64 = IntegerType::get(&ctx, 64);
  Operation *container = nullptr;
  Block *body = nullptr;
};

/// Every non-null operand under `root` is in exactly its value's use list,
/// once, and every use list of a value used or defined there holds only
/// operands whose owner and number point back at them.
inline void expectUseListsIntact(Operation *root) {
  absl::flat_hash_set<const OpOperand *> operands;
  absl::flat_hash_set<Value> values;
  root->walk([&](Operation *op) {
    for (OpOperand &operand : op->getOpOperands()) {
      if (!operand.get())
        continue;
      operands.insert(&operand);
      values.insert(operand.get());
    }
    for (Value result : op->getResults())
      values.insert(result);
    for (Region &region : op->getRegions())
      for (Block &block : region)
        for (BlockArgument arg : block.getArguments())
          values.insert(arg);
  });
  size_t seen = 0;
  for (Value value : values) {
    absl::flat_hash_set<const OpOperand *> inList;
    for (OpOperand &use : value.getUses()) {
      ASSERT_TRUE(inList.insert(&use).second) << "use listed twice (or a cycle)";
      ASSERT_EQ(use.get(), value) << "use in the list of another value";
      ASSERT_EQ(&use.getOwner()->getOpOperand(use.getOperandNumber()), &use)
          << "use whose owner does not hold it";
      if (operands.contains(&use))
        ++seen;
    }
    EXPECT_EQ(inList.size(), value.getNumUses());
  }
  EXPECT_EQ(seen, operands.size()) << "an operand is missing from its value's use list";
}

} // namespace zolm::test

#endif // ZOLM_TEST_UNIT_IR_OPS_IRFIXTURE_H
