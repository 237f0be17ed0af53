/*
 * Turns a PDF function object into plain number arrays once and evaluates it from these as often
 * as needed. Init starts Read, which fetches and checks the entries through Reader and branches by
 * /FunctionType; a stitching function reads its parts with the same Read, so all nested functions
 * share one set of limits. Execute works on the stored arrays and relies on the sizes checked
 * during reading, which is why Init must have returned true first. Failed or postponed reading
 * leaves an emptied function behind, so Init can be run again.
 */
#include "pdf/content/engine/PdfFunction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// Thrown inside Init when a referenced object is still arriving; Init answers false.
struct StillLoading {};

V5R_EXCEPTION Refused(const std::string& reason) {
    return V5R_EXCEPTION("PdfFunction::Init() - " + reason);
}

bool IsContainer(const PdfDirectObj* object) {
    return object->GetKind() == PdfDirectObj::kDict || object->GetKind() == PdfDirectObj::kStream;
}

// Also sends NaN to low, so that no later conversion to an integer sees it.
double Clip(double value, double low, double high) {
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

// A number from the file as an integer, saturated to the 32-bit range.
std::int32_t ToInteger(double value) {
    // Cuts toward zero, so 2.9 becomes 2, while 5e9 becomes 2147483647; the cast alone would be
    // undefined for such a value.
    return static_cast<std::int32_t>(Clip(value, -2147483648.0, 2147483647.0));
}

// low + (value - from) / (to - from) * (high - low); low when the source interval is empty.
double Interpolate(double value, double from, double to, double low, double high) {
    if (to == from) return low;
    return low + (value - from) / (to - from) * (high - low);
}

}  // namespace

struct PdfFunction::Reader {
    std::int32_t viewId = 0;
    bool mayBeLoading = false;
    std::int32_t functionCount = 0;

    PdfDirectObj* Resolve(PdfDirectObj* object) const {
        if (!object) return nullptr;
        // Leaves through all nested reads to Init, which answers false. An absent entry has
        // already returned null above and is no reason to wait.
        if (mayBeLoading && !object->IsRefObjectAvail()) throw StillLoading{};
        return object->GetRefObject(viewId);
    }

    PdfDirectObj* Entry(PdfDirectObj* dictionary, const char* key) const {
        return Resolve(dictionary->Get(key));
    }

    double Number(PdfDirectObj* object, const char* what) const {
        object = Resolve(object);
        if (!object || !object->IsNumber()) throw Refused(std::string(what) + " is not a number");
        const double value = object->GetReal();
        if (!std::isfinite(value)) throw Refused(std::string(what) + " is not finite");
        return value;
    }

    // The numbers of an array entry; empty when the entry is absent. At most `limit` values.
    std::vector<double> Numbers(PdfDirectObj* dictionary, const char* key,
                                std::size_t limit) const {
        PdfDirectObj* array = Entry(dictionary, key);
        if (!array) return {};
        if (array->GetKind() != PdfDirectObj::kArray)
            throw Refused(std::string(key) + " is not an array");
        if (array->GetElementCount() > limit) throw Refused(std::string(key) + " is too long");
        std::vector<double> values;
        for (const auto& element : array->GetElements())
            values.push_back(Number(element.get(), key));
        return values;
    }
};

PdfFunction::~PdfFunction() = default;

bool PdfFunction::Init(PdfDevice* device, PdfDirectObj* object, std::int32_t viewId,
                       bool mayBeLoading) {
    device_ = device;
    Reader reader{viewId, mayBeLoading, 0};
    try {
        Read(reader, object, 0);
    } catch (const StillLoading&) {
        *this = PdfFunction();
        // The assignment replaced the whole object, device included. It is needed because size_
        // and functions_ are filled by push_back, and a second Init would append to leftovers.
        device_ = device;
        return false;
    } catch (const V5R_EXCEPTION&) {
        *this = PdfFunction();
        device_ = device;
        throw;
    }
    return true;
}

