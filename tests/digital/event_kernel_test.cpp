// The event kernel through its C++ front: initialisation, delta cycles, the event bit, wake-up
// lists, drivers, stimuli, external changes, settings, and the errors a user meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/event/logic_value.h"
#include "host/generics.h"
#include "tests/digital/support/logic_fixture.h"

namespace {

using host::event::Clock;
using host::event::SignalId;
using host::event::SimulationError;

// Counts trace lines that begin with the prefix. Each process run ends in one
// sqs_desactivate_process line, so counting that line gives the number of runs of the process.
std::int64_t count_of(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

// Runs the action and returns the message of the Exception it throws. Any other std::exception
// comes back prefixed with 'other exception: ', and a normal return gives 'no exception', so an
// EXPECT_EQ against the expected text always fails with a value that shows what happened.
template <class Exception>
std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  } catch (const std::exception& other) {
    return std::string("other exception: ") + other.what();
  }
  return "no exception";
}

using EventKernel = test::LogicTest;

// Every process runs once at time 0, both of a two-process cell, before any stimulus applies.
TEST_F(EventKernel, RunsEveryProcessOnceAtInitialisation) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y"), yn = sim().add_signal("yn");
  const SignalId z = sim().add_signal("z");
  sim().add_cell("B", "LEVEL_0-ZEB_DL_DBUFX1", {a, y, yn});
  sim().add_cell("I", "LEVEL_0-ZEB_DL_INVX2", {y, z});
  sim().drive_constant(a, '1');
  state().trace.enable(true);
  sim().run_until(0);
  const auto& calls = state().trace.calls();
  // The constant is in place before initialisation, so B sees a = '1' on its only run. Nothing
  // later wakes it, so each of its two processes counts once.
  EXPECT_EQ(count_of(calls, "sqs_desactivate_process(B.process1)"), 1);
  EXPECT_EQ(count_of(calls, "sqs_desactivate_process(B.process2)"), 1);
  // I ran at initialisation with y = 'U' and again after y became '1'.
  EXPECT_EQ(count_of(calls, "sqs_desactivate_process(I.process1)"), 2);
  // y copies a, yn inverts it and z inverts y, giving "100".
  const std::string values{sim().value(y), sim().value(yn), sim().value(z)};
  EXPECT_EQ(values, "100");
}

// Zero-delay cells settle in successive delta cycles of the same time; the event bit stays
// set for the cycle of the event and is gone in the next one.
TEST_F(EventKernel, DeltaCyclesAndTheEventBit) {
  const SignalId a = sim().add_signal("a"), n1 = sim().add_signal("n1");
  const SignalId n2 = sim().add_signal("n2"), n3 = sim().add_signal("n3");
  sim().add_cell("I1", "LEVEL_0-ZEB_DL_INVX2", {a, n1});
  sim().add_cell("I2", "LEVEL_0-ZEB_DL_INVX2", {n1, n2});
  sim().add_cell("I3", "LEVEL_0-ZEB_DL_INVX3", {n2, n3});
  // a gets '0' at time 0 and '1' at time 10. record_waveforms has to come before the first run;
  // NetworkIsFixedOnceStarted shows it is refused afterwards.
  sim().drive_timed(a, {{0, '0'}, {10, '1'}});
  sim().record_waveforms();
  sim().run_until(10);
  const auto* waves = context().events().waveforms();
  ASSERT_NE(waves, nullptr);
  const std::vector<host::event::Change>& changes = waves->changes(n3.index);
  // The initial run on 'U' inputs leaves n3 at 'U', so only the two changes caused by the stimulus
  // are recorded.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].time, 0);
  EXPECT_EQ(changes[0].delta, 4);  // a at delta 1, then one delta per inverter
  EXPECT_EQ(changes[1].time, 10);
  // At time 10, a changes in the first delta cycle, whereas at time 0 the initial run comes first.
  // So n3 changes one cycle earlier, at delta 3 (0, then 1, 2, 3 through the inverters).
  EXPECT_EQ(changes[1].delta, 3);
  EXPECT_EQ(sim().value(n3), '0');
  // The event bit lives in the signal record's flags. After run_until(10) the last cycle is the
  // one in which n3 changed, so only n3 still carries the bit; a and n2 changed in earlier cycles.
  auto flagged = [&](SignalId s) {
    return (context().events().signal(s.index).record->flags & signal_event) != 0;
  };
  EXPECT_FALSE(flagged(a));
  EXPECT_FALSE(flagged(n2));
  EXPECT_TRUE(flagged(n3));
  EXPECT_EQ(sim().now(), 10);
}

