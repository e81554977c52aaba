#include "host/kernel/shared_kernel.h"

#include <dlfcn.h>

#include "base/kernel_services.h"

bool shareKernelServices(std::string* error) {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&kernelOpen), &self) == 0 || self.dli_fname == nullptr) {
    *error = "cannot find the kernel library's own file";
    return false;
  }
  // RTLD_NOLOAD: the library is loaded already; this only widens its scope.
  // The reference this takes is never dropped.
  if (dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL | RTLD_NODELETE) == nullptr) {
    const char* message = dlerror();
    *error = message != nullptr ? message : "cannot make the kernel services global";
    return false;
  }
  return true;
}
