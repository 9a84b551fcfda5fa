// A dialect's own encoding of its attributes and types, the text fallback
// for the kinds it declines, and the reader's checks around a dialect's
// reader (unread bytes, failures without a diagnostic, missing dialects).

#include "BytecodeTestSupport.h"
#include "RoundTrip.h"

#include "zolm/Bytecode/BytecodeImplementation.h"
#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpImplementation.h"

#include <cstdint>
#include <string>

namespace zolm {
namespace test {
namespace {

// The storage behind both NumAttr and WordAttr. The number is the uniquing key as well as the
// whole content, so equal numbers of one kind share one storage object.
struct NumStorage : AttributeStorage {
  using KeyTy = uint32_t;
  explicit NumStorage(uint32_t value) : value(value) {}
  bool operator==(KeyTy key) const { return key == value; }
  static NumStorage *construct(StorageUniquer::StorageAllocator &allocator, KeyTy key) {
    // Placement new into the allocator's memory: the allocator owns the object, and nothing here
    // deletes it.
    return new (allocator.allocate<NumStorage>()) NumStorage(key);
  }
  uint32_t value;
};

/// Written through the dialect: `#bctest.num<7>`.
class NumAttr : public AttrBase<NumAttr, Attribute, NumStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "bctest.num";
  static quarn::StringRef getMnemonic() { return "num"; }
  static NumAttr get(ZolmContext *ctx, uint32_t value) { return Base::get(ctx, value); }
  uint32_t getValue() const { return getImpl()->value; }
  void print(AsmPrinter &printer) const { printer.getStream() << '<' << getValue() << '>'; }
  static Attribute parse(AsmParser &parser, Type) {
    uint32_t value;
    // Each parser call yields true on failure, so the chain stops at the first one and a null
    // attribute is returned. `value` is used only once parseInteger has filled it.
    if (parser.parseLess() || parser.parseInteger(value) || parser.parseGreater()) return {};
    return get(parser.getContext(), value);
  }
};

/// Declined by the dialect's writer, so stored as text: `#bctest.word<7>`.
class WordAttr : public AttrBase<WordAttr, Attribute, NumStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "bctest.word";
  static quarn::StringRef getMnemonic() { return "word"; }
  // Same storage and syntax as NumAttr. The two differ only in name and mnemonic, so what sends
  // them down different bytecode paths is the dyn_cast in writeAttribute.
  static WordAttr get(ZolmContext *ctx, uint32_t value) { return Base::get(ctx, value); }
  void print(AsmPrinter &printer) const { printer.getStream() << '<' << getImpl()->value << '>'; }
  static Attribute parse(AsmParser &parser, Type) {
    uint32_t value;
    if (parser.parseLess() || parser.parseInteger(value) || parser.parseGreater()) return {};
    return get(parser.getContext(), value);
  }
};

struct BoxStorage : TypeStorage {
  using KeyTy = Type;
  explicit BoxStorage(Type element) : element(element) {}
  bool operator==(const KeyTy &key) const { return key == element; }
  static BoxStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<BoxStorage>()) BoxStorage(key);
  }
  Type element;
};

/// `!bctest.box<i32>`, written through the dialect.
class BoxType : public TypeBase<BoxType, Type, BoxStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "bctest.box";
  // The context comes from the element, so `element` must not be null.
  static BoxType get(Type element) { return Base::get(element.getContext(), element); }
  Type getElement() const { return getImpl()->element; }
};

/// Special values that make the dialect's reader misbehave.
constexpr uint32_t kFailSilently = 999, kFailLoudly = 998, kWriteExtra = 997;

class BcTestBytecode : public BytecodeDialectInterface {
public:
  using BytecodeDialectInterface::BytecodeDialectInterface;
  // Mirrors writeAttribute: one varint is the whole encoding. A null result means failure, either
  // with no diagnostic (999), where the caller has to supply one, or after the dialect's own error
  // (998), where a second one would break the tests' count of one.
  Attribute readAttribute(DialectBytecodeReader &reader) const override {
    uint64_t value;
    if (quarn::failed(reader.readVarInt(value))) return {};
    if (value == kFailSilently) return {};
    if (value == kFailLoudly) {
      reader.emitError() << "num " << value << " is too large";
      return {};
    }
    return NumAttr::get(getContext(), uint32_t(value));
  }
  quarn::LogicalResult writeAttribute(Attribute attr, DialectBytecodeWriter &writer) const override {
    auto num = quarn::dyn_cast<NumAttr>(attr);
    // Declines before writing anything, so no partial encoding precedes the text that is stored
    // instead. WordAttr takes this path.
    if (!num) return quarn::failure();
    writer.writeVarInt(num.getValue());
    // readAttribute reads a single varint, so for 997 this second one stays unread. The value 1
    // fits in one byte, hence the "1 bytes left unread" that the test expects.
    if (num.getValue() == kWriteExtra) writer.writeVarInt(1);
    return quarn::success();
  }
  // The element goes back through the general type reader, so boxes nest: `box<box<i32>>` comes
  // here twice and ends at i32.
  Type readType(DialectBytecodeReader &reader) const override {
    Type element;
    if (quarn::failed(reader.readType(element))) return {};
    return BoxType::get(element);
  }
  quarn::LogicalResult writeType(Type type, DialectBytecodeWriter &writer) const override {
    // The cast needs no check because BoxType is the only type the dialect registers.
    writer.writeType(quarn::cast<BoxType>(type).getElement());
    return quarn::success();
  }
};

