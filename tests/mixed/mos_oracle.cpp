/*
 * Builds ngspice netlist text for three MOS unit models, so a reference simulation can run the
 * same transistors as the circuit under test. The generics_of overloads turn the model structs
 * into named GenericValue lists for the circuit side. The *_spice functions turn the same fields
 * into behavioural-source (B) current expressions plus C and R lines. Every number on both paths
 * goes through spice_number. Small helpers build the expression text: v forms node-voltage
 * differences, sq squares a subexpression, channel writes the arctangent current law, and
 * capacitor writes one C line.
 */
#include "tests/mixed/mos_oracle.h"

#include <cmath>
#include <cstdio>

namespace test {

// Pairs each field with the generic name noted beside it in the struct; M goes in as a generic
// here, while mos20hs_spice multiplies it into both capacitances instead.
std::vector<host::analog::GenericValue> generics_of(const Mos20hs& m) {
  return {{"GFS_C", m.gfs}, {"VGS_TH_C", m.vth}, {"KLIN", m.klin}, {"KFWD", m.kfwd},
          {"KREV", m.krev}, {"C21", m.c21},      {"C23", m.c23},   {"M", m.m}};
}

// There is no M for this unit; RD is a generic here and becomes a separate resistor line in
// mos50v_spice.
std::vector<host::analog::GenericValue> generics_of(const Mos50v& m) {
  return {{"GFS_C", m.gfs}, {"VGS_TH_C", m.vth}, {"KLIN", m.klin}, {"KDIV", m.kdiv},
          {"RD", m.rd},     {"C12", m.c12},      {"C23", m.c23},   {"C13", m.c13}};
}

std::string spice_number(double v) {
  char text[32];
  // %.17g prints enough significant digits for any double to read back to the same bits, and 32
  // characters hold the longest such text, a sign, 17 digits, a point and a three-digit exponent.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

namespace {

std::string num(double v) {
  return spice_number(v);
}

// V(a) - V(b), node "0" being the reference.
std::string v(const std::string& a, const std::string& b = "0") {
  // Ground on both sides gives the literal 0. A ground b is dropped, so the text is v(a). A ground
  // a is negated inside parentheses so the term keeps its sign in a larger expression; for example
  // v("0","x") gives (-v(x)).
  if (a == "0" && b == "0") return "0";
  if (b == "0") return "v(" + a + ")";
  if (a == "0") return "(-v(" + b + "))";
  return "v(" + a + "," + b + ")";
}

std::string sq(const std::string& x) {
  // Each copy is parenthesised, so an argument like a-b is squared as a whole rather than split by
  // operator precedence.
  return "((" + x + ")*(" + x + "))";
}

// The arctangent form of the 20HS and 50 V channels: the saturation current S, on or off,
// and I = atan(gain 10pi v / (divisor S)) S / (pi/2).
std::string channel(const std::string& on, const std::string& overdrive, const std::string& voltage,
                    double gain, double divisor, double gfs) {
  // When on, s is overdrive squared times gfs; for example gfs=1e-4 with 2 V of overdrive gives
  // 4e-4 A. When off, a floor of gfs*1e-12 keeps the divisor below from reaching zero.
  const std::string s =
      "((" + on + ") ? " + sq(overdrive) + "*" + num(gfs) + " : " + num(gfs * 1e-12) + ")";
  // Dividing by pi/2 scales atan's range to ±1, so the current saturates at ±s. For a small
  // voltage, atan(x)≈x, so I≈gain*10pi*v/(divisor*s)*s*2/pi = 20*gain*v/divisor, which does not
  // depend on s.
  return "(atan(" + num(gain * 31.41592653589793) + "*" + voltage + "/(" + num(divisor) + "*" + s +
         "))*" + s + "/1.5707963267948966)";
}

std::string capacitor(const std::string& name, const std::string& a, const std::string& b,
                      double c) {
  return "C" + name + " " + a + " " + b + " " + num(c) + "\n";
}

}  // namespace

std::string mos20hs_spice(const std::string& name, bool p_unit, const std::string& d,
                          const std::string& g, const std::string& s, const Mos20hs& m) {
  std::string forward, reverse, direction;
  // The P threshold is |(20 - v(s))*0.2 + vth|. For example v(s)=20 and vth=0.7 give tf=0.7, so
  // the unit is on when v(g,s) < -0.700001. The overdrive tf+v(g,s) is then negative, but channel
  // squares it.
  if (p_unit) {
    const std::string tf = "abs((20-" + v(s) + ")*0.2+" + num(m.vth) + ")";
    const std::string tr = "abs((20-" + v(d) + ")*0.2+" + num(m.vth) + ")";
    // v(g,d) >= v(g,s) reduces to v(s) >= v(d) for the P unit. The N branch below reduces to v(d)
    // >= v(s).
    direction = v(g, d) + ">=" + v(g, s);
    forward = channel(v(g, s) + "<-1e-6-" + tf, tf + "+" + v(g, s), v(d, s), m.klin, m.kfwd, m.gfs);
    // The reverse branch mirrors the forward one with drain and source swapped and krev as
    // divisor. It yields the current from source to drain, so the B line negates it.
    reverse = channel(v(g, d) + "<-1e-6-" + tr, tr + "+" + v(g, d), v(s, d), m.klin, m.krev, m.gfs);
  } else {
    // The N threshold is |v(s)*0.35 + vth|. With v(s)=0 and vth=0.7 the unit turns on above
    // v(g,s)=0.700001, with overdrive v(g,s)-0.7.
    const std::string tf = "abs(" + v(s) + "*0.35+" + num(m.vth) + ")";
    const std::string tr = "abs(" + v(d) + "*0.35+" + num(m.vth) + ")";
    direction = v(g, s) + ">=" + v(g, d);
    forward =
        channel(v(g, s) + ">" + tf + "+1e-6", v(g, s) + "-" + tf, v(d, s), m.klin, m.kfwd, m.gfs);
    reverse =
        channel(v(g, d) + ">" + tr + "+1e-6", v(g, d) + "-" + tr, v(s, d), m.klin, m.krev, m.gfs);
  }
  // The B element drives current from d to s. Both capacitances are scaled by M; for example m=2
  // with c21=1e-15 puts 2e-15 F from g to d.
  return "B" + name + " " + d + " " + s + " I=(" + direction + ") ? " + forward + " : -" + reverse +
         "\n" + capacitor(name + "gd", g, d, m.m * m.c21) +
         capacitor(name + "gs", g, s, m.m * m.c23);
}

std::string mos50v_spice(const std::string& name, bool p_unit, const std::string& di,
                         const std::string& g, const std::string& s, const std::string& d,
                         const Mos50v& m) {
  // The P unit takes |vth|, so vth=-1.2 or 1.2 both give t=1.2 and the unit is on when v(g,s) <
  // -1.200001.
  const std::string t = num(p_unit ? std::abs(m.vth) : m.vth);
  const std::string on = p_unit ? v(g, s) + "<-1e-6-" + t : v(g, s) + ">" + t + "+1e-6";
  const std::string overdrive = p_unit ? t + "+" + v(g, s) : v(g, s) + "-" + t;
  // The channel runs between the inner drain di and the source. RD joins the outer drain d to di,
  // so the channel current also flows through RD. All three capacitors use di, not d.
  return "B" + name + " " + di + " " + s +
         " I=" + channel(on, overdrive, v(di, s), m.klin, m.kdiv, m.gfs) + "\nR" + name + "d " + d +
         " " + di + " " + num(m.rd) + "\n" + capacitor(name + "12", di, g, m.c12) +
         capacitor(name + "23", g, s, m.c23) + capacitor(name + "13", di, s, m.c13);
}

std::string mos_base_spice(const std::string& name, bool p_unit, const std::string& s,
                           const std::string& d, const std::string& g, const MosBase& m) {
  // Scales W/L by wscale, kmul and a fixed factor. With the default w = l = 1e-6, k equals that
  // factor times wscale*kmul.
  const double k = m.w * 0.0028775499999999996 * m.wscale / m.l * m.kmul;
  // voff enters with its sign for the P unit and negated for the N unit.
  const std::string voff = num(p_unit ? m.voff : -m.voff);
  // The current from source to drain in each case.
  std::string a, b;
  // Branch a covers current with the source above the drain and the gate below the source (P).
  // Branch b covers the same with drain and source swapped. The N branches mirror these with the
  // opposite polarities and current signs.
  if (p_unit) {
    a = "(" + v(s, d) + ">0 && " + v(s, g) + ">0) ? " + num(k) + "*(" + v(g, s) + "+" + voff +
        ")*tanh(" + num(m.slope) + "*" + v(d, s) + ")";
    b = "(" + v(d, s) + ">0 && " + v(d, g) + ">0) ? -" + num(k) + "*(" + v(g, d) + "+" + voff +
        ")*tanh(" + num(m.slope) + "*" + v(s, d) + ")";
  } else {
    a = "(" + v(d, s) + ">0 && " + v(g, s) + ">0) ? -" + num(k) + "*(" + v(g, s) + "+" + voff +
        ")*tanh(" + num(m.slope) + "*" + v(d, s) + ")";
    b = "(" + v(s, d) + ">0 && " + v(g, d) + ">0) ? " + num(k) + "*(" + v(g, d) + "+" + voff +
        ")*tanh(" + num(m.slope) + "*" + v(s, d) + ")";
  }
  // The ternaries nest as a's condition, else b's, else 0, so the B current is zero when neither
  // arrangement holds. Unlike the other units, this element runs from s to d, and RLIN sits in
  // parallel with it.
  return "B" + name + " " + s + " " + d + " I=" + a + " : (" + b + " : 0)\nR" + name + "lin " + s +
         " " + d + " " + num(m.rlin) + "\n";
}

}  // namespace test
