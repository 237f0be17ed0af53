#pragma once
// A picture file written row by row: an 8-bit RGB PNG (rows deflated as they come, into IDAT
// chunks of at most 64 KB) or, for a name ending in ".ppm", a binary PPM (rows gathered into
// writes of at most 64 KB). The bytes go to a temporary file beside the target, which is renamed
// over it only when the picture is whole, so a failed write never replaces an earlier picture;
// an unfinished file is removed.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

class PictureFile {
public:
    // Creates the temporary file and writes the header; Failure() tells why it could not.
    PictureFile(std::string path, std::int32_t width, std::int32_t height);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Adds the next row of width red-green-blue pixels.
    void AddRow(const std::uint8_t* rgb);
    // Ends the picture and renames it over the target; false (with Failure() set) when any
    // write failed or fewer rows than the height were added.
    bool Finish();
    // The reason of the first failure, or empty.
    const std::string& Failure() const { return failure_; }

private:
    void Write(const void* data, std::size_t length);
    // Adds bytes to the pending ones, writing those first when they would pass 64 KB.
    void Gather(const std::uint8_t* data, std::size_t length);
    void WriteChunk(const char* type, const std::uint8_t* data, std::size_t length);
    void Deflate(const std::uint8_t* data, std::size_t length, int flush);
    void Fail(const std::string& reason);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool png_ = true;
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t rows_ = 0;
    std::string failure_;
    z_stream zip_{};
    bool zipOpen_ = false;
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> pending_;
};