// A process wakes once per cycle however many of its ports see the event, and only for its
// wake-up ports: the flip-flop's data port does not run it.
TEST_F(EventKernel, WakesOnlyOnWakeUpPortsAndOncePerCycle) {
  const SignalId x = sim().add_signal("x"), y = sim().add_signal("y");
  const SignalId d = sim().add_signal("d"), clk = sim().add_signal("clk");
  const SignalId rn = sim().add_signal("rn"), q = sim().add_signal("q");
  // All three NAND inputs share x, so each change of x reaches three wake-up ports in the same
  // cycle.
  sim().add_cell("N", "LEVEL_0-ZEB_DL_NAND3", {x, x, x, y});
  sim().add_cell("F", "LEVEL_0-ZEB_DL_DFFR", {d, clk, rn, q});
  sim().drive_timed(x, {{5, '1'}, {10, '0'}});
  sim().drive_timed(d, {{5, '1'}, {10, '0'}});
  sim().drive_constant(rn, '1');
  sim().drive_constant(clk, '0');
  // The initial cycle runs before tracing starts, so the counts below hold only runs caused by the
  // stimuli at 5 and 10.
  sim().run_until(0);
  state().trace.enable(true);
  sim().run_until(10);
  const auto& calls = state().trace.calls();
  // x changes at 5 and at 10, which gives one run each, not three.
  EXPECT_EQ(count_of(calls, "sqs_desactivate_process(N.process1)"), 2);
  // d changes at the same times, but it is not a wake-up port, and clk and rn never change.
  EXPECT_EQ(count_of(calls, "sqs_desactivate_process(F.process1)"), 0);
  EXPECT_EQ(sim().value(y), '1');
  // No clock edge comes and rn stays '1', so q keeps its initial 'U'.
  EXPECT_EQ(sim().value(q), 'U');
}

// The derating value and the corner generics are read at every run.
TEST_F(EventKernel, CornerDelayFollowsTheSettingsAtEachRun) {
  // One tick is 1000 fs, so all times below are in picoseconds.
  sim().set_tick_length(1000);
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  host::Instance& buffer = sim().add_cell("B", "LEVEL_2-ZEB_DL_BUFX2", {a, y});
  // The factors are picked by corner index: corner 0 scales by 1.0 and corner 1 by 2.0.
  host::set_generic_table(buffer, "DELAY_FACTORS", {1.0, 2.0, 0.5});
  sim().drive_timed(a, {{0, '1'}, {5000, '0'}, {10000, '1'}});
  sim().record_waveforms();
  sim().set_temperature(127.0);
  sim().run_until(4000);
  // At 127 degrees with corner 0, the buffer's 1000-tick delay is derated by 1.29. a rises at 0,
  // so y follows at 1290.
  EXPECT_EQ(sim().value_at(y, 1289), 'U');
  EXPECT_EQ(sim().value_at(y, 1290), '1');
  // These settings are changed between runs and take effect on the next one. At 27 degrees the
  // derating is 1 and corner 1 doubles the delay to 2000 ticks: a falls at 5000 and y at 7000; a
  // rises at 10000 and y at 12000.
  sim().set_temperature(27.0);
  host::set_generic(buffer, "PROCESS_CORNER", 1);
  sim().run_until(20000);
  EXPECT_EQ(sim().value_at(y, 6999), '1');
  EXPECT_EQ(sim().value_at(y, 7000), '0');
  EXPECT_EQ(sim().value_at(y, 12000), '1');
  // set_tick_length stores the tick length in quel_mintr.
  EXPECT_EQ(quel_mintr, 1000);
}

