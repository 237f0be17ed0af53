/*
 * Draws external objects and inline images, keeping in the command what one pass worked out for
 * the next. Do looks its name up in the resources, resolves the object, computes where it lands on
 * the device and stops if that misses the clip box; a form then goes to the engine and an image is
 * decoded. BI follows a similar path with the data it read from the content stream. Both draw
 * images through PrepareAndDraw, where a null device_ means the image must be transformed and
 * prepared again. Data that is still loading raises a retry, while an image that fails to decode
 * switches its command off.
 */
#include "pdf/content/engine/PdfCmd_Do.h"

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfPath.h"
#include "pdf/document/PdfTextReading.h"
#include "support/core/V5R_Exception.h"

namespace {

// The unit square through the CTM.
v5r::Rect ImagePlacement(const PdfMatrix& ctm) { return ctm.TransformRect(v5r::Rect(0, 0, 1, 1)); }

bool MissesClipBox(const v5r::Rect& box, const v5r::Rect& clipBox) {
    // An empty clip box counts as no limit, so nothing is skipped for it.
    if (clipBox.IsEmpty()) return false;
    return box.Intersect(clipBox.x, clipBox.y, clipBox.width, clipBox.height).IsEmpty();
}

// Transforms the image through the CTM and prepares it for the device unless it was prepared
// for it already, then draws it at the placement box's top-left corner: an image mask in the
// fill colour. A placement the image cannot take is logged and skipped for this pass.
void PrepareAndDraw(PdfEngine& engine, PdfImage& image, PdfDevice*& preparedFor,
                    const v5r::Rect& box) {
    PdfDevice* device = engine.GetDevice();
    PdfGraphicsState& state = engine.GetState();
    // preparedFor refers to the command's own device_, so later passes remember what is set here.
    // It is set only after Transform succeeded; a failed transform leaves it different from the
    // device and the next pass tries again.
    if (preparedFor != device) {
        try {
            image.Transform(1, 1, state.ctm);
        } catch (const V5R_EXCEPTION& failure) {
            engine.Warn(std::string(failure.what()) + " - Image not displayed");
            return;
        }
        preparedFor = device;
        if (image.IsImageMask())
            device->PrepareImage(image);
        else
            device->PrepareImageKeyed(image);
        image.FreeRGB();
    }
    if (!image.IsImageMask()) {
        device->DrawImage(image, box.x, box.y);
        return;
    }
    // The fill colour is read on every draw, so a mask prepared once can be drawn in a new colour
    // without preparing it again. With no fill space the first component serves as grey: a byte of
    // 128 gives 128, 128, 128.
    const PdfColor& fill = state.fillColor;
    const PdfRGB colour =
        state.fillSpace ? state.fillSpace->ColorToRGB(fill) : PdfRGB{fill[0], fill[0], fill[0]};
    device->DrawImageMask(image, box.x, box.y, PackRGB(colour));
}

}  // namespace

PdfCmd_Do::PdfCmd_Do() = default;

PdfCmd_Do::PdfCmd_Do(PdfEngine* engine, std::string name) : name_(std::move(name)) {
    SetEngine(engine);
}

PdfCmd_Do::~PdfCmd_Do() = default;

void PdfCmd_Do::Init(PdfEngine* engine, PdfOperands& operands, std::istream&) {
    SetEngine(engine);
    ExpectCount(operands, 1, "PdfCmd_Do::Init() - #1");
    name_ = TakeText(operands);
    // The cached entry was found under the previous name; if it stayed, FindEntry would return it
    // for the new one.
    entry_ = nullptr;
}

void PdfCmd_Do::Write(std::ostream& out) { out << ' ' << name_ << " Do\n"; }

bool PdfCmd_Do::FindEntry() {
    // Only a hit is remembered, so after a miss the next call searches the resources again. The
    // command does not own the entry.
    if (entry_) return true;
    PdfDirectObj* dictionary = GetEngine()->GetXObjectResources();
    entry_ = dictionary && dictionary->GetKind() == PdfDirectObj::kDict ? dictionary->Get(name_)
                                                                        : nullptr;
    return entry_ != nullptr;
}

