/* A host of the PICT filter module, in C: it provides the nine kernel
 * services on stdio and malloc, prints what fltInfo says of a picture and
 * the first pixels of its first row as fltLoad delivers them.
 *
 * Build: cc print_picture.c $(pkg-config --cflags --libs pictfilter)
 * (the module finds the kernel services in this executable, which the
 * package's link options export), or find_package(pictfilter) in CMake.
 *
 * Usage: print_picture FILE.pict
 */
#include <pictfilter/pictfilter.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Kernel services: file handles are indices into a small table. */
#define MAX_FILES 16
/* Plays the host's part for one picture: main gets its FileInfo through describe, then calls
   fltLoad, which delivers rows to rowCallback. The kernel functions turn handles into slots of
   this table, where NULL marks a free slot. rowsDelivered carries the row count from the callback
   back to main. */
static FILE* files[MAX_FILES];

int32_t FLT_CALLER_CLEANS kernelOpen(const char* fileName, int32_t openFlags, int32_t permission) {
  const char* mode = "rb";
  (void)permission;
  /* Create is tested before read-write because a flag word may hold both: KERNEL_OPEN_FOR_SAVE
     does and gives "w+b", while KERNEL_OPEN_FOR_LOAD has neither and stays "rb". */
  if (openFlags & KERNEL_OPEN_CREATE) {
    mode = (openFlags & KERNEL_OPEN_TRUNCATE) ? "w+b" : "a+b";
  } else if (openFlags & KERNEL_OPEN_READ_WRITE) {
    mode = "r+b";
  }
  for (int32_t handle = 0; handle < MAX_FILES; ++handle) {
    if (files[handle] == NULL) {
      /* A failed fopen stores NULL, so the slot stays free and the caller gets -1, as it does when
         the table is full. */
      files[handle] = fopen(fileName, mode);
      return files[handle] != NULL ? handle : -1;
    }
  }
  return -1;
}

static FILE* fileOf(int32_t handle) {
  /* Out-of-range and closed handles both come out as NULL, so the callers need one test. */
  return handle >= 0 && handle < MAX_FILES ? files[handle] : NULL;
}

int32_t FLT_CALLER_CLEANS kernelRead(int32_t handle, void* buffer, int32_t count) {
  FILE* file = fileOf(handle);
  if (file == NULL || count < 0) return -1;
  /* A short count is passed on as it is; at the end of the file it is 0. */
  return (int32_t)fread(buffer, 1, (size_t)count, file);
}

int32_t FLT_CALLER_CLEANS kernelSeek(int32_t handle, int32_t offset, int32_t origin) {
  FILE* file = fileOf(handle);
  if (file == NULL || fseek(file, offset, origin == KERNEL_SEEK_SET ? SEEK_SET : SEEK_CUR) != 0) {
    return -1;
  }
  /* Returns the new absolute position, so a seek by 0 from the current place just asks where the
     file stands. */
  return (int32_t)ftell(file);
}

int32_t FLT_CALLER_CLEANS kernelWrite(int32_t handle, const void* buffer, int32_t count) {
  FILE* file = fileOf(handle);
  if (file == NULL || count < 0) return -1;
  return (int32_t)fwrite(buffer, 1, (size_t)count, file);
}

int32_t FLT_CALLER_CLEANS kernelClose(int32_t handle) {
  FILE* file = fileOf(handle);
  if (file == NULL) return -1;
  /* The slot is cleared before fclose reports, since the stream is gone even when closing fails. */
  files[handle] = NULL;
  return fclose(file) == 0 ? 0 : -1;
}

void* FLT_CALLEE_CLEANS kernelAlloc(int32_t size) {
  /* Without the test, a negative size would turn into a huge size_t. */
  return size > 0 ? malloc((size_t)size) : NULL;
}

int32_t FLT_CALLEE_CLEANS kernelFree(void* block) {
  free(block);
  return 1;
}

int32_t FLT_CALLEE_CLEANS kernelInitBitmap(BitmapDescriptor* bitmap, int32_t width, int32_t height,
                                           int32_t bitsPerPixel) {
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  return 1;
}

