#pragma once
// Bounds the chain of base and alternate spaces that one colour-space operation passes through.
// Indexed, Separation, DeviceN and ICC spaces hand their work on to another space that the file
// names; a space whose base refers back to itself (directly, through a named resource or
// through references) would otherwise recurse until the stack runs out. Every hand-on holds one
// of these guards; the chain ends with "<where> - colour spaces nested too deeply".
//
// The depth is counted per thread, because each thread renders with its own spaces.

#include <cstdint>
#include <string>

#include "support/core/V5R_Exception.h"

class PdfColorSpaceNesting {
public:
    // Real files nest at most Indexed over ICC over a device space, or a DeviceN over an ICC.
    static constexpr std::int32_t kMaxDepth = 8;

    explicit PdfColorSpaceNesting(const char* where) {
        if (depth_ >= kMaxDepth)
            throw V5R_EXCEPTION(std::string(where) + " - colour spaces nested too deeply");
        ++depth_;
    }
    ~PdfColorSpaceNesting() { --depth_; }
    PdfColorSpaceNesting(const PdfColorSpaceNesting&) = delete;
    PdfColorSpaceNesting& operator=(const PdfColorSpaceNesting&) = delete;

private:
    static inline thread_local std::int32_t depth_ = 0;
};
