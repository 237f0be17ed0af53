// Setting an image up: reading the image dictionary, checking the sizes against the data and
// the caps, and the Init forms for RGB pictures and device bitmaps.

#include "pdf/content/image/PdfImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/color/PdfDeviceColorSpaces.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// The value of a dictionary entry with references resolved; none when the entry is a
// reference not loaded yet and the reading is tolerant.
std::optional<PdfDirectObj*> Entry(PdfDirectObj& dictionary, const char* key, bool tolerant) {
    PdfDirectObj* value = dictionary.Get(key);
    // An engaged optional holding null means the entry is absent, while nullopt means not loaded
    // yet. Callers test the optional first to decide on a retry, then the pointer.
    if (!value) return nullptr;
    if (tolerant && !value->IsRefObjectAvail()) return std::nullopt;
    return value->GetRefObject(0);
}

// A missing or non-numeric entry counts as 0. ReadHeader relies on this to notice a mask without a
// bit depth, and CheckSamples refuses the zero sizes.
std::int32_t IntegerOf(PdfDirectObj* value) {
    return value && value->IsNumber() ? value->GetInteger() : 0;
}

// A number of an array, or none when the element is missing or not a number.
std::optional<double> NumberAt(PdfDirectObj& array, std::size_t index) {
    if (array.GetKind() != PdfDirectObj::kArray || index >= array.GetElementCount())
        return std::nullopt;
    PdfDirectObj* element = array[static_cast<int>(index)].GetRefObject(0);
    if (!element || !element->IsNumber()) return std::nullopt;
    return element->GetReal();
}

