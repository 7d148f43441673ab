// make_samples OUTDIR: writes the generated samples (a device-sized 2D
// n-MOSFET structure, its IV logs, statistics, response surfaces with their
// technology file, measured data, an HRX table and the set files that show
// them) into OUTDIR. Run by the build into <build>/samples.
#include <tools/make_samples/mosfet_structure.h>
#include <tools/make_samples/sample_setfiles.h>
#include <tools/make_samples/sample_tables.h>

#include <structuredb/kdb_structure.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

using namespace MakeSamples;

// Exit status is 2 for a wrong argument count, 1 if the directory or at least one sample could not
// be written, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // An existing OUTDIR is accepted, so a repeated run writes into the same place. Only the last
    // path component is created; a missing parent ends the run here.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "make_samples: %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // Must be filled by buildMosfet before the channel profile is written, since that takes its
    // rows and depth from here. buildMosfet appends to channel, so it needs a fresh summary.
    MosfetSummary summary;
    std::unique_ptr<KDBStructure> mosfet = buildMosfet(&summary);
    std::string error;
    bool ok = true;
    // The write call is an argument of report, so it has finished and set error by the time this
    // body reads it. A failure only clears ok, and the remaining samples are still attempted.
    auto report = [&](const std::string& name, bool written) {
        if (!written) {
            std::fprintf(stderr, "make_samples: %s: %s\n", name.c_str(),
                         error.empty() ? "could not be written" : error.c_str());
            ok = false;
        }
        // Keeps one writer's message from being printed for a later one that fails without giving
        // a reason.
        error.clear();
    };
    const std::string structure = dir + "/mosfet2d.str";
    report(structure, mosfet->writeFile(structure.c_str(), &error));
    // channelDepth is the y of the grid row nearest 0.002 um, not that figure itself.
    report("mosfet_channel.dat",
           writeChannelProfile(dir + "/mosfet_channel.dat", summary.channel, summary.channelDepth, &error));
    report("mosfet_channel.setx", writeChannelSetFile(dir + "/mosfet_channel.setx", &error));
    report("mosfet_idvg.dat", writeGateSweep(dir + "/mosfet_idvg.dat", &error));
    report("mosfet_idvd.dat", writeDrainFamily(dir + "/mosfet_idvd.dat", &error));
    report("mosfet_wafers.sta", writeStatistics(dir + "/mosfet_wafers.sta", &error));
    report("mosfet_vt.rsm", writeResponseSurface(dir + "/mosfet_vt.rsm", 0, &error));
    report("mosfet_idsat.rsm", writeResponseSurface(dir + "/mosfet_idsat.rsm", 1, &error));
    report("mosfet.tec", writeTechnology(dir + "/mosfet.tec", &error));
    report("mosfet_measured.txt", writeMeasuredData(dir + "/mosfet_measured.txt", &error));
    report("mosfet_doe.csv", writeRunTable(dir + "/mosfet_doe.csv", &error));
    report("mosfet2d.setx", writeMosfetSetFile(dir + "/mosfet2d.setx", &error));
    report("mosfet_idvd.setx", writeFamilySetFile(dir + "/mosfet_idvd.setx", &error));
    report("mosfet_doe.setx", writeRunTableSetFile(dir + "/mosfet_doe.setx", &error));
    report("mosfet_vt.setx", writeThresholdSetFile(dir + "/mosfet_vt.setx", &error));
    report("mosfet_wafers.setx", writeStatisticsSetFile(dir + "/mosfet_wafers.setx", &error));
    report("mosfet_idvg.setx", writeGateSweepSetFile(dir + "/mosfet_idvg.setx", &error));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Printed even after failed writes. A last change of 1e-6 V or more means the solve stopped at
    // its 400-sweep limit instead of converging; that does not affect the exit status.
    std::printf("make_samples: %s: %d triangles, %d points (potential: %d sweeps, last change %.1e V), %.2f s\n",
                dir.c_str(), summary.triangles, summary.points, summary.sweeps, summary.lastUpdate, seconds);
    return ok ? 0 : 1;
}
