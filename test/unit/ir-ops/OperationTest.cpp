// Layout, attributes, ownership, order, clone

#include "IRFixture.h"
#include "TestOps.h"

#include "zolm/IR/IRMapping.h"

using namespace zolm;
using namespace zolm::test;

namespace {

// Exercises the operation core: result storage, attributes and properties, nesting and
// destruction, block lists, cloning, walking, terminators and diagnostics. Tests on this plain
// fixture use op names with no registered model, so their attributes stay in the discardable
// dictionary. The tests on the registered fixture load the test dialect first, and there the hooks
// of TestOpModel decide what happens to the inherent attribute. Most tests build a small piece of
// IR at the builder's insertion point, change it, and then compare pointers, op names or use
// lists.
class OperationTest : public IRFixture {};

TEST_F(OperationTest, ResultsFindTheirOwnerInlineAndOutline) {
  // Results 0-5 are inline, 6 on are outline: both must map back.
  std::vector<Type> types;
  // Even results get i64 and odd ones i32, so neighbouring results differ in type and an
  // off-by-one lookup shows up in the type check.
  for (unsigned i = 0; i < 9; ++i)
    types.push_back(i % 2 ? Type(i32) : Type(i64));
  Operation *many = op("test.many", types);
  ASSERT_EQ(many->getNumResults(), 9u);
  for (unsigned i = 0; i < 9; ++i) {
    OpResult result = many->getResult(i);
    EXPECT_EQ(result.getResultNumber(), i);
    EXPECT_EQ(result.getOwner(), many);
    EXPECT_EQ(result.getType(), types[i]);
    EXPECT_EQ(result.getDefiningOp(), many);
  }
  EXPECT_TRUE(TypeRange(many->getResultTypes()) == TypeRange(types));
  // setType keeps the kind bits.
  many->getResult(7).setType(i64);
  // Result 7 is odd and began as i32, so the new type is visible. It is also an outline result,
  // whose number must survive the type change.
  EXPECT_EQ(many->getResult(7).getType(), i64);
  EXPECT_EQ(many->getResult(7).getResultNumber(), 7u);
  EXPECT_TRUE(quarn::isa<OpResult>(Value(many->getResult(7))));
}

TEST_F(OperationTest, UnregisteredOpKeepsEveryAttributeDiscardable) {
  OperationState state(loc, "test.attrs");
  state.addAttribute("value", builder.getI64IntegerAttr(3));
  state.addAttribute("b", builder.getUnitAttr());
  Operation *created = builder.create(state);
  EXPECT_FALSE(created->isRegistered());
  // Without a registered model there is no properties record, so even the name "value" is an
  // ordinary entry and the inherent lookup below returns an empty optional.
  EXPECT_FALSE(created->getPropertiesStorage());
  EXPECT_EQ(created->getDiscardableAttrDictionary().size(), 2u);
  EXPECT_EQ(created->getAttr("value"), builder.getI64IntegerAttr(3));
  EXPECT_FALSE(created->getInherentAttr("value").has_value());

  // Added last, but expected first once the dictionary is sorted.
  created->setAttr("a", builder.getI32IntegerAttr(1));
  // The merged dictionary is sorted by name.
  quarn::ArrayRef<NamedAttribute> attrs = created->getAttrs();
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0].getNameStr(), "a");
  EXPECT_EQ(attrs[1].getNameStr(), "b");
  EXPECT_EQ(attrs[2].getNameStr(), "value");
  EXPECT_EQ(created->removeAttr("b"), builder.getUnitAttr());
  EXPECT_FALSE(created->hasAttr("b"));
  // Setting a null attribute removes the entry.
  created->setAttr("a", Attribute());
  EXPECT_FALSE(created->hasAttr("a"));
}

class RegisteredOpTest : public IRFixture {
protected:
  // Loading the dialect registers the tops.* kinds. It has to happen before a test creates such an
  // op, because properties and traits come from the registered model.
  RegisteredOpTest() { dialect = ctx.getOrLoadDialect<TestOpsDialect>(); }
  TestOpsDialect *dialect;
};