std::uint8_t ClampByte(double value) {
    // Written as a negated comparison so that NaN also becomes 0. The final cast truncates, so
    // callers that want rounding add 0.5 first.
    if (!(value > 0)) return 0;
    if (value >= 255) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

PdfImage::PdfImage() = default;

// Clear may call the device to release its data for this image, so a device holding such data must
// still exist here.
PdfImage::~PdfImage() { Clear(); }

void PdfImage::Warn(const char* text) const {
    if (device_ && device_->GetWarnings()) device_->LogMessage(text);
}

std::uint64_t PdfImage::GetRowBytes() const {
    // A depth of 24 stands for three components of 8 bits; the component count already supplies
    // the factor of three. Rows are rounded up to whole bytes: 10 one-bit pixels take (10 + 7) / 8
    // = 2 bytes.
    const std::uint64_t bits =
        bitsPerComponent_ == 24 ? 8 : static_cast<std::uint64_t>(bitsPerComponent_);
    return (static_cast<std::uint64_t>(width_) * bits *
                static_cast<std::uint64_t>(GetComponentCount()) +
            7) /
           8;
}

std::int32_t PdfImage::GetComponentCount() const { return components_; }

void PdfImage::Init(PdfDevice* device, PdfDirectObj* dictionary, const std::string& samples) {
    // Must run before device_ is replaced, because device data of the previous image are released
    // through the old device.
    Clear();
    device_ = device;
    dictionary_ = dictionary;
    // The samples are borrowed, not copied: the string must outlive this image's use of them
    // unless CheckSamples replaces them with a padded copy. The dictionary is borrowed as well.
    samples_ = reinterpret_cast<const std::uint8_t*>(samples.data());
    sampleSize_ = samples.size();
    ownsSamples_ = false;
    deviceBitmap_ = false;
    placement_.SetIdentity();
    headerRead_ = false;
    PdfEngine* engine = device_ ? device_->GetEngine() : nullptr;
    const bool tolerant = engine && engine->IsLoading();
    // While the engine is loading, an entry may not be there yet. The retry is raised and
    // ReadDictionary can finish the header later.
    if (!ReadHeader(tolerant) && engine) engine->RaiseRetry();
}

bool PdfImage::ReadDictionary() {
    PdfEngine* engine = device_ ? device_->GetEngine() : nullptr;
    // Does nothing more when the header has been read, so it can be called repeatedly.
    if (!ReadHeader(engine && engine->IsLoading()) && engine) engine->RaiseRetry();
    return headerRead_;
}

// Reads the header in an order its steps depend on: sizes, mask flag, colour space, component
// count, sample check, decode tables, colour key. It returns false as soon as something is not
// available, and the next call starts again from the top; headerRead_ is set only when everything
// succeeded. Invalid input throws instead.
bool PdfImage::ReadHeader(bool tolerant) {
    if (headerRead_) return true;
    if (!dictionary_) throw V5R_EXCEPTION("PdfImage::Init()");
    PdfDirectObj& dictionary = *dictionary_;
    if (!ReadSizes(tolerant)) return false;
    auto isMask = Entry(dictionary, "/ImageMask", tolerant);
    if (!isMask) return false;
    const bool imageMask =
        *isMask && (*isMask)->GetKind() == PdfDirectObj::kBoolean && (*isMask)->GetBoolean();
    // A mask without /BitsPerComponent has one bit.
    if (imageMask && bitsPerComponent_ == 0) bitsPerComponent_ = 1;
    if (!ReadColorSpace(tolerant, imageMask)) return false;
    originX_ = originY_ = edgeX_ = edgeY_ = secondX_ = secondY_ = 0;
    // Cleared before the checks below can throw, so a refused header does not keep flags from an
    // earlier read.
    imageMask_ = false;
    colorKey_ = false;
    maskByPosition_ = false;
    if (imageMask && bitsPerComponent_ != 1)
        throw V5R_EXCEPTION("PdfImage::Init() - Mask image has bpc>1");
    imageMask_ = imageMask;
    // Held at 1 or more, since the row size and the decode tables are built from it.
    components_ = imageMask_ || !colorSpace_
                      ? 1
                      : std::max<std::int32_t>(1, colorSpace_->GetComponentCount());
    // Needs components_ for the row size. If a later step asks for a retry, the second run finds
    // samples already padded to the full length and leaves them alone.
    CheckSamples();
    if (imageMask_) {
        // A mask ends here: it gets no decode tables, and its /Mask entry is not looked at.
        ReadImageMask();
        headerRead_ = true;
        return true;
    }
    // Has to come before ReadColorKey, which looks its limits up in these tables.
    ReadDecode(GetComponentCount());
    auto mask = Entry(dictionary, "/Mask", tolerant);
    if (!mask) return false;
    if (*mask && (*mask)->GetKind() == PdfDirectObj::kStream) {
        maskByPosition_ = true;
        throw V5R_EXCEPTION("PdfImage::Init() - Mask image by position is currently unsupported");
    }
    if (*mask && (*mask)->GetKind() == PdfDirectObj::kArray)
        ReadColorKey(*mask, GetComponentCount());
    headerRead_ = true;
    return true;
}

bool PdfImage::ReadSizes(bool tolerant) {
    const char* keys[] = {"/Length", "/Width", "/Height", "/BitsPerComponent"};
    // Collected locally first, so an entry that is not loaded leaves all four fields as they were.
    std::int32_t sizes[4];
    for (int i = 0; i < 4; ++i) {
        auto value = Entry(*dictionary_, keys[i], tolerant);
        if (!value) return false;
        sizes[i] = IntegerOf(*value);
    }
    dataLength_ = sizes[0];
    width_ = sizes[1];
    height_ = sizes[2];
    bitsPerComponent_ = sizes[3];
    PdfDirectObj* name = dictionary_->Get("/Name");
    if (name && name->GetKind() == PdfDirectObj::kName) name_ = name->GetText();
    return true;
}

// A mask has no colour space; an image without /ColorSpace is taken as DeviceGray.
bool PdfImage::ReadColorSpace(bool tolerant, bool imageMask) {
    colorSpace_.reset();
    if (imageMask) return true;
    // Only tests that the entry is loaded. The engine below is given the entry as it stands in the
    // dictionary, with any reference unresolved.
    if (!Entry(*dictionary_, "/ColorSpace", tolerant)) return false;
    PdfEngine* engine = device_ ? device_->GetEngine() : nullptr;
    if (!engine) throw V5R_EXCEPTION("PdfImage::Init()");
    PdfDirectObj* definition = dictionary_->Get("/ColorSpace");
    colorSpace_ = definition ? engine->CreatePdfColorSpace(definition, true)
                             : engine->CreatePdfColorSpace(PdfEngine::kGrayName, true);
    // A colour space the engine cannot supply is reported like an entry not loaded yet, so the
    // caller raises a retry.
    if (!colorSpace_) return false;
    if (!colorSpace_->IsRGBCompatible())
        Warn("Conversion Warning - Non-RGB colorspace encountered");
    return true;
}

// The samples must hold height rows of the row size; short data are padded with zeros, sizes
// beyond the cap or without pixels are refused before anything is allocated.
void PdfImage::CheckSamples() {
    if (width_ <= 0 || height_ <= 0) throw V5R_EXCEPTION("PdfImage::Init() - Invalid image size");
    const std::int32_t bits = bitsPerComponent_;
    // A depth of 24 is refused here; it is set only by InitFromRGB, which does not pass through
    // this check.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        throw V5R_EXCEPTION("PdfImage::Init() - Invalid bits per component");
    }
    const std::uint64_t rowBytes = GetRowBytes();
    // Dividing the cap avoids a product that could overflow 64 bits. The height is known to be
    // positive by now, so the division is valid.
    if (rowBytes > kMaxSampleBytes / static_cast<std::uint64_t>(height_)) {
        throw V5R_EXCEPTION("PdfImage::Init() - Image too large");
    }
    const std::uint64_t expected = rowBytes * static_cast<std::uint64_t>(height_);
    if (sampleSize_ == 0) Warn("PdfImage::Init() - Image has no data");
    // Surplus data are accepted and stay in place. Only a shortage leads to a copy.
    if (sampleSize_ >= expected) return;
    Warn("PdfImage::Init() - More image data expected");
    // Three rows of 2 bytes need 6; with 4 bytes given, the last row becomes zeros. The copy is
    // finished before ownedSamples_ changes, as samples_ is still its source.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(expected), 0);
    if (sampleSize_ > 0) std::memcpy(padded.data(), samples_, sampleSize_);
    ownedSamples_ = std::move(padded);
    samples_ = ownedSamples_.data();
    sampleSize_ = ownedSamples_.size();
    ownsSamples_ = true;
}

