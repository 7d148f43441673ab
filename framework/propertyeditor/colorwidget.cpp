/*
 * Shows a colour as a swatch with its name and lets the user replace it through a modal dialog.
 * m_palette holds the current colour in its Window role: setColor() writes it there and refreshes
 * both labels, and color() reads it back. Only a choice in the dialog runs the callback, so code
 * can fill the widget with setColor() without announcing an edit.
 */
#include <framework/propertyeditor/colorwidget.h>

#include <framework/views/toolkitdialogs.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPushButton>

namespace Zp5d {
namespace PropertyEditor {

namespace {
constexpr int SwatchSize = 20;
} // namespace

CColorWidget::CColorWidget(QWidget* parent)
    : QWidget(parent),
      m_palette(palette()),
      m_swatch(new QLabel(this)),
      m_name(new QLabel(this)),
      m_button(new QPushButton(this)),
      m_layout(new QHBoxLayout(this))
{
    m_swatch->setAutoFillBackground(true);
    m_swatch->setBackgroundRole(QPalette::Window);
    m_swatch->setFixedSize(SwatchSize, SwatchSize);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setPalette(m_palette);

    m_name->setAutoFillBackground(true);
    // The name is drawn in the selection colours, so the cell looks selected while its editor is
    // open.
    m_name->setBackgroundRole(QPalette::Highlight);
    m_name->setForegroundRole(QPalette::HighlightedText);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_button->setAutoFillBackground(true);
    m_button->setFixedSize(SwatchSize, SwatchSize);
    m_button->setText(QStringLiteral("..."));

    m_layout->setAlignment(Qt::AlignCenter);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_swatch);
    m_layout->addWidget(m_name);
    m_layout->addWidget(m_button);

    connect(m_button, &QPushButton::clicked, this, &CColorWidget::chooseColor);
}

void CColorWidget::setColor(const QColor& color)
{
    m_palette.setBrush(QPalette::All, QPalette::Window, QBrush(color, Qt::SolidPattern));
    m_swatch->setPalette(m_palette);
    m_name->setText(color.name());
}

QColor CColorWidget::color() const
{
    return m_palette.color(QPalette::Window);
}

void CColorWidget::chooseColor()
{
    // The editor knows no view: the chooser is its child, so a close that
    // empties the property tree deletes the editor and the chooser with it.
    QPointer<CColorWidget> alive(this);
    const QColor chosen = Zp5d::chooseColor(kNoView, color(), this);
    // The guard is tested first because the dialog runs its own event loop, in which this widget
    // may be deleted; no member may be touched then.
    if (!alive || !chosen.isValid())
        return;
    // The colour is stored before the callback runs, since the delegate's callback reads it
    // through color().
    setColor(chosen);
    if (m_colorChosen)
        m_colorChosen();
}

} // namespace PropertyEditor
} // namespace Zp5d
