// The Win32 library entry. The module has nothing to set up or tear down:
// every reason code is answered with success.
#include <cstdint>

extern "C" __attribute__((stdcall)) int32_t DllMain(void* /*module*/, uint32_t /*reason*/,
                                                    void* /*reserved*/) {
  return 1;
}
