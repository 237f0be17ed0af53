/*
 * Tells user-readable failures from others by dynamic type, so derived classes pass as well.
 */
#include "export/PublishFailure.h"

#include "support/core/FileFault.h"

std::string PublishFailure::Told(const std::exception& failure) {
    if (dynamic_cast<const PublishFailure*>(&failure) ||
        dynamic_cast<const v5r::FileFault*>(&failure))
        return failure.what();
    return {};
}
