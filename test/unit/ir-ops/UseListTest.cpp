// Use lists under replace, erase, move, resize

#include "IRFixture.h"

#include "zolm/IR/OperationSupport.h"

using namespace zolm;
using namespace zolm::test;

namespace {

// Checks that the list of uses kept by a value agrees with the operands of the ops that use it
// while the IR changes. Tests build small groups of ops, then replace, erase, move or resize, and
// compare operand slots with use counts. Many finish with the fixture's integrity check over the
// container, since a broken link may not show in the counts. Uses are counted per operand slot,
// not per op.
class UseListTest : public IRFixture {};

TEST_F(UseListTest, ReplaceAllUsesMovesEveryUse) {
  Value a = def(), b = def();
  Operation *user1 = op("test.use", {}, {a, a, b});
  Operation *user2 = op("test.use", {}, {a});
  // The first user holds a in two slots and the second in one, so two ops give three uses.
  EXPECT_EQ(a.getNumUses(), 3u);
  EXPECT_FALSE(a.hasOneUse());

  a.replaceAllUsesWith(b);
  EXPECT_TRUE(a.use_empty());
  // The three uses moved from a join the one b already had.
  EXPECT_EQ(b.getNumUses(), 4u);
  EXPECT_EQ(user1->getOperand(0), b);
  EXPECT_EQ(user1->getOperand(1), b);
  EXPECT_EQ(user2->getOperand(0), b);
  // Replacing a value by itself changes nothing (and must not loop).
  b.replaceAllUsesWith(b);
  EXPECT_EQ(b.getNumUses(), 4u);
  expectUseListsIntact(container);
}

TEST_F(UseListTest, SelectiveReplacement) {
  Value a = def(), b = def();
  Operation *keep = op("test.keep", {}, {a, a});
  Operation *other = op("test.other", {}, {a});

  // The exception covers the whole op: both of its slots keep a.
  a.replaceAllUsesExcept(b, keep);
  EXPECT_EQ(keep->getOperand(0), a);
  EXPECT_EQ(keep->getOperand(1), a);
  EXPECT_EQ(other->getOperand(0), b);

  // The predicate sees each use, not each op, so one op can end up half replaced: slot 1 becomes b
  // and slot 0 keeps a.
  a.replaceUsesWithIf(b, [](OpOperand &use) { return use.getOperandNumber() == 1; });
  EXPECT_EQ(keep->getOperand(0), a);
  EXPECT_EQ(keep->getOperand(1), b);
  EXPECT_TRUE(a.hasOneUse());
  expectUseListsIntact(container);
}

TEST_F(UseListTest, UsersAndUsesInListOrder) {
  Value a = def();
  Operation *first = op("test.first", {}, {a});
  Operation *second = op("test.second", {}, {a});
  // New uses go to the front of the list.
  std::vector<Operation *> users(a.getUsers().begin(), a.getUsers().end());
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0], second);
  EXPECT_EQ(users[1], first);
  // Replacement keeps the moved uses in order, ahead of the existing ones.
  Value c = def();
  Operation *third = op("test.third", {}, {c});
  a.replaceAllUsesWith(c);
  users.assign(c.getUsers().begin(), c.getUsers().end());
  // The list of a read second, first and that of c read third. The moved uses go in front without
  // being reversed.
  EXPECT_EQ(users, (std::vector<Operation *>{second, first, third}));
  EXPECT_EQ(a.getDefiningOp()->getName().getStringRef(), "test.def");
  EXPECT_EQ(a.getParentBlock(), body);
  EXPECT_EQ(a.getParentRegion(), &container->getRegion(0));
}