TEST_F(RegisteredOpTest, InherentEntriesMoveIntoProperties) {
  // The dictionary entry of an inherent name goes to the properties and
  // leaves the discardable dictionary; other names stay discardable.
  PropOp prop = builder.create<PropOp>(loc, TypeRange(), ValueRange(),
                                       builder.getI64IntegerAttr(42));
  ASSERT_TRUE(prop);
  prop->setDiscardableAttr("tag", builder.getUnitAttr());
  EXPECT_EQ(TestOpModel::props(prop.getOperation()).value, builder.getI64IntegerAttr(42));
  // The discardable lookup must not find the inherent name, while the general getAttr on the next
  // line does.
  EXPECT_FALSE(prop->getDiscardableAttr("value"));
  EXPECT_EQ(prop->getAttr("value"), builder.getI64IntegerAttr(42));
  // The full dictionary merges both sources: "tag" from the discardable entries and "value" from
  // the properties.
  EXPECT_EQ(prop->getAttrDictionary().size(), 2u);
  EXPECT_EQ(prop->getAttrs()[0].getNameStr(), "tag");
  EXPECT_EQ(prop->getAttrs()[1].getNameStr(), "value");
}

TEST_F(RegisteredOpTest, EntryWinsOverRecordAndDefaultsFillTheRest) {
  struct Case {
    const char *what;
    Attribute record, entry, expected;
  };
  Attribute seven = builder.getI64IntegerAttr(7), one = builder.getI64IntegerAttr(1),
            two = builder.getI64IntegerAttr(2), text = builder.getStringAttr("x");
  // The order of steps at creation decides these rows. The record is copied in, the dictionary
  // entry is applied over it, and the default then fills a value that is still null. In the last
  // row the record gives 1, the string entry resets it to null because the model stores
  // IntegerAttr values, and the default makes it 7.
  Case cases[] = {
      {"nothing: default", {}, {}, seven},
      {"record only", one, {}, one},
      {"entry wins over record", one, two, two},
      {"wrong-kind entry clears, default refills", one, text, seven},
  };
  for (const Case &c : cases) {
    OperationState state(loc, "tops.prop");
    ValueProps record{c.record};
    // With no record the state is left alone, so the first row tests creation without a starting
    // record rather than with an empty one.
    if (c.record)
      state.useProperties(record);
    if (c.entry)
      state.addAttribute("value", c.entry);
    Operation *created = builder.create(state);
    EXPECT_EQ(TestOpModel::props(created).value, c.expected) << c.what;
    // The entry is consumed even when its kind is wrong; it must not linger as a discardable
    // attribute.
    EXPECT_TRUE(created->getDiscardableAttrDictionary().empty()) << c.what;
    created->erase();
  }
}

TEST_F(RegisteredOpTest, AttributeHooksRouteInherentNames) {
  Operation *prop = builder.create<PropOp>(loc, TypeRange(), ValueRange()).getOperation();
  // The op was created without a value and so holds the default 7; this overwrites it in the
  // properties.
  prop->setAttr("value", builder.getI64IntegerAttr(5));
  EXPECT_EQ(TestOpModel::props(prop).value, builder.getI64IntegerAttr(5));
  EXPECT_TRUE(prop->getDiscardableAttrDictionary().empty());
  EXPECT_EQ(prop->removeAttr("value"), builder.getI64IntegerAttr(5));
  // Two levels are checked here. The optional is filled because "value" is an inherent name of
  // this kind, and the attribute inside is null because it was removed. Removal does not bring the
  // default 7 back.
  ASSERT_TRUE(prop->getInherentAttr("value").has_value());
  EXPECT_FALSE(*prop->getInherentAttr("value"));

  // Replacing the whole dictionary splits it again: "value" goes to the properties, and "other"
  // becomes the one discardable entry.
  prop->setAttrs(builder.getDictionaryAttr(
      {builder.getNamedAttr("value", builder.getI64IntegerAttr(9)),
       builder.getNamedAttr("other", builder.getUnitAttr())}));
  EXPECT_EQ(TestOpModel::props(prop).value, builder.getI64IntegerAttr(9));
  EXPECT_EQ(prop->getDiscardableAttrDictionary().size(), 1u);
  // The attribute form of the properties covers the inherent value alone, without "other".
  EXPECT_EQ(prop->getPropertiesAsAttribute(),
            builder.getDictionaryAttr({builder.getNamedAttr("value", builder.getI64IntegerAttr(9))}));
}

