/*
 * Lets the user type the coordinates of a probe and probes there. The constructor shows the point
 * of the existing probe marker, if there is one; OK and Apply then parse all three fields, run the
 * probe and refresh the probe window, the scene's marker, the view and the object browser in that
 * order. The probe state, window and view are borrowed pointers that must stay valid while the
 * dialog can be used. OK differs from Apply only in closing the dialog at the end.
 */
#include <zp3d/windows/probe_position_dialog.h>

#include <zp3d/windows/probe_window.h>

#include <zp3d/view/probe_picking.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <optional>
#include <utility>

namespace Zp3d {

namespace {

// The form's initial size.
constexpr int kInitialWidth = 261;
// A starting size only; the grid layout may make the dialog larger.
constexpr int kInitialHeight = 134;
// The spacer between the edits and the buttons.
constexpr int kSpacerWidth = 20;
// This height is a minimum hint, as the spacer expands vertically and takes the room left over.
constexpr int kSpacerHeight = 4;

// The context string is the key under which the translations of this dialog are found.
QString formTr(const char* text) { return QCoreApplication::translate("ProbePositionDlg", text); }

} // namespace

CProbePositionDlg::CProbePositionDlg(ProbeViewUtilWin* window, View* view, ProbeState* probe)
    : QDialog(window), mProbe(probe), mWindow(window), mView(view)
{
    // The edits are created here, so this has to come before their texts are set.
    buildForm();
    // Without a probe or a marker the fields stay empty, and OK or Apply then reports the first
    // one as not a number.
    const ProbeMarker* point = mProbe ? mProbe->marker.get() : nullptr;
    if (point) {
        const int digits = ProbeViewUtilWin::kSignificantDigits;
        m_pXLineEdit->setText(QString::number(point->x, 'g', digits));
        m_pYLineEdit->setText(QString::number(point->y, 'g', digits));
        m_pZLineEdit->setText(QString::number(point->z, 'g', digits));
    }
}

CProbePositionDlg::~CProbePositionDlg() = default;

void CProbePositionDlg::buildForm()
{
    setObjectName("ProbePositionDlg");
    setWindowTitle(formTr("Probe Position"));
    resize(kInitialWidth, kInitialHeight);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    // One validator serves the three edits. It restrains typing only; a text set by the program
    // bypasses it, which is why value() checks again.
    mValidator = new QDoubleValidator(this);
    // The label and edit pointers are passed by reference, so each call also sets the dialog's own
    // members.
    auto addRow = [&](int row, const char* labelName, const char* caption, const char* editName, QLabel*& l,
                      QLineEdit*& edit) {
        l = new QLabel(formTr(caption), this);
        l->setObjectName(labelName);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->setValidator(mValidator);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
    };
    addRow(0, "label", "&X:", "m_pXLineEdit", label, m_pXLineEdit);
    addRow(1, "label_2", "&Y:", "m_pYLineEdit", label_2, m_pYLineEdit);
    addRow(2, "label_3", "&Z:", "m_pZLineEdit", label_3, m_pZLineEdit);
    grid->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                        Qt::Horizontal, this);
    m_pButtonBox->setObjectName("m_pButtonBox");
    grid->addWidget(m_pButtonBox, 4, 0, 1, 2);
    // OK closes from its handler, which keeps the dialog open on a bad value.
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked signal arrives for each button, Cancel included, and is the only route for OK:
    // accepted is deliberately left unconnected here.
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* b) { OnButtonClicked(b); });
}

std::optional<double> CProbePositionDlg::value(const QLineEdit* edit) const
{
    // The edits are filled in the C form and may be typed in the user's.
    // Neither reader takes a group separator: under a comma-decimal locale
    // the C text "0.125" would read there as 125.
    for (QLocale locale : {QLocale(), QLocale::c()}) {
        // With German settings "1,5" is read as 1.5 in the first round. "0.125" fails there,
        // because the dot is a group separator, and the C round reads it as 0.125.
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = locale.toDouble(edit->text(), &ok);
        if (ok)
            return v;
    }
    // An empty result keeps a failed reading apart from a typed 0.
    return std::nullopt;
}

void CProbePositionDlg::OnButtonClicked(QAbstractButton* button)
{
    // Cancel leaves at once here, since the rejected signal closes the dialog.
    const QDialogButtonBox::StandardButton which = m_pButtonBox->standardButton(button);
    if (which != QDialogButtonBox::Ok && which != QDialogButtonBox::Apply)
        return;
    // With nothing to probe, OK merely closes and Apply has no effect.
    if (!mProbe || !mView) {
        if (which == QDialogButtonBox::Ok)
            accept();
        return;
    }
    // A text the validator lets through only in part (a lone minus, "1e") is
    // no coordinate: probing at 0 in its place would show another point.
    double coordinates[3] = {0.0, 0.0, 0.0};
    const std::pair<const char*, const QLineEdit*> fields[] = {
        {"X", m_pXLineEdit}, {"Y", m_pYLineEdit}, {"Z", m_pZLineEdit}};
    // All three texts are read before the probe is touched. A bad Z therefore leaves the probe as
    // it was even when X and Y are good, and the dialog stays open for a correction.
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> v = value(fields[i].second);
        if (!v) {
            Zp5d::reportError(Zp5d::Errors::customError(
                formTr("Probe Position"), formTr("%1 \"%2\" is not a number.\nNothing was probed.")
                                              .arg(QLatin1String(fields[i].first), fields[i].second->text())));
            return;
        }
        coordinates[i] = *v;
    }
    const Point3d point{coordinates[0], coordinates[1], coordinates[2]};
    // Probing comes first because the steps after it show its result. The marker pointer is
    // fetched from the state only afterwards, so the scene gets the one that is there after the
    // probe.
    ProbeAtPosition(*mProbe, point);
    if (mWindow)
        mWindow->SetView(mView);
    if (Scene* scene = mView->scene())
        scene->setProbeMarker(mProbe->marker.get());
    mView->repaint();
    if (CObjectBrowser* browser = mView->objectBrowser())
        browser->Rebuild();
    if (which == QDialogButtonBox::Ok)
        accept();
}

} // namespace Zp3d
