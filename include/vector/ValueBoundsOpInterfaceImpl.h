// The value-bounds model of `vector.vscale`, attached when the vector dialect loads into a context that
// uses the registry. Inside a ScalableValueBoundsConstraintSet the first `vector.vscale` met is bounded
// by the set's multiplier range and later ones equal it; in any other set the model adds nothing.
#ifndef VECTOR_VALUEBOUNDSOPINTERFACEIMPL_H
#define VECTOR_VALUEBOUNDSOPINTERFACEIMPL_H

namespace zolm {

class DialectRegistry;

namespace vector {

/// Adds the extension to `registry`; a second call adds nothing. Applying it in a context where
/// `vector.vscale` is not registered stops the process.
void registerValueBoundsOpInterfaceExternalModels(DialectRegistry &registry);

} // namespace vector
} // namespace zolm

#endif // VECTOR_VALUEBOUNDSOPINTERFACEIMPL_H