void PdfFunction::Read(Reader& reader, PdfDirectObj* object, std::int32_t depth) {
    // Also ends the recursion when a function contains itself.
    if (depth > kMaxNesting) throw Refused("functions nested too deeply");
    if (++reader.functionCount > kMaxFunctions) throw Refused("too many functions");
    object = reader.Resolve(object);
    if (!object) throw V5R_EXCEPTION("PdfFunction::Init()");
    if (object->GetKind() == PdfDirectObj::kName) {
        if (object->GetText() != "/Identity") throw V5R_EXCEPTION("PdfFunction::Init()");
        MakePassThrough();
        identity_ = true;
        return;
    }
    if (!IsContainer(object)) throw V5R_EXCEPTION("PdfFunction::Init()");
    const std::size_t maxPairs = 2 * static_cast<std::size_t>(kMaxArity);
    domain_ = reader.Numbers(object, "/Domain", maxPairs);
    range_ = reader.Numbers(object, "/Range", maxPairs);
    // Each input owns a low/high pair, input i at 2 * i and 2 * i + 1; an odd number left at the
    // end is not counted.
    inputCount_ = static_cast<std::int32_t>(domain_.size() / 2);
    outputCount_ = static_cast<std::int32_t>(range_.size() / 2);
    type_ = ToInteger(reader.Number(object->Get("/FunctionType"), "/FunctionType"));
    switch (type_) {
        case 0:
            ReadSampled(reader, object);
            return;
        case 2:
            ReadExponential(reader, object);
            return;
        case 3:
            ReadStitching(reader, object, depth);
            return;
        default:
            // Init still succeeds for such a type; Execute then warns again and leaves outputs
            // empty, because identity_ stays false.
            Warn("PdfFunction::Init() - Unsupported type %ld function may cause color problems");
            MakePassThrough();
    }
}

void PdfFunction::MakePassThrough() {
    passThrough_ = true;
    inputCount_ = 1;
    outputCount_ = 1;
}

void PdfFunction::Warn(const char* format) const {
    if (!device_ || !device_->GetWarnings()) return;
    std::string text(format);
    // The placeholder is replaced by hand, so each format must contain "%ld"; without it find
    // gives npos and replace throws.
    text.replace(text.find("%ld"), 3, std::to_string(type_));
    device_->LogMessage(text.c_str());
}

void PdfFunction::ReadSampled(Reader& reader, PdfDirectObj* object) {
    if (inputCount_ < 1) throw Refused("no /Domain");
    if (outputCount_ < 1) throw Refused("no /Range");
    const double bits = reader.Number(object->Get("/BitsPerSample"), "/BitsPerSample");
    const std::int32_t allowed[] = {1, 2, 4, 8, 12, 16, 24, 32};
    if (std::find(std::begin(allowed), std::end(allowed), bits) == std::end(allowed)) {
        throw Refused("bad /BitsPerSample");
    }
    bitsPerSample_ = static_cast<std::int32_t>(bits);
    // Largest raw sample: 255 for 8 bits. For 32 bits it is 4294967295, past a signed 32-bit
    // integer, hence the calculation in double.
    sampleMax_ = std::ldexp(1.0, bitsPerSample_) - 1;
    if (object->Get("/Order")) order_ = ToInteger(reader.Number(object->Get("/Order"), "/Order"));
    const std::vector<double> size = reader.Numbers(object, "/Size", kMaxArity);
    if (size.size() < static_cast<std::size_t>(inputCount_)) throw Refused("/Size is too short");
    std::uint64_t count = static_cast<std::uint64_t>(outputCount_);
    for (std::int32_t i = 0; i < inputCount_; ++i) {
        if (size[i] < 1 || size[i] > static_cast<double>(kMaxSamples)) throw Refused("bad /Size");
        size_.push_back(static_cast<std::int32_t>(size[i]));
        count *= static_cast<std::uint64_t>(size_.back());
        // Sizes 4 and 3 with 3 outputs give 3 * 4 * 3 = 36 samples. Testing after each factor
        // stops a growing product at once, before samples_ is allocated.
        if (count > kMaxSamples) throw Refused("sample table too large");
    }
    encode_ = reader.Numbers(object, "/Encode", 2 * kMaxArity);
    if (encode_.empty()) {
        // Without /Encode the domain spreads over the whole grid: a size of 256 gives the pair 0,
        // 255.
        for (std::int32_t s : size_) encode_.insert(encode_.end(), {0.0, s - 1.0});
    }
    if (encode_.size() < 2 * size_.size()) throw Refused("/Encode is too short");
    decode_ = reader.Numbers(object, "/Decode", 2 * kMaxArity);
    if (decode_.empty()) decode_ = range_;
    if (decode_.size() < 2 * static_cast<std::size_t>(outputCount_))
        throw Refused("/Decode is too short");
    samples_.resize(count);
    ReadSampleTable(object);
}