int32_t FLT_CALLEE_CLEANS kernelUpdatePalette(BitmapDescriptor* bitmap) {
  (void)bitmap;
  return 1;
}

/* fltInfo on a file the host opens itself. */
static int32_t describe(const char* fileName, FileInfo* info) {
  InfoRequest request;
  memset(&request, 0, sizeof request);
  request.fileHandle = kernelOpen(fileName, KERNEL_OPEN_FOR_LOAD, KERNEL_PERMIT_READ);
  if (request.fileHandle < 0) return FLT_ERR_OPEN;
  request.fileInfo = info;
  const int32_t result = fltInfo(&request);
  /* The handle was opened here, so it is closed here, whether fltInfo succeeded or not. */
  kernelClose(request.fileHandle);
  return result;
}

static int32_t FLT_CALLEE_CLEANS fileInfoCallback(const char* fileName, FileInfo* info) {
  /* Failure codes such as FLT_ERR_OPEN are nonzero and would read as true, hence the mapping to 1
     or 0. */
  return describe(fileName, info) == FLT_OK ? 1 : 0;
}

static int32_t rowsDelivered;

/* The first row's first pixels, as red, green and blue. */
static int32_t FLT_CALLER_CLEANS rowCallback(BitmapDescriptor* bitmap, const uint8_t* row,
                                             int32_t rowCount, uint32_t userData) {
  (void)rowCount;
  (void)userData;
  /* Every call is counted, but only the first goes on to print. */
  if (rowsDelivered++ > 0) return 1;
  const int32_t depth = bitmap->bitsPerPixel;
  const int32_t shown = bitmap->width < 8 ? bitmap->width : 8;
  printf("first row:");
  for (int32_t x = 0; x < shown; ++x) {
    uint8_t red, green, blue;
    if (depth == 24) {
      blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
    } else if (depth == 32) {
      /* Here a row is planes of width bytes, the first of which is not read: at width 100, pixel 5
         has red at 105, green at 205 and blue at 305. */
      red = row[bitmap->width + x], green = row[2 * bitmap->width + x];
      blue = row[3 * bitmap->width + x];
    } else {
      const int32_t bit = x * depth;
      /* Pixels are packed from the high bits down. At depth 4, pixel 3 starts at bit 12: byte 1,
         shift 8 - 4 - 4 = 0, mask 15, so the low half of that byte. */
      const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
      const RgbQuad* c = &bitmap->colorTable[index];
      red = c->rgbRed, green = c->rgbGreen, blue = c->rgbBlue;
    }
    printf(" #%02x%02x%02x", red, green, blue);
  }
  printf("\n");
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: print_picture FILE.pict\n");
    return 2;
  }
  FileInfo info;
  memset(&info, 0, sizeof info);
  int32_t result = describe(argv[1], &info);
  if (result != FLT_OK) {
    fprintf(stderr, "print_picture: %s: fltInfo failed with %d\n", argv[1], (int)result);
    return 1;
  }
  /* The precision stops printing at the end of the compressionName array, even if no terminator
     lies within it. */
  printf("%s: %d x %d, %d bits per pixel, image size %d bytes, %.*s\n", argv[1], (int)info.width,
         (int)info.height, (int)info.bitsPerPixel, (int)info.imageSize,
         (int)sizeof info.compressionName, info.compressionName);

  BitmapDescriptor* bitmap = calloc(1, sizeof *bitmap);
  if (bitmap == NULL) return 1;
  /* The bitmap enters the load with the depth fltInfo reported; calloc left its other fields zero. */
  bitmap->bitsPerPixel = info.bitsPerPixel;
  LoadRequest request;
  memset(&request, 0, sizeof request);
  request.fileName = argv[1];
  request.bitmap = bitmap;
  request.rowCallback = rowCallback;
  request.fileInfoCallback = fileInfoCallback;
  request.readBufferSize = 65536;
  result = fltLoad(&request);
  printf("fltLoad: %d, %d rows\n", (int)result, (int)rowsDelivered);
  free(bitmap);
  return result == FLT_OK ? 0 : 1;
}
