// ngspice as an oracle: runs a netlist in batch mode and reads back the vectors it wrote.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Runs `elements` (netlist lines without title or .end) with one `analysis` command in a
// control block and returns the rows ngspice writes for `vectors` (for example
// "v(out) i(V1)"): the scale, then each vector, complex ones as real and imaginary columns.
// Nothing when ngspice is not installed; a test then skips.
std::optional<std::vector<std::vector<double>>> run_ngspice(const std::string& elements,
                                                            const std::string& analysis,
                                                            const std::string& vectors);

// Runs a whole deck (its title line first, its .meas lines in it) in batch mode and returns
// the measurements ngspice prints, by name in lower case; one that failed is absent. Nothing
// when ngspice is not installed.
std::optional<std::map<std::string, double>> ngspice_measurements(const std::string& deck);

// Linear interpolation in a table of rows by its first column.
double interpolate(const std::vector<std::vector<double>>& rows, double x, std::size_t column);

}  // namespace test