// A clock: '0' before its first rise, then high and low times; stimuli take effect in the
// first delta cycle of their time.
TEST_F(EventKernel, ClockStimulus) {
  const SignalId clk = sim().add_signal("clk");
  // Period 10, high for 3, first rise at 4. The clock is '1' at 4 to 6, 14 to 16, 24 to 26 and 34
  // to 36, and '0' everywhere else, including before 4.
  sim().drive_clock(clk, Clock{10, 3, 4});
  sim().record_waveforms();
  sim().run_until(40);
  std::string wave;
  for (std::int64_t t = 0; t <= 40; ++t) wave += sim().value_at(clk, t);
  EXPECT_EQ(wave, "00001110000000111000000011100000001110000");
}

// External changes arrive in time order whatever the order they are posted in; one at the
// current time comes in the next delta cycle.
TEST_F(EventKernel, ExternalValueChanges) {
  const SignalId s = sim().add_signal("above"), y = sim().add_signal("y");
  sim().add_cell("I", "LEVEL_0-ZEB_DL_INVX2", {s, y});
  sim().record_waveforms();
  // The changes are posted out of order, but the one at 20 still applies first. So at 25, s is '0'
  // and the inverter gives '1'.
  sim().post(s, 30, '1');
  sim().post(s, 20, '0');
  sim().run_until(25);
  EXPECT_EQ(sim().value(y), '1');
  // A post at the current time 25 is accepted. Running to 25 again handles it in a later delta
  // cycle, and the inverter reads 'H' as '1'.
  sim().post(s, 25, 'H');
  sim().run_until(25);
  EXPECT_EQ(sim().value(y), '0');
  sim().run_until(40);
  EXPECT_EQ(sim().value(s), '1');
  // Past values stay readable from the recorded waveform.
  EXPECT_EQ(sim().value_at(s, 22), '0');
  // Once the run has reached 40, time 39 lies in the past. 'Q' is no std_ulogic value.
  EXPECT_THROW(sim().post(s, 39, '0'), std::invalid_argument);
  EXPECT_THROW(sim().post(s, 50, 'Q'), std::invalid_argument);
}

// One driver per signal; a second names both.
TEST_F(EventKernel, SecondDriverIsAnError) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  // The second cell also drives y. The message names the driver already installed first and the
  // newcomer second, each with its driver record's name.
  EXPECT_EQ(message_of<SimulationError>([&] {
              sim().add_cell("U2", "LEVEL_0-ZEB_DL_INVX3", {a, y});
            }),
            "signal 'y' has two drivers: U1 (U1.process1.driver0) and U2 (U2.process1.driver0)");
}

// Constants, clocks, timed stimuli and posted external values each count as a driver of their own.
// So they clash with a cell output and with one another, and the message names both sides.
TEST_F(EventKernel, KernelSourcesConflictWithDrivers) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  const SignalId b = sim().add_signal("b");
  sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  sim().drive_constant(b, '1');
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { sim().drive_constant(y, '0'); },
       "signal 'y' has two drivers: U1 (U1.process1.driver0) and constant (constant)"},
      {[&] {
         // The first rise is omitted here; only the period and high time are given.
         sim().drive_clock(y, {10, 5});
       },
       "signal 'y' has two drivers: U1 (U1.process1.driver0) and stimulus (stimulus)"},
      {[&] { sim().post(y, 5, '1'); },
       "signal 'y' has two drivers: U1 (U1.process1.driver0) and external values (external "
       "values)"},
      {[&] {
         // b already has the constant set up above.
         sim().drive_timed(b, {{1, '0'}});
       },
       "signal 'b' has two drivers: constant (constant) and stimulus (stimulus)"},
  };
  // All cases share one simulation. The later messages still name only U1, so each refused source
  // was left uninstalled.
  for (const auto& [action, message] : cases)
    EXPECT_EQ(message_of<SimulationError>(action), message);
}