void PdfImage::ReadImageMask() {
    PdfDirectObj* decode = dictionary_->Get("/Decode");
    decode = decode ? decode->GetRefObject(0) : nullptr;
    const std::optional<double> first = decode ? NumberAt(*decode, 0) : std::nullopt;
    // Only the first number counts: [1 0] gives polarity 1, while [0 1], a missing array or a
    // non-number gives 0.
    maskPolarity_ = first && *first != 0 ? 1 : 0;
}

// One table per component from sample value to component byte. Without a usable /Decode
// (an array of two numbers per component) the values are scaled to 0..255, indexes are kept.
void PdfImage::ReadDecode(std::int32_t components) {
    const std::int32_t bits = bitsPerComponent_ == 24 ? 8 : bitsPerComponent_;
    // Tables have no more than 256 entries, so 16-bit samples are looked up by a value reduced to
    // 8 bits, as ReadColorKey does with its limits.
    const std::int32_t entries = 1 << std::min(bits, 8);
    const double maximum = bits >= 8 ? 255.0 : static_cast<double>(entries - 1);
    const bool indexed = colorSpace_ && colorSpace_->GetFamily() == PdfColorSpace::kIndexed;
    PdfDirectObj* decode = dictionary_ ? dictionary_->Get("/Decode") : nullptr;
    decode = decode ? decode->GetRefObject(0) : nullptr;
    const bool usable = decode && decode->GetKind() == PdfDirectObj::kArray &&
                        decode->GetElementCount() >= static_cast<std::size_t>(components) * 2;
    decode_.assign(static_cast<std::size_t>(components),
                   std::vector<std::uint8_t>(static_cast<std::size_t>(entries)));
    for (std::int32_t k = 0; k < components; ++k) {
        std::optional<double> low =
            usable ? NumberAt(*decode, 2 * static_cast<std::size_t>(k)) : std::nullopt;
        std::optional<double> high =
            usable ? NumberAt(*decode, 2 * static_cast<std::size_t>(k) + 1) : std::nullopt;
        // Decided per component: a pair with a non-numeric element falls back to plain scaling
        // without affecting the other components.
        const bool mapped = low && high;
        for (std::int32_t v = 0; v < entries; ++v) {
            std::uint8_t& out = decode_[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)];
            if (!mapped) {
                // 255 divides evenly by 1, 3, 15 and 255, so the integer factor is exact: a 4-bit
                // value of 9 becomes 9 × 17 = 153.
                out =
                    indexed
                        ? static_cast<std::uint8_t>(v)
                        : static_cast<std::uint8_t>(v * (255 / static_cast<std::int32_t>(maximum)));
                continue;
            }
            // With [1 0] and 8 bits, 55 maps to 1 − 55/255 and then to byte 200, an inversion. For
            // an indexed space the result is itself an index, so it is rounded but not scaled: [0
            // 15] with 4 bits keeps 9 as 9.
            const double x = *low + v * (*high - *low) / maximum;
            out = indexed ? ClampByte(std::floor(x + 0.5)) : ClampByte(x * 255 + 0.5);
        }
    }
}

