#include "kdb_coordinates.h"

#include "kdb_regions.h"

#include <cstdio>
#include <iostream>
#include <ostream>

namespace {

void printNumber(std::ostream& out, double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%-.15g", v);
    out << buf;
}

} // namespace

KDBCoordinate::KDBCoordinate(int32_t idx, double px, double py, double pz, KDBCoordinates* list)
    : index(idx), x(px), y(py), z(pz), nodes(1), owner(list)
{
    if (list)
        list->addPoint(this);
}

KDBCoordinate::KDBCoordinate(int32_t idx, KDBCoordinates* list) : index(idx), nodes(1), owner(list)
{
    flags &= ~Defined;
    if (list)
        list->addPoint(this);
}

KDBCoordinate::~KDBCoordinate()
{
    for (int32_t i = nodes.count(); i > 0; --i) {
        if (i > nodes.count())
            continue;
        KDBNode* n = nodes[i - 1];
        nodes.removeAt(i - 1);
        if (n) {
            countNode(n, -1);
            n->point = nullptr;
            if (!n->isPlaceholder())
                delete n;
        }
    }
}

void KDBCoordinate::Collapsed(KDBCoordinate*)
{
    std::cerr << "KDBCoordinate::Collapsed(KDBCoordinate*) not supported\nexcept in an KDBWellConnectedStructure."
              << std::endl;
}

void KDBCoordinate::print(std::ostream& out, bool close) const
{
    out << "#" << index << "(";
    printNumber(out, x);
    out << ",";
    printNumber(out, y);
    out << ",";
    printNumber(out, z);
    if (close)
        out << ")";
}

void KDBCoordinate::countNode(const KDBNode* n, int delta)
{
    if (n->type & KDBNode::Dummy)
        dummyNodeCount = int16_t(dummyNodeCount + delta);
    else if (n->type == KDBNode::Normal)
        regionNodeCount = int16_t(regionNodeCount + delta);
    else if (n->type == KDBNode::Material)
        materialNodeCount = int16_t(materialNodeCount + delta);
    else
        virtualNodeCount = int16_t(virtualNodeCount + delta);
}

void KDBCoordinate::removeNode(KDBNode* n)
{
    for (int32_t i = nodes.count(); i > 0; --i) {
        if (nodes[i - 1] == n) {
            nodes.removeAt(i - 1);
            countNode(n, -1);
        }
    }
}

void KDBCoordinate::insertNode(int32_t position, KDBNode* n)
{
    n->flags |= KDBObjectFlags::Marked;
    nodes.insert(position, n);
    countNode(n, +1);
}

KDBNode* KDBCoordinate::regionNode(KDBRegion* r, const double* initial)
{
    const int32_t wanted = r ? r->index : -1;
    int32_t position = 0;
    for (int32_t i = nodes.count(); i > 0; --i) {
        KDBNode* n = nodes[i - 1];
        if (n->type != KDBNode::Normal || n->regionIndex() > wanted)
            continue;
        if (n->regionIndex() == wanted)
            return n;
        position = i;
        break;
    }
    KDBNodes* set = owner ? static_cast<KDBNodes*>(owner) : nullptr;
    KDBNode* n = set ? set->newNode(this, r, initial) : new KDBNode(-1, this, r, -1, initial, nullptr);
    insertNode(position, n);
    return n;
}