PdfDirectObj* PdfCmd_Do::GetXObj() {
    PdfDirectObj* xObject = FindEntry() ? entry_->GetRefObject(0) : nullptr;
    if (!xObject) throw V5R_EXCEPTION("PdfCmd_Do::GetXObj() - " + name_);
    return xObject;
}

void PdfCmd_Do::Render() {
    PdfEngine& engine = *GetEngine();
    if (!FindEntry()) {
        // Sent whatever the warnings switch says.
        engine.GetDevice()->LogMessage(("PdfCmd_Do::Render() - Missing xobject: " + name_).c_str());
        return;
    }
    // Only the entry has been cached by now, so the pass after the retry simply comes through here
    // again.
    if (engine.IsLoading() && !entry_->IsRefObjectAvail()) {
        engine.RaiseRetry();
        return;
    }
    // Runs until the object is first resolved, so an unsupported type is warned about once. Later
    // passes skip this block and rely on the stored subtype_, which is why the type is tested
    // again below.
    if (!xObject_) {
        xObject_ = entry_->GetRefObject(engine.GetViewId());
        if (!xObject_) throw V5R_EXCEPTION("PdfCmd_Do::GetXObj() - " + name_);
        PdfDirectObj* subtype = xObject_->Get("/Subtype");
        subtype_ = subtype ? subtype->GetText() : std::string();
        if (subtype_ != "/Image" && subtype_ != "/Form") {
            engine.Warn("PdfCmd_Do::Render() - Skipped unsupported XObject type = " + subtype_);
        }
    }
    if (subtype_ != "/Image" && subtype_ != "/Form") return;
    // Done before the exits that follow, so GetLastPlacement has a box even when the object is not
    // drawn.
    GetPlacementBox();
    if (engine.GetFlags() & PdfEngine::kNoXObjects) return;
    if (MissesClipBox(*placement_, engine.GetClipBox())) return;
    if (subtype_ == "/Form")
        engine.RenderForm(name_);
    else
        DrawImage();
}

void PdfCmd_Do::DrawImage() {
    if (!enabled_) return;
    PdfEngine& engine = *GetEngine();
    try {
        if (!image_) {
            auto image = std::make_unique<PdfImage>();
            image->SetName(name_);
            image->Init(engine.GetDevice(), xObject_, xObject_->GetStream());
            image_ = std::move(image);
            device_ = nullptr;
        }
        // When the dictionary cannot be read yet, image_ is kept and the next pass goes on with
        // the same object.
        if (!image_->IsHeaderRead() && !image_->ReadDictionary()) {
            engine.RaiseRetry();
            return;
        }
    } catch (const V5R_EXCEPTION& failure) {
        // A failure here is final: later passes return at the top, so the warning is given once. A
        // failing Transform in PrepareAndDraw does not disable the command.
        enabled_ = 0;
        image_.reset();
        engine.Warn(std::string(failure.what()) + " - Image not displayed");
        return;
    }
    PrepareAndDraw(engine, *image_, device_, *placement_);
}

v5r::Rect PdfCmd_Do::GetPlacementBox() {
    PdfEngine& engine = *GetEngine();
    const PdfMatrix& ctm = engine.GetState().ctm;
    if (!placement_ || engine.IsMatrixChanged() || !placementCtm_.SameAs(ctm)) {
        // Stored first because ComputePlacement works from placementCtm_, not from the state.
        placementCtm_ = ctm;
        ComputePlacement();
        if (image_) image_->ReleaseRGB();
        device_ = nullptr;
    }
    return *placement_;
}

