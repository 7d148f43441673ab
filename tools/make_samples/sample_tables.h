#pragma once
// The tabular samples of the generated MOSFET: IV logs of a gate sweep and a
// drain-sweep family, wafer statistics, response-surface models with their
// technology file, measured data and a table of simulation runs (HRX). One
// compact device model gives all of them, so they agree with each other.

#include <string>
#include <vector>

namespace MakeSamples {

// Drain current per micrometre of width (A/um) of the nominal device.
double drainCurrent(double vg, double vd);

// The curves of the IV logs: the fixed bias of each block and its title.
std::vector<double> gateSweepDrains();
std::vector<double> drainFamilyGates();
std::string gateSweepTitle(double vd);
std::string drainFamilyTitle(double vg);

// Each writer returns false with the cause in error when the file could not
// be written (the old file then stays as it was).
bool writeGateSweep(const std::string& path, std::string* error);
bool writeDrainFamily(const std::string& path, std::string* error);
bool writeStatistics(const std::string& path, std::string* error);
// output: 0 the threshold voltage model, 1 the saturation current model.
bool writeResponseSurface(const std::string& path, int output, std::string* error);
bool writeTechnology(const std::string& path, std::string* error);
bool writeMeasuredData(const std::string& path, std::string* error);
bool writeRunTable(const std::string& path, std::string* error);

struct ChannelPoint;
// The doping, carriers and potential along the channel as an IV-log-like
// table of one block (x against the quantities).
bool writeChannelProfile(const std::string& path, const std::vector<ChannelPoint>& channel, double depth,
                         std::string* error);

// Writes text through a temporary file beside path, renamed at the end.
bool saveText(const std::string& path, const std::string& text, std::string* error);

} // namespace MakeSamples
