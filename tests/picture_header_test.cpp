/*
 * Builds PICT files in memory, runs recognizeHeader on each through a TestKernel handle, and
 * checks both what it returns and where it leaves the file position. The position matters as much
 * as the outcome, because a caller goes on reading from there. Each table entry is one layout or
 * one truncation, and a fresh kernel per entry keeps file state from carrying over.
 */
#include "reader/picture_header.h"

#include <gtest/gtest.h>

#include "tests/support/pict_builder.h"
#include "tests/support/test_kernel.h"

namespace {

struct Case {
  const char* what;
  Bytes file;
  HeaderOutcome outcome;
  int64_t position;
};

// The signature starts at 522: 512 zeros, a two-byte size and four two-byte frame edges. The final
// resize also shortens, so a total of 523 leaves one signature byte.
Bytes withSignature(std::initializer_list<uint8_t> signature, size_t total) {
  PictBuilder b;
  b.zeros(512).u16(0).u16(uint16_t(-10)).u16(uint16_t(-20)).u16(90).u16(180);
  for (uint8_t byte : signature) b.u8(byte);
  if (b.size() < total) b.zeros(total - b.size());
  Bytes bytes = b.build();
  bytes.resize(total);
  return bytes;
}

TEST(RecognizeHeader, OutcomesAndPositions) {
  const Case cases[] = {
      {"version 1", withSignature({0x11, 0x01}, 600), HeaderOutcome::HEADER_V1, 524},
      {"version 1 at the end", withSignature({0x11, 0x01}, 524), HeaderOutcome::HEADER_V1, 524},
      {"version 2, any HeaderOp data",
       withSignature({0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 1, 2, 3, 4}, 600),
       HeaderOutcome::HEADER_V2, 552},
      {"wrong HeaderOp", withSignature({0x00, 0x11, 0x02, 0xFF, 0x0C, 0x01}, 600),
       HeaderOutcome::HEADER_MISMATCH, 532},
      {"version 2 ends before 532", withSignature({0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00}, 531),
       HeaderOutcome::HEADER_SHORT, 531},
      {"523 bytes", withSignature({0x11, 0x01}, 523), HeaderOutcome::HEADER_SHORT, 523},
      {"empty", {}, HeaderOutcome::HEADER_SHORT, 512},
  };
  for (const Case& c : cases) {
    TestKernel kernel;
    kernel.setFile("p", c.file);
    const int32_t handle = kernel.hostOpen("p");
    kernel.seek(handle, 77, 0);  // the position on entry does not matter
    const HeaderRecognition header = recognizeHeader(handle);
    EXPECT_EQ(header.outcome, c.outcome) << c.what;
    EXPECT_EQ(kernel.position(handle), c.position) << c.what;
    // A shorter file does not reach the end of a version 1 signature, so its frame is not checked.
    if (c.file.size() >= 524) {
      EXPECT_EQ(header.frame.top, -10) << c.what;
      EXPECT_EQ(header.frame.left, -20);
      EXPECT_EQ(header.frame.bottom, 90);
      EXPECT_EQ(header.frame.right, 180);
    }
  }
}

}  // namespace
