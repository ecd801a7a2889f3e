// The reader: numbers with engineering suffixes, comments, continuation lines, includes,
// .end, keywords in any case, and what each line becomes.
#include <cmath>

#include "host/netlist/netlist.h"
#include "host/netlist/number.h"
#include "tests/netlist/run_fixture.h"

namespace {

using host::netlist::parse_number;

// Each text must parse and match within a relative tolerance of 1e-12 × |value|. Suffix letters
// work in either case, so "1M" is milli like "1m" and only "meg" means 1e6. Trailing unit letters
// are ignored, as in "10pF", "5V" and "2megohm", and "1e" with no exponent digits reads as 1.
TEST(NumberTest, EngineeringSuffixesAndUnits) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1", 1},     {"-2.5", -2.5},   {".5", 0.5},      {"1e3", 1e3},  {"1.5E-3", 1.5e-3},
      {"1k", 1e3},  {"4.7u", 4.7e-6}, {"2meg", 2e6},    {"2MEG", 2e6}, {"1m", 1e-3},
      {"1M", 1e-3}, {"10pF", 10e-12}, {"5V", 5},        {"3f", 3e-15}, {"1n", 1e-9},
      {"1g", 1e9},  {"1t", 1e12},     {"2megohm", 2e6}, {"1e", 1},     {"+3", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = parse_number(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.value, 1e-12 * std::abs(c.value));
  }
}

// Each text must be rejected and must leave a message in `problem`. This covers a bare suffix,
// digits after a suffix ("1k2") and an exponent too large for a double ("1e999").
TEST(NumberTest, MalformedNumbers) {
  for (const char* text : {"", "k", "abc", "1..2", "1k2", "1.2.3", "--1", "e3", "1mil", "1e999"}) {
    SCOPED_TRACE(text);
    std::string problem;
    EXPECT_FALSE(parse_number(text, &problem).has_value());
    EXPECT_FALSE(problem.empty());
  }
}

using ReaderTest = test::RunTest;

// `.END` in the included file ends only that file, so V9 is dropped while reading resumes in
// top.net. The `+` line joins XR1 even though a comment line lies between them. The keywords
// `.END` and `.Tran` are matched in any case.
TEST_F(ReaderTest, CommentsContinuationsIncludesAndEnd) {
  write("sources.net", "* the supply\nVDD vdd 0 dc 5 ; five volts\n.END\nV9 x 0 1\n");
  const auto netlist = host::netlist::parse_netlist(write("top.net",
                                                          "* a divider\n"
                                                          ".include \"sources.net\"\n"
                                                          "XR1 vdd mid LEVEL_0-ZEB_RES_2P\n"
                                                          "* between the lines\n"
                                                          "+ R=1k\n"
                                                          "C1 mid 0 1p\n"
                                                          "V2 in 0 PULSE(0, 1, 1n, 1n, 1n,\n"
                                                          "+ 5n, 10n) AC 1 90\n"
                                                          ".Tran 1n 20n\n"
                                                          ".save v(mid) i(VDD)\n"
                                                          ".end\n"
                                                          "this line is not read\n"));
  ASSERT_EQ(netlist.sources.size(), 2u);  // V9 follows .end in the included file
  EXPECT_EQ(netlist.sources[0].name, "VDD");
  // The location is the line within sources.net, not within top.net.
  EXPECT_EQ(netlist.sources[0].where.line, 2);
  // The `; five volts` tail is a comment and does not reach the DC value.
  EXPECT_EQ(netlist.sources[0].waveform.dc_value(), 5.0);
  // PULSE(0 1 1n 1n 1n 5n 10n) has a 1 ns delay and a 1 ns rise, so at 3 ns it sits at its high
  // value, 1. The commas separate arguments like spaces, and the arguments carry over the `+`
  // line.
  EXPECT_NEAR(netlist.sources[1].waveform.at(3e-9), 1.0, 1e-12);
  // `AC 1 90` gives the phase in degrees: 90 becomes π/2 rad.
  EXPECT_NEAR(std::arg(netlist.sources[1].waveform.phasor()), M_PI / 2, 1e-12);
  ASSERT_EQ(netlist.units.size(), 2u);
  // `R=1k` from the continuation line becomes XR1's first generic.
  EXPECT_EQ(netlist.units[0].generics.at(0).values, std::vector<double>{1e3});
  // A plain C element becomes a unit of the 2-pin capacitor entry, with its value as the generic.
  EXPECT_EQ(netlist.units[1].entry->name, "LEVEL_0-ZEB_CAP_2P");
  EXPECT_EQ(netlist.units[1].generics.at(0).values, std::vector<double>{1e-12});
  ASSERT_EQ(netlist.analyses.size(), 1u);
  EXPECT_EQ(netlist.analyses[0].stop, 20e-9);
  EXPECT_EQ(netlist.saves.size(), 2u);
}

// .op, .dc and .ac each add one analysis, so there are three. The other control lines set
// netlist-wide fields.
TEST_F(ReaderTest, ControlLines) {
  const auto netlist = host::netlist::parse_netlist(write(
      "c.net",
      "* control lines\nV1 a 0 1\nX1 a 0 LEVEL_2-ZEB_RES_2P C1=[1p 2p 3p]\n.op\n.dc V1 0 1 0.25\n"
      ".ac lin 5 1k 2k\n.corner 2 0\n.temp 85\n.tick 10p\n.mc 4 7\n"
      ".options reltol=1e-4 vntol=1n trtol=7 method=gear\n"));
  // A bracketed generic takes a list of values, each with its own suffix.
  EXPECT_EQ(netlist.units[0].generics.at(0).values, (std::vector<double>{1e-12, 2e-12, 3e-12}));
  EXPECT_EQ(netlist.analyses.size(), 3u);
  // Corners keep their netlist order rather than being sorted.
  EXPECT_EQ(netlist.corners, (std::vector<std::int32_t>{2, 0}));
  EXPECT_EQ(netlist.temperatures, std::vector<double>{85.0});
  EXPECT_EQ(netlist.tick, 10e-12);
  EXPECT_EQ(netlist.mc_runs, 4);
  EXPECT_EQ(netlist.mc_seed, 7u);
  EXPECT_EQ(netlist.tolerances.reltol, 1e-4);
  EXPECT_EQ(netlist.tolerances.vntol, 1e-9);
  // trtol is stored on the netlist itself, not in `tolerances`.
  EXPECT_EQ(netlist.trtol, 7.0);
  EXPECT_EQ(netlist.method, host::analog::Method::gear);
}

}  // namespace