// Requests the front refuses, each naming what is wrong.
TEST_F(EventKernel, RefusesBadRequests) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  // Every case runs on the same simulation, so each refused request must leave it unchanged.
  // Otherwise later cases would meet different errors, for example 'instance U2 exists already'.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { sim().add_signal("a"); }, "signal 'a' exists already"},
      {[&] { sim().add_signal("a b"); }, "signal name 'a b' is empty or holds blanks"},
      {[&] { sim().add_signal(""); }, "signal name '' is empty or holds blanks"},
      {[&] { sim().signal("nowhere"); }, "no signal 'nowhere'"},
      {[&] {
         sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {y, a});
       },
       "instance U1 exists already"},
      {[&] { sim().add_cell("U2", "LEVEL_0-ZEB_DL_INVX2", {a}); },
       "U2: LEVEL_0-ZEB_DL_INVX2 has 2 ports, 1 connected"},
      {[&] {
         // add_cell_named connects ports by name, so an unknown name and a name given twice are
         // both refused.
         sim().add_cell_named("U2", "LEVEL_0-ZEB_DL_INVX2", {{"q", a}});
       },
       "U2: LEVEL_0-ZEB_DL_INVX2 has no port 'q'"},
      {[&] {
         sim().add_cell_named("U2", "LEVEL_0-ZEB_DL_INVX2", {{"a", a}, {"a", y}});
       },
       "U2: port 'a' is connected twice"},
      {[&] {
         // The unit exists but is not a logic cell, so it cannot be added here.
         sim().add_cell("U2", "LEVEL_0-ZEB_RES_2P", {a, y});
       },
       "U2: LEVEL_0-ZEB_RES_2P is not a logic cell"},
      {[&] {
         // Index 99 was never handed out by add_signal.
         sim().add_cell("U2", "LEVEL_0-ZEB_DL_INVX2", {a, SignalId{99}});
       },
       "signal id 99 does not exist"},
      {[&] { sim().set_tick_length(0); }, "tick length 0 fs: it must be positive"},
      {[&] { sim().set_tick_length(-5); }, "tick length -5 fs: it must be positive"},
      {[&] { sim().set_temperature(1.0 / 0.0); }, "temperature inf is not finite"},
      {[&] { sim().drive_constant(a, 'q'); }, "'q' for signal 'a' is not a std_ulogic value"},
      {[&] {
         // A high time equal to the period is refused; it must be strictly smaller.
         sim().drive_clock(a, {10, 10});
       },
       "stimulus on 'a': clock high time must lie strictly between 0 and the period"},
      {[&] {
         sim().drive_clock(a, {0, 0});
       },
       "stimulus on 'a': clock period must be positive"},
      {[&] {
         sim().drive_clock(a, {10, 5, -1});
       },
       "stimulus on 'a': clock first rise must not be negative"},
      {[&] {
         // Equal times do not count as increasing.
         sim().drive_timed(a, {{5, '1'}, {5, '0'}});
       },
       "stimulus on 'a': times must increase, 5 follows 5"},
      {[&] {
         sim().drive_timed(a, {{-1, '1'}});
       },
       "stimulus on 'a': time -1 is negative"},
  };
  for (const auto& [action, message] : cases) {
    EXPECT_EQ(message_of<std::invalid_argument>(action), message);
  }
  // Both refused tick lengths left the tick length at its value of 1.
  EXPECT_EQ(quel_mintr, 1);
}

