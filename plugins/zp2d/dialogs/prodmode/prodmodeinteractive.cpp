// The controllers of the production-mode window: binding them to the
// technology's inputs, what a slider move changes and which 2D views it
// repaints, and the interactive page.

#include <zp2d/dialogs/prodmode/experresultsdlg.h>
#include <zp2d/dialogs/prodmode/inputrangedlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <framework/views/abstractviewmanager.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/rsmmodel.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace Zp2d {

namespace {

// The context here differs from the form's "ProdModeDlgBase", so a text used in both places needs
// two catalog entries.
QString tr2(const char* source)
{
    return QCoreApplication::translate("ProdModeDlg", source);
}

// The 2D views of the plug-in's view manager, in its order.
std::vector<CView*> views2D()
{
    // Without a plug-in or view manager the result is empty and the callers' loops do nothing. The
    // list is built anew on each call, so views opened or closed between two slider events are
    // taken into account.
    std::vector<CView*> out;
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    Zp5d::CAbstractViewManager* manager = plugin ? plugin->viewManager() : nullptr;
    if (!manager)
        return out;
    std::vector<Zp5d::CView*> all;
    manager->views(all, Zp5d::ViewType2D);
    // The manager hands out base class pointers; the cast drops the ones that are not this
    // plug-in's view class.
    for (Zp5d::CView* v : all)
        if (auto* view = dynamic_cast<CView*>(v))
            out.push_back(view);
    return out;
}

// The plot shows the input on one of its axes.
bool showsInput(const Plot& plot, const QString& input)
{
    return plot.xName() == input || plot.yName(0) == input;
}

// A level of the plot evaluates a model with the input.
bool usesInput(const Plot& plot, const QString& input)
{
    // One matching level is enough. Levels without a model are skipped, and a negative index means
    // that the model does not have the input.
    for (int level = 0; level < int(plot.levels.size()); ++level) {
        const KTFRsm* model = rsmLevelModel(plot, level);
        if (model && model->inputIndex(input) >= 0)
            return true;
    }
    return false;
}

} // namespace

// Works in two passes: first each controller is put into the unused state, then the first ones are
// bound to the inputs. With 3 inputs, controllers 1 to 3 are bound and the labels "#4" to "#24"
// stay, even if more were bound before. Without a technology all of them stay unused.
void ProdModeDialog::setupControllers()
{
    for (int n = 0; n < kProdControllerCount; ++n) {
        ProdControllerWidget* c = m_controllers[size_t(n)];
        c->setCallback(nullptr);
        c->nameLabel()->setText(tr2("Unused input controller #%1").arg(n + 1));
        c->setEnabled(false);
    }
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    QStringList names;
    for (int j = 0; j < technology->inputCount; ++j)
        names << technology->inputs[j].name;
    // Inputs past the last controller are left without one.
    for (int j = 0; j < names.size() && j < kProdControllerCount; ++j) {
        ProdControllerWidget* c = m_controllers[size_t(j)];
        const QString& name = names[j];
        c->setCallback([this](ProdControllerWidget* w, double x, ProdControlEvent e) { controllerChanged(w, x, e); });
        c->setEnabled(true);
        double low = 0.0;
        double high = 0.0;
        technology->getInputRange(name, &low, &high);
        c->setRange(low, high);
        c->setInputName(name);
        c->nameLabel()->setText(name);
        bool ok = false;
        const double nominal = technology->getInputNominal(name, &ok);
        // An input with a nominal starts from it, replacing the current value in the technology;
        // an input without one keeps its current value. This has to come before the current value
        // is read back for the controller below.
        if (ok)
            technology->setInputRValue(name, nominal);
        if (c->mode() != ProdControllerMode::Fixed) {
            const double current = technology->getInputRValue(name, &ok);
            if (ok)
                c->setValue(current);
        }
    }
}

// Moves the controllers only; this method itself writes nothing to the technology.
void ProdModeDialog::resetControllersToNominal()
{
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    for (ProdControllerWidget* c : m_controllers) {
        const QString name = c->inputName();
        // An empty name is a controller that is not bound; the second test skips a name that the
        // current technology does not have.
        if (name.isEmpty() || technology->findInput(name) < 0)
            continue;
        c->setValue(technology->getInputNominal(name));
    }
}

void ProdModeDialog::setControllerValue(const QString& inputName, double value)
{
    ProdControllerWidget* c = findController(inputName);
    if (c)
        c->setValue(value);
}

// The comparison is exact, case included, and the first match in controller order wins. The result
// is null if there is none, which setControllerValue takes as nothing to do.
ProdControllerWidget* ProdModeDialog::findController(const QString& inputName) const
{
    for (ProdControllerWidget* c : m_controllers)
        if (c->inputName() == inputName)
            return c;
    return nullptr;
}

