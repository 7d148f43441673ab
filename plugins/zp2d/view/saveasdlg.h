#pragma once
// Save As of 2D plots: a file dialog whose filters are the export formats the
// plot type offers (two for every plot, six for XY plots) and whose extra
// "Data:" row chooses between all data and the displayed data only. The
// format table and the code of a filter are also what the export's tests use.

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QComboBox;

namespace Zp2d {

class Plot;

class SaveAsDlg : public QFileDialog {
public:
    enum Format : int {
        KorvaneStandardFormat = 2,
        QuorlDataFile = 4,
        NeuralNetFile = 5,
        ZephraneUserData = 7,
        SpiceRawFormat = 9,
        CommaSeparatedValues = 10,
    };

    // One export format as a filter: its name (translated in the "File
    // Dialog" context), the pattern appended to it, its code, and whether
    // only XY plots offer it. In the order the dialog offers them.
    struct Filter {
        const char* name;
        const char* pattern;
        int code;
        bool xyOnly;
    };
    static constexpr Filter kFilters[] = {
        {"Korvane Standard Format", " (*.str)", KorvaneStandardFormat, false},
        {"Zephrane User Data", " (*.dat)", ZephraneUserData, false},
        {"Quorl Data File", " (*.dat)", QuorlDataFile, true},
        {"Neural Net I/O File", " (*.net)", NeuralNetFile, true},
        {"Spice Raw Format", " (*.raw)", SpiceRawFormat, true},
        {"Comma Separated Values", " (*.csv)", CommaSeparatedValues, true},
    };

    // The translated name of a filter followed by its pattern.
    static QString filterText(const Filter& filter);
    // The filters a plot of the type offers, in order.
    static QStringList filtersFor(int plotType);
    // The code of a filter text (translated name and pattern) or of a bare
    // untranslated name; anything else gives 2. Two filters share the .dat
    // pattern, so the name decides.
    static int formatCode(const QString& filter);

    // The dialog over the plot, parented to the main window.
    SaveAsDlg(QWidget* parent, const Plot& plot);

    // The code of the selected filter.
    int formatCode() const { return formatCode(selectedNameFilter()); }

    // The "Data:" choice: 0 "All Data", 1 "Displayed Only".
    QComboBox* dataChoice = nullptr;
};

} // namespace Zp2d
