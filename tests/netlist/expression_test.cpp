// Expressions: what they accept, and the message of each kind of bad one.
#include "host/netlist/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using host::netlist::evaluate_expression;
using host::netlist::expression_names;
using host::netlist::Location;
using host::netlist::NetlistError;

// Every call below passes this location, which is why each expected message in the error table
// starts "deck.net:7: ".
const Location here{"deck.net", 7};

TEST(ExpressionTest, Values) {
  // Names match regardless of case: "r1*gain" reads R1 and Gain, 1e3 * 4 = 4e3, and "SQRT(Gain)"
  // gives 2.
  const std::map<std::string, double> names{{"R1", 1e3}, {"Gain", 4}, {"vdd", 20}};
  // "2^3^2" groups to the right, 2^(3^2) = 512 rather than (2^3)^2 = 64, and "10n+2meg" takes meg
  // as 1e6 while "5m" is 1e-3.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1k*2", 2e3},
      {"10n+2meg", 2e6 + 10e-9},
      {"2.5e-3/5m", 0.5},
      {"10pF", 10e-12},
      {"r1*gain", 4e3},
      {"R1 ** 2", 1e6},
      {"2^3^2", 512},
      {"-vdd/2", -10},
      {"gain > 3 ? 1 : 0", 1},
      {"gain <= 3 || vdd == 20", 1},
      {"gain != 4 && 1", 0},
      {"sqrt(16) + exp(0) + log(1) + log10(100)", 7},
      {"pow(2, 10) + abs(-1) + min(3, 1, 2) + max(1, 5)", 1024 + 1 + 1 + 5},
      {"sin(0) + cos(0) + tan(0) + atan(1)*4/pi", 2},
      {"atan2(1, 1)*4 + floor(2.7) + ceil(2.1)", std::numbers::pi + 5},
      {"SQRT(Gain)", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The tolerance is 1e-12 times the expected value, so the row expecting 0 ("gain != 4 && 1")
    // must come out exactly 0.
    EXPECT_NEAR(evaluate_expression(c.text, names, here), c.value, 1e-12 * std::abs(c.value));
  }
}

TEST(ExpressionTest, NamesUsed) {
  // Names come back lower-cased and once each ("Wn" and "wn" give "wn"), without max or pi, and
  // "l" comes before "wn" although L is written later.
  EXPECT_EQ(expression_names("2*Wn + max(L, wn) * pi", here),
            (std::vector<std::string>{"l", "wn"}));
}

TEST(ExpressionTest, BadExpressionsNameTheirPlaceAndProblem) {
  // Only width is defined, so "widht" gets a suggestion and "depth", close to nothing, must get
  // none.
  const std::map<std::string, double> names{{"width", 2}};
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"1 +* 2", "deck.net:7: malformed expression '1 +* 2': "},
      {"(1 + 2", "deck.net:7: malformed expression '(1 + 2': "},
      {"1k2 * 3", "deck.net:7: malformed expression '1k2 * 3': '1k2' is not a number"},
      {"2 * widht",
       "deck.net:7: undefined parameter 'widht' in '2 * widht' (did you mean "
       "'width'?)"},
      {"2 * depth", "deck.net:7: undefined parameter 'depth' in '2 * depth'"},
      {"frobnicate(1)",
       "deck.net:7: malformed expression 'frobnicate(1)': unknown function "
       "'frobnicate'"},
      {"2*sqr(4)",
       "deck.net:7: malformed expression '2*sqr(4)': unknown function 'sqr' (did you "
       "mean 'sqrt'?)"},
      {"1/0", "deck.net:7: expression '1/0' gives inf"},
      {"sqrt(-1)", "deck.net:7: expression 'sqrt(-1)' gives"},
      {"", "deck.net:7: malformed expression '': "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      evaluate_expression(c.text, names, here);
      ADD_FAILURE() << "no error";
    } catch (const NetlistError& error) {
      const std::string message = error.what();
      // rfind(problem, 0) is 0 only when the message starts with problem; rows ending in ": " or
      // "gives" leave the rest free.
      EXPECT_EQ(message.rfind(c.problem, 0), 0u) << message;
      if (std::string(c.text) == "2 * depth") {
        EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
      }
    }
  }
}

}  // namespace
