// Registration of the builtin kinds

#include "zolm/IR/BuiltinDialect.h"

#include "AttributeDetail.h"
#include "TypeDetail.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"

// builtin.module is defined next to the parser, in BuiltinOps.h; until that
// header exists the dialect registers no ops.
#if __has_include("zolm/IR/BuiltinOps.h")
#include "zolm/IR/BuiltinOps.h"
// Defined just when the header was found; registerOperations() tests it so that ModuleOp is never
// named while undeclared.
#define ZOLM_HAVE_BUILTIN_OPS 1
#endif

using namespace zolm;

// Fills the builtin dialect when it is constructed: the base class gets the namespace, context and
// type id, and the body then adds types, attributes, location attributes and operations in that
// order. The kinds are listed as template arguments, and location attributes are handed to a
// helper in detail.
BuiltinDialect::BuiltinDialect(ZolmContext *ctx)
    : Dialect(getDialectNamespace(), ctx, TypeID::get<BuiltinDialect>()) {
  registerTypes();
  registerAttributes();
  registerLocationAttributes();
  registerOperations();
}

BuiltinDialect::~BuiltinDialect() = default;

void BuiltinDialect::registerTypes() {
  addTypes<IntegerType, IndexType, Float16Type, BFloat16Type, FloatTF32Type, Float32Type,
           Float64Type, NoneType, TokenType, ComplexType, FunctionType, VectorType,
           RankedTensorType, UnrankedTensorType, MemRefType, UnrankedMemRefType>();
}

void BuiltinDialect::registerAttributes() {
  addAttributes<StringAttr, IntegerAttr, FloatAttr, UnitAttr, TypeAttr, ArrayAttr,
                DictionaryAttr, SymbolRefAttr, AffineMapAttr, StridedLayoutAttr, DenseArrayAttr,
                DenseIntOrFPElementsAttr>();
}

void BuiltinDialect::registerLocationAttributes() { detail::registerLocationAttributes(*this); }

// Has an empty body when the ops header is absent, so the constructor can call it either way.
void BuiltinDialect::registerOperations() {
#ifdef ZOLM_HAVE_BUILTIN_OPS
  addOperations<ModuleOp>();
#endif
}
