// The mask classification over every producer it recognises, read from parsed IR: the function returns
// the mask it classifies.
#include "VectorTestSupport.h"

#include "masking/MaskFormat.h"

#include <string>

namespace zolm {
namespace vector {
namespace {

using MaskFormatTest = VectorTest;

// Feeds small functions through the parser and checks how getMaskFormat classifies the i1 vector
// each of them returns. Every table row supplies the ops that define %mask, the mask's type and
// the expected state; the loop wraps them in a function, parses it, finds the returned value and
// compares the states by name. A mask that is a plain block argument is tested without parsing.
struct Row {
  const char *body;
  const char *type;
  MaskState expected;
};

// Turns a state into text so that a failed comparison prints words instead of numbers. The return
// after the switch is reached only for a value that matches no enumerator.
const char *name(MaskState state) {
  switch (state) {
  case MaskState::AllSet: return "AllSet";
  case MaskState::NoneSet: return "NoneSet";
  case MaskState::Undecided: return "Undecided";
  }
  return "?";
}

TEST_F(MaskFormatTest, ClassifiesByProducer) {
  using S = MaskState;
  // Each body has to define %mask with exactly the type in the second field, since that type is
  // also written as the function's result and in its return. Bodies may use %arg, %n and %cond; %n
  // stands for a bound of unknown value. As an example of a partial mask, constant_mask [2, 3] on
  // 4x3 sets two of four rows and is therefore Undecided.
  const Row rows[] = {
      // arith.constant: every lane agrees, or the answer is undecided.
      {"%mask = arith.constant dense<true> : vector<4xi1>", "vector<4xi1>", S::AllSet},
      {"%mask = arith.constant dense<false> : vector<4xi1>", "vector<4xi1>", S::NoneSet},
      {"%mask = arith.constant dense<[true, false, true, true]> : vector<4xi1>", "vector<4xi1>",
       S::Undecided},
      {"%mask = arith.constant dense<[false, false, true]> : vector<3xi1>", "vector<3xi1>",
       S::Undecided},
      {"%mask = arith.constant dense<[true, true]> : vector<2xi1>", "vector<2xi1>", S::AllSet},
      {"%mask = arith.constant dense<true> : vector<i1>", "vector<i1>", S::AllSet},
      {"%mask = arith.constant dense<true> : vector<[4]xi1>", "vector<[4]xi1>", S::AllSet},
      // No element: neither.
      {"%mask = arith.constant dense<true> : vector<0xi1>", "vector<0xi1>", S::Undecided},
      // vector.constant_mask.
      {"%mask = vector.constant_mask [4, 3] : vector<4x3xi1>", "vector<4x3xi1>", S::AllSet},
      {"%mask = vector.constant_mask [0, 0] : vector<4x3xi1>", "vector<4x3xi1>", S::NoneSet},
      {"%mask = vector.constant_mask [2, 3] : vector<4x3xi1>", "vector<4x3xi1>", S::Undecided},
      {"%mask = vector.constant_mask [4] : vector<[4]xi1>", "vector<[4]xi1>", S::AllSet},
      {"%mask = vector.constant_mask [0] : vector<[4]xi1>", "vector<[4]xi1>", S::NoneSet},
      {"%mask = vector.constant_mask [1] : vector<i1>", "vector<i1>", S::AllSet},
      {"%mask = vector.constant_mask [0] : vector<i1>", "vector<i1>", S::NoneSet},
      // A zero-size dimension with entry 0 is all set and none set; all set is decided first.
      {"%mask = vector.constant_mask [0] : vector<0xi1>", "vector<0xi1>", S::AllSet},
      // vector.create_mask: a constant bound of 0 or less clears the mask; nothing proves it full.
      {"%c0 = arith.constant 0 : index\n%mask = vector.create_mask %c0, %n : vector<4x3xi1>",
       "vector<4x3xi1>", S::NoneSet},
      {"%cm = arith.constant -3 : index\n%mask = vector.create_mask %n, %cm : vector<4x3xi1>",
       "vector<4x3xi1>", S::NoneSet},
      {"%c4 = arith.constant 4 : index\n%c3 = arith.constant 3 : index\n"
       "%mask = vector.create_mask %c4, %c3 : vector<4x3xi1>",
       "vector<4x3xi1>", S::Undecided},
      {"%mask = vector.create_mask %n : vector<4xi1>", "vector<4xi1>", S::Undecided},
      {"%c0 = arith.constant 0 : index\n%mask = vector.create_mask %c0 : vector<i1>", "vector<i1>",
       S::NoneSet},
      // Anything else.
      {"%mask = arith.select %cond, %arg, %arg : vector<4xi1>", "vector<4xi1>", S::Undecided},
      {"%mask = arith.addi %arg, %arg : vector<4xi1>", "vector<4xi1>", S::Undecided},
  };
  for (const Row &row : rows) {
    std::string text = std::string("func.func @f(%arg: vector<4xi1>, %n: index, %cond: i1) -> ") +
                       row.type + " {\n" + row.body + "\nfunc.return %mask : " + row.type + "\n}";
    // Declared inside the loop so that each module is destroyed before the next row is parsed.
    // `mask` points into it and must not outlive the iteration.
    OwnedModule module(parse(text));
    ASSERT_TRUE(module.op) << text << "\n" << takeDiagnostics();
    Value mask;
    // The function has a single return, so the walk finds exactly one operand to classify,
    // whatever op produced it.
    module.op->walk([&](Operation *op) {
      if (op->getName().getStringRef() == "func.return") mask = op->getOperand(0);
    });
    ASSERT_TRUE(mask) << text;
    EXPECT_STREQ(name(getMaskFormat(mask)), name(row.expected)) << text;
  }
}

TEST_F(MaskFormatTest, BlockArgumentIsUndecided) {
  // A block argument has no defining op, so there is no producer to inspect.
  EXPECT_EQ(getMaskFormat(value(vec({4}, i1()))), MaskState::Undecided);
}

} // namespace
} // namespace vector
} // namespace zolm
