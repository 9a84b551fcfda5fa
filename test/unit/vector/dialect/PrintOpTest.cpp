// vector.print through its builders and property hooks, where IR cannot reach: the builder rows, the
// fatal conversion of the generic builder, the conversion texts, hashing, the inherent-attribute hooks
// and a punctuation cleared on a live op.
#include "VectorTestSupport.h"

#include "zolm/Interfaces/SideEffectInterfaces.h"

#include <optional>
#include <string>

namespace zolm {
namespace vector {
namespace {

using PrintOpTest = VectorTest;

// An empty optional in the literal field means that the op carries no literal attribute at all.
struct Expected {
  bool hasSource;
  PrintPunctuation punctuation;
  std::optional<std::string> literal;
};

// Reads the punctuation and the literal through both the value getter and the attribute getter, so
// a disagreement between the two shows up. It suits freshly created ops: one whose punctuation was
// cleared fails the attribute check even though it still reads as NewLine.
void expectOp(PrintOp op, const Expected &expected) {
  ASSERT_TRUE(op);
  EXPECT_EQ(bool(op.getSource()), expected.hasSource);
  EXPECT_EQ(op.getPunctuation(), expected.punctuation);
  // Defaults are populated at creation: the attribute is always there on a live op.
  ASSERT_TRUE(op.getPunctuationAttr());
  EXPECT_EQ(op.getPunctuationAttr().getValue(), expected.punctuation);
  std::optional<quarn::StringRef> literal = op.getStringLiteral();
  EXPECT_EQ(literal.has_value(), expected.literal.has_value());
  // The presence check above does not stop the function, so both sides are tested again before
  // either is dereferenced. A mismatch has already been reported by then.
  if (literal && expected.literal) {
    EXPECT_EQ(literal->str(), *expected.literal);
  }
  EXPECT_EQ(bool(op.getStringLiteralAttr()), expected.literal.has_value());
}

// One row per way of calling create. Without an explicit punctuation the op gets NewLine, whether
// it is built from a value or from text.
TEST_F(PrintOpTest, BuilderRows) {
  Value x = value(f32());
  StringAttr text = builder.getStringAttr("done");
  using P = PrintPunctuation;
  expectOp(PrintOp::create(builder, loc, P::Comma), {false, P::Comma, std::nullopt});
  expectOp(PrintOp::create(builder, loc, x), {true, P::NewLine, std::nullopt});
  expectOp(PrintOp::create(builder, loc, x, P::Open), {true, P::Open, std::nullopt});
  expectOp(PrintOp::create(builder, loc, quarn::StringRef("done")), {false, P::NewLine, "done"});
  expectOp(PrintOp::create(builder, loc, x, P::Close, text), {true, P::Close, "done"});
  // A null Value and a null StringAttr stand for an absent source and an absent literal, so the
  // full argument list can also build a bare punctuation.
  expectOp(PrintOp::create(builder, loc, Value(), P::Close, StringAttr()),
           {false, P::Close, std::nullopt});
  // A null punctuation attribute leaves the default to creation.
  expectOp(PrintOp::create(builder, loc, x, PrintPunctuationAttr(), StringAttr()),
           {true, P::NewLine, std::nullopt});
  expectOp(PrintOp::create(builder, loc, Value(), PrintPunctuationAttr::get(&ctx, P::Comma), text),
           {false, P::Comma, "done"});
  // Result types are appended unchecked; verification rejects them.
  PrintOp withResult = PrintOp::create(builder, loc, TypeRange{f32()}, x, P::Comma, StringAttr());
  expectOp(withResult, {true, P::Comma, std::nullopt});
  EXPECT_EQ(withResult->getNumResults(), 1u);
  // Checks just that verification reports something; the wording is left open here.
  EXPECT_NE(verifyText(withResult), "");
  expectOp(PrintOp::create(builder, loc, TypeRange{}, x, PrintPunctuationAttr(), text),
           {true, P::NewLine, "done"});

  // This builder carries its own location, so create takes no location argument. The op must end
  // up with the builder's named location.
  ImplicitLocOpBuilder implicit(NameLoc::get(builder.getStringAttr("at")), builder);
  PrintOp located = PrintOp::create(implicit, x);
  expectOp(located, {true, P::NewLine, std::nullopt});
  EXPECT_EQ(located->getLoc(), implicit.getLoc());
}

// The generic builder splits one attribute list in two: the entry named punctuation becomes a
// property, while the unknown name tag stays a discardable attribute.
TEST_F(PrintOpTest, GenericBuilderConvertsTheAttributeList) {
  NamedAttribute comma(builder.getStringAttr("punctuation"),
                       PrintPunctuationAttr::get(&ctx, PrintPunctuation::Comma));
  NamedAttribute tag(builder.getStringAttr("tag"), builder.getUnitAttr());
  PrintOp op = PrintOp::create(builder, loc, TypeRange{}, ValueRange{value(f32())},
                               quarn::ArrayRef<NamedAttribute>({comma, tag}));
  expectOp(op, {true, PrintPunctuation::Comma, std::nullopt});
  EXPECT_TRUE(op->getDiscardableAttr("tag"));
  // The converted entry must not remain among the discardable attributes as well, or the op would
  // hold the punctuation twice.
  EXPECT_FALSE(op->getDiscardableAttr("punctuation"));
  EXPECT_EQ(takeDiagnostics(), "");
}

using PrintOpDeathTest = PrintOpTest;

// The generic builder returns an op and has no way to return a failure, so a property of the wrong
// kind ends the process. EXPECT_DEATH runs the statement in a child process and matches the
// message as a regular expression, hence the escaped full stop. The DeathTest suffix makes
// googletest run this suite ahead of the others.
TEST_F(PrintOpDeathTest, GenericBuilderStopsOnAWrongKind) {
  // The integer 1 is the number of NewLine, yet a plain integer attribute is not accepted in place
  // of a punctuation attribute.
  NamedAttribute bad(builder.getStringAttr("punctuation"), builder.getI64IntegerAttr(1));
  EXPECT_DEATH(PrintOp::create(builder, loc, TypeRange{}, ValueRange{},
                               quarn::ArrayRef<NamedAttribute>(bad)),
               "Property conversion failed\\.");
  NamedAttribute badLiteral(builder.getStringAttr("stringLiteral"), builder.getUnitAttr());
  EXPECT_DEATH(PrintOp::create(builder, loc, TypeRange{}, ValueRange{},
                               quarn::ArrayRef<NamedAttribute>(badLiteral)),
               "Property conversion failed\\.");
}

TEST_F(PrintOpTest, ConversionFromADictionary) {
  PrintOp::Properties record;
  // Set beforehand to show that a key missing from the dictionary leaves its field as it was,
  // rather than resetting it.
  record.stringLiteral = builder.getStringAttr("keep");
  EXPECT_TRUE(quarn::succeeded(
      PrintOp::setPropertiesFromAttr(record, DictionaryAttr::get(&ctx, {}), emitter())));
  EXPECT_EQ(record.stringLiteral, builder.getStringAttr("keep"));
  EXPECT_FALSE(record.punctuation);

  // The record already holds a value here, but the failure concerns the argument: a unit attribute
  // is not a dictionary.
  EXPECT_TRUE(quarn::failed(PrintOp::setPropertiesFromAttr(record, builder.getUnitAttr(), emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected DictionaryAttr to set properties");

  // The first row fails on the punctuation. The second has a valid punctuation, so the conversion
  // gets as far as the literal. An integer written without a type is parsed as i64, which is why 2
  // is reported as "2 : i64".
  struct Row {
    const char *dictionary;
    const char *text;
  } rows[] = {
      {"{punctuation = 1 : i64}", "Invalid attribute `punctuation` in property conversion: 1 : i64"},
      {"{punctuation = #vector.punctuation<open>, stringLiteral = 2}",
       "Invalid attribute `stringLiteral` in property conversion: 2 : i64"},
  };
  for (const Row &row : rows) {
    // A new record for each row, because a failed conversion can leave some fields filled in.
    PrintOp::Properties fresh;
    EXPECT_TRUE(quarn::failed(
        PrintOp::setPropertiesFromAttr(fresh, zolm::parseAttribute(row.dictionary, &ctx), emitter())));
    // The whole text is compared, so this relies on the messages of earlier rows having been taken
    // already.
    EXPECT_EQ(takeDiagnostics(), row.text);
  }
  // Fields converted before the failing one keep their new values; nothing is reported without an
  // emitter.
  PrintOp::Properties partial;
  EXPECT_TRUE(quarn::failed(PrintOp::setPropertiesFromAttr(
      partial, zolm::parseAttribute("{punctuation = #vector.punctuation<open>, stringLiteral = 2}", &ctx),
      nullptr)));
  EXPECT_EQ(takeDiagnostics(), "");
  EXPECT_EQ(partial.punctuation, PrintPunctuationAttr::get(&ctx, PrintPunctuation::Open));
}

TEST_F(PrintOpTest, ConversionToADictionaryAndHashing) {
  PrintOp::Properties empty;
  // With no field set the result is a null attribute, not an empty dictionary.
  EXPECT_FALSE(PrintOp::getPropertiesAsAttr(&ctx, empty));

  PrintOp op = PrintOp::create(builder, loc, value(f32()));
  // Creation filled in the default punctuation, so it appears in the dictionary, while the unset
  // literal gets no entry.
  EXPECT_EQ(op->getPropertiesAsAttribute(),
            zolm::parseAttribute("{punctuation = #vector.punctuation<newline>}", &ctx));
  PrintOp same = PrintOp::create(builder, loc, value(f32()));
  EXPECT_EQ(op->hashProperties(), same->hashProperties());
  // Changing a single field must be enough to change the hash.
  same.setPunctuation(PrintPunctuation::Comma);
  EXPECT_NE(op->hashProperties(), same->hashProperties());
  // Hashing a copy gives the same number, so the hash depends on the field values and not on where
  // the record lives.
  EXPECT_EQ(PrintOp::computePropertiesHash(op.getProperties()),
            PrintOp::computePropertiesHash(PrintOp::Properties(op.getProperties())));
}

TEST_F(PrintOpTest, InherentAttributeHooks) {
  EXPECT_EQ(PrintOp::getAttributeNames().size(), 2u);
  EXPECT_EQ(PrintOp::getAttributeNames()[0], "punctuation");
  EXPECT_EQ(PrintOp::getAttributeNames()[1], "stringLiteral");

  PrintOp op = PrintOp::create(builder, loc, PrintPunctuation::Open);
  // The result has two levels. The optional says whether the name is an inherent attribute of the
  // op, and the attribute inside is null when that field is unset.
  std::optional<Attribute> literal = op->getInherentAttr("stringLiteral");
  ASSERT_TRUE(literal.has_value());
  EXPECT_FALSE(*literal);
  EXPECT_EQ(op->getInherentAttr("punctuation"),
            std::optional<Attribute>(PrintPunctuationAttr::get(&ctx, PrintPunctuation::Open)));
  // Near misses: a shorter name, a longer one, another case and no name. These give an empty
  // optional, unlike the unset literal above.
  for (const char *other : {"punct", "punctuations", "stringliteral", ""})
    EXPECT_FALSE(op->getInherentAttr(other).has_value()) << other;

  NamedAttrList list;
  PrintOp::populateInherentAttrs(&ctx, op.getProperties(), list);
  // Fields that are set are the ones appended: the Open punctuation goes in and the null literal
  // does not.
  ASSERT_EQ(list.size(), 1u);

  // verifyInherentAttrs checks by name, punctuation first, through the caller's emitter.
  NamedAttrList wrong;
  // Both entries have the wrong kind and the literal comes first in the list. The single message
  // about the punctuation shows that the order is fixed by the check, not by the list, and that it
  // stops at the first failure.
  wrong.append("stringLiteral", builder.getI64IntegerAttr(3));
  wrong.append("punctuation", builder.getUnitAttr());
  EXPECT_TRUE(quarn::failed(PrintOp::verifyInherentAttrs(op->getName(), wrong, emitter())));
  EXPECT_EQ(takeDiagnostics(),
            "attribute 'punctuation' failed to satisfy constraint: Punctuation for separating vectors or "
            "vector elements");
  NamedAttrList unrelated;
  // A name that is not one of the op's inherent attributes is passed over without complaint.
  unrelated.append("tag", builder.getUnitAttr());
  EXPECT_TRUE(quarn::succeeded(PrintOp::verifyInherentAttrs(op->getName(), unrelated, emitter())));
}

TEST_F(PrintOpTest, ClearedPunctuationReadsAsNewline) {
  // setInherentAttr with another kind, or null, clears the default-valued field on a live op.
  PrintOp op = PrintOp::create(builder, loc, quarn::StringRef("done"));
  op->setInherentAttr(builder.getStringAttr("punctuation"), builder.getUnitAttr());
  // From here on the two getters differ: the attribute getter returns null while the value getter
  // falls back to NewLine. Code that handles live ops cannot count on the attribute being there.
  EXPECT_FALSE(op.getPunctuationAttr());
  EXPECT_EQ(op.getPunctuation(), PrintPunctuation::NewLine);
  EXPECT_EQ(verifyText(op), "");
  // The default punctuation is left out of the custom form, so a cleared field prints like an
  // explicit NewLine.
  EXPECT_EQ(print(op), "vector.print str \"done\"");
  EXPECT_FALSE(PrintOpAdaptor(op).getPunctuationAttr());
  EXPECT_EQ(PrintOpAdaptor(op).getPunctuation(), PrintPunctuation::NewLine);

  // Moves away from NewLine first; otherwise clearing with null below would read the same before
  // and after, and prove nothing.
  op->setInherentAttr(builder.getStringAttr("punctuation"),
                      PrintPunctuationAttr::get(&ctx, PrintPunctuation::Comma));
  EXPECT_EQ(op.getPunctuation(), PrintPunctuation::Comma);
  op->setInherentAttr(builder.getStringAttr("punctuation"), Attribute());
  EXPECT_EQ(op.getPunctuation(), PrintPunctuation::NewLine);
}

// The op reports exactly one effect, a write on the default resource. It is attached to no value,
// even though this op has a source operand.
TEST_F(PrintOpTest, WritesTheDefaultResource) {
  PrintOp op = PrintOp::create(builder, loc, value(f32()));
  quarn::SmallVector<MemoryEffects::EffectInstance, 2> effects;
  op.getEffects(effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].getEffect(), MemoryEffects::Write::get());
  EXPECT_EQ(effects[0].getResource(), SideEffects::DefaultResource::get());
  EXPECT_FALSE(effects[0].getValue());
  EXPECT_EQ(effects[0].getStage(), 0);
  EXPECT_FALSE(effects[0].getEffectOnFullRegion());
}

// An adaptor can be built from a bare record without any op. The unset punctuation reads as
// NewLine, the missing operand as a null source, and verification accepts both.
TEST_F(PrintOpTest, AdaptorReadsTheRecord) {
  PrintOp::Properties record;
  record.stringLiteral = builder.getStringAttr("x");
  PrintOpAdaptor adaptor(ValueRange{}, DictionaryAttr(), record);
  EXPECT_EQ(adaptor.getStringLiteral(), std::optional<quarn::StringRef>("x"));
  EXPECT_EQ(adaptor.getPunctuation(), PrintPunctuation::NewLine);
  EXPECT_FALSE(adaptor.getSource());
  EXPECT_TRUE(quarn::succeeded(adaptor.verify(loc)));
}

} // namespace
} // namespace vector
} // namespace zolm
