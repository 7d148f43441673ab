// The Save As dialog of 2D plots: Qt's own (non-native) file dialog, so that
// its grid layout exists to take the "Data:" row below its last row.

#include <zp2d/view/saveasdlg.h>

#include <zp2d/graphics/plot.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace Zp2d {

namespace {

QString dialogText(const char* text) { return QCoreApplication::translate("SaveAsDlg", text); }

} // namespace

QString SaveAsDlg::filterText(const Filter& filter)
{
    return QCoreApplication::translate("File Dialog", filter.name) + QLatin1String(filter.pattern);
}

QStringList SaveAsDlg::filtersFor(int plotType)
{
    QStringList filters;
    for (const Filter& filter : kFilters) {
        if (!filter.xyOnly || plotType == PlotTypeXY)
            filters << filterText(filter);
    }
    return filters;
}

int SaveAsDlg::formatCode(const QString& filter)
{
    for (const Filter& f : kFilters) {
        if (filter == filterText(f) || filter == QLatin1String(f.name))
            return f.code;
    }
    return KorvaneStandardFormat;
}

SaveAsDlg::SaveAsDlg(QWidget* parent, const Plot& plot) : QFileDialog(parent, QString(), QString(), QString())
{
    setNameFilter(filtersFor(plot.type).join(QStringLiteral(";;")));
    // The home folder, where the "~/" the users know from the shell points.
    setDirectory(QDir::homePath());
    setWindowTitle(dialogText("Save As"));
    setLabelText(QFileDialog::Accept, dialogText("&Save"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Any name, also a new one; the export asks before it replaces a file
    // (under the name with its suffix, which this dialog never sees).
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptSave);
    setOption(QFileDialog::DontConfirmOverwrite, true);

    dataChoice = new QComboBox(this);
    dataChoice->setObjectName(QStringLiteral("dataChoice"));
    dataChoice->addItem(dialogText("All Data"));
    dataChoice->addItem(dialogText("Displayed Only"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(dialogText("Data:"), this));
        row->addWidget(dataChoice);
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace Zp2d