// Once the simulation runs, the network and its settings stay as they are.
TEST_F(EventKernel, NetworkIsFixedOnceStarted) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  sim().run_until(10);
  EXPECT_THROW(sim().add_signal("b"), SimulationError);
  EXPECT_THROW(sim().add_cell("U2", "LEVEL_0-ZEB_DL_INVX2", {y, a}), SimulationError);
  EXPECT_THROW(sim().drive_constant(a, '1'), SimulationError);
  EXPECT_THROW(sim().set_tick_length(1000), SimulationError);
  EXPECT_THROW(sim().record_waveforms(), SimulationError);
  // Running to a time before the current 10 is a bad argument, not a state error.
  EXPECT_THROW(sim().run_until(9), std::invalid_argument);
  // Waveforms were never recorded, so past values cannot be read.
  EXPECT_THROW(sim().value_at(a, 5), std::logic_error);
}

// A port left open keeps a signal of its own, named after it.
TEST_F(EventKernel, OpenPortsKeepTheirOwnSignal) {
  const SignalId a = sim().add_signal("a");
  // Only port a is connected. y and yn get signals named U1.y and U1.yn, which signal() then finds
  // by name.
  sim().add_cell_named("U1", "LEVEL_0-ZEB_DL_DBUFX1", {{"a", a}});
  sim().drive_constant(a, '0');
  sim().run_until(0);
  EXPECT_EQ(sim().value(sim().signal("U1.y")), '0');
  EXPECT_EQ(sim().value(sim().signal("U1.yn")), '1');
}

// A zero-delay loop that never settles stops at the delta limit, naming time and signals.
TEST_F(EventKernel, DeltaLimitStopsAnUnsettledLoop) {
  const SignalId en = sim().add_signal("en"), n1 = sim().add_signal("n1");
  const SignalId n2 = sim().add_signal("n2");
  // G drives n1 from n2 and en, and B copies n1 onto n2 with yn left open. This closes a
  // zero-delay loop through both cells.
  sim().add_cell("G", "LEVEL_0-ZEB_DL_NAND3", {n2, en, en, n1});
  sim().add_cell_named("B", "LEVEL_0-ZEB_DL_DBUFX1", {{"a", n1}, {"y", n2}});
  // While en is '0', the NAND holds n1 at '1' and the loop is still. Once en rises at 10, n1
  // follows the inverse of n2, which follows n1, so the loop never settles.
  sim().drive_timed(en, {{0, '0'}, {10, '1'}});
  context().events().set_delta_limit(100);
  // The first run stops short of 10, so the failure comes from the run that reaches time 10.
  sim().run_until(9);
  const std::string message = message_of<SimulationError>([&] { sim().run_until(20); });
  EXPECT_TRUE(message.starts_with(
      "no stable state at time 10 fs after 100 delta cycles; still changing: '"))
      << message;
  // After the failure the kernel stays stopped, and every later run throws.
  EXPECT_THROW(sim().run_until(30), SimulationError);
}

}  // namespace

