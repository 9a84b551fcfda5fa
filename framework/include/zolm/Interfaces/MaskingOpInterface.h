// Ops that apply a mask
//
// Declared together with MaskableOpInterface, which it refers to.

#ifndef ZOLM_INTERFACES_MASKINGOPINTERFACE_H
#define ZOLM_INTERFACES_MASKINGOPINTERFACE_H

#include "zolm/Interfaces/MaskableOpInterface.h"

#endif // ZOLM_INTERFACES_MASKINGOPINTERFACE_H
