/*
 * Serves a standard stream from one contiguous block of chars. SetAreas lays the read and write
 * areas over the block and restores both positions. The constructors use it, and so does Grow when
 * the block moves. A write that finds the block full arrives in overflow, which grows an owned
 * block and throws for a fixed one. Seeks outside the block, and consuming a char at its end,
 * throw as well.
 */
#include "pdf/document/bstreambuf.h"

#include <cstring>
#include <limits>

#include "support/core/V5R_Exception.h"

bstreambuf::bstreambuf()
    : capacity_(kInitialCapacity), buffer_(new char[kInitialCapacity]()), owned_(true) {
    SetAreas(0, 0);
}

// A length above 2147483647 is cut to that, so positions fit the int that pbump takes. owned_
// stays false, which leaves freeing the memory to the caller.
bstreambuf::bstreambuf(char* data, std::size_t length)
    : capacity_(static_cast<std::int32_t>(
          std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()))),
      buffer_(data) {
    SetAreas(0, 0);
}

bstreambuf::~bstreambuf() {
    if (owned_) delete[] buffer_;
}

void bstreambuf::SetAreas(std::ptrdiff_t readPosition, std::ptrdiff_t writePosition) {
    setg(buffer_, buffer_ + readPosition, buffer_ + capacity_);
    setp(buffer_, buffer_ + capacity_);
    pbump(static_cast<int>(writePosition));
}

// The new block is allocated before the old one is freed, so a failed allocation changes nothing.
// After success, pointers taken earlier from data() dangle.
void bstreambuf::Grow(std::int32_t newCapacity) {
    if (!owned_ || newCapacity < capacity_) throw V5R_EXCEPTION("bstreambuf::overflow()");
    std::ptrdiff_t readPosition = gptr() - eback();
    std::ptrdiff_t writePosition = pptr() - pbase();
    char* grown = new char[newCapacity]();
    std::memcpy(grown, buffer_, static_cast<std::size_t>(capacity_));
    delete[] buffer_;
    buffer_ = grown;
    capacity_ = newCapacity;
    SetAreas(readPosition, writePosition);
}

bstreambuf::int_type bstreambuf::overflow(int_type c) {
    // Doubling from kInitialCapacity can reach 2^30 bytes; the next doubling would not fit in 32
    // bits, so it throws.
    if (!owned_ || capacity_ > std::numeric_limits<std::int32_t>::max() / 2) {
        throw V5R_EXCEPTION("bstreambuf::overflow()");
    }
    Grow(capacity_ * 2);
    // An eof argument only asks for room: nothing is stored, and not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

bstreambuf::int_type bstreambuf::uflow() { throw V5R_EXCEPTION("bstreambuf::uflow()"); }

// Any position from the start to the end of the block may be reached, in the areas the mode
// names; positions run from the read position for the read area alone, else from the write
// position.
bstreambuf::pos_type bstreambuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode mode) {
    bool moveRead = (mode & std::ios_base::in) != 0;
    bool moveWrite = (mode & std::ios_base::out) != 0;
    if (!moveRead && !moveWrite) throw V5R_EXCEPTION("bstreambuf::seekoff()");
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = moveWrite ? pptr() - pbase() : gptr() - eback();
    } else if (direction == std::ios_base::end) {
        base = capacity_;
    } else if (direction != std::ios_base::beg) {
        throw V5R_EXCEPTION("bstreambuf::seekoff()");
    }
    // Bounding the offset first keeps the addition below from overflowing. With capacity 100 and
    // base 90, an offset of 20 passes here but 110 is refused next, before either position has
    // moved.
    if (offset > capacity_ || offset < -off_type(capacity_)) {
        throw V5R_EXCEPTION("bstreambuf::seekoff()");
    }
    off_type position = base + offset;
    if (position < 0 || position > capacity_) throw V5R_EXCEPTION("bstreambuf::seekoff()");
    if (moveRead) setg(eback(), eback() + position, egptr());
    if (moveWrite) {
        // setp puts the write position back at the start, so pbump can count from zero.
        setp(pbase(), epptr());
        pbump(static_cast<int>(position));
    }
    return pos_type(position);
}

bstreambuf::pos_type bstreambuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}
