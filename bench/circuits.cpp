/*
 * Builds the benchmark circuits into the kernel's analog circuit, writes the same circuits and
 * analyses as ngspice netlist text, and describes the logic networks as test::Bench values that
 * the caller either builds in the kernel or turns into a GHDL testbench. The constants in the
 * first anonymous namespace feed both the kernel build and the netlist text, and the *_options
 * functions feed both the kernel analysis and the netlist's control block, so both simulators run
 * the same values. inverter_chain_spice reads the transistors' generics from a circuit already
 * built by inverter_chain, so that call must come first.
 */
#include "bench/circuits.h"

#include <sstream>
#include <stdexcept>

#include "host/design.h"

namespace zeb::bench {

namespace {

using host::analog::Pulse;
using host::analog::Waveform;

// Each section's series resistance and shunt capacitance, shared by rc_ladder and ladder_spice.
constexpr double ladder_r = 1e3;
constexpr double ladder_c = 1e-12;
// In pulse_text's field order: 0 to 1 V, no delay, 100 ns edges, 2 µs wide and period 0.
// pulse_text writes that period as 1 s, so the netlist sees a single pulse within the 5 µs stop.
const Pulse ladder_pulse{0.0, 1.0, 0.0, 100e-9, 100e-9, 2e-6, 0.0};
constexpr double ladder_stop = 5e-6;

// Supply in volts for the inverter chain; it is also the pulse's high level and the netlist's VDD.
constexpr double supply = 20.0;
constexpr double load_c = 100e-15;
// A linear region wide enough for Newton from zero (on-resistance 50 Ohm).
constexpr double stage_klin = 1e-3;
// 0 to 20 V after 1 ns, with 1 ns edges, 20 ns wide and repeating every 40 ns, so the 60 ns stop
// covers one and a half periods.
const Pulse inverter_pulse{0.0, supply, 1e-9, 1e-9, 1e-9, 20e-9, 40e-9};
constexpr double inverter_stop = 60e-9;

// Node naming shared by every builder and by probe_nodes: node(0) is "n0", the driven input, and
// node(3) is "n3".
std::string node(std::int32_t k) {
  return "n" + std::to_string(k);
}

// A period of 0 is written as 1 for the ngspice PULSE. Seventeen digits make each double read back
// as the same value.
std::string pulse_text(const Pulse& p) {
  std::ostringstream s;
  s.precision(17);
  s << "PULSE(" << p.initial << " " << p.pulsed << " " << p.delay << " " << p.rise << " " << p.fall
    << " " << p.width << " " << (p.period > 0.0 ? p.period : 1.0) << ")";
  return s.str();
}

// The engine's tolerances for SPICE, and SPICE's default allowance of truncation error.
constexpr double spice_trtol = 7.0;
// trtol here must stay equal to spice_trtol, which the transient options pass to the kernel.
const char* spice_options = ".options reltol=1e-3 vntol=1e-6 abstol=1e-12 trtol=7\n";

// Seventeen significant digits are enough for a double to read back unchanged, so the netlist's
// values match the kernel's.
std::string text(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

}  // namespace

// Section k puts R<k> from n<k-1> to n<k> and C<k> from n<k> to ground; with sections = 2 the path
// is n0, R1, n1, R2, n2. The source carries both the pulse and an AC magnitude of 1, so one ladder
// serves both the transient and the AC analysis.
void rc_ladder(host::analog::Circuit& circuit, std::int32_t sections) {
  circuit.voltage_source("V1", node(0), "0", Waveform::pulse(ladder_pulse).with_ac(1.0));
  for (std::int32_t k = 1; k <= sections; ++k) {
    circuit.unit("R" + std::to_string(k), "LEVEL_0-ZEB_RES_2P", {node(k - 1), node(k)},
                 {{"R", ladder_r}});
    circuit.unit("C" + std::to_string(k), "LEVEL_0-ZEB_CAP_2P", {node(k), "0"}, {{18, ladder_c}});
  }
}

// Each transistor's pins are given as output, input, rail. inverter_chain_spice looks the
// transistors up by the names MP<k> and MN<k>, so renaming them breaks the netlist.
void inverter_chain(host::analog::Circuit& circuit, std::int32_t stages) {
  circuit.voltage_source("VDD", "vdd", "0", Waveform::dc(supply));
  circuit.voltage_source("VIN", node(0), "0", Waveform::pulse(inverter_pulse));
  for (std::int32_t k = 1; k <= stages; ++k) {
    const std::string in = node(k - 1), out = node(k), n = std::to_string(k);
    circuit.unit("MP" + n, "LEVEL_0-ZEB_PMOS20HS_W5UL1P8U", {out, in, "vdd"},
                 {{"KLIN", stage_klin}});
    circuit.unit("MN" + n, "LEVEL_0-ZEB_NMOS20HS_W5UL1P8U", {out, in, "0"}, {{"KLIN", stage_klin}});
    circuit.unit("CL" + n, "LEVEL_0-ZEB_CAP_2P", {out, "0"}, {{18, load_c}});
  }
}

// A 10 ns initial step and a 100 ns cap (5 µs / 50); rc_transient_spice prints these same values
// on its tran line.
host::analog::TransientOptions rc_transient_options() {
  host::analog::TransientOptions options;
  options.stop = ladder_stop;
  options.step = 10e-9;
  options.max_step = ladder_stop / 50.0;
  options.trtol = spice_trtol;
  return options;
}

// Ten points per decade over six decades, from 1 kHz to 1 GHz; rc_ac_spice writes the same sweep
// as "ac dec".
host::analog::AcOptions rc_ac_options() {
  host::analog::AcOptions options;
  options.sweep = host::analog::AcSweep::decade;
  options.points = 10;
  options.start = 1e3;
  options.stop = 1e9;
  return options;
}

// A 0.1 ns initial step and a 1.2 ns cap (60 ns / 50).
host::analog::TransientOptions inverter_transient_options() {
  host::analog::TransientOptions options;
  options.stop = inverter_stop;
  options.step = 0.1e-9;
  options.max_step = inverter_stop / 50.0;
  options.trtol = spice_trtol;
  return options;
}

// The index (n + 1) / 2 rounds up: n = 5 gives n1, n3, n5 and n = 4 gives n1, n2, n4. With n = 1
// the same node appears three times.
std::vector<std::string> probe_nodes(std::int32_t n) {
  return {node(1), node((n + 1) / 2), node(n)};
}

namespace {

// The ladder as ngspice elements, following rc_ladder section by section; the source line gives DC
// 0, AC 1 and the same pulse.
std::string ladder_spice(std::int32_t sections) {
  std::ostringstream s;
  s << "* RC ladder, " << sections << " sections\n"
    << "V1 n0 0 DC 0 AC 1 " << pulse_text(ladder_pulse) << "\n";
  for (std::int32_t k = 1; k <= sections; ++k) {
    s << "R" << k << " " << node(k - 1) << " " << node(k) << " " << text(ladder_r) << "\n"
      << "C" << k << " " << node(k) << " 0 " << text(ladder_c) << "\n";
  }
  return s.str();
}

// The columns follow probe_nodes, and for AC each probe gives its real part and then its imaginary
// part, the order circuit_bench writes its own columns in. For example, n = 3 without complex
// gives "wrdata DATA v(n1) v(n2) v(n3)".
std::string wrdata(std::int32_t n, const std::string& data, bool complex) {
  std::string vectors;
  for (const std::string& probe : probe_nodes(n)) {
    vectors += complex ? " vr(" + probe + ") vi(" + probe + ")" : " v(" + probe + ")";
  }
  return "wrdata " + data + vectors + "\n";
}

}  // namespace

// wr_singlescale makes wrdata print the scale once per row, which matches write_rows' layout. The
// tran line holds step, stop, a start of 0 and the maximum step, all from rc_transient_options.
std::string rc_transient_spice(std::int32_t sections, const std::string& data) {
  const auto o = rc_transient_options();
  return ladder_spice(sections) + spice_options +
         ".control\nset wr_singlescale\noption numdgt=15\n" + "tran " + text(o.step) + " " +
         text(o.stop) + " 0 " + text(o.max_step) + "\n" + wrdata(sections, data, false) +
         ".endc\n.end\n";
}

// The sweep comes from rc_ac_options, so the point count, start and stop match the kernel's.
std::string rc_ac_spice(std::int32_t sections, const std::string& data) {
  const auto o = rc_ac_options();
  return ladder_spice(sections) + spice_options +
         ".control\nset wr_singlescale\noption numdgt=15\n" + "ac dec " + std::to_string(o.points) +
         " " + text(o.start) + " " + text(o.stop) + "\n" + wrdata(sections, data, true) +
         ".endc\n.end\n";
}

namespace {

// The 20HS channel current from drain to source, as the unit states it, in the direction
// `forward` (control, shift, channel voltage and divisor of that direction).
std::string channel(bool p, const std::string& control, const std::string& shift,
                    const std::string& v, double divisor, double klin, double gfs, double th) {
  // The threshold t moves with the shift voltage, with a different slope for p and n. The channel
  // conducts only when the control voltage passes t by more than 1e-6 V.
  const std::string t = p ? "abs((20-(" + shift + "))*0.2+" + text(th) + ")"
                          : "abs((" + shift + ")*0.35+" + text(th) + ")";
  const std::string on =
      p ? "(" + control + ") < -1e-6-" + t : "(" + control + ") > " + t + "+1e-6";
  const std::string ov = p ? "(" + t + "+(" + control + "))" : "((" + control + ")-" + t + ")";
  // s is the saturation current: the overdrive squared times gfs.
  const std::string s = "(" + ov + "*" + ov + "*" + text(gfs) + ")";
  const std::string numerator = "(" + text(klin * 31.41592653589793) + "*(" + v + "))";
  const std::string off = text(divisor * gfs * 1e-12);
  // atan never exceeds 1.5707963267948966 (π/2) in magnitude, so after the division the conducting
  // current stays within ±s, and near v = 0 it grows linearly with v. When off, the same form is
  // capped at gfs·1e-12.
  return "((" + on + ") ? atan(" + numerator + "/(" + text(divisor) + "*" + s + "))*" + s +
         "/1.5707963267948966 : atan(" + numerator + "/" + off + ")*" +
         text(gfs * 1e-12 / 1.5707963267948966) + ")";
}

// Reads the real value of a generic by its position in the instance's record.
double generic(const host::Instance& instance, std::int32_t position) {
  return instance.record->generics[position]->value.real;
}

std::int64_t integer_generic(const host::Instance& instance, std::int32_t position) {
  return instance.record->generics[position]->value.integer;
}

// One transistor: the channel as a behavioural current source, the two capacitances.
std::string transistor_spice(const host::Instance& m, bool p, const std::string& name,
                             const std::string& d, const std::string& g, const std::string& s) {
  // p and n units keep klin and the two capacitances at different positions, hence the selection
  // on p.
  const double klin = generic(m, p ? 9 : 7), c21 = generic(m, p ? 7 : 8),
               c23 = generic(m, p ? 8 : 9);
  const double krev = generic(m, 5), kfwd = generic(m, 6), th = generic(m, 15),
               gfs = generic(m, 16);
  // The multiplier that scales both capacitances.
  const auto mult = static_cast<double>(integer_generic(m, 10));
  // Omits the ground reference: V("n1", "0") gives "v(n1)" and V("n1", "n0") gives "v(n1,n0)".
  const auto V = [](const std::string& a, const std::string& b) {
    return b == "0" ? "v(" + a + ")" : "v(" + a + "," + b + ")";
  };
  const std::string vgs = V(g, s), vgd = V(g, d);
  // The channel is forward when vgs >= vgd for n, or when vgd >= vgs for p. Otherwise drain and
  // source swap roles and krev is used, and the reverse current is negated because the B source
  // states current from d to s.
  const std::string forward = p ? vgd + " >= " + vgs : vgs + " >= " + vgd;
  const std::string fwd = channel(p, vgs, V(s, "0"), V(d, s), kfwd, klin, gfs, th);
  const std::string rev = channel(p, vgd, V(d, "0"), V(s, d), krev, klin, gfs, th);
  std::ostringstream out;
  // One behavioural current source between drain and source, plus gate-drain and gate-source
  // capacitors, each capacitor scaled by the multiplier.
  out << "B" << name << " " << d << " " << s << " I=((" << forward << ") ? " << fwd << " : -" << rev
      << ")\n"
      << "C" << name << "gd " << g << " " << d << " " << text(mult * c21) << "\n"
      << "C" << name << "gs " << g << " " << s << " " << text(mult * c23) << "\n";
  return out.str();
}

// A linear search over the placed units; a missing name throws std::invalid_argument, which
// circuit_bench's main reports.
const host::Instance& instance_named(host::analog::Circuit& circuit, const std::string& name) {
  for (const auto& placed : circuit.units()) {
    if (placed.instance->name == name) return *placed.instance;
  }
  throw std::invalid_argument("no instance " + name);
}

}  // namespace

// Writes each stage from the kernel's own instances, so the netlist uses the generic values the
// units were elaborated with.
std::string inverter_chain_spice(host::analog::Circuit& circuit, std::int32_t stages,
                                 const std::string& data) {
  const auto o = inverter_transient_options();
  std::ostringstream s;
  s << "* 20HS inverter chain, " << stages << " stages\n"
    << "VDD vdd 0 DC " << text(supply) << "\nVIN n0 0 DC 0 " << pulse_text(inverter_pulse) << "\n";
  for (std::int32_t k = 1; k <= stages; ++k) {
    const std::string in = node(k - 1), out = node(k), n = std::to_string(k);
    s << transistor_spice(instance_named(circuit, "MP" + n), true, "P" + n, out, in, "vdd")
      << transistor_spice(instance_named(circuit, "MN" + n), false, "N" + n, out, in, "0") << "CL"
      << n << " " << out << " 0 " << text(load_c) << "\n";
  }
  s << spice_options << ".control\nset wr_singlescale\noption numdgt=15\ntran " << text(o.step)
    << " " << text(o.stop) << " 0 " << text(o.max_step) << "\n"
    << wrdata(stages, data, false) << ".endc\n.end\n";
  return s.str();
}

// Ticks are 1000 fs. Signals s0 … s<cells> are declared first, and cell k drives s<k> from s<k-1>.
test::Bench logic_network(const std::string& kind, std::int32_t cells) {
  test::Bench bench;
  bench.tick_fs = 1000;
  const auto signal = [&](std::int32_t k) { return "s" + std::to_string(k); };
  for (std::int32_t k = 0; k <= cells; ++k) bench.signals.push_back(signal(k));
  constexpr std::int64_t clock_period = 1000, periods = 50;
  if (kind == "chain" || kind == "delay-chain") {
    const bool delayed = kind == "delay-chain";
    constexpr std::int64_t delay = 10;
    bench.clocks.push_back({signal(0), {clock_period, clock_period / 2, clock_period / 2}});
    for (std::int32_t k = 1; k <= cells; ++k) {
      test::BenchCell cell{"U" + std::to_string(k),
                           delayed ? "LEVEL_2-ZEB_DL_BUFX2" : "LEVEL_0-ZEB_DL_INVX2",
                           {signal(k - 1), signal(k)},
                           delayed ? delay : 0};
      bench.cells.push_back(cell);
    }
    // The stop is 50 clock periods of 1000 ticks, and a delay-chain adds cells × 10 ticks so the
    // last edge reaches the output: for example, 1000 cells stop at 50000 + 10000 = 60000 ticks.
    bench.stop = periods * clock_period + (delayed ? cells * delay : 0);
    return bench;
  }
  if (kind == "ring") {
    // The NAND and cells − 2 inverters give cells − 1 inversions, which is odd only when cells is
    // even, and only then does the ring oscillate. 2 is even but rejected, so the least accepted
    // size is 4.
    if (cells < 3 || cells % 2 != 0) {
      throw std::invalid_argument("a ring needs an even number of cells, at least 4");
    }
    // s0 feeds the NAND; its inputs are the ring (s0) and the enable twice.
    constexpr std::int64_t delay = 1000;
    bench.signals.push_back("en");
    // Enabled once the buffer has carried the first '1' round, so that no 'U' circulates.
    bench.timed.push_back({"en", {{0, '0'}, {2 * delay, '1'}}});
    bench.cells.push_back({"U1", "LEVEL_0-ZEB_DL_NAND3", {signal(0), "en", "en", signal(1)}, 0});
    for (std::int32_t k = 2; k < cells; ++k) {
      bench.cells.push_back(
          {"U" + std::to_string(k), "LEVEL_0-ZEB_DL_INVX2", {signal(k - 1), signal(k)}, 0});
    }
    bench.cells.push_back({"U" + std::to_string(cells),
                           "LEVEL_2-ZEB_DL_BUFX2",
                           {signal(cells - 1), signal(0)},
                           delay});
    // Index cells still holds "s<cells>", because "en" was appended after it; the buffer drives s0
    // instead.
    bench.signals.erase(bench.signals.begin() + cells);  // s<cells> is not used
    // The enable comes at 2000 ticks, followed by 100 ring delays: 2000 + 100000 = 102000 ticks.
    bench.stop = 2 * delay + 2 * periods * delay;
    return bench;
  }
  throw std::invalid_argument("unknown logic network '" + kind + "' (chain, ring or delay-chain)");
}

// The last cell's last signal: s<cells> for the chains and s0 for the ring.
std::string output_signal(const test::Bench& bench) {
  return bench.cells.back().signals.back();
}

std::string logic_vhdl(const test::Bench& bench) {
  std::string vhdl = test::to_vhdl(bench);
  const std::string out = output_signal(bench);
  const std::string monitor =
      "  process (" + out +
      ") begin\n    report \"EVENT \" & time'image(now) & \" \" & std_ulogic'image(" + out +
      ");\n  end process;\n";
  // The monitor goes before the last "end;". If there is none, rfind gives npos and insert throws
  // std::out_of_range.
  const auto end = vhdl.rfind("end;");
  vhdl.insert(end, monitor);
  return vhdl;
}

}  // namespace zeb::bench
