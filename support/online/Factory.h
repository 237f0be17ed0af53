#pragma once
// The process-wide maker of the platform objects of the support library.

#include <memory>
#include <string>

#include "support/core/MachineInfo.h"
#include "support/core/TempFile.h"
#include "support/online/V5R_CacheMgr.h"

namespace v5r {

class Factory {
public:
    // The new factory becomes the process-wide one.
    Factory();
    virtual ~Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // The process-wide factory; null before one is made.
    static Factory* Instance();

    virtual std::unique_ptr<TempFile> CreateTempFile(const std::string& prefix,
                                                     const std::string& extension) = 0;
    virtual std::unique_ptr<TempFile> CreateTempFile() = 0;
    virtual std::unique_ptr<MachineInfo> CreateMachineInfo() = 0;
    // A cache with no folder, limit 0 and mode 0.
    virtual std::unique_ptr<V5R_CacheMgr> CreateCacheMgr() = 0;
};

class Factory_for_Windows : public Factory {
public:
    // Removes the process's temporary folder when it is empty.
    ~Factory_for_Windows() override;

    std::unique_ptr<TempFile> CreateTempFile(const std::string& prefix,
                                             const std::string& extension) override;
    std::unique_ptr<TempFile> CreateTempFile() override;
    std::unique_ptr<MachineInfo> CreateMachineInfo() override;
    std::unique_ptr<V5R_CacheMgr> CreateCacheMgr() override;
};

}  // namespace v5r
