#pragma once
// One raster image while it is drawn or written: the samples of an image XObject or inline
// image with their colour space and mask rules, a bitmap a device rendered (a glyph's 8-bit
// coverage, a mask), or an RGB picture. From the samples it makes a 24-bit RGB buffer at any
// size, maps it into device space (scaling, mirroring, rotation by three shears, skewing),
// reduces it to a palette and writes it as an image XObject, a JPEG file or a GIF89a file.
//
// Sizes come from the file, so every size is computed in checked 64-bit arithmetic and capped:
// an image whose samples or RGB buffer would pass the caps, a zero or negative dimension or an
// unsupported depth is refused with a V5R_EXCEPTION instead of being allocated, and samples
// are never read past the data given.
//
// An image is used by one thread at a time (the thread rendering its device).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColor.h"
#include "pdf/content/image/PdfImageOutline.h"
#include "pdf/document/PdfMatrix.h"

class PdfColorSpace;
class PdfColorSpace_Indexed;
class PdfDevice;
class PdfDirectObj;

class PdfImage {
public:
    // No sample buffer and no RGB buffer grows beyond these many bytes.
    static constexpr std::uint64_t kMaxSampleBytes = 256u * 1024 * 1024;
    static constexpr std::uint64_t kMaxRGBBytes = 256u * 1024 * 1024;
    // The colour that marks transparent parts when an image has no colour key of its own.
    static constexpr PdfRGB kDefaultKey{0, 254, 0};

    PdfImage();
    PdfImage(const PdfImage&) = delete;
    PdfImage& operator=(const PdfImage&) = delete;
    ~PdfImage();

    // Takes the image dictionary and its decoded samples (neither is owned; both must outlive
    // the image's use) and reads the dictionary. While the device's engine renders a page whose
    // objects may still be loading, reading stops early at a value not loaded yet, leaving
    // IsHeaderRead false and the engine's retry flag raised.
    void Init(PdfDevice* device, PdfDirectObj* dictionary, const std::string& samples);
    // Reads the dictionary again after Init stopped early; answers IsHeaderRead.
    bool ReadDictionary();
    // An image of a copy of width × height RGB pixels (3 bytes each, rows packed).
    void InitFromRGB(PdfDevice* device, const std::uint8_t* rgb, std::int32_t width,
                     std::int32_t height);
    // The same, taking over a buffer of exactly width × height × 3 bytes without a copy.
    void InitFromRGB(PdfDevice* device, std::vector<std::uint8_t>&& rgb, std::int32_t width,
                     std::int32_t height);
    // A device bitmap of a copy of the pixels: 1 bit per pixel (rows padded to bytes; an image
    // mask) or 8 bits per pixel (a coverage, DeviceGray). Its top-left corner lies at (-x, -y)
    // from the position it is drawn at.
    void InitFromBitmap(PdfDevice* device, const std::uint8_t* pixels, std::int32_t width,
                        std::int32_t height, double x, double y, std::int32_t bitsPerPixel);
    void SetBitmapOrigin(double x, double y);
    void SetDeviceData(void* data) { deviceData_ = data; }
    void* GetDeviceData() const { return deviceData_; }

    // Builds the RGB buffer at a size; a negative size mirrors in that direction, 0 counts as 1.
    void MakeRGB(std::int32_t width, std::int32_t height);
    // MakeRGB at the picture's own size. Owned 8-bit samples in the plain RGB space without a
    // Decode would be copied unchanged: they become the RGB buffer instead, and the picture
    // keeps no samples.
    void MakeRGBFromOwnSamples();
    // Hands the RGB buffer out, leaving the picture without one.
    std::vector<std::uint8_t> TakeRGB();
    // The RGB triple of the RGB buffer, built at the image's own size first when there is none.
    PdfRGB GetPixel(std::int32_t x, std::int32_t y);
    // Maps the image square of the given size through the matrix into device pixels: builds the
    // RGB buffer at the device size, turned or plotted to the corners, and the offsets. Throws
    // "PdfImage::Transform" for a distorted matrix.
    void Transform(double width, double height, const PdfMatrix& matrix);