TEST_F(RegisteredOpTest, StatePropertiesAreOwnedOrCopied) {
  {
    OperationState state(loc, "tops.prop");
    // Here the record lives inside the state, and the scope ends the state's lifetime before the
    // second half begins.
    state.getOrAddProperties<ValueProps>().value = builder.getI64IntegerAttr(11);
    Operation *created = builder.create(state);
    EXPECT_EQ(TestOpModel::props(created).value, builder.getI64IntegerAttr(11));
  }
  ValueProps record{builder.getI64IntegerAttr(12)};
  OperationState state(loc, "tops.prop");
  // Here the record belongs to the caller and the state is merely pointed at it, so it must stay
  // alive until the op is created.
  state.useProperties(record);
  Operation *created = builder.create(state);
  // Clearing the caller's record after creation proves that the op has its own copy: it must still
  // hold 12.
  record.value = Attribute();
  EXPECT_EQ(TestOpModel::props(created).value, builder.getI64IntegerAttr(12));
}

TEST_F(OperationTest, RegionsOwnBlocksAndBlocksOwnOps) {
  // Defined outside the parent, so its use list shows whether destroying the parent unlinks the
  // uses inside.
  Value outer = def();
  Operation *parent = op("test.parent", {}, {}, 2);
  EXPECT_EQ(parent->getNumRegions(), 2u);
  Region &first = parent->getRegion(0);
  EXPECT_EQ(first.getParentOp(), parent);
  EXPECT_EQ(first.getRegionNumber(), 0u);
  EXPECT_EQ(parent->getRegion(1).getRegionNumber(), 1u);

  Block *entry = &first.emplaceBlock();
  Block *second = &first.emplaceBlock();
  BlockArgument arg = entry->addArgument(i32, loc);
  second->addArgument(i64, loc);
  EXPECT_TRUE(entry->isEntryBlock());
  EXPECT_FALSE(second->isEntryBlock());
  EXPECT_EQ(arg.getOwner(), entry);
  EXPECT_EQ(arg.getParentRegion(), &first);

  // Uses that cross blocks, and a use of an outer value, all inside `parent`.
  builder.setInsertionPointToEnd(second);
  // This op sits in the second block but uses an argument of the first. The nested op below sits
  // in the first block and uses this op's result, so uses run both ways between the blocks.
  Operation *late = op("test.late", {i32}, {arg, outer});
  builder.setInsertionPointToEnd(entry);
  Operation *nestedParent = op("test.nested", {}, {late->getResult(0)}, 1);
  builder.setInsertionPointToEnd(&nestedParent->getRegion(0).emplaceBlock());
  // One region deeper, this op uses values owned by both blocks of the enclosing region.
  op("test.deep", {}, {arg, late->getResult(0)});

  EXPECT_TRUE(parent->isProperAncestor(nestedParent));
  EXPECT_FALSE(nestedParent->isAncestor(parent));
  EXPECT_TRUE(first.isAncestor(&nestedParent->getRegion(0)));
  EXPECT_EQ(nestedParent->getParentRegion(), &first);
  expectUseListsIntact(container);

  // Erasing a block argument renumbers the rest.
  BlockArgument unused = entry->addArgument(i64, loc);
  BlockArgument last = entry->addArgument(i32, loc);
  entry->eraseArgument(unused.getArgNumber());
  // The arguments were 0, 1 and 2; erasing number 1 moves the last one from 2 to 1.
  EXPECT_EQ(last.getArgNumber(), 1u);

  // Erasing the parent destroys both blocks in any order (ASan checks the
  // rest) and leaves only the outer value's use gone.
  EXPECT_TRUE(outer.hasOneUse());
  parent->erase();
  // The one use came from test.late in the second block, and it must be unlinked along with that
  // op.
  EXPECT_TRUE(outer.use_empty());
  expectUseListsIntact(container);
}

