#pragma once
// The octree colour quantiser behind palette reduction. Colours are added one pixel at a time;
// inner nodes wait in a list ordered by (level, pixel count), and reducing merges the first of
// them into one leaf, so the least used detail goes first. Only the top seven bits of each
// channel choose the branches.
//
// Sums and counts are 64-bit, so pictures of any size that can be held are counted exactly.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/content/color/PdfColor.h"

class PdfOctreeNode {
public:
    // A list head: level 0, never a leaf, in no tree.
    PdfOctreeNode() = default;
    // A leaf at level 0 (the leaf count grows), else an inner node put into the list behind
    // the head and moved back into order. With no head the node stays out of any list.
    PdfOctreeNode(std::int32_t level, PdfOctreeNode* listHead, std::uint64_t& leafCount);
    // Frees the subtree and takes the node out of the list.
    ~PdfOctreeNode();
    PdfOctreeNode(const PdfOctreeNode&) = delete;
    PdfOctreeNode& operator=(const PdfOctreeNode&) = delete;

    // Counts one pixel down from this node to its leaf, making missing nodes.
    void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, PdfOctreeNode* listHead,
                  std::uint64_t& leafCount);
    // Merges every child (with its subtree) into this node, which becomes a leaf.
    void Reduce(std::uint64_t& leafCount);
    // Appends the colours of the leaves, depth first, children in index order.
    void CollectPalette(std::vector<PdfColor>& palette) const;

    bool IsLeaf() const { return leaf_; }
    std::int32_t GetLevel() const { return level_; }
    std::uint64_t GetPixelCount() const { return pixels_; }
    PdfOctreeNode* GetNext() const { return next_; }
    // Takes the node out of the list it is in.
    void Unlink();

private:
    bool Precedes(const PdfOctreeNode& other) const;
    void InsertAfter(PdfOctreeNode* node);
    void MoveBackIntoOrder();
    void Gather(std::uint64_t& red, std::uint64_t& green, std::uint64_t& blue,
                std::uint64_t& leaves) const;

    bool leaf_ = false;
    std::int32_t level_ = 0;
    std::array<std::unique_ptr<PdfOctreeNode>, 8> children_;
    std::uint64_t pixels_ = 0;
    PdfOctreeNode* next_ = nullptr;
    PdfOctreeNode* previous_ = nullptr;
    std::uint64_t red_ = 0;
    std::uint64_t green_ = 0;
    std::uint64_t blue_ = 0;
};

// A whole quantiser: the list head, the root at level 7 and the leaf count.
class PdfOctree {
public:
    PdfOctree();

    void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Reduces the first node of the list while the leaves exceed the count and the node is not
    // the last of the list.
    void ReduceTo(std::uint64_t colours);
    std::vector<PdfColor> GetPalette() const;
    std::uint64_t GetLeafCount() const { return leafCount_; }
    // The first reducible node (behind the head); null when the list is empty.
    PdfOctreeNode* GetFirstReducible() const { return head_.GetNext(); }

private:
    std::uint64_t leafCount_ = 0;
    PdfOctreeNode head_;
    std::unique_ptr<PdfOctreeNode> root_;
};