TEST_F(UseListTest, EraseDropsOperandUses) {
  Value a = def();
  Operation *user = op("test.use", {}, {a, a});
  Operation *nested = op("test.region", {}, {}, 1);
  builder.setInsertionPointToEnd(&nested->getRegion(0).emplaceBlock());
  op("test.inner", {}, {a});
  // Two from the first user's slots and one from inside the nested region.
  EXPECT_EQ(a.getNumUses(), 3u);

  user->erase();
  EXPECT_TRUE(a.hasOneUse());
  // Erasing an op with a region drops the uses of the ops inside it.
  nested->erase();
  EXPECT_TRUE(a.use_empty());
  expectUseListsIntact(container);
}

TEST_F(UseListTest, EraseOpWhoseRegionUsesItsResult) {
  // Graph regions may refer to the enclosing op's own results; those uses
  // go with the op.
  Operation *loop = op("test.loop", {i32}, {}, 1);
  builder.setInsertionPointToEnd(&loop->getRegion(0).emplaceBlock());
  op("test.inner", {}, {loop->getResult(0)});
  EXPECT_TRUE(loop->getResult(0).hasOneUse());
  // The op is destroyed together with the user of its own result, so the inner use must be dropped
  // before the result goes away.
  loop->erase();
  expectUseListsIntact(container);
}

TEST_F(UseListTest, MovingOpsKeepsUses) {
  Value a = def();
  Operation *regionOp = op("test.region", {}, {}, 1);
  Block *inner = &regionOp->getRegion(0).emplaceBlock();
  Operation *user = op("test.use", {i32}, {a});
  Operation *userOfUser = op("test.use2", {}, {user->getResult(0)});

  // The op is relinked, not recreated, so pointers to it and to its result stay valid.
  user->moveBefore(inner, inner->end());
  EXPECT_EQ(user->getBlock(), inner);
  EXPECT_EQ(user->getParentOp(), regionOp);
  // For a moment the user sits outside the region that defines its operand. Use lists do not
  // depend on position, so the link must hold.
  EXPECT_EQ(userOfUser->getOperand(0), user->getResult(0));
  userOfUser->moveBefore(inner, inner->end());
  EXPECT_EQ(names(*inner), "test.use test.use2");
  expectUseListsIntact(container);
}

TEST_F(UseListTest, SetOperandsResizes) {
  Value a = def(), b = def(), c = def();
  Operation *user = op("test.use", {}, {a});

  // Grow past the inline storage, then shrink, then grow in place.
  user->setOperands({a, b, c, a, b});
  EXPECT_EQ(user->getNumOperands(), 5u);
  expectUseListsIntact(container);
  // Inserting at index 1 turns {a, b, c, a, b} into {a, c, c, b, c, a, b}.
  user->insertOperands(1, {c, c});
  EXPECT_EQ(user->getNumOperands(), 7u);
  EXPECT_EQ(user->getOperand(1), c);
  EXPECT_EQ(user->getOperand(3), b);
  // The slots behind the insertion have shifted, and their numbers must follow.
  EXPECT_EQ(user->getOpOperand(6).getOperandNumber(), 6u);
  // Takes a start and a length. Removing the first three leaves {b, c, a, b}, with one use each of
  // a and c.
  user->eraseOperands(0, 3);
  ASSERT_EQ(user->getNumOperands(), 4u);
  EXPECT_EQ(user->getOperand(0), b);
  EXPECT_EQ(user->getOperand(3), b);
  EXPECT_EQ(a.getNumUses(), 1u);
  EXPECT_EQ(c.getNumUses(), 1u);
  // An index equal to the operand count appends, giving {b, c, a, b, a}.
  user->insertOperands(4, {a});
  EXPECT_EQ(user->getOperand(4), a);
  expectUseListsIntact(container);

  // The new operands may be a view of the op's own operands.
  user->setOperands(user->getOperands().drop_front(2));
  // Dropping two from {b, c, a, b, a} leaves {a, b, a}. The source slots are the ones being
  // overwritten, so values must be read before they are lost.
  ASSERT_EQ(user->getNumOperands(), 3u);
  EXPECT_EQ(user->getOperand(0), a);
  EXPECT_EQ(user->getOperand(1), b);
  EXPECT_EQ(user->getOperand(2), a);
  user->setOperands({});
  EXPECT_EQ(user->getNumOperands(), 0u);
  EXPECT_TRUE(a.use_empty() && b.use_empty() && c.use_empty());
  expectUseListsIntact(container);
}

