// Writing an image out: as an image XObject or image mask into a stream object, as a JPEG file
// through libjpeg, as a GIF89a file through a palette, and the palette reduction behind it.
//
// Files are written whole to a new file beside the target, synced and renamed over it, so a
// write that fails (folder missing, disk full, file size limit) answers 0 and leaves no partial
// file under the target's name.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

// libjpeg's header needs size_t and FILE declared before it.
// clang-format off
// clang-format on

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/content/color/PdfColorTable.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/color/PdfDeviceColorSpaces.h"
#include "pdf/content/image/PdfImage.h"
#include "platform/shell/SiblingTemporary.h"
#include "pdf/content/image/PdfOctree.h"
#include "pdf/document/GifLzwEncoder.h"
#include "pdf/document/JpegEncoder.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the bytes to a new file beside the path and renames it over the path; false (with the
// new file removed) when any step fails.
bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    std::unique_ptr<platform::shell::SiblingTemporary> temporary;
    try {
        temporary = std::make_unique<platform::shell::SiblingTemporary>(
            path, platform::shell::SiblingTemporary::Kind::kFile);
    } catch (const std::system_error&) {
        return false;
    }
    const std::string part = temporary->path().string();
    bool written = false;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            out.flush();
            written = out.good();
            out.close();
            written = written && !out.fail();
        }
    }
    std::error_code ignored;
    if (!written || !v5r::TakeReplacedMode(part, path) || !v5r::SyncFile(part)) {
        std::filesystem::remove(part, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(part, path, renamed);
    if (renamed) {
        std::filesystem::remove(part, ignored);
        return false;
    }
    v5r::SyncFolderOf(path);
    return true;
}

void PutWord(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

// The JPEG form of a colour space's family: components and libjpeg's space; 0 components for a
// family JPEG cannot hold. An ICC space is written as the device space of its component count.
std::int32_t JpegComponents(PdfColorSpace& space, J_COLOR_SPACE& jpegSpace) {
    std::int32_t family = space.GetFamily();
    if (family == PdfColorSpace::kICC) {
        const std::int32_t count = space.GetComponentCount();
        family = count == 1   ? PdfColorSpace::kGray
                 : count == 3 ? PdfColorSpace::kRGB
                 : count == 4 ? PdfColorSpace::kCMYK
                              : 0;
    }
    switch (family) {
        case PdfColorSpace::kGray:
        case PdfColorSpace::kCalGray:
        case PdfColorSpace::kSeparation:
            jpegSpace = JCS_GRAYSCALE;
            return 1;
        case PdfColorSpace::kCMYK:
            jpegSpace = JCS_CMYK;
            return 4;
        case PdfColorSpace::kRGB:
        case PdfColorSpace::kCalRGB:
            jpegSpace = JCS_RGB;
            return 3;
        default:
            return 0;
    }
}

void SetPlaceholder(PdfDirectObj& stream) {
    stream.Parse("<</Length 10>> stream\n0123456789endstream\n");
}

void SetNameEntry(PdfDirectObj& stream, const char* key, const std::string& name) {
    stream[key].AssignText(PdfDirectObj::kName, name.c_str());
}

void SetInteger(PdfDirectObj& stream, const char* key, std::int32_t value) {
    stream[key].SetInteger(value);
}

}  // namespace

void PdfImage::Update(PdfDirectObj& stream, const std::string& filter) {
    // Built at the image's own size (the placement margins would add a pixel each way).
    if (rgb_.empty()) MakeRGB(width_, height_);
    if (maskByPosition_)
        throw V5R_EXCEPTION("PdfImage::Update() - Mask image by position is currently unsupported");
    SetPlaceholder(stream);
    SetNameEntry(stream, "/Type", "/XObject");
    SetNameEntry(stream, "/Subtype", "/Image");
    SetInteger(stream, "/BitsPerComponent", 8);
    SetNameEntry(stream, "/ColorSpace", "/DeviceRGB");
    SetInteger(stream, "/Width", rgbWidth_);
    SetInteger(stream, "/Height", rgbHeight_);
    if (!name_.empty()) SetNameEntry(stream, "/Name", name_);
    SetNameEntry(stream, "/Filter", filter.empty() ? "/DCTDecode" : filter);
    if (colorKey_) {
        SetNameEntry(stream, "/Filter", "/FlateDecode");
        char text[160];
        std::snprintf(text, sizeof text, "[%ld %ld %ld %ld %ld %ld]",
                      static_cast<long>(keyMin_.red), static_cast<long>(keyMax_.red),
                      static_cast<long>(keyMin_.green), static_cast<long>(keyMax_.green),
                      static_cast<long>(keyMin_.blue), static_cast<long>(keyMax_.blue));
        stream["/Mask"].Parse(text);
    }
    stream.SetStreamData(rgb_.data(), rgb_.size());
    stream.MarkDirty();
}

void PdfImage::WriteAsImageMask(PdfDirectObj& stream) {
    // Built at the image's own size (the placement margins would add a pixel each way).
    if (rgb_.empty()) MakeRGB(width_, height_);
    const std::size_t rowBytes = (static_cast<std::size_t>(rgbWidth_) + 7) / 8;
    Bytes bits(rowBytes * static_cast<std::size_t>(rgbHeight_), 0);
    for (std::int32_t y = 0; y < rgbHeight_; ++y) {
        for (std::int32_t x = 0; x < rgbWidth_; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(rgbWidth_) +
                 static_cast<std::size_t>(x)) *
                3;
            if (rgb_[at] <= 128) continue;
            bits[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / 8] |=
                static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    SetPlaceholder(stream);
    SetNameEntry(stream, "/Type", "/XObject");
    SetNameEntry(stream, "/Subtype", "/Image");
    SetInteger(stream, "/BitsPerComponent", 1);
    stream["/ImageMask"].Parse("true");
    SetInteger(stream, "/Width", rgbWidth_);
    SetInteger(stream, "/Height", rgbHeight_);
    SetNameEntry(stream, "/Filter", "/FlateDecode");
    if (!name_.empty()) SetNameEntry(stream, "/Name", name_);
    stream.SetStreamData(bits.data(), bits.size());
    stream.MarkDirty();
}

std::int32_t PdfImage::WriteJPEG(const std::string& path, std::int32_t resolution,
                                 std::int32_t quality, bool useRGB) {
    const Bytes bytes = EncodeJPEG(resolution, quality, useRGB);
    return !bytes.empty() && WriteWholeFile(path, bytes) ? 1 : 0;
}

std::vector<std::uint8_t> PdfImage::EncodeJPEG(std::int32_t resolution, std::int32_t quality,
                                               bool useRGB) {
    JpegEncodeJob job;
    job.resolution = resolution;
    job.quality = quality;
    Bytes expanded;
    if (useRGB && !rgb_.empty()) {
        job.samples = rgb_.data();
        job.width = rgbWidth_;
        job.height = rgbHeight_;
        job.components = 3;
        job.space = JCS_RGB;
    } else {
        if (!colorSpace_ || imageMask_ || width_ <= 0 || height_ <= 0 || !samples_) return {};
        job.components = JpegComponents(*colorSpace_, job.space);
        if (job.components == 0 || job.components != GetComponentCount()) return {};
        job.width = width_;
        job.height = height_;
        job.samples = samples_;
        if (bitsPerComponent_ != 8 && bitsPerComponent_ != 24) {
            // Samples of other depths are widened to one byte per component first.
            const std::size_t count =
                static_cast<std::size_t>(width_) * static_cast<std::size_t>(job.components);
            expanded.resize(count * static_cast<std::size_t>(height_));
            const std::int32_t bits = bitsPerComponent_;
            const std::uint64_t rowBytes = GetRowBytes();
            for (std::int32_t y = 0; y < height_; ++y) {
                const std::uint8_t* line =
                    samples_ + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y);
                for (std::size_t i = 0; i < count; ++i) {
                    std::uint32_t value = 0;
                    if (bits == 16) {
                        value = line[i * 2];
                    } else {
                        const std::size_t bit = i * static_cast<std::size_t>(bits);
                        value = (line[bit >> 3] >>
                                 (8u - static_cast<std::uint32_t>(bits) - (bit & 7))) &
                                ((1u << bits) - 1);
                    }
                    expanded[static_cast<std::size_t>(y) * count + i] =
                        decode_[i % static_cast<std::size_t>(job.components)][value];
                }
            }
            job.samples = expanded.data();
        }
    }
    Bytes bytes;
    if (!EncodeJpeg(job, bytes)) return {};
    return bytes;
}

bool PdfImage::ReducePalette(std::int32_t count, PdfColorSpace_Indexed& space) {
    if (count > 256 || count < 8) return false;
    if (rgb_.empty()) MakeRGB(width_, height_);
    PdfOctree tree;
    for (std::size_t at = 0; at + 2 < rgb_.size(); at += 3) {
        tree.AddColor(rgb_[at], rgb_[at + 1], rgb_[at + 2]);
        tree.ReduceTo(static_cast<std::uint64_t>(count));
    }
    auto base = std::make_unique<PdfColorSpace_RGB>();
    base->Init(space.GetEngine(), nullptr);
    PdfColorTable table;
    table.Fill(std::move(base), tree.GetPalette());
    space.SetTable(table);
    PdfColorSpace_Indexed::SelectLookupCache(1);
    PdfColorSpace_Indexed::SelectLookupCache(0);
    return true;
}

std::int32_t PdfImage::WriteGIF(const std::string& path, PdfColorSpace_Indexed* palette,
                                bool dither) {
    return WriteWholeFile(path, EncodeGIF(palette, dither)) ? 1 : 0;
}

std::vector<std::uint8_t> PdfImage::EncodeGIF(PdfColorSpace_Indexed* palette, bool dither) {
    if (rgb_.empty()) MakeRGB(width_, height_);
    std::unique_ptr<PdfColorSpace_Indexed> reduced;
    if (!palette) {
        reduced = std::make_unique<PdfColorSpace_Indexed>();
        reduced->Init(device_ ? device_->GetEngine() : nullptr, nullptr);
        ReducePalette(256, *reduced);
        palette = reduced.get();
    }
    // The palette colours of a reversed copy: rows are dithered bottom to top.
    PdfImage copy;
    copy.SetRGB(rgb_, rgbWidth_, rgbHeight_);
    copy.colorKey_ = colorKey_;
    copy.keyColor_ = keyColor_;
    copy.MirrorRGBRows();
    if (dither)
        copy.DitherToPalette(*palette);
    else
        copy.MapToPalette(*palette);
    copy.MirrorRGBRows();

    const std::int32_t width = std::max(1, rgbWidth_);
    const std::int32_t height = rgbHeight_ >= 3 ? rgbHeight_ - 2 : 1;
    // Rows 2 to the last; a picture of one or two rows shows its first row.
    const std::int32_t firstRow = rgbHeight_ >= 3 ? 2 : 0;
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, static_cast<std::uint32_t>(width));
    PutWord(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {0x70, 0, 0, 0x2c, 0, 0, 0, 0});
    PutWord(out, static_cast<std::uint32_t>(width));
    PutWord(out, static_cast<std::uint32_t>(height));
    out.push_back(0x87);
    const PdfColorTable* table = palette->GetTable();
    for (std::size_t i = 0; i < 256; ++i) {
        PdfRGB colour;
        if (table && i < table->GetEntries().size() && table->GetBase())
            colour = table->GetBase()->ColorToRGB(table->GetEntries()[i]);
        out.insert(out.end(), {colour.red, colour.green, colour.blue});
    }
    // The estimate of the image data's size; the encoder grows the buffer when noisy pictures
    // need more.
    out.reserve(out.size() +
                static_cast<std::size_t>(static_cast<double>(width) * height * 1.01 + 8));
    GifLzwEncoder encoder;
    encoder.Begin(out);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (x >= copy.rgbWidth_) {
                encoder.Put(0);
                continue;
            }
            const PdfRGB pixel = copy.GetPixel(x, firstRow + y);
            encoder.Put(palette->RGBToColor(PackRGB(pixel))[0]);
        }
    }
    encoder.End();
    out.push_back(0x3b);
    return out;
}
