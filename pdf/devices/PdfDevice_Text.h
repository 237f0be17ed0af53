#pragma once
// Base of the text devices: draws nothing, keeps the clip rectangle the interpreter gives it,
// works in the page's own coordinates (identity page matrix) and can append lines of text to
// an output file, each prefixed with the page number.

#include <cstdint>
#include <fstream>
#include <string>

#include "pdf/content/engine/PdfSilentDevice.h"
#include "support/core/Rect.h"

class PdfDevice_Text : public PdfSilentDevice {
public:
    PdfDevice_Text() = default;
    ~PdfDevice_Text() override;

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override { return out = clip_; }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = clip_; }
    void SetClipRect(v5r::Rect rect) override { clip_ = rect; }
    // Empties the clip rectangle and opens the output file for appending when it has a name.
    void BeginPage() override;
    // Closes the output file.
    void EndPage() override;
    PdfMatrix GetPageMatrix() override { return PdfMatrix(); }

    // Nothing is written while the name is empty.
    void SetOutputFileName(std::string name) { outputName_ = std::move(name); }
    const std::string& GetOutputFileName() const { return outputName_; }
    // Appends one line: the text alone when it holds "Vornix Version", else the attached
    // page's number in four digits, '|' and the text. Opens and closes the file around the
    // line when it is not open.
    void WriteLine(const std::string& text);

protected:
    const v5r::Rect& GetClipRect() const { return clip_; }

private:
    void OpenOutput();

    std::string outputName_;
    std::ofstream output_;
    v5r::Rect clip_;
};
