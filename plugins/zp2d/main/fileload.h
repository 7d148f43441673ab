#pragma once
// Zp2d::QtZpFileLoad, the road from a file name to a plot: a compression the
// name announces is undone, the file's kind recognised, a spreadsheet turned
// into a CSV file, the file loaded into a new slot with the loader of its
// kind and watched, and a plot built for the slot, or the slot added to a
// plot as an overlay. Every failure on the road is told in a message box
// (through the plug-in's message sink), but a failed allocation, which goes
// on to the caller's refusal of the file (Zp5d::readWithinMemory) with the
// data set it was filling given back. Built on the caller's stack for one
// call; GUI thread only.

#include <QString>

#include <vector>

class KDBStructure;

namespace Zp2d {

class Plot;
class QtZpApp;

class QtZpFileLoad {
public:
    QtZpFileLoad(QtZpApp* app, std::vector<Plot*>* plots) : app(app), plots(plots) {}

    // Mode 1 with a target overlays the file onto it and returns it; else a
    // new plot (the caller's). Null when nothing was built. *failed tells
    // whether the call failed; on entry it only decides how an unrecognised
    // file is reported.
    Plot* open(const QString& fileName, int mode, bool* failed, Plot* target);
    // A structure the application has read, into a new slot and plot; null on
    // failure. The structure stays the caller's.
    Plot* openStructure(KDBStructure* structure, const QString& fileName);
    // The slot the file was loaded into, or -1 after the box of the failure.
    // A technology file takes no slot: -1 once read, -2 after the box that
    // refused it.
    int load(const QString& fileName, int loadType);
    // A new plot for a loaded slot, or null for data it cannot show.
    Plot* createPlot(int slot);
    void addLevel(Plot* plot, int plotType, int slot, int tableIndex);

    // 0 none, 1 gzip (".gz"), 2 compress (".Z"); case-sensitive.
    static int compressionKind(const QString& fileName);
    // The name of the decompressed file (the name without its ending, or a
    // numbered variant when a different file of that name exists).
    static QString uncompress(const QString& fileName, int kind);

    QtZpApp* app;              // keeps the watch list; may be null
    std::vector<Plot*>* plots; // the application's 2D plots; may be null

private:
    // What load does; *slot is the slot taken so far (-1: none), which a
    // failed allocation gives back.
    int loadSlot(const QString& fileName, int loadType, int* slot);
};

} // namespace Zp2d
