#pragma once
// The editor of colour cells: a swatch, the colour's name and a button that
// opens the colour dialog.

#include <QPalette>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace Zp5d {
namespace PropertyEditor {

class CColorWidget : public QWidget {
    Q_OBJECT

public:
    explicit CColorWidget(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
    // Runs the modal colour dialog; a colour chosen there becomes the widget's
    // and is announced through the colour-chosen callback.
    void chooseColor();
    void setColorChosenCallback(std::function<void()> callback) { m_colorChosen = std::move(callback); }

    QPushButton* chooseButton() const { return m_button; }
    QLabel* nameLabel() const { return m_name; }

private:
    std::function<void()> m_colorChosen;
    QPalette m_palette;
    QLabel* m_swatch;
    QLabel* m_name;
    QPushButton* m_button;
    QHBoxLayout* m_layout;
};

} // namespace PropertyEditor
} // namespace Zp5d