void PdfCmd_Do::ComputePlacement() {
    PdfDirectObj* xObject = GetXObj();
    // GetPlacementBox is public and may be called before the first Render, when the subtype has
    // not been read yet.
    if (subtype_.empty()) {
        PdfDirectObj* subtype = xObject->Get("/Subtype");
        subtype_ = subtype ? subtype->GetText() : std::string();
    }
    const PdfMatrix& ctm = placementCtm_;
    if (subtype_ != "/Form") {
        placement_ = std::make_unique<v5r::Rect>(ImagePlacement(ctm));
        return;
    }
    const std::int32_t viewId = GetEngine()->GetViewId();
    double corner[4];
    // A form needs a /BBox of four numbers, otherwise this throws. /Matrix is optional: without
    // six numbers, form keeps its default value.
    if (!PdfFetchNumbers(xObject->Get("/BBox"), viewId, corner, 4)) {
        throw V5R_EXCEPTION("Invalid use of PdfDirectObj::operator[](int index)");
    }
    PdfMatrix form;
    if (double m[6]; PdfFetchNumbers(xObject->Get("/Matrix"), viewId, m, 6))
        form.Set(m[0], m[1], m[2], m[3], m[4], m[5]);
    const v5r::Rect rect = v5r::Rect::FromCorners(corner[0], corner[1], corner[2], corner[3]);
    // The form's own matrix applies first, then the CTM. A /BBox of 0 0 100 50 with /Matrix 1 0 0
    // 1 10 20 covers 10 to 110 by 20 to 70, and a CTM that doubles both axes makes it 20 to 220 by
    // 40 to 140.
    placement_ = std::make_unique<v5r::Rect>(form.Multiply(ctm).TransformRect(rect));
}

PdfCmd_BI::PdfCmd_BI() = default;

PdfCmd_BI::~PdfCmd_BI() = default;

// The two ungets below match the two letters of BI, so the stream must be able to step back two
// characters.
void PdfCmd_BI::Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) {
    SetEngine(engine);
    if (!operands.empty()) throw V5R_EXCEPTION("PdfCmd_BI::Init()");
    // The reader stands right after the keyword; the image reader starts at the keyword.
    in.unget();
    in.unget();
    image_ = std::make_unique<PdfDirectObj>();
    image_->ReadImage(in);
}

void PdfCmd_BI::Render() {
    PdfEngine& engine = *GetEngine();
    const PdfMatrix& ctm = engine.GetState().ctm;
    if (!placement_ || engine.IsMatrixChanged() || !placementCtm_.SameAs(ctm)) {
        placementCtm_ = ctm;
        placement_ = std::make_unique<v5r::Rect>(ImagePlacement(ctm));
        // Only the image made for the old matrix is dropped. decoded_ stays, so SetUp has nothing
        // to repeat.
        decodedImage_.reset();
        device_ = nullptr;
    }
    // Tested before SetUp, so an image outside the clip box costs no decoding.
    if (MissesClipBox(*placement_, engine.GetClipBox())) return;
    if (!SetUp()) return;
    if (!decodedImage_) {
        auto image = std::make_unique<PdfImage>();
        try {
            image->Init(engine.GetDevice(), decoded_.get(), decoded_->GetStream());
        } catch (const V5R_EXCEPTION& failure) {
            enabled_ = 0;
            engine.Warn(std::string(failure.what()) + " - Image not displayed");
            return;
        }
        decodedImage_ = std::move(image);
    }
    PrepareAndDraw(engine, *decodedImage_, device_, *placement_);
}

bool PdfCmd_BI::SetUp() {
    if (!enabled_) return false;
    if (decoded_) return true;
    // The image as read stays for writing back; the copy is decoded.
    auto decoded = std::make_unique<PdfDirectObj>(*image_);
    try {
        // Called to decode the copy and to bring out any exception; the result is not used here.
        // decoded_ is filled only on success.
        decoded->GetStream();
    } catch (const V5R_EXCEPTION& failure) {
        // Disabled like a Do whose image cannot be decoded: tried once, skipped afterwards.
        enabled_ = 0;
        GetEngine()->Warn(std::string(failure.what()) + " - Image not displayed");
        return false;
    }
    decoded_ = std::move(decoded);
    return true;
}

void PdfCmd_BI::Write(std::ostream& out) {
    out << " BI";
    for (const auto& [key, value] : image_->GetEntries()) {
        if (key == "/Length") continue;
        out << ' ' << key;
        value->Write(out);
    }
    // The reader keeps the white space before EI in the data, so one is added only when the
    // data lacks it.
    const std::string& data = image_->GetStreamData();
    out << " ID " << data;
    // Data ending in a line feed is written as it is, and data ending in a letter gets one line
    // feed before EI, so writing and reading again does not pile up white space. The cast keeps
    // bytes above 127 from turning negative.
    if (data.empty() || !IsPdfWhiteSpace(static_cast<unsigned char>(data.back()))) out << '\n';
    out << "EI\n";
}
