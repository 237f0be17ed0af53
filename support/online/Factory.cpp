/*
 * Keeps a process-wide pointer to the factory made last and builds the concrete platform objects
 * behind their abstract types.
 */
#include "support/online/Factory.h"

#include <atomic>

#include "platform/shell/TempFiles.h"

namespace v5r {

namespace {

std::atomic<Factory*> instance{nullptr};

}  // namespace

Factory::Factory() { instance = this; }

Factory::~Factory() {
    Factory* self = this;
    // The pointer is cleared only if it still names this factory: after A and then B are made,
    // destroying A leaves B in place. The exchange overwrites self when it fails, hence the local
    // copy.
    instance.compare_exchange_strong(self, nullptr);
}

Factory* Factory::Instance() { return instance.load(); }

Factory_for_Windows::~Factory_for_Windows() { platform::shell::RemoveProcessTempFolder(); }

std::unique_ptr<TempFile> Factory_for_Windows::CreateTempFile(const std::string& prefix,
                                                              const std::string& extension) {
    return std::make_unique<TempFile_for_Windows>(prefix, extension);
}

std::unique_ptr<TempFile> Factory_for_Windows::CreateTempFile() {
    return CreateTempFile(std::string(), std::string());
}

std::unique_ptr<MachineInfo> Factory_for_Windows::CreateMachineInfo() {
    return std::make_unique<MachineInfo_for_Windows>();
}

std::unique_ptr<V5R_CacheMgr> Factory_for_Windows::CreateCacheMgr() {
    return std::make_unique<V5R_CacheMgr_for_Windows>();
}

}  // namespace v5r
