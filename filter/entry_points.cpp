// The three functions the host calls. Each is one synchronous call that
// takes its resources during the call and gives every one of them back.
#include "filter/pictfilter.h"
#include "reader/picture_info.h"
#include "reader/picture_load.h"
#include "writer/picture_save.h"

extern "C" {

FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltInfo(InfoRequest* request) {
  return describePicture(*request);
}

FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltLoad(LoadRequest* request) { return loadPicture(*request); }

FLT_EXPORT int32_t FLT_CALLEE_CLEANS fltSave(SaveRequest* request) { return savePicture(*request); }
}
