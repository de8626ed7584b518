// The libFuzzer entry of one fuzz program; MOX_FUZZ_BODY names the target's
// entry function (set per program by the build).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mox::fuzz::MOX_FUZZ_BODY(data, size);
    return 0;
}
