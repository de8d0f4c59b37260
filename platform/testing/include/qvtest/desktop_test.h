// The fixture of desktop tests: a fresh desktop on the virtual clock, the
// scripted user installed, drive C: mapped to an empty directory of the test
// (with C:\WINDOWS for WIN.INI and private profiles), and at the end the leak
// check and a check that every scripted step was taken.
//
//     class Editor : public qvtest::DesktopTest {};
//     TEST_F(Editor, AsksBeforeClosing) { ... }
//
// Tests that do not use the fixture are still leak-checked at their end by a
// listener of the test program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "qvtest/leak_check.h"
#include "qvtest/scripted_user.h"

namespace qvtest {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedUser& user() { return scripted_user(); }
    // The Linux directory standing for C:\ in this test.
    const std::filesystem::path& drive_c() const { return drive_c_; }

  private:
    Baseline baseline_;
    std::filesystem::path drive_c_;
};

}  // namespace qvtest