TEST_F(OperationTest, BlockListOperations) {
  Operation *a = op("test.a");
  Operation *b = op("test.b");
  Operation *c = op("test.c");
  EXPECT_EQ(a->getNextNode(), b);
  EXPECT_EQ(c->getNextNode(), nullptr);
  EXPECT_EQ(a->getPrevNode(), nullptr);
  EXPECT_EQ(&body->front(), a);
  EXPECT_EQ(&body->back(), c);
  EXPECT_EQ(body->getNumOperations(), 3u);

  c->moveBefore(a);
  EXPECT_EQ(names(*body), "test.c test.a test.b");
  c->moveAfter(b);
  EXPECT_EQ(names(*body), "test.a test.b test.c");
  // Moving an op after itself must leave the list as it is. Unlinking first and then looking for
  // the position would lose the place.
  a->moveAfter(a);
  EXPECT_EQ(names(*body), "test.a test.b test.c");

  // Unlinks the op without destroying it. The pointer stays valid and belongs to no block until
  // push_front inserts it again.
  b->remove();
  EXPECT_EQ(b->getBlock(), nullptr);
  body->push_front(b);
  EXPECT_EQ(names(*body), "test.b test.a test.c");

  Operation *holder = op("test.holder", {}, {}, 1);
  Block *target = &holder->getRegion(0).emplaceBlock();
  // The range is half open and ends at the op after a. From b, a, c, holder it takes b and a, and
  // leaves c and the holder behind.
  target->splice(target->end(), *body, b->getIterator(), std::next(a->getIterator()));
  EXPECT_EQ(names(*target), "test.b test.a");
  // Spliced ops must report their new block as parent.
  EXPECT_EQ(a->getBlock(), target);
  EXPECT_EQ(names(*body), "test.c test.holder");
}

TEST_F(OperationTest, OrderSurvivesInsertionsAnywhere) {
  // Inserting repeatedly at the front and between two neighbours exhausts
  // the gaps and forces renumbering; the order must stay right throughout.
  Operation *first = op("test.first");
  Operation *last = op("test.last");
  std::vector<Operation *> ops = {first, last};
  // Each round adds one op right before last and one at the very front. The middle insertions keep
  // landing in the same gap, and after 40 rounds the block holds 82 ops.
  for (int i = 0; i < 40; ++i) {
    builder.setInsertionPoint(last);
    Operation *mid = op("test.mid");
    builder.setInsertionPointToStart(body);
    Operation *front = op("test.front");
    EXPECT_TRUE(front->isBeforeInBlock(first));
    EXPECT_TRUE(mid->isBeforeInBlock(last));
    EXPECT_TRUE(first->isBeforeInBlock(mid));
    EXPECT_FALSE(last->isBeforeInBlock(mid));
  }
  std::vector<Operation *> inOrder;
  for (Operation &nested : *body)
    inOrder.push_back(&nested);
  // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give for an empty list.
  for (size_t i = 0; i + 1 < inOrder.size(); ++i)
    EXPECT_TRUE(inOrder[i]->isBeforeInBlock(inOrder[i + 1]));
}

