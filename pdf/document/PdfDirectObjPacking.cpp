// Arrays of many references kept packed: the reference of each element is 8 bytes until the
// element is reached, instead of a whole value.

#include <algorithm>
#include <mutex>
#include <string>

#include "pdf/document/PdfDirectObj.h"

namespace {

// Guards the making of packed elements in every array of the process: a made element is
// written into its array's slot, which other threads may be reading.
std::mutex& PackingLock() {
    static std::mutex lock;
    return lock;
}

std::string ReferenceText(std::int32_t number, std::int32_t generation) {
    return std::to_string(number) + " " + std::to_string(generation) + " R";
}

}  // namespace

void PdfDirectObj::PackLastReference() {
    // A reference whose text does not read back from its numbers ("1.0 0 R", "007 0 R")
    // keeps its value as read.
    const auto packable = [](const std::unique_ptr<PdfDirectObj>& element) {
        return element && element->kind_ == kRef &&
               element->text_ == ReferenceText(element->integer_, element->refGen_);
    };
    if (!packable(elements_.back())) return;
    if (packed_) {
        if (elements_.size() != 1) return;
        packed_->push_back({elements_.back()->integer_, elements_.back()->refGen_});
        elements_.clear();
        return;
    }
    if (elements_.size() != kPackedFrom ||
        !std::all_of(elements_.begin(), elements_.end(), packable)) {
        return;
    }
    packed_ = std::make_unique<std::vector<PackedReference>>();
    for (const auto& element : elements_) packed_->push_back({element->integer_, element->refGen_});
    elements_.clear();
}

void PdfDirectObj::EndPacking() {
    if (!packed_) return;
    if (elements_.empty()) {
        packed_->shrink_to_fit();
        return;
    }
    Elements rest = std::move(elements_);
    elements_.clear();
    DropPacking();
    for (auto& element : rest) elements_.push_back(std::move(element));
}

PdfDirectObj* PdfDirectObj::ElementAt(std::size_t index) const {
    if (!packed_) return elements_[index].get();
    std::lock_guard guard(PackingLock());
    if (index >= elements_.size()) elements_.resize(index + 1);
    std::unique_ptr<PdfDirectObj>& slot = elements_[index];
    if (!slot) {
        const PackedReference& reference = (*packed_)[index];
        slot = std::make_unique<PdfDirectObj>(table_, 0, ownerNumber_);
        slot->kind_ = kRef;
        slot->text_ = ReferenceText(reference.number, reference.generation);
        slot->integer_ = reference.number;
        slot->refGen_ = reference.generation;
        slot->converted_ = 1;
    }
    return slot.get();
}

void PdfDirectObj::UnpackAll() const {
    if (!packed_) return;
    for (std::size_t i = packed_->size(); i > 0; --i) ElementAt(i - 1);
}

void PdfDirectObj::DropPacking() {
    UnpackAll();
    packed_.reset();
}

const PdfDirectObj::Elements& PdfDirectObj::GetElements() const {
    UnpackAll();
    return elements_;
}
