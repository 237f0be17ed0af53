#pragma once
// A run of the publishing exports that cannot be done, told in the program's words: what could
// not be written or made, and why; never the name of a function. A file the run could not read
// is told by its own v5r::FileFault.

#include <exception>
#include <string>

#include "support/core/V5R_Exception.h"

class PublishFailure : public V5R_EXCEPTION {
public:
    using V5R_EXCEPTION::V5R_EXCEPTION;

    // The text a user is told of a failure: a PublishFailure's or a file's fault's; empty for
    // any other exception, whose text names the code that threw it.
    static std::string Told(const std::exception& failure);
};
