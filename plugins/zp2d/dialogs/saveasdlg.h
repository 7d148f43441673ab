#pragma once
// What the 2D view takes from the Save As dialog of 2D plots: the format code
// of the chosen filter. The dialog offers "Korvane Standard Format" and
// "Zephrane User Data" for every plot, and the other formats for XY plots.

#include <QString>

namespace Zp2d {

struct SaveAsDlg {
    enum Format : int {
        KorvaneStandardFormat = 2,
        QuorlDataFile = 4,
        NeuralNetFile = 5,
        ZephraneUserData = 7,
        SpiceRawFormat = 9,
        CommaSeparatedValues = 10,
    };

    // The code of a filter label; a label the dialog does not offer gives 2.
    static int formatCode(const QString& filterLabel)
    {
        static const struct {
            const char* label;
            int code;
        } kFilters[] = {
            {"Korvane Standard Format", KorvaneStandardFormat}, {"Zephrane User Data", ZephraneUserData},
            {"Quorl Data File", QuorlDataFile},                 {"Neural Net I/O File", NeuralNetFile},
            {"Spice Raw Format", SpiceRawFormat},               {"Comma Separated Values", CommaSeparatedValues},
        };
        for (const auto& filter : kFilters) {
            if (filterLabel == QLatin1String(filter.label))
                return filter.code;
        }
        return KorvaneStandardFormat;
    }
};

} // namespace Zp2d