// [min0 max0 min1 max1 ...]: one pair per component for two to four components, else the first
// pair only. An array too short for its pairs, or with values that are not numbers, is ignored.
void PdfImage::ReadColorKey(PdfDirectObj* mask, std::int32_t components) {
    const std::int32_t pairs = components >= 2 && components <= 4 ? components : 1;
    PdfColor low;
    PdfColor high;
    const double top =
        bitsPerComponent_ >= 8 ? 255.0 : static_cast<double>((1 << bitsPerComponent_) - 1);
    // The limits of a 16-bit image are reduced to their high byte to fit the 256-entry table:
    // 51200 / 256 = 200.
    const double scale = bitsPerComponent_ == 16 ? 1.0 / 256 : 1.0;
    for (std::int32_t k = 0; k < pairs; ++k) {
        const std::optional<double> min = NumberAt(*mask, 2 * static_cast<std::size_t>(k));
        const std::optional<double> max = NumberAt(*mask, 2 * static_cast<std::size_t>(k) + 1);
        if (!min || !max) {
            Warn("PdfImage::Init() - Invalid colour key mask");
            // Leaves colorKey_ false, as ReadHeader set it, so a bad array means no colour key at
            // all.
            return;
        }
        const std::vector<std::uint8_t>& table = decode_[static_cast<std::size_t>(k)];
        const auto toByte = [&](double value) {
            // Clamping keeps the index inside the table whatever numbers the array holds: with 4
            // bits, 20 is read as 15 and −3 as 0.
            return table[static_cast<std::size_t>(std::clamp(value * scale, 0.0, top))];
        };
        low[static_cast<std::size_t>(k)] = toByte(*min);
        high[static_cast<std::size_t>(k)] = toByte(*max);
    }
    const PdfRGB a = colorSpace_->ColorToRGB(low);
    const PdfRGB b = colorSpace_->ColorToRGB(high);
    // Sorted again per component, because decoding or colour conversion can reverse the order. For
    // an 8-bit grey image with /Decode [1 0], limits 10 and 20 become 245 and 235.
    keyMin_ = {std::min(a.red, b.red), std::min(a.green, b.green), std::min(a.blue, b.blue)};
    keyMax_ = {std::max(a.red, b.red), std::max(a.green, b.green), std::max(a.blue, b.blue)};
    colorKey_ = true;
}

void PdfImage::InitFromRGB(PdfDevice* device, const std::uint8_t* rgb, std::int32_t width,
                           std::int32_t height) {
    // The size is checked before it is used to form the end of the pixel range. The pixels are
    // then copied, so the caller keeps its buffer, which must hold width × height × 3 bytes.
    CheckRGBSize(width, height);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    InitFromRGB(device, std::vector<std::uint8_t>(rgb, rgb + bytes), width, height);
}

void PdfImage::CheckRGBSize(std::int32_t width, std::int32_t height) {
    // The tests for zero and negative sizes come first, so the division by the height is never
    // reached with zero.
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * 3 >
            kMaxSampleBytes / static_cast<std::uint64_t>(height)) {
        throw V5R_EXCEPTION("PdfImage::InitFromRGB() - Invalid image size");
    }
}

void PdfImage::InitFromRGB(PdfDevice* device, std::vector<std::uint8_t>&& rgb,
                           std::int32_t width, std::int32_t height) {
    CheckRGBSize(width, height);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    // The vector must match the size exactly. This and the size check throw before Clear, so a
    // refused call leaves both the old image and the caller's vector intact.
    if (rgb.size() != bytes) throw V5R_EXCEPTION("PdfImage::InitFromRGB() - Invalid image size");
    Clear();
    device_ = device;
    ownedSamples_ = std::move(rgb);
    samples_ = ownedSamples_.data();
    sampleSize_ = bytes;
    ownsSamples_ = true;
    width_ = width;
    height_ = height;
    // Together with three components this makes GetRowBytes count three bytes per pixel: a width
    // of 5 gives 15.
    bitsPerComponent_ = 24;
    components_ = 3;
    PdfEngine* engine = device_ ? device_->GetEngine() : nullptr;
    colorSpace_ = engine ? engine->CreatePdfColorSpace(PdfEngine::kRGBName, true) : nullptr;
    // Without an engine, or when it supplies nothing, the image makes its own RGB space, so
    // colorSpace_ is set either way.
    if (!colorSpace_) {
        colorSpace_ = std::make_unique<PdfColorSpace_RGB>();
        colorSpace_->Init(engine, nullptr);
    }
    originX_ = originY_ = edgeX_ = edgeY_ = secondX_ = secondY_ = 0;
    imageMask_ = colorKey_ = maskByPosition_ = false;
    maskPolarity_ = 0;
    ReadDecode(3);
    // Marks the header as complete, so ReadDictionary returns without needing a dictionary.
    headerRead_ = true;
}

