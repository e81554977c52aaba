// A test of the picture library on real files: the module loaded as a host
// loads it, and a scratch directory for the pictures a test writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/picture/filter_library.h"
#include "tests/support/test_kernel.h"

class PictureFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(filterLibrary().open("", &error)) << error;
  }
  void SetUp() override {
    const std::string suite =
        testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    directory_ =
        std::filesystem::temp_directory_path() / (suite + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }

 private:
  std::filesystem::path directory_;
};
