// zp2d-displaytool: the 2D display dialogs driven from the command line.
//
//   zp2d-displaytool mesh FILE... [--toggles mesh,edges,...] [--ok]
//   zp2d-displaytool contours FILE... [--set 1-3] [--quantity NAME]
//                    [--colors ENTRY] [--colours-count N] [--lines]
//   zp2d-displaytool regions FILE... [--show-as 0-2] [--color-by TEXT]
//
// Every file opens in its own selected view; the dialog belongs to the
// first. Without an option that edits, the dialog is only filled and
// printed. After an apply each view's flags, display set and undo label
// are printed, then the first view's change is undone and printed again.

#include <tools/zp2d-viewtool/session.h>

#include <zp2d/dialogs/display/contoursdlg.h>
#include <zp2d/dialogs/display/display2ddlg.h>
#include <zp2d/dialogs/display/displaydialogs.h>
#include <zp2d/dialogs/display/regionsdlg.h>

#include <zp2d/graphics/plot.h>
#include <framework/resources/resources.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <framework/journal/journal.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Names for the --toggles option and for the printed list. The position in this array is the
// toggle's index: toggleText() pairs entry i with kLayerToggleBits[i] and mesh() turns entry i
// into bit i, so names and toggles must stay in the same order.
const char* const kToggleNames[Zp2d::kLayerToggleCount] = {"mesh",     "edges",  "regions",    "contours", "vectors",
                                                            "light",    "junctions", "electrodes", "3d",      "lines"};

