/*
 * Decodes LZW data one byte per call. ReadByte takes a code from GetCode, which fills its bit
 * buffer through NextInputByte, and PushString follows the code's prefix links to stack its bytes
 * last first, so that Pop hands them out in order. No new code is read until the stack is empty.
 * Start or StartGif must run first, because a new object stands at its end.
 */
#include "pdf/document/LZW_Filter.h"

#include "support/core/V5R_Exception.h"

void LZW_Filter::Start(const std::uint8_t* data, std::size_t length, Layout layout,
                       int earlyChange) {
    data_ = data;
    length_ = data ? length : 0;
    pos_ = 0;
    layout_ = layout;
    // GIF data forces this to 0, and for Pdf any value but 0 counts as 1, so the width test in
    // ReadByte can simply add it.
    earlyChange_ = layout == Layout::Pdf && earlyChange != 0 ? 1 : 0;
    subBlockLeft_ = 0;
    lastSubBlock_ = false;
    bits_ = 0;
    bitCount_ = 0;
    fresh_ = true;
    previous_ = -1;
    stackSize_ = 0;
    end_ = false;
    delivered_ = 0;
    rootBits_ = 8;
    clearCode_ = 256;
    endCode_ = 257;
    ResetTable();
}

void LZW_Filter::StartGif(const std::uint8_t* data, std::size_t length, int minimumCodeSize) {
    // Start assumes 256 root codes and clears end_, so the size check and the GIF code values have
    // to follow it. A size of 2 gives clear code 4, end code 5, first free code 6 and codes of 3
    // bits.
    Start(data, length, Layout::Gif);
    if (minimumCodeSize < 2 || minimumCodeSize > 8) {
        end_ = true;
        return;
    }
    rootBits_ = minimumCodeSize;
    clearCode_ = 1 << minimumCodeSize;
    endCode_ = clearCode_ + 1;
    ResetTable();
}

void LZW_Filter::ResetTable() {
    for (int code = 0; code < kTableSize; ++code) {
        // Entries from the clear code up hold kNoPrefix until ReadByte fills them, which lets
        // PushString detect a code that was never defined.
        prefix_[code] = code < clearCode_ ? static_cast<std::uint16_t>(code) : kNoPrefix;
        suffix_[code] = static_cast<std::uint8_t>(code < clearCode_ ? code : 0);
    }
    width_ = rootBits_ + 1;
    limit_ = 1 << width_;
    nextFree_ = endCode_ + 1;
}

int LZW_Filter::NextInputByte() {
    if (layout_ == Layout::Gif && subBlockLeft_ == 0) {
        if (lastSubBlock_ || pos_ >= length_) {
            lastSubBlock_ = true;
            return -1;
        }
        subBlockLeft_ = data_[pos_++];
        if (subBlockLeft_ == 0) {
            lastSubBlock_ = true;
            return -1;
        }
    }
    if (pos_ >= length_) {
        lastSubBlock_ = true;
        return -1;
    }
    // Pdf input leaves the count at 0, so this only runs down GIF sub-blocks.
    if (subBlockLeft_ > 0) --subBlockLeft_;
    return data_[pos_++];
}

int LZW_Filter::GetCode() {
    // The first code is a made-up clear code, so data without a leading one still starts properly;
    // a real one is skipped by the loop in ReadByte.
    if (fresh_) {
        fresh_ = false;
        return clearCode_;
    }
    while (bitCount_ < width_) {
        const int byte = NextInputByte();
        if (byte < 0) {
            // LZWDecode streams written without an end code simply stop.
            if (bitCount_ > 0 || layout_ == Layout::Pdf) return -1;
            throw V5R_EXCEPTION("LZW_Filter::LZW_GetCode()-ran off the end of bit stream");
        }
        if (layout_ == Layout::Gif) {
            bits_ |= static_cast<std::uint32_t>(byte) << bitCount_;
        } else {
            bits_ = (bits_ << 8) | static_cast<std::uint32_t>(byte);
        }
        bitCount_ += 8;
    }
    const std::uint32_t mask = (1u << width_) - 1;
    int code = 0;
    if (layout_ == Layout::Gif) {
        code = static_cast<int>(bits_ & mask);
        bits_ >>= width_;
    } else {
        // The oldest bits are on top here: at width 9 the bytes 80 0B (hex) give 800B, shifted
        // right by 7 is 256, and 7 bits stay for the next code. The mask drops bits already used.
        code = static_cast<int>((bits_ >> (bitCount_ - width_)) & mask);
    }
    bitCount_ -= width_;
    return code;
}

void LZW_Filter::PushString(int code) {
    while (code >= clearCode_) {
        const int prefix = prefix_[code];
        if (prefix == kNoPrefix || prefix == code) {
            throw V5R_EXCEPTION("LZW_Filter::LZW_NextStack()-circular table entry BIG ERROR");
        }
        if (stackSize_ >= kStackRoom) {
            throw V5R_EXCEPTION("LZW_Filter::LZW_NextStack()-circular table STACK OVERFLOW");
        }
        stack_[stackSize_++] = suffix_[code];
        code = prefix;
    }
    if (stackSize_ >= kStackRoom) {
        throw V5R_EXCEPTION("LZW_Filter::LZW_NextStack()-circular table STACK OVERFLOW");
    }
    stack_[stackSize_++] = static_cast<std::uint8_t>(code);
    // The walk ends at a root code, which is the first byte of the string; ReadByte needs it for
    // the next table entry.
    firstByte_ = code;
}

int LZW_Filter::Finish() {
    end_ = true;
    stackSize_ = 0;
    return -1;
}

int LZW_Filter::Pop() {
    ++delivered_;
    return stack_[--stackSize_];
}

int LZW_Filter::ReadByte() {
    if (end_) return -1;
    if (delivered_ >= outputLimit_) return Finish();
    if (stackSize_ > 0) return Pop();

    int code = GetCode();
    if (code < 0) return Finish();
    if (code == clearCode_) {
        ResetTable();
        do {
            code = GetCode();
        } while (code == clearCode_);
        // The first code after a clear has no predecessor, so it adds no table entry.
        if (code < 0 || code == endCode_) return Finish();
        PushString(code);
        previous_ = code;
        return Pop();
    }
    if (code == endCode_) return Finish();

    const int incoming = code;
    if (code > nextFree_ && layout_ == Layout::Gif) {
        throw V5R_EXCEPTION("LZW_Filter::ReadByte()-code beyond the table");
    }
    // The code may name the entry about to be made. After 256 and 65, code 258 stacks 65 twice and
    // yields two more bytes of 65.
    if (code >= nextFree_) {
        // The string of the previous code followed by its own first byte.
        stack_[stackSize_++] = static_cast<std::uint8_t>(firstByte_);
        code = previous_;
    }
    PushString(code);
    // This must follow PushString, since the new entry is the previous string plus the first byte
    // of the current one. A full table stays as it is until a clear code.
    if (nextFree_ < kTableSize) {
        prefix_[nextFree_] = static_cast<std::uint16_t>(previous_);
        suffix_[nextFree_] = static_cast<std::uint8_t>(firstByte_);
        ++nextFree_;
        // With early change 9-bit codes end once entry 510 is stored, otherwise once 511 is. The
        // second test holds the width at 12.
        if (nextFree_ + earlyChange_ == limit_ && limit_ < kTableSize) {
            ++width_;
            limit_ <<= 1;
        }
    }
    previous_ = incoming;
    return Pop();
}