    // Writes the image as an image XObject (RGB, 8 bits) into the stream object; the filter is
    // /DCTDecode when none is given, /FlateDecode with a colour key.
    void Update(PdfDirectObj& stream, const std::string& filter);
    // Writes the RGB buffer as a 1-bit image mask XObject (1 where red is above 128).
    void WriteAsImageMask(PdfDirectObj& stream);
    // A JPEG file of the samples (or of the RGB buffer with useRGB); resolution -1 writes no
    // density. Answers 1, or 0 for a colour space JPEG cannot hold or a file that cannot be
    // written; nothing is left under the path then.
    std::int32_t WriteJPEG(const std::string& path, std::int32_t resolution, std::int32_t quality,
                           bool useRGB);
    // The bytes WriteJPEG writes; empty where it answers 0 for the picture itself.
    std::vector<std::uint8_t> EncodeJPEG(std::int32_t resolution, std::int32_t quality,
                                         bool useRGB);
    // A GIF89a file of the RGB buffer through the palette (made by ReducePalette(256) when none
    // is given), dithered or mapped. Answers 1, or 0 when the file cannot be written; nothing is
    // left under the path then.
    std::int32_t WriteGIF(const std::string& path, PdfColorSpace_Indexed* palette, bool dither);
    // The bytes WriteGIF writes.
    std::vector<std::uint8_t> EncodeGIF(PdfColorSpace_Indexed* palette, bool dither);
    // Fills the Indexed space with at most count colours of the RGB buffer; false (nothing done)
    // for a count above 256 or below 8.
    bool ReducePalette(std::int32_t count, PdfColorSpace_Indexed& space);
    void MapToPalette(PdfColorSpace& space);
    void DitherToPalette(PdfColorSpace& space);

    // Frees only the RGB buffer, once a device holds its prepared copy.
    void FreeRGB();
    // Frees the RGB buffer, its space and the outline and hands back the device data; the
    // samples stay, so the image can be transformed and prepared again.
    void ReleaseRGB();
    // Frees everything but the name, the placement matrix and the mask flags.
    void Clear();
    // Frees the source samples (a device that prepared its own copy no longer needs them).
    void FreeSamples();

    PdfDevice* GetDevice() const { return device_; }
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    std::int32_t GetBitsPerComponent() const { return bitsPerComponent_; }
    std::int32_t GetDataLength() const { return dataLength_; }
    const std::uint8_t* GetSamples() const { return samples_; }
    std::size_t GetSampleSize() const { return sampleSize_; }
    // Bytes of one row of samples.
    std::uint64_t GetRowBytes() const;
    PdfColorSpace* GetColorSpace() const { return colorSpace_.get(); }
    std::int32_t GetRGBWidth() const { return rgbWidth_; }
    std::int32_t GetRGBHeight() const { return rgbHeight_; }
    const std::uint8_t* GetRGB() const { return rgb_.empty() ? nullptr : rgb_.data(); }
    const PdfImageOutline* GetOutline() const { return outline_.get(); }
    PdfRGB GetKeyColor() const { return keyColor_; }
    const PdfMatrix& GetPlacement() const { return placement_; }
    bool IsDeviceBitmap() const { return deviceBitmap_; }
    bool IsImageMask() const { return imageMask_; }
    std::int32_t GetMaskPolarity() const { return maskPolarity_; }
    bool HasColorKey() const { return colorKey_; }
    PdfRGB GetKeyMin() const { return keyMin_; }
    PdfRGB GetKeyMax() const { return keyMax_; }
    bool IsMaskByPosition() const { return maskByPosition_; }
    bool IsHeaderRead() const { return headerRead_; }
    double GetOriginX() const { return originX_; }
    double GetOriginY() const { return originY_; }
    double GetEdgeX() const { return edgeX_; }
    double GetEdgeY() const { return edgeY_; }
    double GetSecondX() const { return secondX_; }
    double GetSecondY() const { return secondY_; }

private:
    // Throws unless width × height RGB pixels are a valid image size.
    static void CheckRGBSize(std::int32_t width, std::int32_t height);
    struct Corners;

