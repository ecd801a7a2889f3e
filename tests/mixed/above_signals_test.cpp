// The host's side of the above signals: their values after DC analyses, before and after the
// logic simulation starts; update_blk_sig publishing; a logic simulation that ran before the
// transient; and the errors: a signal of that name with another driver, signals added after
// the start.
#include <gtest/gtest.h>

#include <string>

#include "frame/host_services.h"
#include "host/event/logic_simulation.h"
#include "host/mixed/mixed_transient.h"
#include "host/simulation.h"
#include "tests/analog/analog_fixture.h"

namespace {

using host::analog::Pwl;
using host::analog::TransientOptions;
using host::analog::Waveform;
using host::event::LogicSimulation;
using host::event::SimulationError;

// An N base unit with its source grounded, the drain and gate on sources: at V_D = 1 V and
// V_G = 2 V it conducts in case A (signals 0 and 1 set, 2 clear, 3 set as V(g) > V(d)).
class AboveSignals : public test::AnalogTest {
 protected:
  void SetUp() override {
    test::AnalogTest::SetUp();
    circuit().voltage_source("VD", "d", "0", Waveform::dc(1.0));
    circuit().voltage_source("VG", "g", "0", Waveform::dc(2.0));
    base_ = &circuit().unit("M1", "DEFAULT-ZEB_NMOS_MOD_BASE", {"0", "d", "g"}, {{"RLIN", 1e6}});
  }
  std::string values(const LogicSimulation& logic) const {
    std::string text;
    for (int k = 0; k < 4; ++k) text += logic.value(logic.signal("M1.above" + std::to_string(k)));
    return text;
  }
  host::Instance* base_ = nullptr;
};

TEST_F(AboveSignals, DcSolutionsSetTheSignals) {
  LogicSimulation logic(context());
  const auto op = host::mixed::operating_point(circuit(), logic);
  // Before the start the states are the signals' initial values.
  EXPECT_EQ(values(logic), "1101");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(base_->above(k)->state, k == 2 ? 0 : 1) << k;
  // Case A: the channel carries K (V_GS - 0) tanh(V_DS) from drain to source.
  const double k_gain = 1e-6 * 0.0028775499999999996 * 1.0 / 1e-6;
  EXPECT_NEAR(op.state("M1", 2), -k_gain * 2.0 * std::tanh(1.0), 1e-12);

  // After the start, a sweep point's states are events at the current time.
  logic.run_until(10);
  const double drain[] = {-1.0};
  host::mixed::dc_sweep(circuit(), logic, "VD", drain);
  EXPECT_EQ(values(logic), "1101");
  logic.run_until(10);
  EXPECT_EQ(values(logic), "0111");  // reverse, the gate above the drain: case B
}

TEST_F(AboveSignals, UpdateBlkSigPublishesTheState) {
  LogicSimulation logic(context());
  host::mixed::declare_above_signals(circuit(), logic);
  logic.run_until(5);
  base_->above(2)->state = 1;
  update_blk_sig(base_->above(2));
  logic.run_until(5);
  EXPECT_EQ(logic.value(logic.signal("M1.above2")), '1');
}

// A transient after the logic simulation ran: analog time 0 is the logic time then.
TEST_F(AboveSignals, TransientStartsAtTheLogicSimulationsTime) {
  circuit().source("VG").waveform = Waveform::pwl(Pwl{{{0.0, -1.0}, {1e-6, 1.0}}});
  LogicSimulation logic(context());
  logic.set_tick_length(1000);  // 1 ps
  logic.record_waveforms();
  host::mixed::declare_above_signals(circuit(), logic);
  logic.run_until(1000);
  TransientOptions options;
  options.stop = 1e-6;
  host::mixed::transient(circuit(), logic, options);
  EXPECT_EQ(logic.now(), 1000 + 1000000);
  // V_GS crosses 0 at 0.5 us: signal 1 sets then.
  const auto above1 = logic.signal("M1.above1");
  EXPECT_EQ(logic.value_at(above1, 1000 + 500000 - 1), '0');
  EXPECT_EQ(logic.value_at(above1, 1000 + 500000 + 1), '1');
}

TEST_F(AboveSignals, ErrorsNameTheSignal) {
  {
    LogicSimulation logic(context());
    logic.drive_constant(logic.add_signal("M1.above1"), '0');
    TransientOptions options;
    options.stop = 1e-6;
    try {
      host::mixed::transient(circuit(), logic, options);
      ADD_FAILURE() << "no error";
    } catch (const SimulationError& e) {
      EXPECT_NE(std::string(e.what()).find("M1.above1"), std::string::npos) << e.what();
    }
  }
  context().events().reset();
  {
    LogicSimulation logic(context());
    logic.run_until(1);
    try {
      host::mixed::declare_above_signals(circuit(), logic);
      ADD_FAILURE() << "no error";
    } catch (const SimulationError& e) {
      EXPECT_NE(std::string(e.what()).find("'M1.above0'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
