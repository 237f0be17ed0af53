#pragma once
// A production tool's failure worded for the user where the tool knows what failed (a save of
// the shown file, a file it writes, an area that holds nothing of the page): its text is told
// as it is. Failures the tools did not word themselves come from reading the shown file.

#include "support/core/V5R_Exception.h"

namespace MFC_Controls {

class ProductionToolFault : public V5R_EXCEPTION {
public:
    using V5R_EXCEPTION::V5R_EXCEPTION;
};

}  // namespace MFC_Controls
