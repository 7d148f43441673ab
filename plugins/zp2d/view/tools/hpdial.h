#pragma once
// The knob of the HP4145 analysis tool: every click turns it by an eighth of
// a turn and reports one step, -1 left of the centre line, +1 right of it.

#include <QWidget>

#include <functional>

namespace Zp2d {

class HpDial : public QWidget {
public:
    explicit HpDial(QWidget* parent = nullptr);
    ~HpDial() override;

    void setCallback(std::function<void(int)> callback);
    int position() const { return m_position; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> m_callback;
    int m_position = 0;
};

} // namespace Zp2d
