#pragma once
// Decoder of baseline sequential JPEG data (DCTDecode image streams).
//
// Huffman coded, 8-bit samples, one interleaved scan over one to four components, restart
// intervals, and the YCbCr / YCCK colour transform. Samples leave one byte at a time,
// pixel-interleaved, rows from the top. Decoding is lazy: only one MCU row is held in memory.
//
// The decoder throws nothing. An unacceptable header (progressive, lossless, 12-bit or
// arithmetic-coded data included) puts it at its end at once; a damaged entropy segment ends
// it at the MCU row where the damage is found, and what was delivered before stays valid.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class JpegDecoder {
public:
    // Decoded bytes delivered at most, so that a small stream claiming a huge frame cannot make
    // its caller grow without bound.
    static constexpr std::size_t kDefaultOutputLimit = std::size_t{256} << 20;

    JpegDecoder() = default;
    ~JpegDecoder() = default;
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the headers up to the start of the scan. The data must stay alive while decoding.
    void Start(const std::uint8_t* data, std::size_t length);
    // The next sample (0 to 255), or -1 once every row has been delivered or decoding failed.
    int GetByte();
    // The next samples, as GetByte would deliver them one by one, into `out`, at most `count`;
    // answers how many, fewer than asked only at the end.
    std::size_t Read(std::uint8_t* out, std::size_t count);
    // True once the decoder has nothing more to deliver: after an unacceptable header at once,
    // otherwise when GetByte has answered -1. A caller that stops on this flag loses no byte.
    bool IsDone() const { return done_; }

    std::size_t Delivered() const { return delivered_; }
    // The frame the headers describe, once Start has read them and the decoder is not done: the
    // samples delivered when nothing is damaged are width x height x components.
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetComponents() const { return static_cast<int>(components_.size()); }
    void SetOutputLimit(std::size_t limit) { outputLimit_ = limit; }

private:
    struct HuffmanTable {
        std::array<std::int32_t, 17> firstCode{};
        std::array<std::int32_t, 17> firstIndex{};
        std::array<std::int32_t, 17> count{};
        std::array<std::uint8_t, 256> values{};
    };

    struct Component {
        int id = 0;
        int h = 1;
        int v = 1;
        int quant = 0;
        int dcTable = 0;
        int acTable = 0;
        int prediction = 0;
        int repX = 1;                    // replication of each decoded sample across
        int repY = 1;                    // and down
        std::vector<std::uint8_t> rows;  // MCU-height rows, each rowStride_ samples wide
    };

    bool ReadHeaders();
    bool NextMarker(int& marker);
    bool Read16(std::size_t& at, int& value) const;
    bool ReadFrame(std::size_t at, std::size_t end);
    bool ReadHuffmanTables(std::size_t at, std::size_t end);
    bool ReadQuantTables(std::size_t at, std::size_t end);
    bool ReadScan(std::size_t at, std::size_t end);
    bool SetUpGeometry();

    // Makes the next image row ready at rowInMcu_, decoding an MCU row when the held one is
    // used up; false at the end.
    bool RowReady();
    bool DecodeMcuRow();
    bool Restart();
    bool DecodeBlock(Component& c, std::array<std::int32_t, 64>& coefficients);
    void PlaceBlock(Component& c, const std::array<std::int32_t, 64>& coefficients, int x0, int y0);
    void TransformColours();

    bool FillByte();
    int ReadBit();
    bool ReadBits(int count, int& value);
    bool DecodeHuffman(const HuffmanTable& table, int& symbol);

    void Finish() { done_ = true; }

    const std::uint8_t* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;

    int width_ = 0;
    int height_ = 0;
    bool frameSeen_ = false;
    std::vector<Component> components_;
    std::vector<int> scanOrder_;
    std::array<std::array<std::uint8_t, 64>, 4> quant_{};
    std::array<HuffmanTable, 4> dcTables_{};
    std::array<HuffmanTable, 4> acTables_{};
    int restartInterval_ = 0;
    int restartCountdown_ = 0;
    int expectedRestart_ = 0xD0;
    int adobeTransform_ = -1;
    int colourTransform_ = 0;

    int mcuWidth_ = 8;
    int mcuHeight_ = 8;
    int mcusAcross_ = 0;
    int rowStride_ = 0;

    std::uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
    bool markerHit_ = false;

    int component_ = 0;
    int column_ = 0;
    int row_ = 0;  // image row where the next MCU row starts
    int rowInMcu_ = 0;
    int rowsHeld_ = 0;  // rows of the buffered MCU row that belong to the image
    bool done_ = true;
    std::size_t delivered_ = 0;
    std::size_t outputLimit_ = kDefaultOutputLimit;
};