    bool ReadHeader(bool tolerant);
    bool ReadSizes(bool tolerant);
    bool ReadColorSpace(bool tolerant, bool imageMask);
    void CheckSamples();
    void ReadImageMask();
    void ReadDecode(std::int32_t components);
    void ReadColorKey(PdfDirectObj* mask, std::int32_t components);
    std::int32_t GetComponentCount() const;
    // True when every component's Decode table maps each sample to itself.
    bool HasPlainDecode() const;
    // True when the picture owns 8-bit RGB samples that MakeRGB at its size would copy
    // unchanged, and has no RGB buffer yet.
    bool HasOwnPlainRGBSamples() const;
    void Build(std::int32_t width, std::int32_t height, bool oneBit);
    // The RGB buffer of the samples (or of the RGB buffer) at a target size, averaged by block.
    std::vector<std::uint8_t> Reduce(std::int32_t width, std::int32_t height, bool oneBit);
    // The same with the colour key: pixels inside the key ranges are left out of the averages.
    std::vector<std::uint8_t> ReduceKeyed(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                          std::int32_t width, std::int32_t height);
    // One source row as red-green-blue bytes into out (3 bytes for each pixel of the row).
    void ReadSourceRow(std::int32_t row, std::vector<std::uint8_t>& out);
    // The same for samples of 8 or 16 bits in DeviceRGB or DeviceGray, a whole row through the
    // decode tables without the space; false (nothing read) for the other images.
    bool ReadDeviceRow(const std::uint8_t* line, std::vector<std::uint8_t>& out) const;
    void MirrorRGBRows();
    void TransformTurned(double width, double height, const PdfMatrix& matrix, bool oneBit);
    void RotateToCorners(const Corners& corners, double tx, double ty, bool flipX, bool flipY);
    void PlotSkewed(const Corners& corners);
    void MarkKeyedBackground();
    void SetRGB(std::vector<std::uint8_t> rgb, std::int32_t width, std::int32_t height);
    void Warn(const char* text) const;

    PdfDevice* device_ = nullptr;
    PdfDirectObj* dictionary_ = nullptr;
    std::int32_t bitsPerComponent_ = 0;
    std::string name_;
    bool ownsSamples_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t dataLength_ = 0;
    const std::uint8_t* samples_ = nullptr;
    std::size_t sampleSize_ = 0;
    std::vector<std::uint8_t> ownedSamples_;
    std::unique_ptr<PdfColorSpace> colorSpace_;
    std::int32_t rgbWidth_ = 0;
    std::int32_t rgbHeight_ = 0;
    std::vector<std::uint8_t> rgb_;
    std::unique_ptr<PdfColorSpace> rgbSpace_;
    std::unique_ptr<PdfImageOutline> outline_;
    PdfRGB keyColor_ = kDefaultKey;
    PdfMatrix placement_;
    void* deviceData_ = nullptr;
    bool deviceBitmap_ = false;
    double originX_ = 0;
    double originY_ = 0;
    double edgeX_ = 0;
    double edgeY_ = 0;
    double secondX_ = 0;
    double secondY_ = 0;
    bool imageMask_ = false;
    std::int32_t maskPolarity_ = 0;
    bool colorKey_ = false;
    PdfRGB keyMin_;
    PdfRGB keyMax_;
    bool maskByPosition_ = false;
    bool headerRead_ = false;
    // Components per sample, fixed when the dictionary is read (a space still loading may
    // count differently later).
    std::int32_t components_ = 1;
    // The component byte of each sample value (index: the value, or its high byte at 16 bits),
    // one table per component: the /Decode mapping and the scaling of short samples in one.
    std::vector<std::vector<std::uint8_t>> decode_;
};
