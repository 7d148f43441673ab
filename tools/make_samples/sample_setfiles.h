#pragma once
// The set files of the generated samples: how a device engineer first looks
// at them (2D set-file documents, "SetFile-2D").

#include <string>

namespace MakeSamples {

// The MOSFET: Net Doping bands with junction lines and electrodes, and a
// cutline just below the gate oxide from source to drain.
bool writeMosfetSetFile(const std::string& path, std::string* error);
// The drain-sweep family in one XY graph with its legend.
bool writeFamilySetFile(const std::string& path, std::string* error);
// The gate sweeps on a logarithmic current axis.
bool writeGateSweepSetFile(const std::string& path, std::string* error);

// The profile along the channel: doping and carriers on a log axis.
bool writeChannelSetFile(const std::string& path, std::string* error);
// The threshold-voltage response surface with its key clear of the curve.
bool writeThresholdSetFile(const std::string& path, std::string* error);
// The wafer statistics' titles (the columns are the user's choice).
bool writeStatisticsSetFile(const std::string& path, std::string* error);
// The HRX table's runs as points.
bool writeRunTableSetFile(const std::string& path, std::string* error);

} // namespace MakeSamples
