#pragma once
// The XObject operator Do and the inline image operator BI. Do runs a form XObject through
// the engine's form rendering; images are not drawn yet, so an image XObject and an inline
// image only get their placement (and the inline image its decoded data). Both keep their
// device-space placement between passes and recompute it when the matrix changed or the CTM
// differs from the one it was computed under.

#include <memory>
#include <string>

#include "pdf/content/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfCmd_Do : public PdfCmd {
public:
    PdfCmd_Do();
    PdfCmd_Do(PdfEngine* engine, std::string name);
    ~PdfCmd_Do() override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 6; }

    const std::string& GetName() const { return name_; }
    // The resolved XObject; throws "PdfCmd_Do::GetXObj() - " and the name when it is missing.
    PdfDirectObj* GetXObj();
    v5r::Rect GetPlacementBox();
    bool IsEnabled() const { return enabled_ != 0; }

private:
    bool FindEntry();
    void ComputePlacement();

    std::string name_;
    std::string subtype_;
    PdfDirectObj* xObject_ = nullptr;
    PdfDirectObj* entry_ = nullptr;
    std::unique_ptr<v5r::Rect> placement_;
    PdfMatrix placementCtm_;
    std::int32_t enabled_ = 1;
};

class PdfCmd_BI : public PdfCmd {
public:
    PdfCmd_BI();
    ~PdfCmd_BI() override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 3; }

    PdfDirectObj* GetImage() const { return image_.get(); }
    const v5r::Rect* GetPlacementBox() const { return placement_.get(); }
    // False once the image could not be set up; it is then skipped on every pass.
    bool IsEnabled() const { return enabled_ != 0; }

private:
    bool SetUp();

    std::unique_ptr<PdfDirectObj> image_;
    std::unique_ptr<v5r::Rect> placement_;
    PdfMatrix placementCtm_;
    // The image with its data decoded, made on the first pass that draws it.
    std::unique_ptr<PdfDirectObj> decoded_;
    std::int32_t enabled_ = 1;
};
