#pragma once
// What the devices call when they must fill the current path with the current fill pattern.
// The content interpreter is the pattern manager of its page.

class PdfPatternMgr {
public:
    PdfPatternMgr() = default;
    PdfPatternMgr(const PdfPatternMgr&) = delete;
    PdfPatternMgr& operator=(const PdfPatternMgr&) = delete;

    // Paints the graphics state's fill pattern into the current path.
    virtual void GetPattern() = 0;

protected:
    ~PdfPatternMgr() = default;
};