TEST_F(OperationTest, CloneMapsOperandsRegionsAndForwardReferences) {
  Value outer = def();
  Value replacement = def();
  Operation *root = op("test.root", {i32}, {outer}, 1);
  root->setAttr("tag", builder.getUnitAttr());
  Region &region = root->getRegion(0);
  Block *entry = &region.emplaceBlock();
  BlockArgument arg = entry->addArgument(i32, loc);
  Block *later = &region.emplaceBlock();
  builder.setInsertionPointToEnd(later);
  // Placed in the second block but using the entry block's argument, so the copy must map block
  // arguments as well as results.
  Operation *laterDef = op("test.laterdef", {i32}, {arg});
  builder.setInsertionPointToEnd(entry);
  // Uses a value of a block that comes after it.
  Operation *forward = op("test.forward", {}, {laterDef->getResult(0), outer});

  IRMapping mapper;
  // Seeding the mapper redirects uses of the outer value: wherever the original uses outer, the
  // copy uses replacement.
  mapper.map(outer, replacement);
  // The builder still points into the region about to be cloned, so it is moved out first.
  // Otherwise the copy would be inserted into the block being copied.
  builder.setInsertionPointToEnd(body);
  Operation *copy = builder.clone(*root, mapper);

  EXPECT_EQ(copy->getOperand(0), replacement);
  EXPECT_EQ(copy->getAttr("tag"), builder.getUnitAttr());
  // The mapper doubles as output: after the clone it leads from the original results, ops and
  // blocks to their copies.
  EXPECT_EQ(mapper.lookup(Value(root->getResult(0))), copy->getResult(0));
  EXPECT_EQ(mapper.lookup(root), copy);
  Region &copied = copy->getRegion(0);
  ASSERT_EQ(copied.getNumBlocks(), 2u);
  EXPECT_EQ(mapper.lookup(entry), &copied.front());
  Operation *forwardCopy = mapper.lookup(forward);
  Operation *laterCopy = mapper.lookup(laterDef);
  EXPECT_EQ(forwardCopy->getBlock(), &copied.front());
  // In block order the forward op comes before the op it uses, so this operand can refer to the
  // copy only once that copy exists. It must not keep pointing at the original.
  EXPECT_EQ(forwardCopy->getOperand(0), laterCopy->getResult(0));
  EXPECT_EQ(forwardCopy->getOperand(1), replacement);
  EXPECT_EQ(laterCopy->getOperand(0), copied.front().getArgument(0));
  // The original is untouched.
  EXPECT_EQ(forward->getOperand(0), laterDef->getResult(0));
  EXPECT_EQ(forward->getOperand(1), outer);
  expectUseListsIntact(container);
}

TEST_F(RegisteredOpTest, CloneCopiesPropertiesThroughTheModel) {
  // The value 3 differs from the default 7, so a clone that skipped the copy and ran just the
  // defaults would be noticed.
  PropOp prop = builder.create<PropOp>(loc, TypeRange(), ValueRange(),
                                       builder.getI64IntegerAttr(3));
  Operation *copy = builder.clone(*prop.getOperation());
  EXPECT_EQ(TestOpModel::props(copy).value, builder.getI64IntegerAttr(3));
  // The copy must have a record of its own, or changing one op would change the other.
  EXPECT_NE(copy->getPropertiesStorage().get(), prop->getPropertiesStorage().get());
  // The model hashes the attribute pointer, so two records holding the same attribute hash alike
  // although their storage differs.
  EXPECT_EQ(copy->hashProperties(), prop->hashProperties());
}