TEST_F(UseListTest, NullOperandsHaveNoUses) {
  Value a = def();
  Operation *user = op("test.use", {}, {a});
  // Unlinks the use and leaves the slot in place holding null, so it can be set again below.
  user->getOpOperand(0).drop();
  EXPECT_FALSE(user->getOperand(0));
  EXPECT_TRUE(a.use_empty());
  user->setOperand(0, a);
  EXPECT_TRUE(a.hasOneUse());
  // The same effect from the side of the value: its users stay, with null in their slots.
  a.dropAllUses();
  EXPECT_FALSE(user->getOperand(0));
  expectUseListsIntact(container);
}

TEST_F(UseListTest, MutableOperandRangeRewritesSegmentSizes) {
  Value a = def(), b = def(), c = def();
  Operation *user = op("test.segmented", {}, {a, b, c});
  StringAttr sizesName = builder.getStringAttr("operandSegmentSizes");
  // Three segments of one operand each: a, then b, then c. The sizes must add up to the operand
  // count.
  user->setAttr(sizesName, builder.getDenseI32ArrayAttr({1, 1, 1}));
  // Pairs the index of the segment with the name of the attribute that records the sizes.
  MutableOperandRange::OperandSegment segment(1, NamedAttribute(sizesName, Attribute()));

  MutableOperandRange middle(user, 1, 1, segment);
  // The operands become {a, b, a, a, c}. Segment 1 grows from 1 to 3, and c moves to index 4.
  middle.append({a, a});
  EXPECT_EQ(middle.size(), 3u);
  auto sizes = quarn::cast<DenseI32ArrayAttr>(user->getAttr(sizesName));
  EXPECT_EQ(sizes.asArrayRef().vec(), (std::vector<int32_t>{1, 3, 1}));
  EXPECT_EQ(user->getOperand(4), c);

  // Indices count from the start of the range, not of the op. This removes b and the first
  // appended a, leaving one a at operand 1.
  middle.erase(0, 2);
  EXPECT_EQ(middle.size(), 1u);
  EXPECT_EQ(user->getOperand(1), a);
  middle.clear();
  // The sizes are read again after each change, since the op now carries a different attribute
  // from the one fetched earlier.
  sizes = quarn::cast<DenseI32ArrayAttr>(user->getAttr(sizesName));
  EXPECT_EQ(sizes.asArrayRef().vec(), (std::vector<int32_t>{1, 0, 1}));
  // An emptied range still knows its position, so the new operands land between the outer
  // segments: {a, b, c, c}.
  middle.assign({b, c});
  sizes = quarn::cast<DenseI32ArrayAttr>(user->getAttr(sizesName));
  EXPECT_EQ(sizes.asArrayRef().vec(), (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(OperandRange(middle).size(), 2u);
  EXPECT_EQ(user->getNumOperands(), 4u);
  expectUseListsIntact(container);
}

TEST_F(UseListTest, ManyUsesReplaceAndErase) {
  Value a = def(), b = def();
  std::vector<Operation *> users;
  for (int i = 0; i < 500; ++i)
    users.push_back(op("test.use", {}, {a, b, a}));
  // 500 ops with two slots of a each; the third slot gives b its own 500 uses, hence 1500 after
  // the replacement.
  EXPECT_EQ(a.getNumUses(), 1000u);
  a.replaceAllUsesWith(b);
  EXPECT_EQ(b.getNumUses(), 1500u);
  // Erase every other user; the unlinking from the middle of the list is O(1).
  for (size_t i = 0; i < users.size(); i += 2)
    users[i]->erase();
  // 250 erased ops take three uses each, so 1500 drops by 750.
  EXPECT_EQ(b.getNumUses(), 750u);
  expectUseListsIntact(container);
}

} // namespace
