/*
 * Shows a fixed list of key bindings in a read-only text view with an OK button. The constructor
 * builds the whole form in code and fills the view from lines(), which holds the texts. The list
 * only describes the keys: no key is handled here, so a changed binding must be changed in the
 * list as well.
 */
#include <zp2d/view/keyboardshortcutsdlg.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

// The form's size.
constexpr int kWidth = 750;
constexpr int kHeight = 298;

} // namespace

const QStringList& KeyboardShortcutsDlg::lines()
{
    // Built on the first call and then shared, so the returned reference stays valid. Each key is
    // padded to nine characters to line up the dots.
    static const QStringList list = {
        QStringLiteral("b        ... Display bias info for a given 2d mesh"),
        QStringLiteral("g        ... Toggle the grid on/off for the selected plot"),
        QStringLiteral("h        ... Display this help dialog"),
        QStringLiteral("i        ... Information (eg. ZYDB tags)"),
        QStringLiteral("I        ... All Information"),
        QStringLiteral("j        ... Display the junk parameter list"),
        QStringLiteral("r        ... Display region parameters"),
        QStringLiteral("s        ... Toggle snap mode on/off for selections"),
        QStringLiteral("t        ... Toggle the interface for the cutline dialog if active, otherwise display tag "
                       "information"),
        QStringLiteral("v        ... Spot height level for 2D RSM plots"),
        QStringLiteral("<return> ... If the cutline dialog is active, the return key executes a multi-cut line"),
        QStringLiteral("<left>   ... The left arrow key pans a plot left. Use the shift key modifier for finer control"),
        QStringLiteral("<right>  ... The right arrow key pans a plot right. Use the shift key modifier for finer "
                       "control"),
        QStringLiteral("<up>     ... The up arrow key pans a plot up. Use the shift key modifier for finer control"),
        QStringLiteral("<down>   ... The down arrow key pans a plot down. Use the shift key modifier for finer control"),
    };
    return list;
}

KeyboardShortcutsDlg::KeyboardShortcutsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyboardShortcutsDlgBase"));
    resize(kWidth, kHeight);
    setWindowTitle(QCoreApplication::translate("KeyboardShortcutsDlgBase", "Keyboard Shortcuts"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    mpText = new QTextBrowser(this);
    mpText->setObjectName(QStringLiteral("mpText"));
    vertical->addWidget(mpText);
    // Created without a parent; addLayout() below hands it to the vertical layout.
    auto* horizontal = new QHBoxLayout();
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer takes the free width and keeps the button at the right edge.
    horizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpOk = new QPushButton(QCoreApplication::translate("KeyboardShortcutsDlgBase", "&OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    horizontal->addWidget(mpOk);
    vertical->addLayout(horizontal);
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    // The padding in the lines needs a fixed-pitch font. The style hint asks for a typewriter face
    // where Courier is not installed, and the size follows the dialog's font.
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpText->setFont(courier);
    for (const QString& line : lines())
        mpText->append(line);
}

} // namespace Zp2d