void KDBCoordinate::validate(bool verbose)
{
    std::ostream& err = std::cerr;
    bool header = false;
    auto writeHeader = [&]() {
        if (header)
            return;
        err << "Validating Coordinate ";
        print(err, true);
        err << ":" << std::endl;
        header = true;
    };
    const bool counted = nodes.count() > 0 && nodes[0] && nodes[0]->auxiliary;
    if (verbose) {
        err << "Validating Coordinate ";
        print(err, true);
        err << std::endl;
        header = true;
        if (counted)
            err << "Node counts reg=" << regionNodeCount << " mat=" << materialNodeCount
                << " virtual=" << virtualNodeCount << " dummy=" << dummyNodeCount << " total=" << nodes.count()
                << std::endl;
    }
    if (owner && (!owner->points.contains(index) || owner->points[index] != this)) {
        writeHeader();
        err << "Index is wrong." << std::endl;
    }
    if (!counted)
        return;
    int32_t reg = 0, mat = 0, virt = 0;
    for (int32_t i = 0; i < nodes.count(); ++i) {
        const KDBNode* n = nodes[i];
        if (!n || n->isRetired()) {
            err << "Warning: a phony node is attached to coordinate " << index << "." << std::endl;
            continue;
        }
        if (n->type & KDBNode::Dummy)
            continue;
        if (n->type == KDBNode::Normal)
            ++reg;
        else if (n->type == KDBNode::Material)
            ++mat;
        else
            ++virt;
    }
    if (reg != regionNodeCount) {
        if (!header) {
            err << "Validating Coordinate " << index << "(" << x << "," << y << "," << z << "):" << std::endl;
            header = true;
        }
        err << "Number of region nodes is wrong. " << reg << " != " << regionNodeCount << std::endl;
    }
    if (mat != materialNodeCount) {
        writeHeader();
        err << "Number of material nodes is wrong. " << mat << " != " << materialNodeCount << std::endl;
    }
    if (virt != virtualNodeCount) {
        writeHeader();
        err << "Number of virtual nodes is wrong. " << virt << " != " << virtualNodeCount << std::endl;
    }
    const int32_t sum = regionNodeCount + materialNodeCount + virtualNodeCount + dummyNodeCount;
    if (sum != nodes.count()) {
        writeHeader();
        err << "Total number of nodes is wrong. " << nodes.count() << " != " << sum << std::endl;
    }
}

void KDBCoordinates::validatePoints(bool verbose)
{
    for (int32_t i = 0; i < points.count(); ++i) {
        KDBCoordinate* p = points[i] ? points[i] : &defaultPoint;
        if (!p->isRetired())
            p->validate(verbose);
    }
}

KDBCoordinates::KDBCoordinates(int32_t capacity)
    : points(capacity), sortedPoints(capacity), zPlanes(100), defaultPoint(-2, nullptr)
{
    pointList = this;
}

KDBCoordinates::~KDBCoordinates()
{
    for (int32_t i = 0; i < points.count(); ++i) {
        KDBCoordinate* p = points[i];
        if (p && !p->isRetired()) {
            p->owner = nullptr;
            delete p;
        }
    }
    points.clear();
}

KDBCoordinate* KDBCoordinates::coordinateFallback(int32_t) { return &defaultPoint; }
KDBCoordinate* KDBCoordinates::coordinateFallback2(int32_t) { return &defaultPoint; }

KDBCoordinate* KDBCoordinates::newCoordinate(int32_t index, double x, double y, double z)
{
    return new KDBCoordinate(index, x, y, z, this);
}

KDBCoordinate* KDBCoordinates::newCoordinate(int32_t index) { return new KDBCoordinate(index, this); }

KDBCoordinate* KDBCoordinates::coordinate(int32_t index)
{
    // Indices from files are not trusted: anything outside the list is the default point.
    if (!points.contains(index) || !points[index])
        return coordinateFallback(index);
    return points[index];
}

int32_t KDBCoordinates::addPoint(KDBCoordinate* p)
{
    int32_t i = p->index;
    if (i < -1) {
        p->flags = KDBObjectFlags::Placeholder;
        return i;
    }
    if (i == -1) {
        i = points.count();
        p->index = i;
    }
    if (p->isDefined())
        extendArea(p);
    if (i < points.count()) {
        KDBCoordinate* old = points[i];
        if (old && old != p && !old->isRetired()) {
            old->owner = nullptr;
            delete old;
        }
    } else {
        points.growFilled(i + 1, nullptr);
    }
    points[i] = p;
    return i;
}

int32_t KDBCoordinates::dimension()
{
    if (cachedDimension == 0) {
        int32_t d = 0;
        for (int a = 0; a < 3; ++a)
            if (max[a] > min[a])
                ++d;
        cachedDimension = d;
    }
    return cachedDimension;
}
