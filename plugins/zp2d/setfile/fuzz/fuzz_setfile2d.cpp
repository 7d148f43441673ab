// libFuzzer entry for the 2D set-file document reader.
#include <zp2d/setfile/fuzz/setfile2d_fuzz_read.h>

#include <QApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application and the views are made once per process.
    static SetFile2DFuzzViews* views = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "zp2d_fuzz_setfile";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return new SetFile2DFuzzViews;
    }();
    views->read(data, size);
    return 0;
}
