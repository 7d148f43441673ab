// Releasing the sweep records that a plot owns.
#include "raw_sweep.h"

void raw_clearSweeps(MLDynArray<RRSweepData>* sweeps)
{
    if (!sweeps)
        return;
    for (int i = 0; i < sweeps->count(); ++i) {
        RRSweepData& sweep = (*sweeps)[i];
        if (sweep.parameters) {
            for (int k = 0; k < sweep.parameters->count(); ++k)
                delete (*sweep.parameters)[k].name;
            delete sweep.parameters;
        }
        delete sweep.description;
    }
    sweeps->resize(0);
}

void raw_freeSweeps(MLDynArray<RRSweepData>* sweeps)
{
    raw_clearSweeps(sweeps);
    delete sweeps;
}
