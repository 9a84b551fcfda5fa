// Open class hierarchies
#include "quarn/RTTI.h"

namespace quarn {
char RTTIRoot::ID = 0;
void RTTIRoot::anchor() {}
} // namespace quarn
