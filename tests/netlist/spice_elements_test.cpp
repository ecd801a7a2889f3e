// Decks of SPICE's linear elements (L, E, G, F, H beside R and C, sources with an AC value
// alone) that ngspice reads as they stand: zebsim's results against ngspice's in DC sweeps,
// transients and AC sweeps.
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>

#include "tests/analog/ngspice.h"
#include "tests/netlist/run_fixture.h"

namespace {

struct Deck {
  const char* label;
  const char* elements;  // lines both simulators read
  const char* analysis;  // as ngspice's control block takes it: "tran 1u 1m"
  const char* vectors;   // "v(out) i(V1)", as both name them
  double tolerance;      // on the worst deviation, relative to the vector's largest magnitude
  // ngspice's names where they differ ("@r1[i]" for zebsim's "i(R1)"); saved currents then.
  const char* spice_vectors = nullptr;
  friend void PrintTo(const Deck& deck, std::ostream* out) { *out << deck.label; }
};

// Transients differ by the two simulators' step choices, within their tolerances; DC and AC
// solve the same linear equations.
constexpr double exact = 1e-9;
constexpr double stepped = 2e-3;

const Deck decks[] = {
    {"RL step", "V1 in 0 PULSE(0 1 0 1n 1n 1 2)\nR1 in out 100\nL1 out 0 10m", "tran 1u 500u",
     "v(out) i(V1)", stepped},
    {"RLC ringing", "V1 in 0 PULSE(0 1 0 1n 1n 1 2)\nR1 in a 10\nL1 a out 1m\nC1 out 0 1u",
     "tran 2u 1m", "v(out) i(V1)", stepped},
    {"inductor current from IC with uic", "L1 a 0 1m IC=1m\nR1 a 0 1k", "tran 10n 5u uic", "v(a)",
     stepped},
    {"controlled sources in a transient",
     "V1 in 0 SIN(0 1 1k)\nE1 a 0 in 0 2\nR1 a b 1k\nC1 b 0 100n\nG1 0 c b 0 1m\nR2 c 0 1k",
     "tran 10u 2m", "v(b) v(c) i(V1)", stepped},
    {"VCVS gain", "V1 in 0 1\nE1 out 0 in 0 -3\nR1 out 0 1k", "dc V1 -1 1 0.5", "v(out)", exact},
    {"VCCS into a resistor", "V1 in 0 1\nG1 0 out in 0 1m\nR1 out 0 2k", "dc V1 0 2 0.5", "v(out)",
     exact},
    {"CCCS mirrors a source's current",
     "V1 in 0 1\nR1 in a 1k\nVs a 0 0\nF1 0 out Vs 2\nR2 out 0 1k", "dc V1 0 2 0.5", "v(out) i(V1)",
     exact},
    {"CCVS transresistance", "V1 in 0 1\nR1 in a 1k\nVs a 0 0\nH1 out 0 Vs 500\nR2 out 0 1k",
     "dc V1 0 2 0.5", "v(out)", exact},
    {"inductor and VCVS in AC", "V1 in 0 AC 1\nR1 in a 1k\nL1 a 0 10m\nE1 out 0 a 0 2\nR2 out 0 1k",
     "ac dec 10 1k 1meg", "v(out) i(V1)", exact},
    {"current-controlled sources in AC",
     "V1 in 0 AC 1\nG1 0 a in 0 1m\nC1 a 0 1n\nR1 a b 10k\nVs b 0 0\nH1 out 0 Vs 1k\nR3 out 0 1k\n"
     "F1 0 c Vs 3\nR4 c 0 100",
     "ac dec 10 1k 1meg", "v(out) v(c) v(a)", exact},
    {"currents of units, inductors and controlled sources",
     "V1 in 0 1\nR1 in out 1k\nL1 out x 1m\nR2 x 0 1k\nG1 0 y out 0 1m\nR3 y 0 1k\nVs y z 0\n"
     "R4 z 0 1k\nF1 0 w Vs 2\nR5 w 0 1k",
     "dc V1 0 2 1", "v(in,out) i(L1) i(R1) i(G1) i(F1) i(Vs)", exact,
     "v(in,out) i(L1) @r1[i] @g1[i] @f1[i] i(Vs)"},
    {"nested DC sweep", "V1 a 0 1\nV2 b 0 1\nR1 a m 1k\nR2 b m 1k\nR3 m 0 1k",
     "dc V1 0 1 0.5 V2 0 2 1", "v(m) i(V2)", exact},
    {"AC by octaves", "V1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u", "ac oct 3 10 1k", "v(out)", exact},
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

class SpiceDeckTest : public test::RunTest, public ::testing::WithParamInterface<Deck> {};

TEST_P(SpiceDeckTest, AgreesWithNgspice) {
  const Deck& deck = GetParam();
  const std::string spice_vectors = deck.spice_vectors ? deck.spice_vectors : deck.vectors;
  const std::string options =
      spice_vectors.find('@') != std::string::npos ? "\n.options savecurrents" : "";
  const auto spice = test::run_ngspice(deck.elements + options, deck.analysis, spice_vectors);
  if (!spice) GTEST_SKIP() << "ngspice not installed";
  const std::vector<std::string> vectors = words(deck.vectors);
  const std::string kind = words(deck.analysis).front();
  const std::filesystem::path netlist =
      write("deck.net", std::string("* ") + deck.label + "\n" + deck.elements + "\n.save " +
                            deck.vectors + "\n." + deck.analysis + "\n");
  const test::RunOutcome outcome = run(netlist, "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / (kind + ".csv"));
  const std::vector<double> scale = csv.values(csv.header.front());
  if (kind != "tran") {
    ASSERT_EQ(scale.size(), spice->size());
  }

  for (std::size_t v = 0; v < vectors.size(); ++v) {
    const std::string unit = vectors[v][0] == 'i' ? " [A]" : " [V]";
    std::vector<std::complex<double>> ours, theirs;
    if (kind == "ac") {
      const auto db = csv.values("db(" + vectors[v] + ") [dB]");
      const auto phase = csv.values("phase(" + vectors[v] + ") [deg]");
      for (std::size_t k = 0; k < db.size(); ++k) {
        ours.push_back(std::polar(std::pow(10.0, db[k] / 20.0), phase[k] * std::numbers::pi / 180));
        theirs.emplace_back(spice->at(k).at(1 + 2 * v), spice->at(k).at(2 + 2 * v));
      }
    } else {
      const auto values = csv.values(vectors[v] + unit);
      for (std::size_t k = 0; k < values.size(); ++k) {
        // With uic ngspice writes no point at time 0, where zebsim writes its starting point.
        if (kind == "tran" && scale[k] < spice->front().at(0)) continue;
        ours.emplace_back(values[k]);
        theirs.emplace_back(kind == "tran" ? test::interpolate(*spice, scale[k], 1 + v)
                                           : spice->at(k).at(1 + v));
      }
    }
    double largest = 0.0, worst = 0.0;
    for (const auto& e : theirs) largest = std::max(largest, std::abs(e));
    for (std::size_t k = 0; k < ours.size(); ++k) {
      worst = std::max(worst, std::abs(ours[k] - theirs[k]));
    }
    EXPECT_LE(worst, deck.tolerance * largest) << vectors[v] << ": largest " << largest;
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, SpiceDeckTest, ::testing::ValuesIn(decks), test::LabelName());

}  // namespace

namespace {

using SpiceElementTest = test::RunTest;

// AC currents and the forms of AC values against ngspice's complex values: i(R1) and i(C1)
// are the units' pin currents, which ngspice computes only in real analyses.
TEST_F(SpiceElementTest, AcOutputsAgreeWithNgspice) {
  const std::string elements = "V1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\nL1 out x 10m\nR2 x 0 100";
  const auto spice = test::run_ngspice(elements, "ac dec 5 10 100k", "v(in,out) v(out) i(L1)");
  if (!spice) GTEST_SKIP() << "ngspice not installed";
  const test::RunOutcome outcome =
      run(write("ac.net", "* forms\n" + elements +
                              "\n.save v(in,out) i(R1) i(C1) vdb(out) vp(out) vm(out) vr(out) "
                              "vi(out) idb(L1) ip(L1) im(L1) ir(L1) ii(L1)\n"
                              ".ac dec 5 10 100k\n"),
          "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "ac.csv");
  const std::vector<double> f = csv.values("frequency [Hz]");
  ASSERT_EQ(f.size(), spice->size());
  const auto complex_column = [&](const std::string& name, std::size_t k) {
    return std::polar(std::pow(10.0, csv.values("db(" + name + ") [dB]")[k] / 20.0),
                      csv.values("phase(" + name + ") [deg]")[k] * std::numbers::pi / 180.0);
  };
  for (std::size_t k = 0; k < f.size(); ++k) {
    const auto& row = spice->at(k);
    const std::complex<double> across(row[1], row[2]), out(row[3], row[4]), l1(row[5], row[6]);
    const std::complex<double> c1 = std::complex<double>(0.0, 2.0 * std::numbers::pi * f[k] * 1e-6);
    const struct {
      std::string name;
      std::complex<double> expected;
    } currents[] = {{"v(in,out)", across}, {"i(R1)", across / 1e3}, {"i(C1)", c1 * out}};
    for (const auto& [name, expected] : currents) {
      EXPECT_LT(std::abs(complex_column(name, k) - expected), 1e-9 * std::abs(expected))
          << name << " at " << f[k];
    }
    const struct {
      std::string column;
      double expected;
    } forms[] = {{"vdb(out) [dB]", 20.0 * std::log10(std::abs(out))},
                 {"vp(out) [deg]", std::arg(out) * 180.0 / std::numbers::pi},
                 {"vm(out) [V]", std::abs(out)},
                 {"vr(out) [V]", out.real()},
                 {"vi(out) [V]", out.imag()},
                 {"idb(L1) [dB]", 20.0 * std::log10(std::abs(l1))},
                 {"ip(L1) [deg]", std::arg(l1) * 180.0 / std::numbers::pi},
                 {"im(L1) [A]", std::abs(l1)},
                 {"ir(L1) [A]", l1.real()},
                 {"ii(L1) [A]", l1.imag()}};
    for (const auto& [column, expected] : forms) {
      EXPECT_NEAR(csv.values(column)[k], expected, 1e-9 * std::max(1.0, std::abs(expected)))
          << column << " at " << f[k];
    }
  }
}

// The current a unit places on a pin, into the unit, by the port's name: the drain current of
// a transistor is what its drain source delivers, in the operating point and for the small
// signal; a resistor's second pin carries the first one's current back.
TEST_F(SpiceElementTest, PinCurrentsOfAUnit) {
  const test::RunOutcome outcome =
      run(write("pins.net",
                "* pins\nVd d 0 5 AC 1\nVg g 0 5\nX1 d g 0 LEVEL_0-ZEB_NMOS20HS_W5UL1P8U\n"
                "V2 a 0 1 AC 1\nR1 a 0 1k\n"
                ".save i(Vd) i(X1.d) i(X1.g) i(R1) i(R1.n) ir(X1.d) ir(Vd)\n"
                ".op\n.ac lin 1 1k 1k\n"),
          "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv op = test::read_csv(output() / "op.csv");
  EXPECT_GT(op.values("i(X1.d) [A]")[0], 1e-6);
  EXPECT_NEAR(op.values("i(X1.d) [A]")[0], -op.values("i(Vd) [A]")[0], 1e-12);
  EXPECT_EQ(op.values("i(X1.g) [A]")[0], 0.0);
  EXPECT_NEAR(op.values("i(R1) [A]")[0], 1e-3, 1e-15);
  EXPECT_NEAR(op.values("i(R1.n) [A]")[0], -1e-3, 1e-15);
  const test::Csv ac = test::read_csv(output() / "ac.csv");
  EXPECT_GT(ac.values("ir(X1.d) [A]")[0], 0.0);
  EXPECT_NEAR(ac.values("ir(X1.d) [A]")[0], -ac.values("ir(Vd) [A]")[0],
              1e-9 * ac.values("ir(X1.d) [A]")[0]);
}

// A nested sweep is one table: the inner source is the scale, the outer source's value the
// first column, so that each row names its point.
TEST_F(SpiceElementTest, NestedDcSweepWritesTheOuterSourceBesideTheScale) {
  const test::RunOutcome outcome =
      run(write("nested.net",
                "* divider\nV1 a 0 1\nVbias b 0 1\nR1 a m 1k\nR2 b m 1k\n"
                ".save v(m)\n.dc V1 0 1 1 Vbias 5 3 -2\n"),
          "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "dc.csv");
  EXPECT_EQ(csv.header, (std::vector<std::string>{"V1 [V]", "Vbias [V]", "v(m) [V]"}));
  EXPECT_EQ(csv.values("V1 [V]"), (std::vector<double>{0, 1, 0, 1}));
  EXPECT_EQ(csv.values("Vbias [V]"), (std::vector<double>{5, 5, 3, 3}));
  EXPECT_EQ(csv.values("v(m) [V]"), (std::vector<double>{2.5, 3, 1.5, 2}));
}

// Without uic the operating point at the start holds an inductor at its IC= current, as .ic
// holds a node (ngspice would use IC= only with uic): the current then decays through R1.
TEST_F(SpiceElementTest, InductorCurrentIsHeldInTheTransientsOperatingPoint) {
  const test::RunOutcome outcome =
      run(write("ic.net",
                "* L1 from 1 mA\nL1 a 0 1m IC=1m\nR1 a 0 1k\n.save v(a)\n"
                ".tran 10n 5u\n"),
          "csv");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const test::Csv csv = test::read_csv(output() / "tran.csv");
  const std::vector<double> time = csv.values("time [s]");
  const std::vector<double> v = csv.values("v(a) [V]");
  EXPECT_NEAR(v.front(), -1.0, 1e-5);
  for (std::size_t k = 0; k < v.size(); ++k) {
    EXPECT_NEAR(v[k], -std::exp(-time[k] / 1e-6), 2e-3) << "at " << time[k];
  }
}

}  // namespace
