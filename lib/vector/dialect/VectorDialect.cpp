// The dialect class: loading, registration, constant materialisation, the inliner hook and the dialect
// hooks of attribute syntax.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/Dialect/UB/UBDialect.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/Interfaces/InlinerInterface.h"
#include "zolm/Interfaces/PromisedInterfaces.h"

namespace zolm {
namespace vector {

namespace {

/// Every vector op may be inlined into any region; the other questions keep the framework's answers.
class VectorInlinerInterface : public DialectInlinerInterface {
public:
  using DialectInlinerInterface::DialectInlinerInterface;
  using DialectInlinerInterface::isLegalToInline;

  // This override would hide the base class's other overloads of the same name; the using
  // declaration above keeps them callable.
  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const override { return true; }
};

} // namespace

// Loads the dialects that materializeConstant relies on before registering anything: arith
// supplies ordinary constants, ub supplies poison.
VectorDialect::VectorDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<VectorDialect>()) {
  // A dialect whose own loading loads this one must not be loaded a second time from here.
  if (!context->isDialectLoading(arith::ArithDialect::getDialectNamespace()))
    context->getOrLoadDialect<arith::ArithDialect>();
  // The same guard as for arith, since ub may be the dialect being loaded at this moment.
  if (!context->isDialectLoading(ub::UBDialect::getDialectNamespace()))
    context->getOrLoadDialect<ub::UBDialect>();
  initialize();
}

VectorDialect::~VectorDialect() = default;

void VectorDialect::initialize() {
  // These three kinds are the ones parseAttribute and printAttribute dispatch on, so a new
  // attribute has to be added in all three places.
  addAttributes<CombiningKindAttr, IteratorTypeAttr, PrintPunctuationAttr>();
// The op list is included twice with different macros defined. In this pass an entry expands to
// one addOperations call, and its Arguments and Body are ignored.
#define VECTOR_OP(Class, Arguments, Body) addOperations<Class>();
#include "vector/VectorOps.def"
  addInterfaces<VectorInlinerInterface>();
// A promise records that an implementation is registered separately, so that using the interface
// without that registration can be diagnosed. This macro keys the promise by the op's TypeID, the
// next one by the dialect's own.
#define VECTOR_PROMISE(Interface, Class)                                                           \
  declarePromisedInterface(Class::getTypeID(), promised::Interface());
#define VECTOR_DIALECT_PROMISE(Interface) declarePromisedInterface(getTypeID(), promised::Interface());
#include "vector/VectorOps.def"
}

Operation *VectorDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                              Location loc) {
  // Folds here can answer a poison attribute, which belongs to another dialect; that dialect's own
  // hook builds the op. The test must precede the arith path, which takes everything else.
  if (value && quarn::isa<ub::PoisonAttrInterface>(value))
    return value.getDialect().materializeConstant(builder, value, type, loc);
  return arith::ConstantOp::materialize(builder, value, type, loc).getOperation();
}

Attribute VectorDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  // Taken before the keyword is consumed, so the unknown-attribute error points at the mnemonic
  // and not behind it.
  SMLoc start = parser.getCurrentLocation();
  quarn::StringRef mnemonic;
  if (parser.parseOptionalKeyword(&mnemonic)) return {};
  if (mnemonic.empty())
    parser.codeCompleteExpectedTokens({CombiningKindAttr::getMnemonic(),
                                       IteratorTypeAttr::getMnemonic(),
                                       PrintPunctuationAttr::getMnemonic()});
  // The mnemonic is already consumed, so the parse method of the chosen class reads just what
  // follows it.
  if (mnemonic == CombiningKindAttr::getMnemonic()) return CombiningKindAttr::parse(parser, type);
  if (mnemonic == IteratorTypeAttr::getMnemonic()) return IteratorTypeAttr::parse(parser, type);
  if (mnemonic == PrintPunctuationAttr::getMnemonic())
    return PrintPunctuationAttr::parse(parser, type);
  parser.emitError(start) << "unknown attribute `" << mnemonic << "` in dialect `" << getNamespace()
                          << "`";
  return {};
}

// Writes the mnemonic first and lets the attribute print the rest, the mirror image of
// parseAttribute. An attribute of any other kind prints nothing.
void VectorDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  if (auto kind = quarn::dyn_cast<CombiningKindAttr>(attr)) {
    printer << CombiningKindAttr::getMnemonic();
    kind.print(printer);
  } else if (auto iteratorType = quarn::dyn_cast<IteratorTypeAttr>(attr)) {
    printer << IteratorTypeAttr::getMnemonic();
    iteratorType.print(printer);
  } else if (auto punctuation = quarn::dyn_cast<PrintPunctuationAttr>(attr)) {
    printer << PrintPunctuationAttr::getMnemonic();
    punctuation.print(printer);
  }
}

} // namespace vector
} // namespace zolm
