// Tests on the desktop whose drive C: is a fresh directory of their own, the
// current directory at its root.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "qvtest/desktop_test.h"
#include "win/dos_paths.h"

namespace vekrun::testing {

class DriveTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override {
        qvtest::DesktopTest::SetUp();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vekrun_drive_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        win::dos::map_drive('C', dir_);
        win::dos::set_current_directory("C:\\");
    }
    void TearDown() override {
        win::dos::reset();
        std::filesystem::remove_all(dir_);
        qvtest::DesktopTest::TearDown();
    }
    std::filesystem::path dir_;
};

}  // namespace vekrun::testing
