// Whole runs of a program for the process benchmarks: spawned with its output read line by line,
// its peak memory taken from /proc while it still runs, and figures summed up as min/median/max.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  bool ok = false;                 // started, exited by itself with status 0
  std::vector<std::string> lines;  // what it printed
  double toFirstLineMs = 0;        // from the spawn to its first line (to its exit without one)
  double toExitMs = 0;
  // The process's peak resident memory (VmHWM of /proc/PID/status, all threads) in KiB, read
  // as each line came (the programs measured print one when they are where they are measured,
  // then end); the kernel's same high-water mark at its exit when it was gone by then.
  long peakKiB = 0;
};

// Runs `args` (args[0] a path) to its end. Its error stream goes to `errors` (empty: dropped).
ChildRun RunChild(const std::vector<std::string>& args, const std::string& errors = "");

// VmHWM of /proc/PID/status in KiB; 0 when the process (or the line) is gone.
long PeakKiB(int pid);

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};
Spread SpreadOf(std::vector<double> values);
// a[i] / b[i].
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b);
// One line: "what  min X  median Y  max Z unit  (N runs)".
void PrintSpread(const char* what, const std::vector<double>& values, const char* unit);

}  // namespace bench
