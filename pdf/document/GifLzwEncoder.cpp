/*
 * Extends the current string, prefix_, with each index while the table knows the result, and
 * otherwise writes its code and enters the longer string. Codes pass through a bit buffer and a
 * sub-block buffer to the caller's vector, which must outlive the run from Begin to End.
 */
#include "pdf/document/GifLzwEncoder.h"

void GifLzwEncoder::Begin(std::vector<std::uint8_t>& out) {
    out_ = &out;
    start_ = out.size();
    out.push_back(8);
    subBlockCount_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    nextFree_ = 258;
    width_ = 9;
    limit_ = 512;
    prefix_ = -1;
    ClearHash();
    Emit(kClear);
}

void GifLzwEncoder::Put(int index) {
    const int byte = static_cast<int>(static_cast<unsigned>(index) & 0xFF);
    if (prefix_ < 0) {
        prefix_ = byte;
        return;
    }
    // At most 20 bits, so key and 12-bit code share a cell; codes start at 258, so no used cell is
    // 0.
    const std::uint32_t key = static_cast<std::uint32_t>(prefix_) * 256 + byte;
    std::uint32_t cell = (key ^ (key >> 12)) & (kHashSize - 1);
    // Probing ends because at most 3837 of the 8192 cells fill before a clear.
    while (hash_[cell] != 0) {
        if (hash_[cell] >> 12 == key) {
            prefix_ = static_cast<int>(hash_[cell] & 0xFFF);
            return;
        }
        cell = (cell + 1) & (kHashSize - 1);
    }
    Emit(prefix_);
    prefix_ = byte;
    if (nextFree_ < 4095) {
        hash_[cell] = key << 12 | static_cast<std::uint32_t>(nextFree_);
        ++nextFree_;
        return;
    }
    // The clear code must go out at the old width, before the reset.
    Emit(kClear);
    nextFree_ = 258;
    width_ = 9;
    limit_ = 512;
    ClearHash();
}

std::size_t GifLzwEncoder::End() {
    if (prefix_ >= 0) Emit(prefix_);
    Emit(kEndCode);
    // The last byte is filled up with 0 bits.
    if (bitCount_ > 0) EmitByte(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    bitCount_ = 0;
    FlushSubBlock();
    out_->push_back(0);
    return out_->size() - start_;
}

void GifLzwEncoder::Emit(int code) {
    bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
    bitCount_ += width_;
    while (bitCount_ >= 8) {
        EmitByte(static_cast<std::uint8_t>(bits_));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    // Widths grow after a code is written, in step with the reader's table, and stop at 12 bits.
    if (nextFree_ >= limit_ && limit_ < 4096) {
        ++width_;
        limit_ <<= 1;
    }
}

void GifLzwEncoder::EmitByte(std::uint8_t byte) {
    subBlock_[subBlockCount_++] = byte;
    if (subBlockCount_ == subBlock_.size()) FlushSubBlock();
}

void GifLzwEncoder::FlushSubBlock() {
    if (subBlockCount_ == 0) return;
    out_->push_back(static_cast<std::uint8_t>(subBlockCount_));
    out_->insert(out_->end(), subBlock_.begin(),
                 subBlock_.begin() + static_cast<std::ptrdiff_t>(subBlockCount_));
    subBlockCount_ = 0;
}
