// The annotation labels of a plot: kept sorted by their text (Latin-1 bytes,
// unsigned, a prefix first), each with an index number the tools address it
// by. These operations record nothing; undo goes through the label list.

#include "plot.h"

#include <errors.h>
#include <messagesink.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace Zp2d {

namespace {

bool textBefore(const ZPLabel& a, const ZPLabel& b)
{
    const QByteArray x = a.text.toLatin1();
    const QByteArray y = b.text.toLatin1();
    const int common = std::min(x.size(), y.size());
    const int order = std::memcmp(x.constData(), y.constData(), size_t(common));
    if (order != 0)
        return order < 0;
    return x.size() < y.size();
}

void sortLabels(std::vector<ZPLabel>& labels)
{
    std::sort(labels.begin(), labels.end(), textBefore);
}

} // namespace

int Plot::addLabel(const ZPLabel& label)
{
    labels.push_back(label);
    labelCount = int(labels.size());
    sortLabels(labels);
    int added = -1;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].index == -1)
            added = int(i);
        labels[i].index = int(i);
    }
    return added;
}

void Plot::deleteLabel(int n)
{
    if (n < 0 || n >= labelCount || size_t(n) >= labels.size())
        return;
    labels.erase(labels.begin() + n);
    labelCount = int(labels.size());
    sortLabels(labels);
}

void Plot::setLabel(int n, const ZPLabel& label, int mask)
{
    ZPLabel* to = labelAt(n);
    if (!to) {
        reportError(Zp5d::Errors::customError(QCoreApplication::translate("Plot", "Plot Error"),
                                              QCoreApplication::translate("Plot", "Label index mis-match detected!")));
        return;
    }
    if (mask & 0x1)
        to->text = label.text;
    if (mask & 0x2)
        to->colour = label.colour;
    if (mask & 0x4)
        to->flag = label.flag;
    if (mask & 0x8)
        to->scale = label.scale;
    if (mask & 0x10)
        to->rotation = label.rotation;
    if (mask & 0x40)
        to->visible = label.visible;
    if (mask & 0x80) {
        to->fromX = label.fromX;
        to->fromY = label.fromY;
    }
    if (mask & 0x100) {
        to->toX = label.toX;
        to->toY = label.toY;
    }
    if (mask & 0x200)
        to->align = label.align;
    if (mask & 0x400)
        to->arrow = label.arrow;
}

} // namespace Zp2d