// The results are packed: with sliders at positions 0, 3 and 5, entries 0 to 2 are filled and 3 is
// returned, so an index in out is not a controller number. Entries past the count are left
// untouched. Both arrays need the full size because every controller may be a slider.
int ProdModeDialog::collectSliderControllers(ProdControllerWidget* out[kProdControllerCount],
                                             double values[kProdControllerCount]) const
{
    int n = 0;
    for (ProdControllerWidget* c : m_controllers) {
        if (c->mode() != ProdControllerMode::Slider)
            continue;
        out[n] = c;
        if (values)
            values[n] = c->value();
        ++n;
    }
    return n;
}

// The two steps share the views between them: the first repaints plots with the input on an axis,
// the second the remaining ones, with conditions that depend on the event.
void ProdModeDialog::controllerChanged(ProdControllerWidget* controller, double value, ProdControlEvent event)
{
    xySliderCb(controller, value, event);
    redrawDependentPlots(controller, value, event);
}

void ProdModeDialog::xySliderCb(ProdControllerWidget* controller, double value, ProdControlEvent event)
{
    const QString name = controller->inputName();
    for (CView* view : views2D()) {
        const Plot* p = view->plot();
        if (!p || !showsInput(*p, name))
            continue;
        view->requestRedraw();
        if (event == ProdControlEvent::SliderMoved) {
            if (KTFTechnology* technology = ktf_technology())
                technology->setInputRValue(name, value);
            view->requestRedraw();
        }
    }
}

void ProdModeDialog::redrawDependentPlots(ProdControllerWidget* controller, double value, ProdControlEvent event)
{
    const bool fixY = mpFixYAxis->isChecked();
    const QString name = controller->inputName();
    if (event == ProdControlEvent::SliderMoved) {
        // Stored here as well because xySliderCb writes the value only if some view shows the
        // input on an axis. It precedes the loop so that the value is in place before the
        // dependent views are asked to redraw.
        if (KTFTechnology* technology = ktf_technology())
            technology->setInputRValue(name, value);
    }
    for (CView* view : views2D()) {
        Plot* p = view->plot();
        if (!p)
            continue;
        switch (event) {
        case ProdControlEvent::SliderPressed:
            // Pins the Y axis at the range it has when the drag begins, so curves move against a
            // still scale. If the plot spans 2 to 8 at the press, those become its user limits
            // until the release turns them off.
            if (fixY) {
                WorldPoint minimum;
                WorldPoint maximum;
                p->worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
                p->setUserLimits(1, true, minimum.y, maximum.y, 0.0, 0);
            }
            // Plots with the input on an axis were already asked to redraw by xySliderCb.
            if (!showsInput(*p, name))
                view->requestRedraw();
            break;
        case ProdControlEvent::SliderMoved:
            // Moves come in quick succession, so only plots with a model that takes this input are
            // repainted; press and release repaint the others too.
            if (!showsInput(*p, name) && usesInput(*p, name))
                view->requestRedraw();
            break;
        case ProdControlEvent::SliderReleased:
            if (fixY)
                p->setUserLimits(1, false, 0.0, 0.0, 0.0, 0);
            if (!showsInput(*p, name))
                view->requestRedraw();
            break;
        }
    }
}

void ProdModeDialog::onProcessNameUpdate()
{
    const QString text = mpProcessName->text();
    KTFTechnology* technology = ktf_technology();
    // An empty field leaves the title as it is.
    if (!text.isEmpty() && technology)
        technology->title = text;
}

void ProdModeDialog::onResetNominals()
{
    resetControllersToNominal();
    // Only plots of type PlotTypeRsm are asked to redraw here.
    for (CView* view : views2D())
        if (view->plot() && view->plot()->type == PlotTypeRsm)
            view->requestRedraw();
}

void ProdModeDialog::onStoreNominals()
{
    const QString question =
        tr2("This will overwrite stored values for input nominals\nfor all inputs currently selected as "
            "\"interactive\" ... \nAre you sure you want to do this?");
    if (!askQuestion(tr2("Zephrane Information"), question))
        return;
    // Fetched after the question is answered, so the pointer is the one current at the time of
    // writing.
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    for (ProdControllerWidget* c : m_controllers) {
        const QString name = c->inputName();
        // Only bound controllers in Slider mode are stored; inputs in another mode keep their
        // nominal.
        if (name.isEmpty() || technology->findInput(name) < 0 || c->mode() != ProdControllerMode::Slider)
            continue;
        const double v = c->value();
        technology->setInputNominal(name, v);
        std::printf("set input \"%s\" to nominal %g\n", name.toLatin1().constData(), v);
    }
    std::fflush(stdout);
    // The setup windows may be absent. Those that exist are refilled only after the loop, when all
    // the new nominals have been set.
    if (m_experResults)
        m_experResults->fillList(QString());
    if (m_inputRange)
        m_inputRange->fillList(QString());
}

} // namespace Zp2d
