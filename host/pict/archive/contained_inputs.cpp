#include "host/pict/archive/contained_inputs.h"

#include "host/containers/mac_contents.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAppleDoublePrefix[] = "._";

}  // namespace

std::vector<BatchInput> containedInputs(const BatchInput& input, bool hidden) {
  FileBytes bytes;
  MacContents contents;
  std::string error;
  // A damaged container is the conversion's to report.
  if (!bytes.open(input.path, &error) || !readMacContents(bytes, &contents, &error)) {
    return hidden ? std::vector<BatchInput>{} : std::vector<BatchInput>{input};
  }
  if (hidden && contents.pictures.empty()) return {};
  if (!hidden && contents.pictures.size() <= 1) return {input};
  std::string stem = input.relative.stem().string();
  if (hidden && stem.rfind(kAppleDoublePrefix, 0) == 0) {
    // "._photo.pict" belongs to "photo.pict".
    stem = fs::path(stem.substr(2)).stem().string();
  }
  std::vector<BatchInput> inputs;
  for (size_t i = 0; i < contents.pictures.size(); ++i) {
    const ContainedPicture& picture = contents.pictures[i];
    BatchInput one = input;
    one.relative = input.relative.parent_path() / (stem + "-" + picture.nameSuffix);
    one.contained = int(i);
    one.containedLabel = picture.label;
    inputs.push_back(one);
  }
  return inputs;
}
