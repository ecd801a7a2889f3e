// A design with a logic simulation over it.
#pragma once

#include <memory>

#include "frame/host_services.h"
#include "host/event/logic_simulation.h"
#include "tests/support/host_fixture.h"

namespace test {

// Gives each test a LogicSimulation on the host fixture's context, created after tracing is
// disabled and destroyed before HostTest tears down, so it never outlives that context.
class LogicTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    state().trace.enable(false);
    sim_ = std::make_unique<host::event::LogicSimulation>(context());
  }
  void TearDown() override {
    sim_.reset();
    HostTest::TearDown();
  }
  host::event::LogicSimulation& sim() { return *sim_; }

 private:
  std::unique_ptr<host::event::LogicSimulation> sim_;
};

}  // namespace test
