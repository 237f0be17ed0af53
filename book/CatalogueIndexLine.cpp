/*
 * Holds one index line of a catalogue and creates such lines through a replaceable maker. Make
 * uses the maker set by InstallMaker, so a maker affects only lines made after it was installed.
 */
#include "book/CatalogueIndexLine.h"

#include <mutex>
#include <utility>

namespace Kv {

namespace {

// Guards installedMaker.
std::mutex makerLock;
CatalogueIndexLine::Maker installedMaker;

}  // namespace

CatalogueIndexLine::CatalogueIndexLine(std::string name, std::int32_t roleId, std::string path,
                                       std::string fileName)
    : name_(std::move(name)),
      roleId_(roleId),
      path_(std::move(path)),
      fileName_(std::move(fileName)) {}

std::unique_ptr<CatalogueIndexLine> CatalogueIndexLine::Make(std::string name,
                                                             std::int32_t roleId,
                                                             std::string path,
                                                             std::string fileName) {
    Maker maker;
    {
        std::lock_guard<std::mutex> lock(makerLock);
        // The maker is copied under the lock and called after it is released, so a maker that
        // itself calls Make or InstallMaker does not deadlock.
        maker = installedMaker;
    }
    if (maker) return maker(std::move(name), roleId, std::move(path), std::move(fileName));
    return std::make_unique<CatalogueIndexLine>(std::move(name), roleId, std::move(path),
                                                std::move(fileName));
}

void CatalogueIndexLine::InstallMaker(Maker maker) {
    std::lock_guard<std::mutex> lock(makerLock);
    installedMaker = std::move(maker);
}

bool CatalogueIndexLine::FindFirst(const std::string&, PageLocation&) { return false; }

void CatalogueIndexLine::WriteDescriptor(std::ostream& out) const {
    // GetKind is virtual, so a derived kind is what gets written: name "Names", role 5 and file
    // "n.idx" give "Names|5|3|n.idx" for a plain line.
    out << name_ << '|' << roleId_ << '|' << GetKind() << '|' << fileName_;
}

}  // namespace Kv