class BcTestDialect : public Dialect {
public:
  explicit BcTestDialect(ZolmContext *ctx) : Dialect("bctest", ctx, TypeID::get<BcTestDialect>()) {
    addAttributes<NumAttr, WordAttr>();
    addTypes<BoxType>();
    addInterfaces<BcTestBytecode>();
    // Lets the tests use `bctest.op` although no such op is defined.
    allowUnknownOperations();
  }
  static quarn::StringRef getDialectNamespace() { return "bctest"; }

  Type parseType(DialectAsmParser &parser) const override {
    Type element;
    // parseType accepts any type as the element, including another box. This must stay in step
    // with printType, because round trips compare text.
    if (parser.parseKeyword("box") || parser.parseLess() || parser.parseType(element) ||
        parser.parseGreater())
      return {};
    return BoxType::get(element);
  }
  void printType(Type type, DialectAsmPrinter &printer) const override {
    printer.getStream() << "box<";
    printer.printType(quarn::cast<BoxType>(type).getElement());
    printer.getStream() << '>';
  }
};

class DialectEncodingTest : public BytecodeTest {
protected:
  // Built on the first call and deliberately never deleted, so the reference stays valid for every
  // context made from it. It holds the driver's dialects plus bctest.
  static const DialectRegistry &registry() {
    static const DialectRegistry &result = *[] {
      auto *r = new DialectRegistry();
      registerAllDialects(*r);
      r->insert<BcTestDialect>();
      return r;
    }();
    return result;
  }
  // The base fixture's `ctx` is built without bctest, so each test has one context that knows the
  // dialect and one that does not.
  DialectEncodingTest() : withDialect(registry()) { withDialect.allowUnregisteredDialects(); }

  std::string writeText(const std::string &text) {
    OwningOp module(parseSourceStringAsModule(text, ParserConfig(&withDialect), "input.zir"));
    EXPECT_TRUE(module);
    // EXPECT_TRUE does not stop the function, so this return keeps a null module away from
    // write().
    if (!module) return {};
    return write(module.get());
  }
  /// The one error of reading `bytes` with the dialect registered.
  std::string readErrorWithDialect(const std::string &bytes) {
    // The fixture's own handler listens to `ctx` only, so errors raised in `withDialect` need a
    // handler of their own.
    CapturingDiagnosticHandler captured(&withDialect);
    EXPECT_FALSE(read(bytes, &withDialect));
    EXPECT_EQ(captured.size(), 1u) << captured.str();
    // Returns a copy, as the records go away with `captured`. The empty case is handled because
    // the failed count check above does not return.
    return captured.empty() ? std::string() : captured.getRecords().front().message;
  }

  ZolmContext withDialect;
};

TEST_F(DialectEncodingTest, OwnEncodingAndTextFallbackRoundTrip) {
  const char *text = R"(
    %0 = "bctest.op"() {n = #bctest.num<7>, w = #bctest.word<5>, l = [#bctest.num<8>]}
        : () -> !bctest.box<!bctest.box<i32>>
  )";
  RoundTripResult result = roundTripText(text, registry());
  EXPECT_EQ(result.kind, RoundTripResult::Passed) << result.message;
  // The declined kind is stored as its text; the encoded ones are not.
  EXPECT_NE(result.bytecode.find("#bctest.word<5>"), std::string::npos);
  // Searches for the full `#bctest.num` spelling, since the bare namespace may still appear in the
  // file through the op's name.
  EXPECT_EQ(result.bytecode.find("#bctest.num"), std::string::npos);
  EXPECT_EQ(result.bytecode.find("box"), std::string::npos);
}

TEST_F(DialectEncodingTest, DialectReaderFailures) {
  struct Case {
    uint32_t value;
    const char *error;
  } cases[] = {
      {kFailSilently, "dialect 'bctest' could not read its attribute"},
      {kFailLoudly, "num 998 is too large"},
      {kWriteExtra, "1 bytes left unread by dialect 'bctest'"},
  };
  for (const Case &c : cases) {
    // The special numbers are ordinary values to the text parser and the writer, so writing
    // succeeds for each case and the failure shows up only on reading.
    std::string bytes =
        writeText("\"bctest.op\"() {n = #bctest.num<" + std::to_string(c.value) + ">} : () -> ()");
    std::string error = readErrorWithDialect(bytes);
    // The offset prefix is required for the dialect's own message too, not just for errors the
    // reader words itself.
    EXPECT_NE(error.find("invalid bytecode at offset "), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(DialectEncodingTest, DialectMissingWhenReading) {
  // Written with `withDialect`, read with `ctx`. Although `ctx` allows unregistered dialects, an
  // attribute in a dialect's own encoding cannot be read without that dialect, so this must fail.
  std::string bytes = writeText("\"bctest.op\"() {n = #bctest.num<1>} : () -> ()");
  // The fixture's own context does not know the dialect.
  EXPECT_NE(readError(bytes).find("dialect 'bctest' is not registered"), std::string::npos);
}

} // namespace
} // namespace test
} // namespace zolm