namespace {

// Misuse of the services by a plug-in: the kernel reports it, naming the record, and every
// run afterwards throws.
struct MisuseCase {
  std::string name;
  std::function<void(host::Instance&)> misuse;
  std::string message;
};

// Lets googletest print a case by its name instead of by its bytes.
void PrintTo(const MisuseCase& c, std::ostream* os) {
  *os << c.name;
}

// The first process record of the cell, as the kernel installed it.
process_record* process_of(host::Instance& cell) {
  return cell.processes[0].record;
}
driver_record* driver_of(host::Instance& cell) {
  // The first driver of that process; a process has at most one.
  return process_of(cell)->drivers[0];
}

// Each misuse is applied to a freshly added inverter U1 before its first run. The expected message
// names the record by its design path, followed by the service called.
const std::vector<MisuseCase> misuse_cases = {
    {"AssignBeforeTheFirstTransaction",
     [](host::Instance& cell) { assign0d_one_tr(driver_of(cell), 2); },
     "U1.process1.driver0: assign0d_one_tr through a driver that was not activated (handle 0)"},
    {"InertialAssignWithAForeignHandle",
     [](host::Instance& cell) {
       // This handle was never returned by new_transaction, so the driver still counts as not
       // activated.
       driver_of(cell)->handle = 5;
       conc_inertial_assign_driver_one_tr(driver_of(cell), 2, 10);
     },
     "U1.process1.driver0: conc_inertial_assign_driver_one_tr through a driver that was not "
     "activated (handle 5)"},
    {"ActivateWithAnUnknownHandle",
     [](host::Instance& cell) {
       // Activating with a handle that no new_transaction produced is refused.
       driver_of(cell)->handle = 77;
       sqs_activate_driver(driver_of(cell));
     },
     "U1.process1.driver0: sqs_activate_driver with handle 77, which names no new transaction"},
    {"ValueOutsideThePositions", [](host::Instance&) { new_transaction(0, 9); },
     "new_transaction: value 9 is not a std_ulogic position 0 to 8"},
    {"ValueWithAHighWord",
     [](host::Instance& cell) {
       // A proper transaction and activation come first, so the only thing left to object to is
       // the high word of the value: 4294967298 is 2^32 + 2.
       driver_of(cell)->handle = new_transaction(0, 2);
       sqs_activate_driver(driver_of(cell));
       assign0d_one_tr(driver_of(cell), (1LL << 32) | 2);
     },
     "U1.process1.driver0: value 4294967298 is not a std_ulogic position 0 to 8"},
    {"TooManyDrivers", [](host::Instance& cell) { set_nb_drivers(process_of(cell), 2); },
     "U1.process1: set_nb_drivers(2); a process has at most one driver"},
    {"SecondDriverInstall",
     [](host::Instance& cell) { add_driver_in_proc_portout_one_source(process_of(cell), 0, 1); },
     "U1.process1: driver 0 was not declared by set_nb_drivers or is installed already"},
    {"WakeUpSlotTaken",
     [](host::Instance& cell) { add_process_in_port_wake_up_list(process_of(cell), 0, 0); },
     "U1.process1: wake-up slot 0 was not allocated or is taken"},
    {"SensitivityMapTwice",
     [](host::Instance& cell) { alloc_sensitivity_map(process_of(cell), 1); },
     "U1.process1: alloc_sensitivity_map(1) is negative or repeated"},
    {"ReturnsWithoutSuspending",
     [](host::Instance& cell) { process_of(cell)->function = [](process_record*) {}; },
     "U1.process1 returned without suspending"},
};

class Misuse : public test::LogicTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(Misuse, IsReportedAndStopsTheRun) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y");
  host::Instance& cell = sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  // The misuse happens after installation but before any run, so the report comes from the first
  // run.
  GetParam().misuse(cell);
  EXPECT_EQ(message_of<SimulationError>([&] { sim().run_until(10); }), GetParam().message);
  // The failed state persists, so the next run throws as well.
  EXPECT_THROW(sim().run_until(20), SimulationError);
}

// Each instantiated test takes its case's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Services, Misuse, ::testing::ValuesIn(misuse_cases),
                         [](const auto& param_info) { return param_info.param.name; });

// Records the kernel never installed, and ports a cell does not have.
TEST_F(EventKernel, UnknownRecordsAndPortsAreReported) {
  // Zero-initialised records that the kernel never created, passed straight to the services.
  process_record stray_process{};
  driver_record stray_driver{};
  set_nb_drivers(&stray_process, 1);
  sqs_activate_driver(&stray_driver);
  // Added to the design directly rather than through sim(). None of the calls below throws; each
  // report is appended to errors() instead.
  host::Instance& bare = design().add("U9", "LEVEL_0-ZEB_DL_INVX2");
  // Declaring one driver is accepted and adds no report. Installing it on port 7 is reported,
  // because the inverter has 2 ports.
  set_nb_drivers(process_of(bare), 1);
  add_driver_in_proc_portout_one_source(process_of(bare), 0, 7);
  const std::vector<std::string>& errors = context().events().errors();
  ASSERT_EQ(errors.size(), 3u);
  // A stray record has no design name, so the message shows its address in hex, which differs
  // between runs. Only the start and end of the message are checked.
  EXPECT_TRUE(errors[0].starts_with("set_nb_drivers: 0x")) << errors[0];
  EXPECT_TRUE(errors[0].ends_with(" is not a process of the design")) << errors[0];
  EXPECT_TRUE(errors[1].ends_with(" is not an installed driver")) << errors[1];
  EXPECT_EQ(errors[2], "U9.process1: port 7 does not exist (the cell has 2)");
}

}  // namespace

