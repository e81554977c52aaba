// The kernel as a shared library (libpictkernel) for hosts that are
// themselves loaded into another program: the toolkit plugins.
//
// A plugin is opened by its toolkit with local binding, so the module it
// loads next cannot see kernel services defined in the plugin. The plugin
// links this library instead; before it loads the module it calls
// shareKernelServices(), which adds the library (already loaded, as the
// plugin's dependency) to the process's global scope, where the module's
// undefined kernel services are looked up. Every plugin of ours in one
// process shares the library, so they share one kernel: views a plugin
// registers are seen by the module whichever plugin loaded it first.
#pragma once

#include <string>

// False with the dynamic linker's message when the library cannot be made
// global. The library stays loaded for the life of the process: the module
// keeps pointers to its services.
bool shareKernelServices(std::string* error);
