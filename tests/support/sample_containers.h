// The test pictures and the containers made of them, shared by the
// picture library's tests and the tool that writes them for the
// command-line and toolkit tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/mac_container_builder.h"

// Three small pictures: 8-bit indexed, 1-bit, and 24-bit direct.
std::vector<Bytes> samplePictures();

// A resource fork with the three as PICT resources (128 "Title", -4064
// unnamed, 32000 "Chart: Q3/Q4") among two resources that are not
// pictures.
Bytes sampleFork();

// Writes into `directory` the pictures (picture-1.pict ...), each form of
// container around them, a painting with and without MacBinary, and
// damaged containers; see the tool's usage.
bool writeSampleContainers(const std::string& directory);
