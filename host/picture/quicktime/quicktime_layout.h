// The fixed layout of a QuickTime opcode's data and of an image
// description, shared by every reader of them.
#pragma once

#include <cstdint>

// After the opcode's 32-bit length: version, matrix, matte size and
// rectangle, mode, srcRect, accuracy and mask size.
inline constexpr int64_t kQuickTimeFixedBytes = 2 + 36 + 4 + 8 + 2 + 8 + 4 + 4;
// An image description's fixed fields; a colour table or atoms may follow.
inline constexpr int64_t kImageDescriptionBytes = 86;
