// A desktop with the engine stand-in booted, a session open and the System
// Monitor created, as the request layer runs inside Quorvue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "qvtest/desktop_test.h"
#include "win/types.h"

namespace quorvue::testing {

class RequestTest : public qvtest::DesktopTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    engine::Engine& eng() { return *engine_; }
    // The texts of the engine's log entries of one kind, in order.
    std::vector<std::string> logged(const std::string& kind) const;
    // The text of a global block, which is freed.
    static std::string take_text(win::HGLOBAL block);

    engine::Engine* engine_ = nullptr;
};

}  // namespace quorvue::testing
