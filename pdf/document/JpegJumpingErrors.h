#pragma once
// libjpeg's error manager for the encoder and decoder: libjpeg reports errors by calling
// error_exit, which must not return; it jumps back to the point the caller set with setjmp on
// `back` instead. Warnings are not printed; those that tell of damaged or missing data (libjpeg
// then goes on with made-up samples) are remembered in `damaged`.

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

struct JpegJumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool damaged = false;

    // Installs the manager in a compression or decompression object's error field.
    jpeg_error_mgr* Install() {
        jpeg_std_error(&manager);
        manager.error_exit = JumpBack;
        manager.emit_message = Note;
        return &manager;
    }

private:
    static void JumpBack(j_common_ptr info) {
        std::longjmp(reinterpret_cast<JpegJumpingErrors*>(info->err)->back, 1);
    }
    static void Note(j_common_ptr info, int level) {
        if (level >= 0) return;
        switch (info->err->msg_code) {
            case JWRN_JPEG_EOF:
            case JWRN_HIT_MARKER:
            case JWRN_HUFF_BAD_CODE:
            case JWRN_ARITH_BAD_CODE:
            case JWRN_MUST_RESYNC:
            case JWRN_NOT_SEQUENTIAL:
            case JWRN_BOGUS_PROGRESSION:
                reinterpret_cast<JpegJumpingErrors*>(info->err)->damaged = true;
                break;
            default:
                break;
        }
    }
};
