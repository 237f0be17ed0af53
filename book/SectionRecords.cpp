/*
 * Holds one process-wide record reader behind a shared pointer. Install replaces it, while a
 * caller that already fetched the old one keeps it alive until its own pointer goes.
 */
#include "book/SectionRecords.h"

#include "support/core/ProcessSetting.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

v5r::ProcessSetting<std::shared_ptr<SectionRecords>> installed{nullptr};

}  // namespace

void SectionRecords::Install(std::shared_ptr<SectionRecords> records) {
    installed.Set(std::move(records));
}

std::shared_ptr<SectionRecords> SectionRecords::Installed() { return installed.Get(); }

std::shared_ptr<SectionRecords> SectionRecords::Require(const std::string& caller) {
    std::shared_ptr<SectionRecords> records = installed.Get();
    if (!records) throw V5R_EXCEPTION(caller + " - no section record reader is installed");
    return records;
}

}  // namespace Kv
