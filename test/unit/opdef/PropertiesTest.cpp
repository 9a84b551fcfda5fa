// Records driven by their field tables

#include "OpDefTestSupport.h"

#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Properties.h"

namespace zolm {
namespace test {
namespace {

using Props = PropFormsOpProperties;

// Shorthands for building attributes in the fixture's context. Tests compare stored fields against
// freshly built attributes, so they rely on two separate i64(7) calls giving handles that compare
// equal.
class PropertiesTest : public OpDefTest {
protected:
  NamedAttribute named(quarn::StringRef name, Attribute value) {
    return builder.getNamedAttr(name, value);
  }
  // The array reference points into the initializer list's backing array, which lives only until
  // the end of the caller's full expression. It must therefore be used up inside this call and not
  // kept.
  DictionaryAttr dict(std::initializer_list<NamedAttribute> entries) {
    return builder.getDictionaryAttr(quarn::ArrayRef<NamedAttribute>(entries.begin(), entries.size()));
  }
  IntegerAttr i64(int64_t v) { return builder.getI64IntegerAttr(v); }
};

TEST_F(PropertiesTest, AttributeNamesAreInByteOrderWithSegmentsLast) {
  EXPECT_EQ(PropFormsOp::getAttributeNames().vec(),
            (std::vector<quarn::StringRef>{"alignment", "mode", "nontemporal", "pos"}));
  // In plain byte order operandSegmentSizes would stand between in_bounds and permutation_map. The
  // segment entry is kept out of the sort and put at the end.
  EXPECT_EQ(SegmentsOp::getAttributeNames().vec(),
            (std::vector<quarn::StringRef>{"in_bounds", "permutation_map", "operandSegmentSizes"}));
  EXPECT_TRUE(ElementwiseOp::getAttributeNames().empty());
  // The registered name interns the same list.
  OperationName name("test.prop_forms", &ctx);
  // An assertion rather than an expectation, because the next line indexes entry 3 and must not
  // run on a shorter list.
  ASSERT_EQ(name.getAttributeNames().size(), 4u);
  EXPECT_EQ(name.getAttributeNames()[3].getValue(), "pos");
}

// The lenient conversion: missing keys and unknown keys are both accepted, and only a
// non-dictionary or a value of the wrong kind fails. The strict counterpart is exercised in
// StrictConversionTexts.
TEST_F(PropertiesTest, ConversionFromDictionaryTexts) {
  struct Case {
    const char *what;
    Attribute attr;
    const char *expected; // empty: success
  };
  const Case cases[] = {
      {"empty dictionary", dict({}), ""},
      {"not a dictionary", i64(1), "expected DictionaryAttr to set properties"},
      {"wrong kind", dict({named("pos", builder.getStringAttr("x"))}),
       "Invalid attribute `pos` in property conversion: \"x\""},
      {"unknown keys ignored", dict({named("other", i64(3))}), ""},
  };
  for (const Case &c : cases) {
    Props props;
    // Drops any text left by an earlier case, so that the comparison below sees only what this
    // conversion emits.
    takeDiagnostics();
    bool ok = succeeded(PropFormsOp::setPropertiesFromAttr(props, c.attr, emitter()));
    // An empty expected text stands for success, so the return value and the diagnostic are
    // checked against the same table entry and cannot drift apart.
    EXPECT_EQ(ok, std::string(c.expected).empty()) << c.what;
    EXPECT_EQ(takeDiagnostics(), c.expected) << c.what;
  }
}

// A failed conversion is not rolled back. Callers that need the old record after a failure have to
// keep their own copy.
TEST_F(PropertiesTest, ConversionStopsAtFirstBadFieldKeepingEarlierOnes) {
  Props props;
  // Preset to 7 while the dictionary holds 9, so the final check can tell a field that was skipped
  // (7) from one that was overwritten (9) or cleared (null).
  props.pos = i64(7);
  // alignment (record order first) converts, mode fails, pos is never reached.
  Attribute attr = dict({named("alignment", i64(8)), named("mode", i64(1)), named("pos", i64(9))});
  // The emitter is optional. With a null one the failure is reported by the return value alone.
  EXPECT_TRUE(failed(PropFormsOp::setPropertiesFromAttr(props, attr, nullptr)));
  EXPECT_EQ(props.alignment, i64(8));
  EXPECT_EQ(props.pos, i64(7));
  EXPECT_EQ(takeDiagnostics(), "") << "no emitter, no diagnostic";
}

// An op without fields still checks the kind of its input: the key x is ignored, but an integer in
// place of a dictionary fails.
TEST_F(PropertiesTest, EmptyPropertiesAcceptAnyDictionaryOnly) {
  EmptyProperties props;
  EXPECT_TRUE(succeeded(ElementwiseOp::setPropertiesFromAttr(props, dict({named("x", i64(1))}), emitter())));
  EXPECT_TRUE(failed(ElementwiseOp::setPropertiesFromAttr(props, i64(1), emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected DictionaryAttr to set properties");
  EXPECT_FALSE(ElementwiseOp::getPropertiesAsAttr(&ctx, props));
  EXPECT_FALSE(ElementwiseOp::getInherentAttr(&ctx, props, "x").has_value());
  // With no fields to mix in, the hash equals that of an empty combination, so it is the same for
  // every such record.
  EXPECT_EQ(ElementwiseOp::computePropertiesHash(props), quarn::hash_combine());
  // The registration model answers for property-less ops itself.
  OperationName name("test.elementwise", &ctx);
  // By this route even an empty dictionary fails, although the op's own function above accepts a
  // dictionary that has an entry.
  EXPECT_TRUE(failed(name.getImpl()->setPropertiesFromAttr(name, nullptr, dict({}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "this operation has empty properties");
}

// The conversion for parsed dictionaries demands each required key and rejects unknown ones. It
// walks the fields in declaration order, not in the byte order of the attribute name list.
TEST_F(PropertiesTest, StrictConversionTexts) {
  struct Case {
    Attribute attr;
    const char *expected;
  };
  AffineMapAttr map = builder.getAffineMapAttr(AffineMap::getMinorIdentityMap(1, 1, &ctx));
  ArrayAttr flags = builder.getBoolArrayAttr({false});
  // The dictionaries grow step by step so that each one gets past the previous check: first no
  // key, then a bad permutation_map, then a good one without in_bounds, then both with an extra
  // key. That extra key, operandSegmentSizes, is refused here although setPropertiesFromAttr reads
  // it.
  const Case cases[] = {
      {i64(1), "expected DictionaryAttr to set properties"},
      // Declaration order: permutation_map before in_bounds.
      {dict({}), "expected key entry for permutation_map in DictionaryAttr to set Properties."},
      {dict({named("permutation_map", i64(1))}),
       "Invalid attribute `permutation_map` in property conversion: 1 : i64"},
      {dict({named("permutation_map", map)}),
       "expected key entry for in_bounds in DictionaryAttr to set Properties."},
      {dict({named("permutation_map", map), named("in_bounds", flags),
             named("operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 0, 1, 0}))}),
       "unknown key 'operandSegmentSizes' when parsing properties dictionary"},
      {dict({named("permutation_map", map), named("in_bounds", flags)}), ""},
  };
  for (const Case &c : cases) {
    SegmentsOpProperties props;
    takeDiagnostics();
    bool ok = succeeded(SegmentsOp::setPropertiesFromParsedAttr(props, c.attr, emitter()));
    EXPECT_EQ(ok, std::string(c.expected).empty()) << c.expected;
    EXPECT_EQ(takeDiagnostics(), c.expected);
  }
}

// Null fields produce no entry. With pos and mode set the dictionary has 2 entries out of 4
// possible, and with none set the result is a null attribute, not an empty dictionary.
TEST_F(PropertiesTest, PropertiesAsAttrIsNullWhenNothingIsSet) {
  Props props;
  EXPECT_FALSE(PropFormsOp::getPropertiesAsAttr(&ctx, props));
  props.pos = i64(3);
  props.mode = builder.getStringAttr("slow");
  auto dictAttr = quarn::dyn_cast<DictionaryAttr>(PropFormsOp::getPropertiesAsAttr(&ctx, props));
  // Stops the test here if the cast gave null, since the following lines call methods on the
  // result.
  ASSERT_TRUE(dictAttr);
  EXPECT_EQ(dictAttr.size(), 2u);
  EXPECT_EQ(dictAttr.get("pos"), i64(3));
  // Round trip through the conversion.
  Props back;
  EXPECT_TRUE(succeeded(PropFormsOp::setPropertiesFromAttr(back, dictAttr, emitter())));
  // Fields that were null have no key in the dictionary and stay null in the new record, so the
  // two records match in unset fields as well.
  EXPECT_TRUE(arePropertiesEqual(props, back));
}

TEST_F(PropertiesTest, HashEqualsForIdenticalHandlesAndDiffersOtherwise) {
  Props a, b;
  EXPECT_EQ(PropFormsOp::computePropertiesHash(a), PropFormsOp::computePropertiesHash(b));
  // The value is built separately for each record, so equal hashes here depend on equal handles
  // and not on one shared variable.
  a.pos = i64(1);
  b.pos = i64(1);
  EXPECT_EQ(PropFormsOp::computePropertiesHash(a), PropFormsOp::computePropertiesHash(b));
  EXPECT_TRUE(arePropertiesEqual(a, b));
  b.pos = i64(2);
  EXPECT_NE(PropFormsOp::computePropertiesHash(a), PropFormsOp::computePropertiesHash(b));
  EXPECT_FALSE(arePropertiesEqual(a, b));
  // Null fields take part: a field moved to another slot changes the hash.
  Props c;
  c.alignment = i64(1);
  EXPECT_NE(PropFormsOp::computePropertiesHash(a), PropFormsOp::computePropertiesHash(c));

  SegmentsOpProperties s1, s2;
  s1.operandSegmentSizes = {1, 2, 1, 0};
  s2.operandSegmentSizes = {1, 2, 1, 0};
  EXPECT_EQ(SegmentsOp::computePropertiesHash(s1), SegmentsOp::computePropertiesHash(s2));
  // Changes just the last of the four sizes, which shows that the hash covers the array to its
  // end.
  s2.operandSegmentSizes[3] = 1;
  EXPECT_NE(SegmentsOp::computePropertiesHash(s1), SegmentsOp::computePropertiesHash(s2));
}

// The lookup has three outcomes that callers must keep apart: no value when the name is not
// inherent, a null attribute when the field is unset, and otherwise the attribute itself.
TEST_F(PropertiesTest, InherentAttributesByName) {
  Props props;
  // An inherent name with a null field is engaged and null.
  std::optional<Attribute> pos = PropFormsOp::getInherentAttr(&ctx, props, "pos");
  // Guards the dereference on the next line, which is undefined for a disengaged optional.
  ASSERT_TRUE(pos.has_value());
  EXPECT_FALSE(*pos);
  // A prefix of a name, or a name one letter longer, is not inherent.
  EXPECT_FALSE(PropFormsOp::getInherentAttr(&ctx, props, "po").has_value());
  EXPECT_FALSE(PropFormsOp::getInherentAttr(&ctx, props, "poss").has_value());
  EXPECT_FALSE(PropFormsOp::getInherentAttr(&ctx, props, "").has_value());

  PropFormsOp::setInherentAttr(props, "pos", i64(5));
  EXPECT_EQ(props.pos, i64(5));
  // A value of another kind clears the field; unknown names change nothing.
  PropFormsOp::setInherentAttr(props, "pos", builder.getStringAttr("x"));
  // The setter reports no error for a wrong kind. The earlier value 5 is gone, so a caller that
  // wants to keep it must check the kind first.
  EXPECT_FALSE(props.pos);
  PropFormsOp::setInherentAttr(props, "mask", i64(5));
  // Equality with a fresh record covers both steps above: pos went back to null, and the unknown
  // name mask touched no field.
  EXPECT_TRUE(arePropertiesEqual(props, Props()));

  props.pos = i64(1);
  props.nontemporal = builder.getBoolAttr(true);
  NamedAttrList list;
  PropFormsOp::populateInherentAttrs(&ctx, props, list);
  // Null fields are left out, and the rest follow record order: nontemporal comes first although
  // pos was assigned first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.getAttrs()[0].getNameStr(), "nontemporal");
  EXPECT_EQ(list.getAttrs()[1].getNameStr(), "pos");
}

TEST_F(PropertiesTest, SegmentSizesUnderBothNames) {
  SegmentsOpProperties props;
  DenseI32ArrayAttr sizes = builder.getDenseI32ArrayAttr({1, 2, 1, 1});
  // Both spellings answer with a new dense array of the sizes.
  props.operandSegmentSizes = {1, 3, 1, 0};
  for (quarn::StringRef name : {"operandSegmentSizes", "operand_segment_sizes"}) {
    auto answer = SegmentsOp::getInherentAttr(&ctx, props, name);
    ASSERT_TRUE(answer.has_value()) << name.str();
    EXPECT_EQ(*answer, builder.getDenseI32ArrayAttr({1, 3, 1, 0}));
  }
  // Only a dense i32 array of four entries sets them.
  SegmentsOp::setInherentAttr(props, "operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 1, 1}));
  // Unlike an attribute field, which a wrong value clears, the sizes keep their old contents:
  // three entries do not fit four slots, so {1, 3, 1, 0} stays.
  EXPECT_EQ(props.operandSegmentSizes, (std::array<int32_t, 4>{1, 3, 1, 0}));
  SegmentsOp::setInherentAttr(props, "operand_segment_sizes", sizes);
  EXPECT_EQ(props.operandSegmentSizes, (std::array<int32_t, 4>{1, 2, 1, 1}));

  // The dictionary conversion prefers the current spelling and prefixes its texts.
  props = SegmentsOpProperties();
  // The older spelling carries 9s so that picking the wrong key would show in the result.
  Attribute both = dict({named("operandSegmentSizes", sizes),
                         named("operand_segment_sizes", builder.getDenseI32ArrayAttr({9, 9, 9, 9}))});
  EXPECT_TRUE(succeeded(SegmentsOp::setPropertiesFromAttr(props, both, emitter())));
  EXPECT_EQ(props.operandSegmentSizes, (std::array<int32_t, 4>{1, 2, 1, 1}));
  Attribute legacyOnly = dict({named("operand_segment_sizes", builder.getDenseI32ArrayAttr({1, 0, 1, 0}))});
  EXPECT_TRUE(succeeded(SegmentsOp::setPropertiesFromAttr(props, legacyOnly, emitter())));
  EXPECT_EQ(props.operandSegmentSizes, (std::array<int32_t, 4>{1, 0, 1, 0}));
  // The same kind of mismatch that setInherentAttr passes over in silence is an error in the
  // dictionary conversion.
  Attribute tooShort = dict({named("operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 0}))});
  EXPECT_TRUE(failed(SegmentsOp::setPropertiesFromAttr(props, tooShort, emitter())));
  EXPECT_EQ(takeDiagnostics(), "for `operandSegmentSizes`: expected 4 entries, but got 2");
  Attribute wrongKind = dict({named("operandSegmentSizes", i64(4))});
  EXPECT_TRUE(failed(SegmentsOp::setPropertiesFromAttr(props, wrongKind, emitter())));
  EXPECT_EQ(takeDiagnostics(), "for `operandSegmentSizes`: expected a dense i32 array, but got 4 : i64");
  // As a dictionary, the sizes are always there.
  auto asDict = quarn::cast<DictionaryAttr>(SegmentsOp::getPropertiesAsAttr(&ctx, SegmentsOpProperties()));
  // The one entry is the sizes. The null permutation_map and in_bounds are omitted, but the sizes
  // are a plain array with no unset state, so this dictionary is never null and the unchecked cast
  // above holds.
  EXPECT_EQ(asDict.size(), 1u);
}

// Both pos and alignment hold bad values and pos is appended first, so the text reveals that the
// order comes from the record and not from the list. The value 3 is positive but no power of two;
// unrelated has no checker.
TEST_F(PropertiesTest, VerifyInherentAttrsUsesCheckersInRecordOrder) {
  OperationName name("test.prop_forms", &ctx);
  NamedAttrList list;
  list.append("pos", builder.getStringAttr("x"));
  list.append("alignment", i64(3));
  list.append("unrelated", i64(3));
  // Returns a diagnostic that already holds the op prefix, to which the failing checker appends
  // its own text.
  auto prefixed = [&]() {
    InFlightDiagnostic d = emitError(loc);
    d << "'test.prop_forms' op ";
    return d;
  };
  EXPECT_TRUE(failed(PropFormsOp::verifyInherentAttrs(name, list, prefixed)));
  // alignment sorts before pos.
  EXPECT_EQ(takeDiagnostics(),
            "'test.prop_forms' op attribute 'alignment' failed to satisfy constraint: 64-bit "
            "signless integer attribute whose value is positive and whose value is a power of two > 0");
  NamedAttrList unrelated;
  unrelated.append("other", i64(3));
  EXPECT_TRUE(succeeded(PropFormsOp::verifyInherentAttrs(name, unrelated, prefixed)));
}

// Covers two kinds of default. The one for mode is written into the record, while the one for
// nontemporal is supplied on reading and leaves the field null. alignment has neither and reads as
// nullopt.
TEST_F(PropertiesTest, DefaultsAndPlainValues) {
  Props props;
  PropFormsOp::populateDefaultProperties(OperationName("test.prop_forms", &ctx), props);
  // Only the default-valued field is filled; the read default stays null.
  EXPECT_EQ(props.mode, builder.getStringAttr("fast"));
  EXPECT_FALSE(props.nontemporal);
  EXPECT_FALSE(props.alignment);
  EXPECT_EQ(getPropertyValue<&Props::nontemporal>(props), false);
  EXPECT_EQ(getPropertyValue<&Props::alignment>(props), std::nullopt);
  setPropertyValue<&Props::alignment>(props, &ctx, std::optional<uint64_t>(16));
  EXPECT_EQ(getPropertyValue<&Props::alignment>(props), std::optional<uint64_t>(16));
  setPropertyValue<&Props::nontemporal>(props, &ctx, true);
  EXPECT_EQ(getPropertyValue<&Props::nontemporal>(props), true);
  // An empty optional unsets the field. It does not store false, even though a reader would get
  // false either way.
  setPropertyValue<&Props::nontemporal>(props, &ctx, std::optional<bool>());
  EXPECT_FALSE(props.nontemporal);
  // With a context the attribute getter substitutes the read default.
  EXPECT_EQ(getPropertyAttr<&Props::nontemporal>(props, &ctx), builder.getBoolAttr(false));
  // Without a context the getter hands back the null field as it is.
  EXPECT_FALSE(getPropertyAttr<&Props::nontemporal>(props, nullptr));
}

TEST_F(PropertiesTest, GenericFormPrintsEveryRecordAsItsDictionary) {
  // Equal records may share their printed text: a few records repeat, then
  // every op has its own, over many buffers of output.
  ModuleOp module = ModuleOp::create(loc);
  // A separate builder, so that the ops go into the module's body and the fixture's own insertion
  // point stays put.
  OpBuilder inner(&ctx);
  inner.setInsertionPointToEnd(module.getBody());
  Value source =
      InferIndexOp::create(inner, loc, ValueRange{}, quarn::ArrayRef<NamedAttribute>()).getResult();
  std::vector<std::string> expected;
  for (uint64_t i = 0; i < 3000; ++i) {
    // The first 1000 ops cycle through pos 0 to 6, each with or without an alignment, which gives
    // 14 distinct records. From 1000 on pos is i itself, so no record repeats.
    auto op = PropFormsOp::create(inner, loc, source, ValueRange{}, i < 1000 ? i % 7 : i);
    if (i % 5 == 0) op.setAlignment(8);
    std::string text = "<";
    quarn::raw_string_ostream os(text);
    op->getPropertiesAsAttribute().print(os);
    os << '>';
    expected.push_back(text);
  }
  std::string printed;
  {
    quarn::raw_string_ostream os(printed);
    OpPrintingFlags flags;
    flags.printGenericOpForm();
    // The module is declared verified for printing; most of these ops have a pos of 100 or more,
    // which the op's own verifier rejects.
    printOperation(module, os, flags, /*assumeVerified=*/true);
  }
  // The search resumes after the line just checked, so the i-th expected text is compared with the
  // i-th printed op, and a swapped or missing record is noticed.
  size_t from = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    size_t at = printed.find("\"test.prop_forms\"", from);
    ASSERT_NE(at, std::string::npos) << i;
    size_t end = printed.find('\n', at);
    std::string line = printed.substr(at, end - at);
    // Looks within this op's line only, so a neighbour's identical record cannot satisfy the
    // check.
    EXPECT_NE(line.find(expected[i]), std::string::npos) << i << ": " << line;
    from = end;
  }
  module->destroy();
}

} // namespace
} // namespace test
} // namespace zolm
