#pragma once
// What the page-tree walk has learnt of one node's kids.
//
// The walk to a page looks at a node's kids in order, skipping each page and each node whose
// /Count lies wholly before the wanted page. The kids it has looked at are kept here with the
// pages before each, so the next walk through the node finds its kid by a binary search and
// only looks at kids it has not seen yet: fetching every page in order costs one step per page
// instead of a scan of all the kids before it.

#include <cstdint>
#include <optional>
#include <vector>

class PdfKidIndex {
public:
    struct Kid {
        std::int32_t number;  // object number of the reference in /Kids, 0 for a direct kid
        bool isPage;
        std::int64_t start;  // pages before the kid, counted from the node's first page
        std::int64_t end;    // start plus the kid's pages; no end for a node of negative /Count
    };

    // Starts over when /Kids has another length than when the kids were looked at.
    void Check(std::size_t kidCount);
    // The first kid looked at that ends after the given page (counted from the node's first
    // page, not negative): the page itself, or the node that holds it.
    std::optional<std::size_t> Find(std::int64_t page) const;
    // Adds the next kid in order, a page or a node of the given /Count.
    const Kid& Add(std::int32_t number, bool isPage, std::int32_t count);
    // Forgets every kid, when the node's /Kids no longer names them.
    void Clear() { kids_.clear(); }

    std::size_t Known() const { return kids_.size(); }
    const Kid& operator[](std::size_t i) const { return kids_[i]; }

private:
    std::vector<Kid> kids_;
    std::size_t kidCount_ = 0;
};
