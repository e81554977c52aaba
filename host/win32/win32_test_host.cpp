// A Win32 host for the filter DLL, run under Wine in the tests. It loads
// pictfilter.dll as the host toolkit does, finds the entry points by
// ordinal, checks the calling conventions and the record layout, and runs a
// round trip at every depth against pictures the native build saved.
//
// Usage: win32_test_host.exe DIRECTORY (holding the native-*.pict files).
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filter/pictfilter.h"
#include "host/win32/reference_pictures.h"

namespace {

int failures = 0;

// A failed check is printed and counted, and the run goes on, so one run reports as many faults as
// it can. main turns the count into the exit code.
void check(bool condition, const std::string& what) {
  if (!condition) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

using Entry = int32_t(__attribute__((stdcall))*)(void*);
using LibraryEntry = BOOL(__attribute__((stdcall))*)(HINSTANCE, DWORD, LPVOID);
using KernelOpen = int32_t(__attribute__((cdecl))*)(const char*, int32_t, int32_t);
using KernelClose = int32_t(__attribute__((cdecl))*)(int32_t);

// A library's function by ordinal, as the type it is called through.
template <typename Function>
Function procedure(HMODULE library, int ordinal) {
  // MAKEINTRESOURCEA passes the ordinal in place of a name. A lookup that fails gives null, which
  // the export table checks in main depend on.
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
}

// main fills these three before the first load. They are globals because the fileInfo callback
// receives nothing through which it could reach them.
KernelOpen kernelOpenEntry = nullptr;
KernelClose kernelCloseEntry = nullptr;
Entry infoEntry = nullptr;

// The stack pointer around a call, kept where neither the call nor the
// push can move them.
uint32_t stackBefore = 0;
uint32_t stackAfter = 0;

// Calls an entry point with one pointer argument and returns how many
// bytes of arguments the callee removed (4 under the Windows API convention).
int32_t callWithOneArgument(Entry entry, void* argument, int* removed) {
  int32_t result;
  // The stack pointer is stored before the push and again after the return. A callee that removes
  // its argument leaves both equal, so the sum gives 0 + 4 = 4; one that leaves it there gives -4
  // + 4 = 0. ecx and edx are listed because either convention lets the callee overwrite them. The
  // two stores are shared, so measured calls must not nest.
  asm volatile(
      "movl %%esp, %[before]\n\t"
      "pushl %[argument]\n\t"
      "call *%[entry]\n\t"
      "movl %%esp, %[after]\n\t"
      : [before] "=m"(stackBefore), [after] "=m"(stackAfter), "=a"(result)
      : [argument] "r"(argument), [entry] "r"(entry)
      : "ecx", "edx", "memory", "cc");
  *removed = int(stackAfter) - int(stackBefore) + 4;
  stackBefore = stackAfter = 0;
  return result;
}

int callLibraryEntry(LibraryEntry entry, int* removed) {
  int32_t result;
  // Arguments are pushed last to first: the reserved pointer, the reason, the instance. Three
  // pushes of 4 bytes make the 12 added below, so a callee that removes them all is reported as
  // 12.
  asm volatile(
      "movl %%esp, %[before]\n\t"
      "pushl $0\n\t"
      "pushl $2\n\t"  // DLL_THREAD_ATTACH
      "pushl $0\n\t"
      "call *%[entry]\n\t"
      "movl %%esp, %[after]\n\t"
      : [before] "=m"(stackBefore), [after] "=m"(stackAfter), "=a"(result)
      : [entry] "r"(entry)
      : "ecx", "edx", "memory", "cc");
  *removed = int(stackAfter) - int(stackBefore) + 12;
  return result;
}

// Checks the offsets as this host was compiled, since the DLL reads the same records by position.
// They come through check(), so a mismatch is reported with the other results.
void checkRecordLayout() {
  check(offsetof(InfoRequest, fileHandle) == 0x04 && offsetof(InfoRequest, fileInfo) == 0x08,
        "InfoRequest offsets");
  check(offsetof(LoadRequest, rowCallback) == 0x008 && offsetof(LoadRequest, userData) == 0x00C &&
            offsetof(LoadRequest, fileInfoCallback) == 0x208 &&
            offsetof(LoadRequest, readBufferSize) == 0x210,
        "LoadRequest offsets");
  // The gap counts as much as the fields: userData2 ends at 0x01C, and 512 host bytes put
  // prepareSource at 0x21C.
  check(offsetof(SaveRequest, flags) == 0x010 && offsetof(SaveRequest, userData2) == 0x018 &&
            offsetof(SaveRequest, prepareSource) == 0x21C &&
            offsetof(SaveRequest, releaseSource) == 0x220 && offsetof(SaveRequest, fetchRows) == 0x224,
        "SaveRequest offsets");
  check(sizeof(FileInfo) == 92 && offsetof(FileInfo, colorOrder) == 0x40, "FileInfo offsets");
  // The table's 256 entries of 4 bytes run from 0x07C to 0x47C, and 24 host bytes then lead to
  // 0x494.
  check(offsetof(BitmapDescriptor, colorTable) == 0x07C && offsetof(BitmapDescriptor, rowOrder) == 0x494 &&
            offsetof(BitmapDescriptor, colorOrder) == 0x498,
        "BitmapDescriptor offsets");
  check(sizeof(void*) == 4, "a 32-bit host");
}

// The host's side of a load and a save.
struct Host {
  // Has to stay the first member: hostOf() turns the bitmap pointer given to a callback back into
  // the Host around it.
  BitmapDescriptor bitmap;
  BitmapDescriptor source;
  ReferencePicture picture;
  // Kept here so that the pointer prepare() hands out stays valid after the callback returns.
  std::vector<uint8_t> rowBuffer;
  std::vector<std::vector<uint8_t>> rows;
  int releases = 0;
};

Host& hostOf(BitmapDescriptor* bitmap) { return *reinterpret_cast<Host*>(bitmap); }

// Opens the file under a handle of its own and closes it whatever fltInfo answers. The result is 1
// or 0, not the module's error code.
int32_t __attribute__((stdcall)) fileInfo(const char* fileName, FileInfo* info) {
  // The same values as KERNEL_OPEN_FOR_LOAD and KERNEL_PERMIT_READ in pictfilter.h.
  const int32_t handle = kernelOpenEntry(fileName, 0x8000, 0x100);
  if (handle < 0) return 0;
  InfoRequest request{};
  request.fileHandle = handle;
  request.fileInfo = info;
  // A plain call: the measured one around fltLoad is still in progress.
  const int32_t result = infoEntry(&request);
  kernelCloseEntry(handle);
  return result == FLT_OK ? 1 : 0;
}

int32_t __attribute__((cdecl)) row(BitmapDescriptor* bitmap, const uint8_t* row, int32_t, uint32_t) {
  Host& host = hostOf(bitmap);
  // The length comes from the picture, not from the module: at 1 bit and 203 pixels it is (203 +
  // 7) / 8 = 26 bytes. Bytes past that are not compared. Every row of a picture has the same
  // length, so row 0 serves for all.
  const std::vector<uint8_t> expected = host.picture.row(0);
  // The bytes are copied and kept in order of arrival, which roundTrip() takes to be top row
  // first.
  host.rows.emplace_back(row, row + expected.size());
  return 1;
}

int32_t __attribute__((cdecl)) prepare(BitmapDescriptor* bitmap, BitmapDescriptor** source, int32_t,
                                       uint32_t*, uint8_t** rowBuffer, int32_t, uint32_t, uint32_t,
                                       uint32_t*) {
  Host& host = hostOf(bitmap);
  *source = &host.source;
  // Row 0 only gives the buffer its size; fetch() writes the row that is asked for.
  host.rowBuffer = host.picture.row(0);
  *rowBuffer = host.rowBuffer.data();
  return 1;
}

int32_t __attribute__((cdecl)) fetch(BitmapDescriptor* bitmap, BitmapDescriptor*, uint8_t* buffer,
                                     int32_t rowIndex, int32_t, uint32_t, uint32_t, uint32_t) {
  // One row is written per call, whatever the row count says. The buffer needs room for all of it,
  // 423 bytes for 141 pixels at 24 bits.
  const std::vector<uint8_t> row = hostOf(bitmap).picture.row(rowIndex);
  std::memcpy(buffer, row.data(), row.size());
  return 1;
}

int32_t __attribute__((cdecl)) release(BitmapDescriptor* bitmap, BitmapDescriptor**, uint32_t*,
                                       uint8_t**, uint32_t*) {
  // Only counts, as the Host owns the source and the buffer. roundTrip() expects exactly one call
  // for each save.
  ++hostOf(bitmap).releases;
  return 0;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  return bytes;
}

// Saves the picture and compares the file with the native one, then loads the native file rather
// than its own, so a faulty save cannot distort the load checks.
void roundTrip(Entry load, Entry save, const std::string& directory, const ReferencePicture& picture) {
  // Depth and width together keep the two 24-bit pictures apart, as 24-141 and 24-2000.
  // write_reference_pictures.cpp builds its names the same way.
  const std::string tag = std::to_string(picture.depth) + "-" + std::to_string(picture.width);
  const std::string native = directory + "\\native-" + tag + ".pict";
  const std::string mine = directory + "\\win32-" + tag + ".pict";

  Host saver{};
  saver.picture = picture;
  describeForSave(picture, saver.bitmap, saver.source);
  SaveRequest saveRequest{};
  saveRequest.fileName = mine.c_str();
  saveRequest.bitmap = &saver.bitmap;
  saveRequest.bitsPerPixel = picture.depth;
  saveRequest.prepareSource = &prepare;
  saveRequest.releaseSource = &release;
  saveRequest.fetchRows = &fetch;
  int removed = 0;
  check(callWithOneArgument(save, &saveRequest, &removed) == FLT_OK, "save " + tag);
  check(removed == 4, "fltSave removes 4 bytes");
  check(saver.releases == 1, "releaseSource once " + tag);
  const std::vector<uint8_t> nativeBytes = readWholeFile(native);
  // Without this check, two files that are both missing would compare as equal.
  check(!nativeBytes.empty(), "the native picture " + native + " is there");
  check(readWholeFile(mine) == nativeBytes, "byte-identical to the native save " + tag);

  Host loader{};
  loader.picture = picture;
  // The load expects the depth in the bitmap beforehand; main shows that 2 bits is refused.
  loader.bitmap.bitsPerPixel = picture.depth;
  LoadRequest loadRequest{};
  loadRequest.fileName = native.c_str();
  loadRequest.bitmap = &loader.bitmap;
  loadRequest.rowCallback = &row;
  loadRequest.fileInfoCallback = &fileInfo;
  // Less than one unpacked row of the widest picture, which takes 2000 * 3 = 6000 bytes.
  loadRequest.readBufferSize = 1000;
  check(callWithOneArgument(load, &loadRequest, &removed) == FLT_OK, "load " + tag);
  check(removed == 4, "fltLoad removes 4 bytes");
  check(int(loader.rows.size()) == picture.height, "every row delivered " + tag);
  // The second bound keeps the loop inside the rows that arrived when a load delivers too few.
  for (int y = 0; y < picture.height && y < int(loader.rows.size()); ++y) {
    // At 24 bits both the saved and the delivered rows are blue, green, red.
    check(loader.rows[size_t(y)] == picture.row(y), "row " + std::to_string(y) + " of " + tag);
  }
  // The 24-bit pictures have no colours to compare. Entry 1 should have red 1 * 37 + 11 = 48.
  if (picture.depth <= 8) {
    check(loader.bitmap.colorCount == picture.colorCount, "colour count " + tag);
    check(loader.bitmap.colorTable[1].rgbRed == picture.red(1), "colour table " + tag);
  }
  check(loader.bitmap.formatId == PICT_FORMAT_ID, "formatId " + tag);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: win32_test_host DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  checkRecordLayout();

  HMODULE kernel = LoadLibraryA("HostKernel.dll");
  HMODULE filter = LoadLibraryA("pictfilter.dll");
  check(kernel != nullptr, "HostKernel.dll loads");
  check(filter != nullptr, "pictfilter.dll loads");
  // Both results are reported before the run gives up, as nothing further can be tested without
  // both libraries.
  if (kernel == nullptr || filter == nullptr) return 1;
  kernelOpenEntry = procedure<KernelOpen>(kernel, 218);
  kernelCloseEntry = procedure<KernelClose>(kernel, 217);
  check(kernelOpenEntry != nullptr && kernelCloseEntry != nullptr, "kernel services by ordinal");

  // The export table: DllMain at 1, the entry points at 100 to 102, under
  // their plain names too, and nothing in between.
  auto byOrdinal = [&](int ordinal) { return procedure<void*>(filter, ordinal); };
  const auto libraryEntry = procedure<LibraryEntry>(filter, 1);
  infoEntry = procedure<Entry>(filter, 100);
  const auto load = procedure<Entry>(filter, 101);
  const auto save = procedure<Entry>(filter, 102);
  check(libraryEntry != nullptr && infoEntry != nullptr && load != nullptr && save != nullptr,
        "entry points at ordinals 1, 100, 101 and 102");
  // The calls below jump straight to these addresses, so a null one ends the run here.
  if (infoEntry == nullptr || load == nullptr || save == nullptr || libraryEntry == nullptr) return 1;
  // Name and ordinal must lead to the same address. A 32-bit stdcall function may otherwise be
  // exported under a decorated name such as fltInfo@4.
  check(reinterpret_cast<void*>(GetProcAddress(filter, "fltInfo")) == reinterpret_cast<void*>(infoEntry) &&
            reinterpret_cast<void*>(GetProcAddress(filter, "fltLoad")) == reinterpret_cast<void*>(load) &&
            reinterpret_cast<void*>(GetProcAddress(filter, "fltSave")) == reinterpret_cast<void*>(save) &&
            reinterpret_cast<void*>(GetProcAddress(filter, "DllMain")) == reinterpret_cast<void*>(libraryEntry),
        "undecorated names");
  for (int ordinal = 2; ordinal <= 99; ++ordinal) {
    check(byOrdinal(ordinal) == nullptr, "ordinal " + std::to_string(ordinal) + " is empty");
  }
  check(byOrdinal(103) == nullptr, "no ordinal after 102");

  int removed = 0;
  // Windows has already called DllMain while loading the library. This extra call measures its
  // stack use, with the thread reason so that process start is not announced twice.
  check(callLibraryEntry(libraryEntry, &removed) == 1, "DllMain returns 1");
  check(removed == 12, "DllMain removes 12 bytes");

  // The first checks of each entry point, with the stack measured.
  BitmapDescriptor bitmap{};
  bitmap.bitsPerPixel = 2;
  LoadRequest badLoad{};
  // The file name and callbacks stay null, so the depth has to be refused before they are needed.
  badLoad.bitmap = &bitmap;
  check(callWithOneArgument(load, &badLoad, &removed) == FLT_ERR_BITS_PER_PIXEL, "fltLoad refuses 2 bits");
  check(removed == 4, "fltLoad removes 4 bytes");
  SaveRequest badSave{};
  badSave.bitsPerPixel = 16;
  check(callWithOneArgument(save, &badSave, &removed) == FLT_ERR_BITS_PER_PIXEL, "fltSave refuses 16 bits");
  check(removed == 4, "fltSave removes 4 bytes");

  for (const ReferencePicture& picture : referencePictures()) {
    const std::string native = directory + "\\native-" + std::to_string(picture.depth) + "-" +
                               std::to_string(picture.width) + ".pict";
    // fltInfo works on a file the host has already opened, and closing it stays with the host.
    const int32_t handle = kernelOpenEntry(native.c_str(), 0x8000, 0x100);
    check(handle >= 0, "kernelOpen " + native);
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    check(callWithOneArgument(infoEntry, &request, &removed) == FLT_OK, "fltInfo " + native);
    check(removed == 4, "fltInfo removes 4 bytes");
    check(info.width == picture.width && info.height == picture.height &&
              info.bitsPerPixel == picture.depth && std::strcmp(info.compressionName, "Run Length") == 0,
          "FileInfo of " + native);
    kernelCloseEntry(handle);
    roundTrip(load, save, directory, picture);
  }

  if (failures > 0) {
    std::printf("%d checks failed\n", failures);
    return 1;
  }
  std::printf("win32 host: all checks passed (export table, conventions, layout, %zu round trips)\n",
              referencePictures().size());
  return 0;
}
