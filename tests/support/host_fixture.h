// A simulation context in the stand-in host, loading plug-ins from the build's plug-in directory,
// with the call trace on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/design.h"
#include "host/loader.h"
#include "host/simulation.h"

namespace test {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<host::Simulation>(loader());
    state().trace.enable(true);
  }
  void TearDown() override { context_.reset(); }

  static host::Loader& loader() {
    static host::Loader shared(ZEB_PLUGIN_DIR);
    return shared;
  }
  host::Simulation& context() { return *context_; }
  host::DesignState& state() { return context_->state(); }
  host::Design& design() { return context_->design(); }
  const std::vector<std::string>& calls() { return state().trace.calls(); }
  // The calls recorded since the last take, and the trace cleared.
  std::vector<std::string> take_calls() {
    std::vector<std::string> taken = calls();
    state().trace.clear();
    return taken;
  }

 private:
  std::unique_ptr<host::Simulation> context_;
};

}  // namespace test
