#pragma once
// The XObject operator Do and the inline image operator BI. Do runs a form XObject through
// the engine's form rendering and draws an image XObject; BI draws the inline image it read.
// Both decode their image once, keep their device-space placement between passes and
// recompute it when the matrix changed or the CTM differs from the one it was computed under;
// the image is then transformed and prepared for the device again.

#include <memory>
#include <string>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;
class PdfDevice;
class PdfImage;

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
    // The device-space box of the last placement; null before the first.
    const v5r::Rect* GetLastPlacement() const { return placement_.get(); }
    bool IsEnabled() const { return enabled_ != 0; }
    // The decoded image; null before the first drawing.
    PdfImage* GetImage() const { return image_.get(); }

private:
    bool FindEntry();
    void ComputePlacement();
    void DrawImage();

    std::string name_;
    std::string subtype_;
    PdfDirectObj* xObject_ = nullptr;
    PdfDirectObj* entry_ = nullptr;
    std::unique_ptr<PdfImage> image_;
    std::unique_ptr<v5r::Rect> placement_;
    PdfMatrix placementCtm_;
    // The device the image was last prepared for; null while it needs preparing.
    PdfDevice* device_ = nullptr;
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
    // The decoded image; null before the first drawing and after a change of placement.
    PdfImage* GetDecodedImage() const { return decodedImage_.get(); }

private:
    bool SetUp();

    std::unique_ptr<PdfDirectObj> image_;
    std::unique_ptr<v5r::Rect> placement_;
    PdfMatrix placementCtm_;
    // The image with its data decoded, made on the first pass that draws it; the decoded image
    // reads its samples.
    std::unique_ptr<PdfDirectObj> decoded_;
    std::unique_ptr<PdfImage> decodedImage_;
    PdfDevice* device_ = nullptr;
    std::int32_t enabled_ = 1;
};