void PdfFunction::ReadSampleTable(PdfDirectObj* object) {
    if (object->GetKind() != PdfDirectObj::kStream) throw Refused("no sample stream");
    const std::string& data = object->GetStream();
    const std::uint64_t bitsNeeded = samples_.size() * static_cast<std::uint64_t>(bitsPerSample_);
    // This one test covers each data[bit >> 3] in the loop below, so it must stay ahead of it.
    if (bitsNeeded > data.size() * std::uint64_t{8}) throw Refused("sample data too short");
    std::uint64_t bit = 0;
    for (double& sample : samples_) {
        std::uint64_t value = 0;
        for (std::int32_t b = 0; b < bitsPerSample_; ++b, ++bit) {
            const auto byte = static_cast<unsigned char>(data[bit >> 3]);
            // High bit first, with no padding between samples: at 4 bits the byte 0xA5 gives 10
            // and then 5.
            value = (value << 1) | ((byte >> (7 - (bit & 7))) & 1u);
        }
        sample = static_cast<double>(value);
    }
}

void PdfFunction::ReadExponential(Reader& reader, PdfDirectObj* object) {
    c0_ = reader.Numbers(object, "/C0", kMaxArity);
    c1_ = reader.Numbers(object, "/C1", kMaxArity);
    if (!object->Get("/C0")) c0_ = {0.0};
    if (!object->Get("/C1")) c1_ = {1.0};
    // A longer /C1 is accepted; ExecuteExponential uses only as many values as c0_ holds.
    if (c1_.size() < c0_.size()) throw Refused("/C1 is shorter than /C0");
    // A real exponent is rounded to the nearest integer, halves up.
    if (object->Get("/N"))
        exponent_ = ToInteger(std::floor(reader.Number(object->Get("/N"), "/N") + 0.5));
    if (outputCount_ == 0) outputCount_ = static_cast<std::int32_t>(c0_.size());
}

void PdfFunction::ReadStitching(Reader& reader, PdfDirectObj* object, std::int32_t depth) {
    if (inputCount_ < 1) throw Refused("no /Domain");
    PdfDirectObj* functions = reader.Entry(object, "/Functions");
    if (!functions || functions->GetKind() != PdfDirectObj::kArray ||
        functions->GetElementCount() == 0) {
        throw Refused("no /Functions");
    }
    for (const auto& element : functions->GetElements()) {
        auto function = std::make_unique<PdfFunction>();
        function->device_ = device_;
        // Read and not Init: an exception has to reach the outermost Init, and the count and depth
        // must carry over.
        function->Read(reader, element.get(), depth + 1);
        functions_.push_back(std::move(function));
    }
    const std::size_t k = functions_.size();
    // Ends up with k + 1 limits, so part i (from 1) runs from bounds_[i - 1] to bounds_[i]. Domain
    // 0 1 with /Bounds 0.5 gives 0, 0.5, 1.
    bounds_ = {domain_[0]};
    const std::vector<double> bounds = reader.Numbers(object, "/Bounds", k);
    if (bounds.size() != k - 1) throw Refused("/Bounds does not match /Functions");
    bounds_.insert(bounds_.end(), bounds.begin(), bounds.end());
    bounds_.push_back(domain_[1]);
    stitchEncode_ = reader.Numbers(object, "/Encode", 2 * k);
    if (stitchEncode_.size() != 2 * k) throw Refused("/Encode does not match /Functions");
    if (outputCount_ == 0) outputCount_ = functions_.front()->outputCount_;
}

