// Calling conventions at the host boundary.
//
// The host toolkit is a 32-bit Windows program. Two conventions cross its
// boundary: the Windows API one, where the called function removes its
// arguments from the stack, and the C one, where the caller removes them.
// On 32-bit x86 the macros name them; on x86-64 (and every other target)
// there is a single convention, so they expand to nothing.
#pragma once

#if defined(__i386__) || defined(_M_IX86)
#define FLT_CALLEE_CLEANS __attribute__((stdcall))
#define FLT_CALLER_CLEANS __attribute__((cdecl))
#else
#define FLT_CALLEE_CLEANS
#define FLT_CALLER_CLEANS
#endif

// The entry points are the only symbols the module shows to its host. On
// ELF every other symbol is hidden; the Win32 DLL states its exports in a
// module-definition file instead.
#if defined(_WIN32)
#define FLT_EXPORT
#else
#define FLT_EXPORT __attribute__((visibility("default")))
#endif