void out(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

int usage()
{
    std::fprintf(stderr, "usage: zp2d-displaytool mesh|contours|regions FILE... [options]\n");
    return 2;
}

// Looks for the first occurrence of the name and returns the argument after it as it stands. A
// missing option and one that ends the command line both give an empty string, which contours()
// and regions() read as "not given".
QString option(const QStringList& args, const char* name)
{
    const int i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

QString toggleText(const Zp2d::Display2DDlg& dialog)
{
    QStringList on;
    // This word is read through the kLayerToggleBits table, not by position, so a bit's value here
    // need not be 1 << i.
    const int word = dialog.toggledWord();
    for (int i = 0; i < Zp2d::kLayerToggleCount; ++i) {
        if (word & Zp2d::kLayerToggleBits[size_t(i)])
            on << QLatin1String(kToggleNames[i]);
    }
    return on.join(QLatin1Char(','));
}

void printViews(const std::vector<Zp2d::View*>& views)
{
    for (size_t i = 0; i < views.size(); ++i) {
        const Zp2d::Plot& p = *views[i]->plot();
        // The special flags print in hexadecimal, the general ones in decimal: a special word of
        // 26 shows as 0x1a. The undo label goes in last because a chained arg() would also replace
        // a marker such as %1 inside text already inserted.
        out(QStringLiteral("view %1: special 0x%2 general %3 meshMode %4 fillMode %5 undo \"%6\"")
                .arg(i + 1)
                .arg(p.flags[1], 0, 16)
                .arg(p.flags[0])
                .arg(views[i]->meshMode)
                .arg(views[i]->fillMode)
                .arg(views[i]->journal()->undoLabel()));
        out(QStringLiteral("  regions style %1 colourBy %2").arg(p.display.mesh.regions.style).arg(p.display.mesh.regions.selector));
        for (int n = 0; n < Zp2d::kMeshContourCount; ++n) {
            const Zp2d::ContourSet& s = p.display.mesh.contours[size_t(n)];
            // The labels differ from the field names: "colours" shows the number of steps, while
            // "set" shows the colours field. Sets are numbered from 1 as in --set, so contours[0]
            // prints as contours 1.
            out(QStringLiteral("  contours %1: quantity %2 range %3 .. %4 colours %5 set %6 fill %7 title \"%8\"")
                    .arg(n + 1).arg(s.quantity).arg(s.minValue).arg(s.maxValue).arg(s.steps).arg(s.colours)
                    .arg(s.fill).arg(s.name));
        }
    }
}

// Closing report shared by the three commands. Without an applied change it prints nothing. It
// takes the first view unchecked, so the list must not be empty; main() sees to that.
void finish(const std::vector<Zp2d::View*>& views, bool applied)
{
    if (!applied)
        return;
    printViews(views);
    // One undo on the first view's journal. The other views are left as the apply made them, which
    // is why the second print covers the first view alone.
    views.front()->journal()->undo();
    out(QStringLiteral("after undo of view 1:"));
    printViews({views.front()});
}

int mesh(const std::vector<Zp2d::View*>& views, const QStringList& args)
{
    views.front()->windows()->showDisplayDialog();
    // The dialog belongs to the view's window set and is looked up after being shown, unlike in
    // contours() and regions(), which build theirs on the stack. A missing dialog or one of
    // another type gives null and exit code 1.
    auto* dialog = dynamic_cast<Zp2d::Display2DDlg*>(views.front()->windows()->keptDialog(Zp2d::Display2DDialog));
    if (!dialog)
        return 1;
    out(QStringLiteral("title \"%1\" toggles %2").arg(dialog->windowTitle(), toggleText(*dialog)));
    QStringList entries;
    for (QAction* action : dialog->defineMenu()->actions())
        entries << QStringLiteral("%1%2").arg(action->text(), action->isEnabled() ? "" : " (disabled)");
    out(QStringLiteral("define: ") + entries.join(QStringLiteral(", ")));
    // The option's presence is tested apart from its value, so --toggles with an empty value still
    // applies and switches the ten named layers off. Without --toggles the function ends here and
    // --ok has no effect.
    const int t = args.indexOf(QLatin1String("--toggles"));
    if (t < 0)
        return 0;
    int word = 0;
    const QStringList names = option(args, "--toggles").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Walking the known names makes the order and repetition of the given ones irrelevant; a name
    // that is not in the table is passed over. For example "edges,contours" sets bits 1 and 3,
    // giving 2 + 8 = 10.
    for (int i = 0; i < Zp2d::kLayerToggleCount; ++i) {
        if (names.contains(QLatin1String(kToggleNames[i])))
            word |= 1 << i;
    }
    dialog->setLayerToggles(word);
    dialog->updateDefineActions();
    // The change goes through the dialog's own buttons. After the click the dialog is not touched
    // again, so it does not matter here whether OK closes it.
    if (args.contains(QLatin1String("--ok")))
        dialog->mpOk->click();
    else
        dialog->mpApply->click();
    finish(views, true);
    return 0;
}

int contours(const std::vector<Zp2d::View*>& views, const QStringList& args)
{
    Zp2d::ContoursDlg dialog(nullptr, views.front());
    dialog.fill(views.front()->plot());
    QStringList quantities;
    for (int i = 0; i < dialog.mpQuantity->count(); ++i)
        quantities << dialog.mpQuantity->itemText(i);
    out(QStringLiteral("quantities: ") + quantities.join(QStringLiteral(", ")));
    // Choosing a set with --set does not count as an edit: that run prints the chosen set's values
    // and applies nothing.
    bool edited = false;
    const QString set = option(args, "--set");
    if (!set.isEmpty()) {
        QRadioButton* radios[] = {dialog.mpSet1Btn, dialog.mpSet2Btn, dialog.mpSet3Btn};
        // Clamps to 1-3 before turning the number into an index: 7 becomes 3 and picks radios[2],
        // while 0 or text that is no number becomes 1 and picks radios[0]. The set is clicked
        // before the other options are handled, whatever their order on the command line.
        const int n = qBound(1, set.toInt(), 3) - 1;
        radios[n]->click();
    }
    const QString quantity = option(args, "--quantity");
    if (!quantity.isEmpty()) {
        const int i = dialog.mpQuantity->findText(quantity);
        // An unknown quantity ends the run before apply(), so the views keep the state they were
        // loaded with.
        if (i < 0) {
            std::fprintf(stderr, "zp2d-displaytool: no quantity %s\n", quantity.toLocal8Bit().constData());
            return 1;
        }
        dialog.mpQuantity->setCurrentIndex(i);
        // QComboBox sends activated() for a user's choice but not for setCurrentIndex(), so the
        // dialog's handler is called directly.
        dialog.quantityChosen(i);
        edited = true;
    }
    const QString colours = option(args, "--colors");
    if (!colours.isEmpty()) {
        const int i = dialog.mpColors->findText(colours);
        dialog.mpColors->setCurrentIndex(i);
        dialog.colorSetChosen(i);
        edited = true;
    }
    const QString count = option(args, "--colours-count");
    if (!count.isEmpty()) {
        dialog.mpNumColors->setValue(count.toInt());
        edited = true;
    }
    if (args.contains(QLatin1String("--lines"))) {
        // click() also emits clicked(), which setChecked() would not, so the dialog reacts as it
        // would to the user.
        dialog.mpLines->click();
        edited = true;
    }
    // Printed after the edits but before apply(), so it shows what the dialog is about to apply.
    // The four texts share one arg() call, which keeps a % marker inside a legend title from being
    // replaced.
    out(QStringLiteral("shown: set %1 quantity \"%2\" min %3 max %4 legend \"%5\"")
            .arg(dialog.checkedSet() + 1)
            .arg(dialog.mpQuantity->currentText(), dialog.mpMin->text(), dialog.mpMax->text(), dialog.mpLegendTitle->text()));
    if (edited)
        dialog.apply();
    finish(views, edited);
    return 0;
}

int regions(const std::vector<Zp2d::View*>& views, const QStringList& args)
{
    Zp2d::RegionsDlg dialog(nullptr, views.front());
    dialog.fill(views.front()->plot());
    QStringList items;
    for (int i = 0; i < dialog.mpColorBy->count(); ++i)
        items << dialog.mpColorBy->itemText(i);
    out(QStringLiteral("color by: ") + items.join(QStringLiteral(", ")));
    // Printed before the options are handled, so it shows the entries filled in from the plot and
    // not the requested ones.
    out(QStringLiteral("shown: \"%1\" \"%2\"").arg(dialog.mpShowAs->currentText(), dialog.mpColorBy->currentText()));
    bool edited = false;
    const QString showAs = option(args, "--show-as");
    if (!showAs.isEmpty()) {
        // The option is an index into the combo box, counted from 0; text that is no number
        // converts to 0 and picks the first entry.
        dialog.mpShowAs->setCurrentIndex(showAs.toInt());
        edited = true;
    }
    const QString colourBy = option(args, "--color-by");
    if (!colourBy.isEmpty()) {
        dialog.mpColorBy->setCurrentIndex(dialog.mpColorBy->findText(colourBy));
        edited = true;
    }
    if (edited)
        dialog.apply();
    finish(views, edited);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform choice while QApplication is constructed, so the variable must be set
    // before that. A platform or display already given by the user is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On Unix QApplication takes over the user's locale, so the numeric part is set back
    // afterwards; otherwise C library number formatting could use a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.takeFirst();
    Zp5d::registerResources();
    Zp2d::installDisplayDialogs();
    // Declared after app, so it is destroyed first, while the QApplication still exists.
    ViewSession session;
    std::vector<Zp2d::View*> views;
    // Files end at the first argument that begins with "--"; a file name placed after an option is
    // not opened. One file that fails to load ends the whole run.
    while (!args.isEmpty() && !args.first().startsWith(QLatin1String("--"))) {
        const QString file = args.takeFirst();
        Zp2d::View* view = session.load(file, 400, 300);
        if (!view) {
            std::fprintf(stderr, "zp2d-displaytool: cannot open %s\n", file.toLocal8Bit().constData());
            return 1;
        }
        view->setSelected(true);
        views.push_back(view);
    }
    // Reached with a command such as "mesh --ok", which passes the count check above but names no
    // file. The command functions rely on views.front().
    if (views.empty())
        return usage();
    if (command == QLatin1String("mesh"))
        return mesh(views, args);
    if (command == QLatin1String("contours"))
        return contours(views, args);
    if (command == QLatin1String("regions"))
        return regions(views, args);
    // An unknown command is noticed here, after the files have been loaded.
    return usage();
}