void PdfImage::InitFromBitmap(PdfDevice* device, const std::uint8_t* pixels, std::int32_t width,
                              std::int32_t height, double x, double y, std::int32_t bitsPerPixel) {
    // Runs before the arguments are checked, so a refused call leaves the image empty. The pixels
    // must not lie in this image's own samples, which are freed here.
    Clear();
    device_ = device;
    if (bitsPerPixel != 1 && bitsPerPixel != 8)
        throw V5R_EXCEPTION("PdfImage::InitFromBitmap() - Invalid depth");
    if (width <= 0 || height <= 0)
        throw V5R_EXCEPTION("PdfImage::InitFromBitmap() - Invalid image size");
    // One-bit rows are padded to whole bytes, so 10 pixels take 2 bytes; 8-bit rows take one byte
    // per pixel. The caller's buffer must hold this many bytes for each row.
    const std::uint64_t rowBytes = bitsPerPixel == 1 ? (static_cast<std::uint64_t>(width) + 7) / 8
                                                     : static_cast<std::uint64_t>(width);
    if (rowBytes > kMaxSampleBytes / static_cast<std::uint64_t>(height)) {
        throw V5R_EXCEPTION("PdfImage::InitFromBitmap() - Invalid image size");
    }
    const std::size_t bytes =
        static_cast<std::size_t>(rowBytes * static_cast<std::uint64_t>(height));
    ownedSamples_.assign(pixels, pixels + bytes);
    samples_ = ownedSamples_.data();
    sampleSize_ = bytes;
    ownsSamples_ = true;
    width_ = width;
    height_ = height;
    bitsPerComponent_ = bitsPerPixel;
    components_ = 1;
    // A one-bit bitmap keeps no colour space, since Clear has removed the old one; an 8-bit bitmap
    // gets a grey one.
    if (bitsPerPixel > 1) {
        PdfEngine* engine = device_ ? device_->GetEngine() : nullptr;
        colorSpace_ = engine ? engine->CreatePdfColorSpace(PdfEngine::kGrayName, true) : nullptr;
        if (!colorSpace_) {
            colorSpace_ = std::make_unique<PdfColorSpace_Gray>();
            colorSpace_->Init(engine, nullptr);
        }
    }
    // Has to follow Clear, which resets deviceBitmap_.
    SetBitmapOrigin(x, y);
    ReadDecode(1);
    headerRead_ = true;
}

void PdfImage::SetBitmapOrigin(double x, double y) {
    // The offsets are stored negated: x = 3 gives an origin of −3. The bitmap is flagged as a mask
    // at either depth, with polarity 0.
    originX_ = -x;
    originY_ = -y;
    deviceBitmap_ = true;
    imageMask_ = true;
    colorKey_ = false;
    maskByPosition_ = false;
    maskPolarity_ = 0;
    edgeX_ = edgeY_ = secondX_ = secondY_ = 0;
}

void PdfImage::FreeSamples() {
    // For borrowed samples this vector is empty, so only the pointer is dropped and the caller's
    // data are untouched.
    ownedSamples_.clear();
    ownedSamples_.shrink_to_fit();
    samples_ = nullptr;
    sampleSize_ = 0;
    ownsSamples_ = false;
}

// Gives up only the converted pixels. Their size, rgbSpace_, outline_ and the device's data stay,
// unlike in ReleaseRGB.
void PdfImage::FreeRGB() {
    rgb_.clear();
    rgb_.shrink_to_fit();
}

void PdfImage::ReleaseRGB() {
    rgb_.clear();
    rgb_.shrink_to_fit();
    rgbWidth_ = rgbHeight_ = 0;
    rgbSpace_.reset();
    outline_.reset();
    // The device is called while deviceData_ is still set, and the pointer is dropped afterwards
    // so that the data are not released twice.
    if (deviceData_ && device_) device_->ReleaseImageKeyed(*this);
    deviceData_ = nullptr;
}

// Width, height, bit depth, device and dictionary keep their old values, so an Init form has to
// set the ones it uses. Calling it again on a cleared image is harmless.
void PdfImage::Clear() {
    ReleaseRGB();
    colorSpace_.reset();
    FreeSamples();
    dataLength_ = 0;
    deviceBitmap_ = false;
    headerRead_ = false;
    components_ = 1;
    decode_.clear();
}