namespace {

// During a run the services take the running process's own records without a search; the
// records of another process, or records the kernel never made, must still be told apart, and
// the network the cycle runs on must stay as it was at the start.
process_record* other_process = nullptr;
// The case functions are plain function pointers and cannot capture. Everything they reach beyond
// their own record therefore lives at namespace scope, and each test sets other_process anew.
process_record stray_process{};
driver_record stray_driver{};

// run replaces U1's process function and receives U1's own record as its argument.
struct ForeignRecordCase {
  std::string name;
  void (*run)(process_record*);
  std::string message;
};

void PrintTo(const ForeignRecordCase& c, std::ostream* os) {
  *os << c.name;
}

// SuspendsAnotherProcess expects two reports joined by a newline: first the wrong suspension, then
// U1 returning without suspending itself.
const std::vector<ForeignRecordCase> foreign_record_cases = {
    {"SuspendsAnotherProcess", [](process_record*) { sqs_desactivate_process(other_process); },
     "U1.process1 suspended U2.process1 instead of itself\nU1.process1 returned without "
     "suspending"},
    {"SuspendsAStrayRecord",
     [](process_record* own) {
       // The stray suspension is reported even though the process then suspends itself properly.
       sqs_desactivate_process(&stray_process);
       sqs_desactivate_process(own);
     },
     " is not a process of the design"},
    {"InstallsAWakeUpPortDuringARun",
     [](process_record* own) {
       // Wake-up lists stay fixed during a run, even for the process's own record.
       add_process_in_port_wake_up_list(own, 1, 0);
       sqs_desactivate_process(own);
     },
     "U1.process1: add_process_in_port_wake_up_list once the simulation has started"},
    {"AssignsThroughAStrayDriver",
     [](process_record* own) {
       // The stray driver borrows U1's valid handle, so the only unknown thing is the record
       // itself.
       stray_driver.handle = own->drivers[0]->handle;
       assign0d_one_tr(&stray_driver, 2);
       sqs_desactivate_process(own);
     },
     " is not an installed driver"},
};

class ForeignRecord : public test::LogicTest,
                      public ::testing::WithParamInterface<ForeignRecordCase> {};

TEST_P(ForeignRecord, IsReportedAndStopsTheRun) {
  const SignalId a = sim().add_signal("a"), y = sim().add_signal("y"), z = sim().add_signal("z");
  host::Instance& first = sim().add_cell("U1", "LEVEL_0-ZEB_DL_INVX2", {a, y});
  // U2 reads U1's output y, and its process record becomes the target of SuspendsAnotherProcess.
  other_process = sim().add_cell("U2", "LEVEL_0-ZEB_DL_INVX2", {y, z}).processes[0].record;
  // The function is replaced before the first run, so it already runs in the initial cycle of
  // run_until(10).
  first.processes[0].record->function = GetParam().run;
  const std::string message = message_of<SimulationError>([&] { sim().run_until(10); });
  // Only the end of the message is compared, because stray records are named by address.
  EXPECT_TRUE(message.ends_with(GetParam().message)) << message;
  EXPECT_THROW(sim().run_until(20), SimulationError);
}

INSTANTIATE_TEST_SUITE_P(DuringARun, ForeignRecord, ::testing::ValuesIn(foreign_record_cases),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
