// The result report of the run.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the solution x[0..nx] to fout2 (fort.42) and its deviation
// x[i] - u[i] to fout1 (fort.41), one "%g" line each, and prints
//   errinf = %g , errL1 = %g , errL2 = %g
// with max |e|, dx * sum |e| and sqrt(dx * sum e^2) over entries 0..nx.
// Reads the program-wide x and u; leaves both streams open.
void write_results(std::int32_t nx, double dx, std::FILE* fout1, std::FILE* fout2);
