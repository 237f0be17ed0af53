#pragma once
// A PDF function object: the tint transform of a Separation or DeviceN colour space, or the
// colour function of a shading. Sampled (type 0), exponential (type 2) and stitching (type 3)
// functions are evaluated; the name /Identity and every other type are pass-through, and their
// callers hand component bytes on unchanged.
//
// Everything read from the file is checked: arrays shorter than the function needs, sample
// tables larger than kMaxSamples or longer than their stream, and stitching functions nested
// deeper than kMaxNesting (or holding more than kMaxFunctions in all, which a function that
// contains itself would) are refused with "PdfFunction::Init() - <reason>".

#include <cstdint>
#include <memory>
#include <vector>

class PdfDevice;
class PdfDirectObj;

class PdfFunction {
public:
    static constexpr std::int32_t kMaxNesting = 16;
    static constexpr std::int32_t kMaxFunctions = 256;
    // Inputs and outputs of one function (DeviceN allows 32 colorants).
    static constexpr std::int32_t kMaxArity = 32;
    // Sample values of one sampled function, all outputs together.
    static constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 22;

    PdfFunction() = default;
    PdfFunction(const PdfFunction&) = delete;
    PdfFunction& operator=(const PdfFunction&) = delete;
    PdfFunction(PdfFunction&&) = default;
    PdfFunction& operator=(PdfFunction&&) = default;
    ~PdfFunction();

    // Reads a function dictionary, stream or name. References are resolved for the view; while
    // mayBeLoading is set, a referenced object that is not loaded yet stops the reading and the
    // answer is false (the function stays empty and can be initialised again later).
    bool Init(PdfDevice* device, PdfDirectObj* object, std::int32_t viewId = 0,
              bool mayBeLoading = false);
    // Empties outputs and evaluates; missing inputs count as 0. /Identity gives its input.
    void Execute(const std::vector<double>& inputs, std::vector<double>& outputs);

    bool IsPassThrough() const { return passThrough_; }
    std::int32_t GetType() const { return type_; }
    std::int32_t GetInputCount() const { return inputCount_; }
    std::int32_t GetOutputCount() const { return outputCount_; }

private:
    struct Reader;

    void Read(Reader& reader, PdfDirectObj* object, std::int32_t depth);
    void ReadSampled(Reader& reader, PdfDirectObj* object);
    void ReadSampleTable(PdfDirectObj* object);
    void ReadExponential(Reader& reader, PdfDirectObj* object);
    void ReadStitching(Reader& reader, PdfDirectObj* object, std::int32_t depth);
    void MakePassThrough();
    void Warn(const char* format) const;

    void ExecuteSampled(const std::vector<double>& x, std::vector<double>& outputs) const;
    void ExecuteExponential(double x, std::vector<double>& outputs) const;
    void ExecuteStitching(double x, std::vector<double>& outputs);

    PdfDevice* device_ = nullptr;
    bool passThrough_ = false;
    bool identity_ = false;
    std::int32_t type_ = 0;
    std::int32_t inputCount_ = 0;
    std::int32_t outputCount_ = 0;
    std::vector<double> domain_;  // min, max per input
    std::vector<double> range_;   // min, max per output

    // Type 0.
    std::int32_t bitsPerSample_ = 0;
    std::int32_t order_ = 1;
    std::vector<std::int32_t> size_;
    std::vector<double> encode_;  // min, max per input
    std::vector<double> decode_;  // min, max per output
    std::vector<double> samples_;
    double sampleMax_ = 0;

    // Type 2.
    std::vector<double> c0_;
    std::vector<double> c1_;
    std::int32_t exponent_ = 1;

    // Type 3.
    std::vector<std::unique_ptr<PdfFunction>> functions_;
    std::vector<double> bounds_;  // first domain minimum, /Bounds, first domain maximum
    std::vector<double> stitchEncode_;
};
