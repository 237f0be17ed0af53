#pragma once
// libjpeg's error manager for the encoder and decoder: libjpeg reports errors by calling
// error_exit, which must not return; it jumps back to the point the caller set with setjmp on
// `back` instead, and warnings are not printed.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegJumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;

    // Installs the manager in a compression or decompression object's error field.
    jpeg_error_mgr* Install() {
        jpeg_std_error(&manager);
        manager.error_exit = JumpBack;
        manager.emit_message = Silent;
        return &manager;
    }

private:
    static void JumpBack(j_common_ptr info) {
        std::longjmp(reinterpret_cast<JpegJumpingErrors*>(info->err)->back, 1);
    }
    static void Silent(j_common_ptr, int) {}
};
