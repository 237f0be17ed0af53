#include "book/SectionRecords.h"

#include "support/core/ProcessSetting.h"

namespace Kv {

namespace {

v5r::ProcessSetting<std::shared_ptr<SectionRecords>> installed{nullptr};

}  // namespace

void SectionRecords::Install(std::shared_ptr<SectionRecords> records) {
    installed.Set(std::move(records));
}

std::shared_ptr<SectionRecords> SectionRecords::Installed() { return installed.Get(); }

}  // namespace Kv
