/*
 * Each colour walks from the root down one branch per level to a leaf, raising the pixel count of
 * the nodes it passes and adding to the leaf's sums. Inner nodes also sit in a linked list that
 * AddColor keeps sorted as counts grow. ReduceTo takes nodes off its front and folds their
 * subtrees into them, and the palette is the average colour of the leaves that remain.
 */
#include "pdf/content/image/PdfOctree.h"

PdfOctreeNode::PdfOctreeNode(std::int32_t level, PdfOctreeNode* listHead, std::uint64_t& leafCount)
    : leaf_(level == 0), level_(level) {
    if (leaf_) {
        ++leafCount;
        return;
    }
    if (!listHead) return;
    InsertAfter(listHead);
    MoveBackIntoOrder();
}

// Only this node is unlinked here; its children are destroyed after the body and unlink themselves
// in turn.
PdfOctreeNode::~PdfOctreeNode() { Unlink(); }

void PdfOctreeNode::Unlink() {
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    next_ = previous_ = nullptr;
}

void PdfOctreeNode::InsertAfter(PdfOctreeNode* node) {
    previous_ = node;
    next_ = node->next_;
    if (next_) next_->previous_ = this;
    node->next_ = this;
}

bool PdfOctreeNode::Precedes(const PdfOctreeNode& other) const {
    const auto ownLevel = static_cast<std::uint32_t>(level_);
    const auto otherLevel = static_cast<std::uint32_t>(other.level_);
    return ownLevel < otherLevel || (ownLevel == otherLevel && pixels_ < other.pixels_);
}

// Moving back is enough because counts only grow. Equal nodes are passed: with counts 3, 3, 5 on
// one level, the first rising to 4 gives 3, 4, 5.
void PdfOctreeNode::MoveBackIntoOrder() {
    PdfOctreeNode* after = this;
    while (after->next_ && !Precedes(*after->next_)) after = after->next_;
    if (after == this) return;
    Unlink();
    InsertAfter(after);
}

void PdfOctreeNode::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                             PdfOctreeNode* listHead, std::uint64_t& leafCount) {
    PdfOctreeNode* node = this;
    while (true) {
        ++node->pixels_;
        if (node->leaf_) break;
        if (node->next_) node->MoveBackIntoOrder();
        const std::int32_t level = node->level_;
        // For 200, 100, 50 the bits at level 7 are 1, 0, 0, so child 4; at level 6 they are 1, 1,
        // 0, so child 6.
        const std::size_t index = static_cast<std::size_t>(
            ((red >> level) & 1) * 4 + ((green >> level) & 1) * 2 + ((blue >> level) & 1));
        auto& child = node->children_[index];
        if (!child) child = std::make_unique<PdfOctreeNode>(level - 1, listHead, leafCount);
        node = child.get();
    }
    node->red_ += red;
    node->green_ += green;
    node->blue_ += blue;
}

void PdfOctreeNode::Gather(std::uint64_t& red, std::uint64_t& green, std::uint64_t& blue,
                           std::uint64_t& leaves) const {
    red += red_;
    green += green_;
    blue += blue_;
    if (leaf_) ++leaves;
    for (const auto& child : children_) {
        if (child) child->Gather(red, green, blue, leaves);
    }
}

void PdfOctreeNode::Reduce(std::uint64_t& leafCount) {
    for (auto& child : children_) {
        if (!child) continue;
        // The sums move up before the child goes. pixels_ stays as it is, having counted each
        // pixel on its way down. Three leaf children turn a leaf count of 10 into 7, then 8.
        std::uint64_t leaves = 0;
        child->Gather(red_, green_, blue_, leaves);
        leafCount -= leaves;
        child.reset();
    }
    leaf_ = true;
    ++leafCount;
}

void PdfOctreeNode::CollectPalette(std::vector<PdfColor>& palette) const {
    if (leaf_) {
        PdfColor colour;
        colour[0] = static_cast<std::uint8_t>(red_ / pixels_);
        colour[1] = static_cast<std::uint8_t>(green_ / pixels_);
        colour[2] = static_cast<std::uint8_t>(blue_ / pixels_);
        palette.push_back(colour);
        return;
    }
    for (const auto& child : children_) {
        if (child) child->CollectPalette(palette);
    }
}

// head_ is declared before root_, so it outlives the nodes that unlink themselves from it.
PdfOctree::PdfOctree() { root_ = std::make_unique<PdfOctreeNode>(7, &head_, leafCount_); }

void PdfOctree::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    root_->AddColor(red, green, blue, &head_, leafCount_);
}

void PdfOctree::ReduceTo(std::uint64_t colours) {
    while (leafCount_ > colours) {
        PdfOctreeNode* first = head_.GetNext();
        // The root has the highest level and so comes last. It is not reduced here, and up to
        // eight leaves can remain even when fewer are asked for.
        if (!first || !first->GetNext()) return;
        first->Unlink();
        first->Reduce(leafCount_);
    }
}

std::vector<PdfColor> PdfOctree::GetPalette() const {
    std::vector<PdfColor> palette;
    root_->CollectPalette(palette);
    return palette;
}