TEST_F(OperationTest, WalkOrdersAndInterrupts) {
  Operation *outer = op("test.outer", {}, {}, 1);
  builder.setInsertionPointToEnd(&outer->getRegion(0).emplaceBlock());
  Operation *inner = op("test.inner", {}, {}, 1);
  // The builder still points into the outer block, so this lands beside inner and not inside it.
  // The tree is outer holding inner and sibling, with leaf inside inner.
  op("test.sibling");
  builder.setInsertionPointToEnd(&inner->getRegion(0).emplaceBlock());
  op("test.leaf");

  // Takes a function that starts some walk, hands it a visitor and returns the visited names in
  // order. Dropping five characters removes the "test." prefix.
  auto collect = [&](auto walkFn) {
    std::string text;
    walkFn([&](Operation *visited) {
      text += visited->getName().getStringRef().drop_front(5).str() + " ";
    });
    return text;
  };
  // Without an explicit order the walk is post-order: nested ops come before the op that holds
  // them.
  EXPECT_EQ(collect([&](auto fn) { outer->walk(fn); }), "leaf inner sibling outer ");
  EXPECT_EQ(collect([&](auto fn) { outer->walk<WalkOrder::PreOrder>(fn); }),
            "outer inner leaf sibling ");
  // Walking a region leaves out the op that owns it.
  EXPECT_EQ(collect([&](auto fn) { outer->getRegion(0).walk(fn); }), "leaf inner sibling ");

  std::string visited;
  WalkResult result = outer->walk<WalkOrder::PreOrder>([&](Operation *nested) {
    visited += nested->getName().getStringRef().drop_front(5).str() + " ";
    // Skipping inner in pre-order leaves out its leaf, but the walk goes on to the sibling and
    // does not count as interrupted.
    return nested == inner ? WalkResult::skip() : WalkResult::advance();
  });
  EXPECT_FALSE(result.wasInterrupted());
  EXPECT_EQ(visited, "outer inner sibling ");

  visited.clear();
  result = outer->walk([&](Operation *nested) {
    visited += nested->getName().getStringRef().drop_front(5).str() + " ";
    // Post-order has already visited leaf when inner interrupts, so sibling and outer are not
    // reached.
    return nested == inner ? WalkResult::interrupt() : WalkResult::advance();
  });
  EXPECT_TRUE(result.wasInterrupted());
  EXPECT_EQ(visited, "leaf inner ");
}

TEST_F(RegisteredOpTest, TypedWalkAndEraseDuringWalk) {
  builder.create<PropOp>(loc, TypeRange(), ValueRange());
  op("test.other");
  builder.create<PropOp>(loc, TypeRange(), ValueRange());
  int count = 0;
  // The parameter type of the callback filters the walk, so test.other is passed over. The
  // callback erases the op it was given, so the walk may not touch that op afterwards.
  container->walk([&](PropOp prop) {
    ++count;
    prop->erase();
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names(*body), "test.other");
  EXPECT_EQ(container->getRegion(0).getOps<PropOp>().empty(), true);
}

TEST_F(RegisteredOpTest, TerminatorQueries) {
  op("test.a");
  EXPECT_TRUE(body->mightHaveTerminator()); // unregistered: maybe
  builder.create<PropOp>(loc, TypeRange(), ValueRange());
  // The last op is now a registered kind without the terminator trait, so the answer is a definite
  // no.
  EXPECT_FALSE(body->mightHaveTerminator());
  size_t count = 0;
  for (Operation &nested : body->without_terminator())
    (void)nested, ++count;
  // With no terminator at the end, the range covers both ops. Once a terminator is added the count
  // below stays at 2, because that op is left out.
  EXPECT_EQ(count, 2u);
  Operation *term = builder.create<TermOp>(loc, TypeRange(), ValueRange()).getOperation();
  EXPECT_EQ(body->getTerminator(), term);
  EXPECT_TRUE(term->hasTrait<OpTrait::IsTerminator>());
  count = 0;
  for (Operation &nested : body->without_terminator())
    (void)nested, ++count;
  EXPECT_EQ(count, 2u);
}

TEST_F(OperationTest, OpErrorIsPrefixed) {
  CapturingDiagnosticHandler handler(&ctx);
  Operation *bad = op("test.bad");
  (void)(bad->emitOpError("broken ") << 3);
  // The diagnostic is a discarded temporary, so it must have reached the handler by the end of its
  // statement.
  ASSERT_EQ(handler.size(), 1u);
  EXPECT_EQ(handler.getRecords()[0].message, "'test.bad' op broken 3");
  EXPECT_EQ(handler.getRecords()[0].severity, DiagnosticSeverity::Error);
}

} // namespace
