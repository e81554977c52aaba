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
  // "._photo.pict" belongs to "photo.pict": its outputs are named after it,
  // always with the picture's id, never hidden.
  std::string stem = input.relative.filename().string();
  const bool besideItsFile =
      contents.container == "AppleDouble" && stem.rfind(kAppleDoublePrefix, 0) == 0;
  if (!hidden && !besideItsFile && contents.pictures.size() <= 1) return {input};
  stem = fs::path(besideItsFile ? stem.substr(2) : stem).stem().string();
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