void PdfFunction::Execute(const std::vector<double>& inputs, std::vector<double>& outputs) {
    // Emptied before inputs is copied, so the two arguments must be different vectors.
    outputs.clear();
    std::vector<double> x(inputs);
    // Missing inputs become 0 and surplus ones are dropped. At least one element remains, which
    // makes x[0] valid for a function without /Domain.
    x.resize(static_cast<std::size_t>(std::max(inputCount_, 1)), 0.0);
    for (double& value : x) {
        if (!std::isfinite(value)) value = 0;
    }
    if (identity_) {
        outputs.push_back(x[0]);
        return;
    }
    switch (passThrough_ ? -1 : type_) {
        case 0:
            ExecuteSampled(x, outputs);
            return;
        case 2:
            ExecuteExponential(x[0], outputs);
            return;
        case 3:
            ExecuteStitching(x[0], outputs);
            return;
        default:
            Warn("PdfFunction::Execute() - Unsupported type %ld function may cause color problems");
    }
}

void PdfFunction::ExecuteSampled(const std::vector<double>& x, std::vector<double>& outputs) const {
    std::size_t index = 0;
    std::size_t stride = 1;
    double fraction = 0;
    for (std::size_t i = 0; i < size_.size(); ++i) {
        const double clipped = Clip(x[i], domain_[2 * i], domain_[2 * i + 1]);
        double e = Interpolate(clipped, domain_[2 * i], domain_[2 * i + 1], encode_[2 * i],
                               encode_[2 * i + 1]);
        e = Clip(e, 0, size_[i] - 1.0);
        const auto whole = static_cast<std::size_t>(e);
        if (i == 0) fraction = e - static_cast<double>(whole);
        // The first input varies fastest. Sizes 4 and 3 with encoded inputs 1.5 and 2 give index 1
        // + 2 * 4 = 9 and fraction 0.5; only the first input keeps its fraction, the others use
        // the grid position below.
        index += whole * stride;
        stride *= static_cast<std::size_t>(size_[i]);
    }
    const std::size_t n = static_cast<std::size_t>(outputCount_);
    for (std::size_t j = 0; j < n; ++j) {
        const double s0 = samples_[index * n + j];
        const std::size_t next = (index + 1) * n + j;
        // Past the table s0 stands in. At the end of an inner row next belongs to the following
        // row, but e is then exactly size - 1, so fraction is 0 and s1 has no weight.
        const double s1 = next < samples_.size() ? samples_[next] : s0;
        const double sample = s0 + fraction * (s1 - s0);
        const double decoded =
            Interpolate(sample, 0, sampleMax_, decode_[2 * j], decode_[2 * j + 1]);
        outputs.push_back(Clip(decoded, range_[2 * j], range_[2 * j + 1]));
    }
}

void PdfFunction::ExecuteExponential(double x, std::vector<double>& outputs) const {
    // Answered without pow, which gives 1 for 0 to the power 0 and infinity for a negative
    // exponent.
    if (x == 0) {
        outputs = c0_;
        return;
    }
    if (x == 1) {
        outputs.assign(c1_.begin(), c1_.begin() + static_cast<std::ptrdiff_t>(c0_.size()));
        return;
    }
    // With an integer exponent pow also accepts a negative x. For c0_ 0, c1_ 1 and exponent 2, x =
    // 0.5 gives 0.25.
    const double power = std::pow(x, exponent_);
    for (std::size_t j = 0; j < c0_.size(); ++j)
        outputs.push_back(c0_[j] + power * (c1_[j] - c0_[j]));
}

void PdfFunction::ExecuteStitching(double x, std::vector<double>& outputs) {
    // A value on a bound belongs to the part above it: with limits 0, 0.5, 1, x = 0.5 selects i =
    // 2. The last part takes everything higher.
    std::size_t i = 1;
    while (i < bounds_.size() - 1 && !(x < bounds_[i])) ++i;
    const double low = bounds_[i - 1];
    const double high = bounds_[i];
    // The limits may run downwards, while Clip needs the lower one first.
    const double clipped = Clip(x, std::min(low, high), std::max(low, high));
    const double encoded =
        Interpolate(clipped, low, high, stitchEncode_[2 * (i - 1)], stitchEncode_[2 * (i - 1) + 1]);
    functions_[i - 1]->Execute({encoded}, outputs);
}
