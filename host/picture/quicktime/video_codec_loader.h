// The video codec adapter, loaded on first use from beside the program or
// the plugin that asks for it: no search path, no setting from the
// environment.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/picture/quicktime/video_codec_adapter.h"

// The places the adapter may be, tried in order; a toolkit plugin gives
// its own before the first picture is read. By default the places beside
// the executable: the installed library directory and the build tree's.
void setVideoCodecAdapterPlaces(std::vector<std::filesystem::path> places);

// The adapter, or null with a message naming the package to install.
const VideoCodecAdapter* videoCodecAdapter(std::string* error);
