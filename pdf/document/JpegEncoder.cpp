#include "pdf/document/JpegEncoder.h"

#include <jerror.h>

#include <cstddef>
#include <new>

#include "pdf/document/JpegJumpingErrors.h"

namespace {

// The first buffer of a thread's compressor; it doubles while a picture needs more.
constexpr std::size_t kFirstBuffer = 256 * 1024;

// The compressed bytes of the calling thread's last picture, and the room kept for the next.
thread_local std::vector<std::uint8_t> compressed;

// A libjpeg destination writing into `compressed`. The manager comes first, so libjpeg's
// pointer to it is a pointer to the whole.
struct KeptDestination {
    jpeg_destination_mgr manager;

    static void Init(j_compress_ptr info) {
        if (compressed.size() < kFirstBuffer) compressed.resize(kFirstBuffer);
        info->dest->next_output_byte = compressed.data();
        info->dest->free_in_buffer = compressed.size();
    }
    // The buffer is full: doubled, or libjpeg's out-of-memory error when that fails.
    static boolean Grow(j_compress_ptr info) {
        const std::size_t used = compressed.size();
        bool grown = true;
        try {
            compressed.resize(used * 2);
        } catch (const std::bad_alloc&) {
            grown = false;
        }
        if (!grown) ERREXIT(info, JERR_OUT_OF_MEMORY);
        info->dest->next_output_byte = compressed.data() + used;
        info->dest->free_in_buffer = compressed.size() - used;
        return TRUE;
    }
    static void Term(j_compress_ptr) {}
};

// Compresses the job's rows through the destination installed by setDestination.
template <typename SetDestination>
bool Compress(const JpegEncodeJob& job, jpeg_compress_struct& info,
              const SetDestination& setDestination) {
    jpeg_create_compress(&info);
    setDestination();
    info.image_width = static_cast<JDIMENSION>(job.width);
    info.image_height = static_cast<JDIMENSION>(job.height);
    info.input_components = job.components;
    info.in_color_space = job.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    if (job.resolution != -1) {
        info.density_unit = 1;
        info.X_density = info.Y_density = static_cast<UINT16>(job.resolution);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride =
        static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(job.samples + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

// Only plain C objects live between setjmp and the jump: no destructor is skipped.
bool EncodeJpeg(const JpegEncodeJob& job, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info{};
    JpegJumpingErrors errors{};
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    return Compress(job, info, [&] { jpeg_mem_dest(&info, out, size); });
}

// As above; `compressed` lives on the thread, outside the frames the jump leaves.
bool EncodeJpeg(const JpegEncodeJob& job, std::vector<std::uint8_t>& out) {
    jpeg_compress_struct info{};
    JpegJumpingErrors errors{};
    KeptDestination destination{};
    destination.manager.init_destination = &KeptDestination::Init;
    destination.manager.empty_output_buffer = &KeptDestination::Grow;
    destination.manager.term_destination = &KeptDestination::Term;
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    Compress(job, info, [&] { info.dest = &destination.manager; });
    const std::size_t used = compressed.size() - destination.manager.free_in_buffer;
    out.assign(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}
